// poklady-ai: what the autopilot would do after a series of saved replies.

#include "aireport.h"
#include "game/bodydecoding.h"
#include "game/replyreader.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <iostream>

namespace {

constexpr int usageExitCode = 2;
constexpr int unreadableExitCode = 2;

const char usage[] =
    "Použití: poklady-ai [--no-plan] [--utf8] SOUBOR_ODPOVEDI...\n"
    "\n"
    "Použije soubory, v daném pořadí, jako odpovědi serveru na jeden nový stav hry\n"
    "a vypíše jako JSON výsledný stav a to, co by udělal autopilot.\n"
    "\n"
    "  --no-plan  bez hledání nejlepšího plánu\n"
    "  --utf8     soubory číst jako UTF-8 (neplatné UTF-8 dá prázdný text);\n"
    "             bez této volby jako ISO-8859-1, jeden znak na bajt\n"
    "  --help     vypíše tuto nápovědu\n";

struct Options
{
    bool withPlan = true;
    bool utf8 = false;
    QStringList files;
};

} // namespace

int main(int argc, char *argv[])
{
    Options options;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (!optionsEnded && argument == u"--help") {
            std::cout << usage;
            return 0;
        }
        if (!optionsEnded && argument == u"--no-plan") {
            options.withPlan = false;
        } else if (!optionsEnded && argument == u"--utf8") {
            options.utf8 = true;
        } else if (!optionsEnded && argument == u"--") {
            optionsEnded = true;
        } else if (!optionsEnded && argument.startsWith(u"--")) {
            std::cerr << "Neznámá volba: " << argv[i] << "\n\n" << usage;
            return usageExitCode;
        } else {
            options.files << argument;
        }
    }
    if (options.files.isEmpty()) {
        std::cerr << usage;
        return usageExitCode;
    }

    QList<QByteArray> contents;
    for (const QString &name : options.files) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly)) {
            std::cerr << "Soubor " << QFileInfo(name).absoluteFilePath().toStdString()
                      << " nelze přečíst: " << file.errorString().toStdString() << "\n";
            return unreadableExitCode;
        }
        contents << file.readAll();
    }

    AiReportInput input;
    input.withPlan = options.withPlan;
    input.state.GameId = 0;
    for (const QByteArray &bytes : contents) {
        const QString reply = options.utf8 ? decodeUtf8Body(bytes) : decodeLatin1Body(bytes);
        input.replies.push_back(applyReply(input.state, reply));
    }

    std::cout << aiReport(input).dump(2, ' ', false, nlohmann::json::error_handler_t::replace)
              << "\n";
    return 0;
}
