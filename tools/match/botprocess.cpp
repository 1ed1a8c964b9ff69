/*
 * Runs a bot as a child process and exchanges bytes with it under deadlines. The constructor makes
 * the pipes and spawns the program; send() and receiveLine() then work on non-blocking descriptors
 * with poll(), emptying the bot's standard error along the way so that neither side waits on a
 * full pipe. A descriptor of -1 means closed or not in use throughout. The child is watched
 * without being reaped, which keeps its pid and group id valid until stopGroup() kills the group
 * and collects it.
 */
#include "botprocess.h"

#include "base/failure.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QProcessEnvironment>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

namespace {

// How often the end of a bot is looked for while its output is also watched.
constexpr auto ExitPoll = std::chrono::milliseconds(5);
// How often a bot that is silent is checked for having ended.
constexpr auto ExitCheck = std::chrono::milliseconds(50);

QString spawnErrorText(int error)
{
    // A failed change of folder and a failed start come back through the same error number, so
    // ENOENT has to name both causes.
    switch (error) {
    case ENOENT:
        return QStringLiteral("program nebo pracovní složka neexistuje");
    case EACCES:
        return QStringLiteral("chybí právo ho spustit");
    case ENOEXEC:
        return QStringLiteral("není to spustitelný program");
    default:
        return QStringLiteral("chyba %1").arg(error);
    }
}

int millisecondsUntil(BotProcess::Clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - BotProcess::Clock::now());
    // The cast cuts off fractions, so one is added: with 0.4 ms left the result is 1, and poll()
    // waits instead of spinning. Callers take 0 as the deadline having passed; the upper bound
    // keeps the value within an int.
    return static_cast<int>(std::clamp<std::int64_t>(left.count() + 1, 0, 1 << 30));
}

void closeFd(int &fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

} // namespace

