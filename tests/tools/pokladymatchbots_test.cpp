/*
 * Runs the match program as a separate process against bots that are shell or Python scripts, and
 * checks its exit code, JSON report, saved files and leftover processes. A test usually writes its
 * script through the fixture, joins the resulting command to the shared local-game arguments and
 * runs the program through matchIn; the signal test holds its own QProcess because it must act
 * while the program still runs. Scripts and checks share one pid file: a scripted bot appends its
 * own pid and that of a background child, and the fixture later looks these up under /proc, so the
 * process checks need Linux.
 */
#include "support/printers.h"
#include "support/programrun.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using nlohmann::json;

// Goes to the program as text and is compared with the saved manifest as a number, so it must stay
// a plain unsigned decimal.
const QString Seed = QStringLiteral("20261226");

// Reads one framed reply, and records the bot's pid and a child's, which must both end with
// the bot's game.
const char BotPrologue[] = "#!/bin/sh\n"
                           "reply() {\n"
                           "    read -r count || exit 0\n"
                           "    while [ \"$count\" -gt 0 ]; do IFS= read -r line; "
                           "count=$((count - 1)); done\n"
                           "}\n"
                           "echo $$ >> \"$PIDS\"\n"
                           "sleep 1000 < /dev/null > /dev/null 2>&1 &\n"
                           "echo $! >> \"$PIDS\"\n";

// GoogleTest builds a new fixture for each test, so scripts and recorded pids never mix between
// tests. The temporary folder is removed with the fixture, after the test body has checked its
// processes.
class BotGames : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // folder.
        ASSERT_TRUE(m_dir.isValid());
        m_pids = m_dir.filePath(QStringLiteral("pids"));
    }

    // A script of its own in the test's folder; its command passes the pid file along.
    QString bot(const char *name, const char *body)
    {
        const QString path = m_dir.filePath(QString::fromUtf8(name));
        QFile file(path);
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and this method
        // returns a string.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(BotPrologue);
        file.write(body);
        // The script must be flushed and closed before it is run: Linux refuses to execute a file
        // that is still open for writing.
        file.close();
        // The command names the script directly instead of handing it to an interpreter, so the
        // file needs the execute permission.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                            QFileDevice::ExeOwner);
        // Both values go in with one call to arg, so a percent sign in the first path cannot be
        // taken for the second placeholder. The prologue finds the file through PIDS, as an
        // absolute path, whatever folder the bot is started in.
        return QStringLiteral("env PIDS=%1 %2").arg(m_pids, path);
    }

    // Reads numbers until extraction fails. A file that does not exist yet gives an empty list,
    // which lets the signal test poll this before any bot has started.
    std::vector<pid_t> recordedPids() const
    {
        std::vector<pid_t> pids;
        std::ifstream file(m_pids.toStdString());
        for (pid_t pid = 0; file >> pid;)
            pids.push_back(pid);
        return pids;
    }

    // A stat line looks like "123 (sh) S 1 ...", and the state follows the last closing bracket,
    // since the name itself may contain brackets. A vanished process has no file, so the line is
    // empty and the answer is false. A zombie, as in "123 (sh) Z 1 ...", has ended and merely
    // waits to be reaped, so it counts as not running.
    static bool isRunning(pid_t pid)
    {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        const std::size_t close = line.rfind(')');
        return close != std::string::npos && line.compare(close + 1, 3, " Z ") != 0;
    }

    // Every recorded process has ended, within the moment a SIGKILL takes to land.
    void expectNoneRunning() const
    {
        // An empty list passes, so a test that depends on the number of processes has to check it
        // separately.
        for (const pid_t pid : recordedPids()) {
            bool stopped = false;
            // The condition also stores the result of the latest look. With 100 rounds of 20 ms,
            // each process gets about two seconds to disappear.
            for (int i = 0; i < 100 && !(stopped = !isRunning(pid)); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            EXPECT_TRUE(stopped) << pid;
            // Ends the leftover process, so that a failed test does not leave a sleep of 1000
            // seconds behind.
            if (!stopped)
                kill(pid, SIGKILL);
        }
    }

    QTemporaryDir m_dir;
    QString m_pids;
};

