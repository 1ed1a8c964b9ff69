/*
 * Runs an Xvfb server and the openbox window manager for tests, and inspects windows by running
 * command-line X tools and parsing what they print. The constructor starts the server, points
 * DISPLAY at it and only then starts openbox, since X clients find their display through that
 * variable; the destructor stops both and puts the environment back. Each query runs its tool
 * afresh, so nothing is cached. A query whose tool fails gives an empty optional, rectangle or
 * image, not an exception.
 */
#include "xsession.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <regex>
#include <stdexcept>
#include <thread>

namespace {

// Xvfb picks a free display itself and writes its number to the descriptor.
int startDisplay(std::unique_ptr<ChildProcess> &server)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    server = std::make_unique<ChildProcess>(
        std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                 "1024x768x24", "-nolisten", "tcp", "-noreset"},
        std::string(), fds[1]);
    // With the parent's write end closed, read() can see end of file when the server exits early,
    // instead of waiting for the timeout.
    close(fds[1]);
    std::string number;
    pollfd waiting{fds[0], POLLIN, 0};
    char c = 0;
    // The 10 seconds apply to each byte, not to the whole number; "99" and a newline give 99.
    while (poll(&waiting, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.empty())
        throw std::runtime_error("Xvfb did not start; is the xvfb package installed?");
    return std::stoi(number);
}

bool pollUntil(const std::function<bool()> &done, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The condition is tested before the clock, so a timeout of 0 still makes one attempt, which
    // hasWindow() relies on.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

} // namespace

bool xTool(const std::vector<std::string> &arguments)
{
    return outputOf(arguments).has_value();
}

namespace {

void restore(const char *name, const std::optional<std::string> &value)
{
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
}

std::optional<std::string> current(const char *name)
{
    // Copied at once, because a later setenv() may invalidate the pointer. An unset variable stays
    // distinct from an empty one, so that restore() can unset it again.
    const char *value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

} // namespace

XSession::XSession()
    : m_previousDisplay(current("DISPLAY")), m_previousPlatform(current("QT_QPA_PLATFORM"))
{
    const int display = startDisplay(m_server);
    const std::string name = std::string(":").append(std::to_string(display));
    setenv("DISPLAY", name.c_str(), 1);
    // The programs started meanwhile show real windows, whatever the tests themselves use.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    m_windowManager = std::make_unique<ChildProcess>(std::vector<std::string>{"openbox"});
    // The window manager has taken the screen once it names itself on the root window.
    const bool managed = pollUntil(
        [] {
            const auto root = outputOf({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"});
            return root && root->find("window id") != std::string::npos;
        },
        10000);
    if (!managed)
        throw std::runtime_error("openbox did not take the display");
}

XSession::~XSession()
{
    // openbox is a client of the server, so it is stopped while its display still exists.
    m_windowManager.reset();
    m_server.reset();
    restore("DISPLAY", m_previousDisplay);
    restore("QT_QPA_PLATFORM", m_previousPlatform);
}

std::optional<std::string> XSession::waitForWindow(const std::string &titlePattern, int timeoutMs)
{
    std::optional<std::string> found;
    pollUntil(
        [&] {
            const auto ids =
                outputOf({"xdotool", "search", "--onlyvisible", "--name", titlePattern});
            // xdotool prints one id per line; the first line is kept, or the whole text when it
            // has no newline.
            if (ids && !ids->empty())
                found = ids->substr(0, ids->find('\n'));
            return found.has_value();
        },
        timeoutMs);
    return found;
}

bool XSession::hasWindow(const std::string &titlePattern)
{
    return waitForWindow(titlePattern, 0).has_value();
}

QRect XSession::clientArea(const std::string &window)
{
    const auto info = outputOf({"xwininfo", "-id", window});
    if (!info)
        return {};
    // Reads the number after the name and a colon, so "Width: 640" gives 640; a field that is not
    // found counts as 0. Positions may be negative for a window partly off the screen.
    const auto field = [&](const char *name) {
        std::smatch match;
        return std::regex_search(*info, match, std::regex(std::string(name) + R"(:\s+(-?\d+))"))
                   ? std::stoi(match[1])
                   : 0;
    };
    return {field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
            field("Height")};
}

QRect XSession::frameArea(const std::string &window)
{
    // As "_NET_FRAME_EXTENTS(CARDINAL) = 1, 1, 22, 4": left, right, top, bottom.
    const auto extents = outputOf({"xprop", "-id", window, "_NET_FRAME_EXTENTS"});
    std::smatch match;
    if (!extents ||
        !std::regex_search(*extents, match, std::regex(R"(=\s*(\d+), (\d+), (\d+), (\d+))")))
        return {};
    // With the extents 1, 1, 22, 4, a 200x100 client area at (100, 100) becomes a 202x126 frame at
    // (99, 78).
    return clientArea(window).adjusted(-std::stoi(match[1]), -std::stoi(match[3]),
                                       std::stoi(match[2]), std::stoi(match[4]));
}

QImage XSession::screenshot()
{
    QTemporaryDir dir;
    const std::string file = dir.filePath(QStringLiteral("screen.png")).toStdString();
    if (!xTool({"import", "-window", "root", "png:" + file}))
        return {};
    // The image is loaded before dir goes out of scope and deletes the file. In RGB32 pixel()
    // returns opaque values, which can be compared with those of qRgb().
    return QImage(QString::fromStdString(file)).convertToFormat(QImage::Format_RGB32);
}
