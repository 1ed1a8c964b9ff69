#pragma once

#include "childprocess.h"

#include <QImage>
#include <QRect>

#include <memory>
#include <optional>
#include <string>

// A virtual X display with a window manager, for the tests' own use: DISPLAY names it and Qt
// programs use it while the object lives, and both programs are stopped with it.
class XSession
{
public:
    XSession();
    ~XSession();

    // The id of the first shown window whose title matches the extended regular expression,
    // once one appears within the timeout.
    std::optional<std::string> waitForWindow(const std::string &titlePattern,
                                             int timeoutMs = 20000);
    bool hasWindow(const std::string &titlePattern);
    // The window's client area on the screen, as the window manager placed it.
    QRect clientArea(const std::string &window);
    // The same with the frame that the window manager draws around it.
    QRect frameArea(const std::string &window);
    QImage screenshot();

private:
    std::unique_ptr<ChildProcess> m_server;
    std::unique_ptr<ChildProcess> m_windowManager;
    std::optional<std::string> m_previousDisplay;
    std::optional<std::string> m_previousPlatform;
};

// Runs an X tool, as xdotool or wmctrl; false when it failed.
bool xTool(const std::vector<std::string> &arguments);