// The folder matters because relative script names in the bots' commands are looked up from it. A
// normal run gives the program's own exit code and both outputs.
ProgramRun matchIn(const QString &folder, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral(POKLADY_MATCH), arguments);
    // This is also false when the program could not be started, so exit code -1 with "timed out"
    // may mean a missing executable as well as two minutes gone by.
    if (!process.waitForFinished(120000)) {
        process.kill();
        // Waits for the kill to take effect, so that the process is reaped and its last output is
        // in before it is read.
        process.waitForFinished();
        return {-1, process.readAllStandardOutput(), QByteArrayLiteral("timed out")};
    }
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// The arguments shared by all runs, to which a test appends its bots and options. For example,
// local(2, 6) asks for two games and six jobs.
QStringList local(int games, int jobs)
{
    return {QStringLiteral("--local"), QStringLiteral("--seed"), Seed,
            QStringLiteral("--games"), QString::number(games),   QStringLiteral("--jobs"),
            QString::number(jobs)};
}

TEST_F(BotGames, TheExampleBotsPlayWholeGamesFromTheirOwnFolder)
{
    // Started in the examples' folder, the commands name their scripts relatively.
    const ProgramRun run = matchIn(
        QStringLiteral(POKLADY_EXAMPLES),
        local(3, 3) + QStringList{QStringLiteral("--bot"), QStringLiteral("python3 greedy.py"),
                                  QStringLiteral("--bot"), QStringLiteral("./sweeper.sh"),
                                  QStringLiteral("--bot"),
                                  QStringLiteral("python3 \"$POKLADY_MATCH_DIR/greedy.py\" "
                                                 "2> /dev/null"),
                                  QStringLiteral("--json")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString() << run.out.toStdString();
    const json report = json::parse(run.out.toStdString());
    // Entrants are reported in the order of their --bot options, which the indices below rely on.
    ASSERT_EQ(report["entrants"].size(), 3u);
    EXPECT_EQ(report["entrants"][0]["bot"], "python3 greedy.py");
    for (const json &entrant : report["entrants"]) {
        SCOPED_TRACE(entrant["bot"].get<std::string>());
        ASSERT_EQ(entrant["games"].size(), 3u);
        for (const json &game : entrant["games"]) {
            EXPECT_EQ(game["ending"], "konec hry") << game["message"];
            EXPECT_GT(game["moves"], 0);
        }
    }
    // The Python bot plays as greedy does, well enough to bring treasures home.
    EXPECT_GT(report["entrants"][0]["summary"]["delivered"]["min"], 0);
    // Through the shell, which finds it by the variable, it plays the same games.
    EXPECT_EQ(report["entrants"][2]["games"], report["entrants"][0]["games"]);
}

TEST_F(BotGames, AMisbehavingBotCostsItsOwnGamesOnlyWithItsReason)
{
    // Each call of reply consumes one server reply, so the number of calls sets how far a bot gets
    // before it fails. With --bot-time 300, a bot that never answers is given 10300 ms from its
    // start, while one that stalls after its first move is given 300 ms. Where a script uses exec,
    // the new program keeps the pid the prologue recorded.
    const struct
    {
        QString command;
        const char *reason;
    } bots[] = {
        {bot("sleeps", "sleep 1000\n"), "Bot neodpověděl do 10300 ms od spuštění."},
        {bot("hangs", "reply; echo D; reply; sleep 1000\n"), "Bot neodpověděl do 300 ms."},
        {bot("crashes", "reply; kill -SEGV $$\n"),
         "Bot skončil signálem 11 (SEGV), aniž odpověděl."},
        {bot("exits", "reply; exit 3\n"), "Bot skončil s kódem 3, aniž odpověděl."},
        {bot("babbles", "reply; echo hello\n"),
         "Bot odpověděl „hello“, což není tah L, P, D ani N."},
        {bot("floods", "reply; exec cat /dev/zero\n"), "Bot poslal řádek delší než 256 bajtů."},
        {bot("repeats", "exec yes L\n"), "Server odmítl 100 tahů hráče za sebou."},
    };
    QStringList arguments =
        local(2, 6) + QStringList{QStringLiteral("--strategy"), QStringLiteral("greedy"),
                                  QStringLiteral("--bot-time"), QStringLiteral("300"),
                                  QStringLiteral("--json")};
    // The greedy strategy is entrant 0, so the bot in row i is entrant i + 1; the checks below
    // depend on this order.
    for (const auto &row : bots)
        arguments << QStringLiteral("--bot") << row.command;
    const ProgramRun run = matchIn(m_dir.path(), arguments);
    // Failed games make the exit code 1, yet the full report must still reach standard output.
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    const json report = json::parse(run.out.toStdString());
    ASSERT_EQ(report["entrants"].size(), std::size(bots) + 1);
    for (const json &game : report["entrants"][0]["games"])
        EXPECT_EQ(game["ending"], "konec hry");
    EXPECT_EQ(report["entrants"][0]["summary"]["failures"], 0);
    for (std::size_t i = 0; i < std::size(bots); ++i) {
        SCOPED_TRACE(bots[i].reason);
        const json &entrant = report["entrants"][i + 1];
        EXPECT_EQ(entrant["summary"]["failures"], 2);
        for (const json &game : entrant["games"]) {
            EXPECT_EQ(game["ending"], "chyba");
            EXPECT_EQ(game["message"], bots[i].reason);
        }
    }
    // Two games of each bot, each with the bot and its child.
    EXPECT_EQ(recordedPids().size(), 4 * std::size(bots));
    // The background sleep outlives a bot that crashes or exits by itself, so this passes only if
    // the bot's children are stopped too.
    expectNoneRunning();
}

TEST_F(BotGames, ABotThatFloodsInOneGamePlaysItsOtherGamesWell)
{
    // The first of its processes to take the mark floods; the others play as the example does.
    const std::string body = "if mkdir '" + m_dir.filePath(QStringLiteral("mark")).toStdString() +
                             "' 2> /dev/null; then reply; exec cat /dev/zero; fi\n"
                             "exec python3 '" POKLADY_EXAMPLES "/greedy.py'\n";
    // One job plays the games one after another, so the process that takes the mark belongs to the
    // first game, as the indices below expect.
    const ProgramRun run = matchIn(
        m_dir.path(), local(3, 1) + QStringList{QStringLiteral("--bot"), bot("once", body.c_str()),
                                                QStringLiteral("--json")});
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    const json games = json::parse(run.out.toStdString())["entrants"][0]["games"];
    ASSERT_EQ(games.size(), 3u);
    EXPECT_EQ(games[0]["message"], "Bot poslal řádek delší než 256 bajtů.");
    EXPECT_EQ(games[1]["ending"], "konec hry");
    EXPECT_EQ(games[2]["ending"], "konec hry");
    expectNoneRunning();
}

TEST_F(BotGames, CtrlCAStopOrAClosedTerminalStopsEveryProcessOfTheBots)
{
    // The shell ignores SIGTERM, and the sleep it starts afterwards inherits that, so a polite
    // request to end is not enough to stop them.
    const QString command = bot("waits", "trap '' TERM\nsleep 1000\n");
    for (const int stop : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sigabbrev_np(stop));
        // Pids left from the previous signal would satisfy the count of four at once, and the
        // signal could then arrive before the new bots run.
        QFile::remove(m_pids);
        QProcess process;
        process.setWorkingDirectory(m_dir.path());
        // Two jobs keep both games running together, and ten minutes per move keep the bots from
        // timing out before the signal comes.
        process.start(QStringLiteral(POKLADY_MATCH),
                      local(2, 2) + QStringList{QStringLiteral("--bot"), command,
                                                QStringLiteral("--bot-time"),
                                                QStringLiteral("600000")});
        ASSERT_TRUE(process.waitForStarted());
        // Waits up to ten seconds for four pids, two games with a bot and its child each, so that
        // the signal meets everything running.
        for (int i = 0; i < 500 && recordedPids().size() < 4; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_EQ(recordedPids().size(), 4u);
        kill(static_cast<pid_t>(process.processId()), stop);
        ASSERT_TRUE(process.waitForFinished(20000));
        // Qt reports CrashExit for a process ended by a signal, so a handler that cleans up and
        // then exits with an ordinary code would fail here.
        EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
        expectNoneRunning();
    }
}

TEST_F(BotGames, TheBotHearsHowItsGameEndedAndMayTakeItsTimeToEnd)
{
    // Down and up in turn, so that no edge refuses every move, and each down fills the longest
    // line a bot may write; at the end it lingers a little before it notes the last reply.
    const QString command = bot(
        "ends", "move=D\n"
                "while read -r count; do\n"
                "    read -r first; count=$((count - 1))\n"
                "    while [ \"$count\" -gt 0 ]; do IFS= read -r line; count=$((count - 1)); "
                "done\n"
                "    case \"$first\" in \"Konec hry\"*) sleep 0.2; echo \"$first\" > end.txt; "
                "exit 0;; esac\n"
                "    if [ $move = D ]; then printf 'D%255s\\n' ''; move=N; else echo N; move=D; "
                "fi\n"
                "done\n");
    const QString saved = m_dir.filePath(QStringLiteral("saved"));
    const ProgramRun run = matchIn(
        m_dir.path(),
        local(1, 1) + QStringList{QStringLiteral("--moves"), QStringLiteral("3"),
                                  QStringLiteral("--bot"), command, QStringLiteral("--bot-time"),
                                  QStringLiteral("2000"), QStringLiteral("--save"), saved,
                                  QStringLiteral("--json")});
    // A bot that exits by itself after the final reply has not failed, so the exit code is 0.
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString() << run.out.toStdString();
    const json game = json::parse(run.out.toStdString())["entrants"][0]["games"][0];
    EXPECT_EQ(game["ending"], "konec hry") << game["message"];
    // The script wrote end.txt by a relative name, so it lies in the bot's own folder inside the
    // saved game.
    QFile end(QDir(saved).filePath(QStringLiteral("game-0001/bot/end.txt")));
    ASSERT_TRUE(end.open(QIODevice::ReadOnly));
    EXPECT_TRUE(end.readAll().startsWith("Konec hry"));
    expectNoneRunning();
}

TEST_F(BotGames, SaveKeepsTheBotsFolderAndErrorOutputBesideTheGame)
{
    // Writes 3000000 bytes to the error output, well over the 1048576 that are kept, before its
    // first move, so the surplus must not stall the bot. It then plays one valid move and ends the
    // game with an answer that is not a move.
    const QString command =
        bot("talks", "pwd >&2\necho kept > note.txt\n"
                     "head -c 3000000 /dev/zero | tr '\\0' e >&2\nreply; echo D; reply; echo x\n");
    const QString saved = m_dir.filePath(QStringLiteral("saved"));
    const ProgramRun run =
        matchIn(m_dir.path(), local(1, 1) + QStringList{QStringLiteral("--bot"), command,
                                                        QStringLiteral("--save"), saved});
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    const QDir game(QDir(saved).filePath(QStringLiteral("game-0001")));
    QFile errors(game.filePath(QStringLiteral("bot-stderr.txt")));
    ASSERT_TRUE(errors.open(QIODevice::ReadOnly));
    const QByteArray text = errors.readAll();
    // At most a mebibyte of it.
    EXPECT_EQ(text.size(), 1 << 20);
    // The path comes first, so this shows that the beginning of the output is kept and the end
    // dropped. Symbolic links are resolved to match what the bot printed.
    EXPECT_TRUE(text.startsWith(
        QDir(game.filePath(QStringLiteral("bot"))).canonicalPath().toUtf8() + "\neee"))
        << text.left(200).toStdString();
    EXPECT_TRUE(QFileInfo::exists(game.filePath(QStringLiteral("bot/note.txt"))));

    QFile moves(game.filePath(QStringLiteral("moves.txt")));
    ASSERT_TRUE(moves.open(QIODevice::ReadOnly));
    // The rejected answer x is not recorded as a move.
    EXPECT_EQ(moves.readAll(), "start\nD\n");
    QFile manifestFile(game.filePath(QStringLiteral("game.json")));
    ASSERT_TRUE(manifestFile.open(QIODevice::ReadOnly));
    const json manifest = json::parse(manifestFile.readAll().toStdString());
    EXPECT_EQ(manifest["entrant"]["bot"], command.toStdString());
    // No --bot-time was given, so this is the default.
    EXPECT_EQ(manifest["entrant"]["botTime"], 1000);
    EXPECT_EQ(manifest["server"]["seed"], std::stoull(Seed.toStdString()));
    EXPECT_EQ(manifest["result"]["message"], "Bot odpověděl „x“, což není tah L, P, D ani N.");
    expectNoneRunning();
}

TEST_F(BotGames, WithoutSaveTheBotWritesToThisProgramsErrorOutputFromAFolderOfItsOwn)
{
    const ProgramRun run = matchIn(
        m_dir.path(),
        local(1, 1) + QStringList{QStringLiteral("--bot"),
                                  bot("asks", "echo \"folder $PWD\" >&2\nreply; echo x\n")});
    EXPECT_EQ(run.exitCode, 1);
    const QString err = QString::fromUtf8(run.err);
    ASSERT_TRUE(err.startsWith(QStringLiteral("folder /"))) << err.toStdString();
    // The prefix "folder " has seven characters, so "folder /tmp/a" gives "/tmp/a".
    const QString folder = err.section(u'\n', 0, 0).mid(7);
    EXPECT_NE(folder, QDir(m_dir.path()).canonicalPath());
    // A temporary folder, gone with the game.
    EXPECT_FALSE(QFileInfo::exists(folder)) << folder.toStdString();
    expectNoneRunning();
}

} // namespace
