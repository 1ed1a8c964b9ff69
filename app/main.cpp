#include "app/commandline.h"
#include "dialog/tf_options.h"
#include "transport/curltransport.h"
#include "window/messagebox.h"
#include "window/tf_main.h"
#include "window/windowfont.h"

#include <QApplication>
#include <QIcon>
#include <QLineEdit>
#include <QProcessEnvironment>

#include <exception>
#include <iostream>
#include <memory>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// The way the program was asked to show its window; elsewhere than on Windows there is none.
void showAsStarted(TF_Main &window)
{
#ifdef Q_OS_WIN
    STARTUPINFOW startup{};
    GetStartupInfoW(&startup);
    if (startup.dwFlags & STARTF_USESHOWWINDOW) {
        switch (startup.wShowWindow) {
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
            window.showMinimized();
            return;
        case SW_SHOWMAXIMIZED:
            window.showMaximized();
            return;
        default:
            break;
        }
    }
#endif
    window.show();
}

// The command line's values stand in the dialog as if the user had typed them.
void applyStartOptions(TF_Options &F_Options, const StartOptions &options)
{
    if (options.host)
        F_Options.E_hostname->setText(*options.host);
    if (options.port)
        F_Options.SE_Port->setValue(*options.port);
}

int run(QApplication &application, const StartOptions &options)
{
    TF_Main F_Main([] { return std::make_unique<CurlTransport>(); }, showMessageBox);
    F_Main.setBestAutopilot(options.bestAutopilot);
    // A child of the main window, so that it is centred on it; declared last, destroyed first.
    TF_Options F_Options(&F_Main);
    F_Main.setOptions(&F_Options);
    F_Options.LoadSettings(u"config.ini"_s);
    applyStartOptions(F_Options, options);
    showAsStarted(F_Main);
    return application.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    const CommandLine command = parseCommandLine(commandLineArguments(argc, argv));
    if (const std::optional<int> exitCode = answerBeforeWindows(
            command, QProcessEnvironment::systemEnvironment(), std::cout, std::cerr))
        return *exitCode;

    QApplication application(argc, argv);
    QApplication::setWindowIcon(QIcon(u":/poklady.png"_s));
    provideTahoma();
    // What escapes start-up ends the program; the event loop's handlers catch their own.
    try {
        return run(application, std::get<StartOptions>(command));
    } catch (const std::exception &error) {
        showMessageBox(nullptr, {QMessageBox::Critical, u"Application Error"_s,
                                 QString::fromLocal8Bit(error.what())});
    }
    return 1;
}