BotProcess::BotProcess(const BotLaunch &launch)
{
    // Starting at -1 lets closeAll() run after any failure, since pipes that were not made are
    // skipped.
    int in[2] = {-1, -1};
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    const auto closeAll = [&] {
        for (int *fd : {&in[0], &in[1], &out[0], &out[1], &err[0], &err[1]})
            closeFd(*fd);
    };
    const bool ownErrors = !launch.stderrFile.isEmpty();
    // Close-on-exec keeps these descriptors out of the bot; holding the write end of its own
    // input, it would never see the end of that input. The copies that dup2 makes for the standard
    // streams do not carry the flag.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 ||
        (ownErrors && pipe2(err, O_CLOEXEC) != 0)) {
        closeAll();
        throw Failure(QStringLiteral("Bota nelze spustit: nelze vytvořit rouru."));
    }
    if (ownErrors) {
        // Opened before the spawn, so that a failure here leaves no process to stop.
        m_errFile = open(launch.stderrFile.toLocal8Bit().constData(),
                         O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (m_errFile < 0) {
            closeAll();
            throw Failure(QStringLiteral("Soubor %1 nelze zapsat.").arg(launch.stderrFile));
        }
    }

    // The byte arrays own the text that argv points into, so they must live until the spawn
    // returns. The list must name at least the program, because argv[0] is what gets run.
    std::vector<QByteArray> arguments;
    for (const QString &argument : launch.arguments)
        arguments.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // insert() replaces a variable of the same name, so the launch's values win over the inherited
    // ones.
    for (const auto &[name, value] : launch.environment)
        environment.insert(name, value);
    std::vector<QByteArray> variables;
    for (const QString &variable : environment.toStringList())
        variables.push_back(variable.toLocal8Bit());
    std::vector<char *> envp;
    for (QByteArray &variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    const QByteArray workingDir = launch.workingDir.toLocal8Bit();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    if (ownErrors)
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    // The program is started after this change of folder, so a relative path with a slash would be
    // looked up in workingDir; botArguments() makes such paths absolute beforehand.
    posix_spawn_file_actions_addchdir_np(&actions, workingDir.constData());
    // A group of its own, so that its children stop with it; every signal as a new program
    // has it, whatever this one blocks or ignores.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Zero makes the child's own pid the group id, which is why stopGroup() can pass that pid to
    // killpg().
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&attributes, &all);
    // The attributes set above take effect only with their flags named here.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                              POSIX_SPAWN_SETSIGDEF);
    int spawned = 0;
    m_child.emplace(ChildKind::botGroup, [&] {
        pid_t pid = -1;
        // posix_spawnp returns its error number instead of setting errno, so it is kept in spawned
        // for the message below.
        spawned = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
        return spawned == 0 ? pid : -1;
    });
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The bot's ends must be closed here: while this program held out[1], reading out[0] would not
    // report the end of the output.
    close(in[0]);
    close(out[1]);
    if (ownErrors)
        close(err[1]);
    m_in = in[1];
    m_out = out[0];
    m_err = err[0];
    // The destructor does not run when a constructor throws, so everything opened so far is closed
    // by hand.
    if (m_child->pid() <= 0) {
        m_child.reset();
        closeFd(m_in);
        closeFd(m_out);
        closeFd(m_err);
        closeFd(m_errFile);
        throw Failure(QStringLiteral("Bota nelze spustit: %1 (%2).")
                          .arg(launch.arguments.value(0), spawnErrorText(spawned)));
    }
    // This affects our ends alone. The two ends of a pipe have separate status flags, so the bot
    // still sees ordinary blocking streams.
    for (int fd : {m_in, m_out, m_err})
        if (fd >= 0)
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

BotProcess::~BotProcess()
{
    stopGroup(std::chrono::milliseconds(0));
}

bool BotProcess::send(std::string_view bytes, Clock::time_point deadline)
{
    while (!bytes.empty() && !m_inputClosed) {
        // A write may take just part of the bytes; the rest goes in later rounds. It is tried
        // before the deadline is looked at, so even a late call makes one attempt.
        const ssize_t written = write(m_in, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
            continue;
        }
        // The bot has closed its input or ended. The error arrives here only because SIGPIPE is
        // ignored; otherwise the signal would end this program.
        if (written < 0 && errno == EPIPE) {
            m_inputClosed = true;
            break;
        }
        if (written < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        // Standard error is watched as well, because a bot stuck writing to it would not get round
        // to reading its input.
        pollfd waiting[2] = {{m_in, POLLOUT, 0}, {m_err, POLLIN, 0}};
        const int left = millisecondsUntil(deadline);
        if (left == 0)
            return false;
        if (poll(waiting, m_err >= 0 ? 2 : 1, left) > 0 && waiting[1].revents != 0)
            drainErrors();
    }
    return !m_inputClosed;
}

std::optional<std::string> BotProcess::receiveLine(Clock::time_point deadline, BotSilence &silence)
{
    for (;;) {
        const std::size_t end = m_pending.find('\n');
        // A line may hold 256 bytes besides its line feed. Bytes after it stay in m_pending, so a
        // second line that came in the same read is returned by the next call.
        if (end != std::string::npos && end <= LineLimit) {
            std::string line = m_pending.substr(0, end);
            m_pending.erase(0, end + 1);
            return line;
        }
        if (m_pending.size() > LineLimit) {
            silence = BotSilence::lineTooLong;
            return std::nullopt;
        }
        // Checked after the buffer, so whole lines that arrived before the output closed are still
        // delivered; a last piece without a line feed is not.
        if (m_out < 0) {
            silence = BotSilence::outputClosed;
            return std::nullopt;
        }
        pollfd waiting[2] = {{m_out, POLLIN, 0}, {m_err, POLLIN, 0}};
        const int left = millisecondsUntil(deadline);
        if (left == 0) {
            silence = BotSilence::timedOut;
            return std::nullopt;
        }
        // A bot whose children keep its output open has still ended when it exits.
        const int ready =
            poll(waiting, m_err >= 0 ? 2 : 1, std::min(left, static_cast<int>(ExitCheck.count())));
        if (ready == 0) {
            // A deadline of now makes this a single check. Closing m_out lets the next round
            // report outputClosed.
            if (waitForExit(Clock::now()))
                closeFd(m_out);
            continue;
        }
        if (ready < 0)
            continue;
        if (waiting[1].revents != 0)
            drainErrors();
        if (waiting[0].revents == 0)
            continue;
        char buffer[4096];
        const ssize_t n = read(m_out, buffer, sizeof buffer);
        if (n > 0)
            m_pending.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0 || (errno != EAGAIN && errno != EINTR))
            closeFd(m_out);
    }
}

QString BotProcess::exitDescription()
{
    if (!m_child || !waitForExit(Clock::now() + std::chrono::seconds(1)))
        return {};
    siginfo_t info{};
    // WNOWAIT leaves the child unreaped, so the status can be read again and the pid stays
    // reserved. For an exit si_status is the code, otherwise the signal's number: 9 is shown as "9
    // (KILL)".
    waitid(P_PID, static_cast<id_t>(m_child->pid()), &info, WEXITED | WNOHANG | WNOWAIT);
    if (info.si_code == CLD_EXITED)
        return QStringLiteral("skončil s kódem %1").arg(info.si_status);
    return QStringLiteral("skončil signálem %1 (%2)")
        .arg(info.si_status)
        .arg(QString::fromUtf8(sigabbrev_np(info.si_status)));
}

void BotProcess::finish(std::chrono::milliseconds grace)
{
    stopGroup(grace);
}

bool BotProcess::waitForExit(Clock::time_point deadline)
{
    while (!m_exited) {
        siginfo_t info{};
        // With WNOHANG the call also succeeds when nothing has ended, and then si_pid stays 0;
        // hence the second test and the zeroed info.
        if (waitid(P_PID, static_cast<id_t>(m_child->pid()), &info, WEXITED | WNOHANG | WNOWAIT) ==
                0 &&
            info.si_pid != 0) {
            m_exited = true;
            break;
        }
        if (Clock::now() >= deadline)
            return false;
        // Whatever the bot still writes is read meanwhile, so that a full pipe does not hold
        // it up; its output is no longer wanted.
        pollfd waiting[2] = {{m_err, POLLIN, 0}, {m_out, POLLIN, 0}};
        // This also serves as the pause between two checks: poll() skips negative descriptors, so
        // with both closed it just sleeps for 5 ms.
        if (poll(waiting, 2, static_cast<int>(ExitPoll.count())) > 0) {
            if (waiting[0].revents != 0)
                drainErrors();
            if (waiting[1].revents != 0) {
                char buffer[4096];
                if (read(m_out, buffer, sizeof buffer) == 0)
                    closeFd(m_out);
            }
        }
    }
    return true;
}

void BotProcess::drainErrors()
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(m_err, buffer, sizeof buffer);
        if (n <= 0) {
            if (n == 0 || (errno != EAGAIN && errno != EINTR))
                closeFd(m_err);
            // An interrupted read is repeated; an empty pipe or a closed one ends the loop.
            if (n == 0 || errno != EINTR)
                return;
            continue;
        }
        // With 1048000 bytes already kept, a read of 4096 stores 576 and reaches the limit of
        // 1048576. Reading goes on after that and drops the data, because a full pipe would block
        // the bot.
        const std::int64_t kept = std::min<std::int64_t>(n, StderrLimit - m_errWritten);
        if (kept > 0 && write(m_errFile, buffer, static_cast<std::size_t>(kept)) == kept)
            m_errWritten += kept;
        else
            m_errWritten = StderrLimit;
    }
}

void BotProcess::stopGroup(std::chrono::milliseconds grace)
{
    // Makes a second call harmless: the destructor comes here again after finish().
    if (!m_child)
        return;
    // The end of its input tells the bot to finish by itself during the grace period, before any
    // signal is sent.
    closeFd(m_in);
    m_inputClosed = true;
    const pid_t pid = m_child->pid();
    if (!waitForExit(Clock::now() + grace)) {
        killpg(pid, SIGTERM);
        waitForExit(Clock::now() + std::chrono::milliseconds(500));
    }
    // The leader is not yet reaped, so the group's id is still the bot's.
    killpg(pid, SIGKILL);
    // Done before the reap, because after waitpid() the system may give the same pid to another
    // process.
    m_child->release();
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    m_child.reset();
    if (m_err >= 0) {
        // What the group wrote before it ended; a process that left the group keeps no hold.
        drainErrors();
        closeFd(m_err);
    }
    closeFd(m_out);
    closeFd(m_errFile);
}
