#include "commandline.h"
#include "dialog/tf_options.h"
#include "transport/curltransport.h"
#include "window/messagebox.h"
#include "window/tf_main.h"

#include <QApplication>
#include <QIcon>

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

constexpr int usageExitCode = 2;

int run(QApplication &application, const CommandLine &commandLine)
{
    TF_Main F_Main([] { return std::make_unique<CurlTransport>(); }, showMessageBox);
    F_Main.setBestAutopilot(commandLine.bestAutopilot);
    // A child of the main window, so that it is centred on it; declared last, destroyed first.
    TF_Options F_Options(&F_Main);
    F_Main.setOptions(&F_Options);
    F_Options.LoadSettings(u"config.ini"_s);
    showAsStarted(F_Main);
    return application.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    // Read before the application object exists, so that a refusal needs no display.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const std::variant<CommandLine, QString> commandLine = parseCommandLine(arguments);
    if (const QString *refusal = std::get_if<QString>(&commandLine)) {
        std::cerr << refusal->toLocal8Bit().toStdString() << "\n" << commandLineUsage;
        return usageExitCode;
    }
    QApplication application(argc, argv);
    QApplication::setWindowIcon(QIcon(u":/poklady.png"_s));
    // What escapes start-up ends the program; the event loop's handlers catch their own.
    try {
        return run(application, std::get<CommandLine>(commandLine));
    } catch (const std::exception &error) {
        showMessageBox(nullptr, {QMessageBox::Critical, u"Application Error"_s,
                                 QString::fromLocal8Bit(error.what())});
    }
    return 1;
}
