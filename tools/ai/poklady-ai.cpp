// poklady-ai: what the autopilot would do after a series of saved replies.

#include "aireport.h"
#include "base/failure.h"
#include "game/replyreader.h"
#include "replyfiles.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <iostream>

namespace {

// Both kinds of failure end with 2, so a caller tells them apart only by the text on standard
// error.
constexpr int usageExitCode = 2;
constexpr int unreadableExitCode = 2;

// Options are described here and handled in main(), so a change to one needs the other.
const char usage[] = "Použití: poklady-ai [--no-plan] [--utf8 | --latin1] ODPOVĚĎ...\n"
                     "\n"
                     "Použije odpovědi serveru, v daném pořadí, na jeden nový stav hry a vypíše\n"
                     "jako JSON výsledný stav a to, co by udělal autopilot. ODPOVĚĎ je soubor\n"
                     "nebo složka game-NNNN, kterou zapsal poklady-match --save; z ní se čtou\n"
                     "všechny odpovědi reply-NNNN.txt popořadě, a uložila-li i tahy\n"
                     "(moves.txt), vypíše v requests, co si kterou odpověď vyžádalo.\n"
                     "\n"
                     "  --no-plan   bez hledání nejlepšího plánu\n"
                     "  --utf8      soubory číst jako UTF-8 (neplatné UTF-8 dá prázdný text)\n"
                     "  --latin1    soubory číst jako ISO-8859-1, jeden znak na bajt\n"
                     "              (bez těchto voleb: UTF-8, je-li soubor platné UTF-8 s bajtem\n"
                     "              nad 127, jinak jeden znak na bajt)\n"
                     "  -h, --help  vypíše tuto nápovědu\n"
                     "  --version   vypíše verzi programu\n";

// POKLADY_VERSION has to be a string literal, as it is joined to its neighbours at compile time.
const char version[] = "poklady-ai " POKLADY_VERSION "\nLicence MIT.\n";

struct Options
{
    bool withPlan = true;
    ReplyEncoding encoding = ReplyEncoding::guessed;
    QStringList arguments;
};

} // namespace

int main(int argc, char *argv[])
{
    Options options;
    // Set by "--"; whatever follows is taken as a reply, so a file whose name begins with a dash
    // can be given.
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        // A lone "-" also begins with a dash and ends as an unknown option; it does not mean
        // standard input.
        if (optionsEnded || !argument.startsWith(u'-')) {
            options.arguments << argument;
        } else if (argument == u"--help" || argument == u"-h") {
            std::cout << usage;
            return 0;
        } else if (argument == u"--version") {
            std::cout << version;
            return 0;
        } else if (argument == u"--no-plan") {
            options.withPlan = false;
        } else if (argument == u"--utf8") {
            // The encoding options overwrite each other, so the last one given holds for all the
            // files.
            options.encoding = ReplyEncoding::utf8;
        } else if (argument == u"--latin1") {
            options.encoding = ReplyEncoding::latin1;
        } else if (argument == u"--") {
            optionsEnded = true;
        } else {
            std::cerr << "Neznámá volba: " << argv[i] << "\n\n" << usage;
            return usageExitCode;
        }
    }
    if (options.arguments.isEmpty()) {
        std::cerr << "Chybí odpovědi serveru.\n\n" << usage;
        return usageExitCode;
    }

    // Everything is read before the first reply is applied, so one unreadable file ends the
    // program with no JSON printed.
    QList<QByteArray> contents;
    // Beside the replies of saved games' folders: the move that asked for each.
    nlohmann::ordered_json requests = nlohmann::ordered_json::array();
    bool recorded = false;
    try {
        for (const QString &argument : options.arguments) {
            const QStringList files = replyFiles(argument);
            const std::optional<QStringList> asked = recordedRequests(argument);
            // One argument with recorded moves is enough to have the requests reported for all of
            // them.
            recorded = recorded || asked.has_value();
            // Adds exactly one entry per file, so requests line up with the outcomes in the
            // report. Three files with two recorded moves give two strings and a null; recorded
            // moves beyond the last file are dropped.
            for (qsizetype i = 0; i < files.size(); ++i)
                requests.push_back(asked && i < asked->size()
                                       ? nlohmann::ordered_json((*asked)[i].toStdString())
                                       : nlohmann::ordered_json(nullptr));
            for (const QString &name : files) {
                QFile file(name);
                if (!file.open(QIODevice::ReadOnly))
                    throw Failure(QStringLiteral("Soubor %1 nelze přečíst: %2")
                                      .arg(QFileInfo(name).absoluteFilePath(), file.errorString()));
                contents << file.readAll();
            }
        }
    } catch (const Failure &failure) {
        std::cerr << failure.text().toStdString() << "\n";
        return unreadableExitCode;
    }

    // One state takes the replies one after another, so the order of the arguments matters.
    AiReportInput input;
    input.withPlan = options.withPlan;
    input.state.GameId = 0;
    for (const QByteArray &bytes : contents)
        input.replies.push_back(applyReply(input.state, decodeReplyFile(bytes, options.encoding)));

    nlohmann::ordered_json report = aiReport(input);
    // Without a recorded game the list would hold nothing but nulls, so the key is left out.
    if (recorded)
        report["requests"] = requests;
    // With the replace handler, bytes that are not valid UTF-8 come out as replacement characters;
    // the default handler would throw. The false keeps accented letters as they are instead of
    // writing them as escapes.
    std::cout << report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    return 0;
}
