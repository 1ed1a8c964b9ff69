// Start-up to the first shown window, and the resident memory once idle, of the program and of
// an empty Qt Widgets window built in the same tree, on one virtual X display in the same run.

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

pid_t spawn(const std::vector<std::string> &arguments, const std::string &directory, int keepFd)
{
    std::vector<char *> argv;
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(directory.c_str()) != 0)
            _exit(126);
        const int devNull = open("/dev/null", O_RDWR);
        dup2(devNull, STDIN_FILENO);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        if (keepFd >= 0)
            fcntl(keepFd, F_SETFD, 0);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    if (pid < 0)
        throw std::runtime_error("fork failed");
    return pid;
}

void stop(pid_t pid)
{
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

// Xvfb on a display of its own choosing, watched for windows being mapped.
class Display
{
public:
    Display() : m_folder(makeFolder())
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        m_server = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                          "1024x768x24", "-nolisten", "tcp"},
                         m_folder, fds[1]);
        close(fds[1]);
        std::string number;
        pollfd waiting{fds[0], POLLIN, 0};
        for (char c = 0; poll(&waiting, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n';)
            number += c;
        close(fds[0]);
        if (number.empty())
            throw std::runtime_error("Xvfb did not start");
        m_name = ":" + number;
        m_connection = xcb_connect(m_name.c_str(), nullptr);
        if (xcb_connection_has_error(m_connection))
            throw std::runtime_error("cannot connect to Xvfb");
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
        setenv("DISPLAY", m_name.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    }

    ~Display()
    {
        xcb_disconnect(m_connection);
        stop(m_server);
        std::filesystem::remove_all(m_folder);
    }

    // Empty: the program finds no "config.ini" there and writes none.
    const std::string &folder() const { return m_folder; }

    // Returns once a top-level window has been mapped.
    void waitForMappedWindow()
    {
        while (xcb_generic_event_t *event = xcb_wait_for_event(m_connection)) {
            const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
            std::free(event);
            if (mapped)
                return;
        }
        throw std::runtime_error("the display went away");
    }

private:
    static std::string makeFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "poklady-bench-XXXXXX");
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("no temporary folder");
        return pattern;
    }

    std::string m_folder;
    pid_t m_server = -1;
    std::string m_name;
    xcb_connection_t *m_connection = nullptr;
};

Display &display()
{
    static Display shared;
    return shared;
}

// Resident set size in KiB, from the kernel's own summary.
double residentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6));
    }
    return 0;
}

// One start per repetition, so that the median of many stands beside the mean: a start-up
// that another process on the machine slowed down moves the mean far more.
void startUp(benchmark::State &state, const char *program)
{
    Display &screen = display();
    for (auto _ : state) {
        const auto started = Clock::now();
        const pid_t pid = spawn({program}, screen.folder(), -1);
        screen.waitForMappedWindow();
        const std::chrono::duration<double> elapsed = Clock::now() - started;
        state.SetIterationTime(elapsed.count());
        // Idle: the start-up's own work and the first paints are done by then.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        state.counters["rss_MiB"] = residentKiB(pid) / 1024;
        stop(pid);
    }
}

constexpr int Starts = 25;

void BM_StartUp_EmptyQtWindow(benchmark::State &state)
{
    startUp(state, EMPTY_WINDOW_BINARY);
}
BENCHMARK(BM_StartUp_EmptyQtWindow)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(Starts)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_StartUp_Poklady(benchmark::State &state)
{
    startUp(state, POKLADY_BINARY);
}
BENCHMARK(BM_StartUp_Poklady)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(Starts)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
