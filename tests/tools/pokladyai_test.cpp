/*
 * Feeds server replies, saved as text files, to the POKLADY_AI program and checks the JSON it
 * prints, its exit code and its Czech error messages. The fixture writes the files into a
 * temporary folder and passes their paths on in the order in which the program is to read them.
 * Most boards come from reply(), which is small enough that targets, walks and totals can be
 * worked out by hand. The outcomes and messages cover the replies one by one, while the state is
 * what remains after the last of them, so the order of the arguments matters.
 */
#include "support/programrun.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// GoogleTest makes a new fixture for each test, so each starts with an empty folder, which
// QTemporaryDir removes with its files at the end.
class PokladyAi : public ::testing::Test
{
protected:
    // The name may lead into a subfolder, but that has to exist already, as QFile does not create
    // folders. Writing a name again replaces the file. The QFile closes on return, so the bytes
    // are on disk before the program is run.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        // EXPECT and not ASSERT, which returns without a value and so does not compile in a
        // function that returns the path.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    static ProgramRun run(const QStringList &arguments)
    {
        return runProgram(QStringLiteral(POKLADY_AI), arguments);
    }

    QTemporaryDir m_dir;
};

// Home (0, 0), a treasure of 9 at (0, 2) and of 5 at (3, 0), a wall at (5, 5).
QByteArray reply(const QByteArray &gameId, const QByteArray &player)
{
    // The game's id and the 7 moves left come first, then ten rows, then the player's line. In "2
    // 2 1 6" that line holds a position counted from 1, the carried 1 and the delivered 6; the
    // state counts positions from 0, so the player is at (1, 1).
    QByteArray text = gameId + "\r\n7\r\n";
    // A cell takes two characters with its value on the right, so " 5" in characters 6 and 7 is
    // column 3.
    text += "+ . .  5. . . . . . \r\n";
    text += ". . . . . . . . . . \r\n";
    text += " 9. . . . . . . . . \r\n";
    text += ". . . . . . . . . . \r\n";
    text += ". . . . . . . . . . \r\n";
    text += ". . . . . X . . . . \r\n";
    for (int y = 6; y < 10; ++y)
        text += ". . . . . . . . . . \r\n";
    return text + player + "\r\n";
}

TEST_F(PokladyAi, ReportsStateChoicesWalksAndPlanAfterTheRepliesInOrder)
{
    // The first two replies differ in id and player, so the state below shows that the second
    // replaced the first. The third is an error, which must leave that state as it is. Its byte ED
    // before a space is not valid UTF-8, so it has to be read as Latin-1 to give "í".
    const QString first = write(QStringLiteral("first.txt"), reply("3", "1 1 0 0"));
    const QString second = write(QStringLiteral("second.txt"), reply("4", "2 2 1 6"));
    const QString third = write(QStringLiteral("third.txt"), "Chyba: tah mimo hrac\xED pole");
    const ProgramRun result = run({first, second, third});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();

    const json report = json::parse(result.out.toStdString());
    EXPECT_EQ(report["outcomes"], json({"normal", "normal", "error"}));
    EXPECT_EQ(report["messages"], json({nullptr, nullptr, "Chyba: tah mimo hrací pole"}));

    const json &state = report["state"];
    EXPECT_EQ(state["GameId"], 4);
    EXPECT_EQ(state["MovesLeft"], 7);
    EXPECT_EQ(state["PlayerPos"], json({1, 1}));
    EXPECT_EQ(state["Carried"], 1);
    EXPECT_EQ(state["Delivered"], 6);
    EXPECT_EQ(state["HomePos"], json({0, 0}));
    // Without a rival on the board both of its positions are (-1, -1), which is outside the board.
    EXPECT_EQ(state["RivalPos"], json({-1, -1}));
    EXPECT_EQ(state["RivalHomePos"], json({-1, -1}));
    EXPECT_EQ(state["HasRival"], false);
    EXPECT_EQ(state["Board"][0], "...T......");
    EXPECT_EQ(state["Board"][2], "T.........");
    EXPECT_EQ(state["Board"][5], ".....X....");
    EXPECT_EQ(state["Values"][0][3], 5);
    EXPECT_EQ(state["Values"][2][0], 9);

    // From (1, 1) the 9 is two steps away and the 5 three, so the nearer treasure is also the
    // richer one.
    EXPECT_EQ(report["ChooseTarget"], json({0, 2}));
    // Rows grow downwards: left to (0, 1) and down to (0, 2) for the treasure, left and up for
    // home.
    EXPECT_EQ(report["PathToTarget"], json({"doleva", "dolu"}));
    EXPECT_EQ(report["PathHome"], json({"doleva", "nahoru"}));
    EXPECT_EQ(report["Plan"]["Targets"], json({{0, 2}, {3, 0}}));
    // The plan takes both treasures, 9 + 5 = 14, though 7 moves do not cover them: the 9 takes 2
    // moves there and 2 home, and the 5 would need 3 + 3 more.
    EXPECT_EQ(report["Plan"]["Total"], 14);
    // The time differs from run to run, so its type is checked and not its value.
    EXPECT_TRUE(report["Plan"]["ms"].is_number());
    // With 7 moves only one treasure comes home: the 9, two moves left of the player and down.
    EXPECT_EQ(report["Best"]["move"], "L");
    EXPECT_TRUE(report["Best"]["ms"].is_number());
}

TEST_F(PokladyAi, LeavesThePlanOutAndReportsFailedWalks)
{
    // The reply ends after the two counters, so there is no board, home or player to work with.
    const QString file = write(QStringLiteral("r.txt"), "5\r\n3\r\n");
    const ProgramRun result = run({QStringLiteral("--no-plan"), file});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const json report = json::parse(result.out.toStdString());
    EXPECT_EQ(report["outcomes"], json({"stopped"}));
    EXPECT_EQ(report["state"]["HomePos"], json({-1, -1}));
    EXPECT_EQ(report["ChooseTarget"], json({-1, -1}));
    // No target means no walk to it, hence null, while the walk home was tried and failed, hence
    // an error object.
    EXPECT_TRUE(report["PathToTarget"].is_null());
    // One pair in braces that begins with a string becomes a JSON object in nlohmann, not an
    // array.
    EXPECT_EQ(report["PathHome"], json({{"error", "Cesta nenalezena"}}));
    EXPECT_FALSE(report.contains("Plan"));
    EXPECT_TRUE(report["Best"]["move"].is_null());
    EXPECT_EQ(report["Best"]["reason"], "Hráč nebo jeho domov stojí mimo hrací plochu");
}

// Where the best strategy has no move the report says why, and the program answers all the
// same.
TEST_F(PokladyAi, GivesTheReasonWhereTheBestStrategyHasNoMove)
{
    // The player stands at home in the corner and walls close both ways out. With 40 moves left,
    // it is the walls and not the moves that put the 5 out of reach.
    QByteArray walledIn = "3\r\n40\r\n";
    walledIn += "+ X  5. . . . . . . \r\n";
    walledIn += "X . . . . . . . . . \r\n";
    for (int y = 2; y < 10; ++y)
        walledIn += ". . . . . . . . . . \r\n";
    walledIn += "1 1 0 0\r\n";
    // The other two replies change one thing in the common board: the home cell becomes an empty
    // one, or the whole line with 7 moves becomes 0. Matching the line ends too keeps the
    // replacement to that counter.
    const struct
    {
        const char *name;
        QByteArray reply;
        const char *reason;
    } cases[] = {
        {"walled in at home", walledIn, "Žádný poklad už nelze donést domů"},
        {"no home", reply("3", "1 1 0 0").replace('+', '.'),
         "Hráč nebo jeho domov stojí mimo hrací plochu"},
        {"no moves left", reply("3", "1 1 0 0").replace("\r\n7\r\n", "\r\n0\r\n"), "Hra skončila"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        const ProgramRun result = run({write(QStringLiteral("r.txt"), row.reply)});
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
        const json report = json::parse(result.out.toStdString());
        EXPECT_TRUE(report["Best"]["move"].is_null());
        EXPECT_EQ(report["Best"]["reason"], row.reason);
    }
}

// "č" is U+010D, whose low byte is a carriage return; U+1F3B2 takes two UTF-16 positions.
TEST_F(PokladyAi, ReadsUtf8WhenTheBytesAreUtf8BeyondAsciiOrWhenAsked)
{
    // Read as UTF-8, the row's cells are "+ ", "č ", the two halves of the surrogate pair, and "
    // 5", so the treasure is in column 3.
    QByteArray text = "8\r\n9\r\n+ \xC4\x8D \xF0\x9F\x8E\xB2 5. . . . . . \r\n";
    for (int y = 1; y < 10; ++y)
        text += ". . . . . . . . . . \r\n";
    text += "1 1 0 0\r\n";
    // Has to be written before the next file, because replace() changes text itself.
    const QString utf8 = write(QStringLiteral("utf8.txt"), text);
    // Byte by byte, the four bytes of U+1F3B2 are two cells and move the treasure right.
    const QString latin1 = write(QStringLiteral("latin1.txt"), text.replace("\xC4\x8D", "\xE8"));
    // C4 opens a two-byte sequence, but a carriage return follows, so the whole text is invalid
    // UTF-8.
    const QString invalid = write(QStringLiteral("invalid.txt"), "8\r\n\xC4\r\n");
    // A null option leaves the encoding to be guessed. With --latin1 the UTF-8 file has one byte
    // too many before the 5, which then falls on the left half of a cell and is no treasure. In
    // the Latin-1 file, E8 before a space is invalid UTF-8, so the guess goes byte by byte and the
    // 5 lands in column 4.
    const struct
    {
        const char *option;
        QString file;
        const char *firstRow;
    } cases[] = {
        {nullptr, utf8, "...T......"},
        {"--utf8", utf8, "...T......"},
        {"--latin1", utf8, ".........."},
        {nullptr, latin1, "....T....."},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(std::string(row.option ? row.option : "guessed") + " " +
                     row.file.toStdString());
        QStringList arguments{QStringLiteral("--no-plan"), row.file};
        if (row.option)
            arguments.prepend(QString::fromUtf8(row.option));
        const ProgramRun result = run(arguments);
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
        const json state = json::parse(result.out.toStdString())["state"];
        EXPECT_EQ(state["GameId"], 8);
        EXPECT_EQ(state["Board"][0], row.firstRow);
    }

    // Invalid UTF-8 is empty text when asked for, else read byte by byte.
    const ProgramRun empty = run({QStringLiteral("--utf8"), QStringLiteral("--no-plan"), invalid});
    EXPECT_EQ(json::parse(empty.out.toStdString())["outcomes"], json({"stopped"}));
    EXPECT_EQ(json::parse(empty.out.toStdString())["state"]["GameId"], 0);
    const ProgramRun guessed = run({QStringLiteral("--no-plan"), invalid});
    EXPECT_EQ(json::parse(guessed.out.toStdString())["state"]["GameId"], 8);

    // The server's own message, saved by curl, reads as the server wrote it.
    const QString error = write(QStringLiteral("error.txt"), "Chyba: tah mimo hrací plochu.\n");
    // The newline that ends the file is not part of the message.
    const ProgramRun message = run({QStringLiteral("--no-plan"), error});
    EXPECT_EQ(json::parse(message.out.toStdString())["messages"],
              json({"Chyba: tah mimo hrací plochu."}));
}

TEST_F(PokladyAi, ReadsAGamesFolderAsItsRepliesInOrder)
{
    const QString folder = m_dir.filePath(QStringLiteral("game-0001"));
    ASSERT_TRUE(QDir().mkdir(folder));
    // Written out of order; past reply-9999 the names grow longer.
    write(QStringLiteral("game-0001/reply-10000.txt"), reply("5", "1 1 0 0"));
    // In plain text order reply-10000 would come before reply-9999, and the player would end at
    // (1, 0). By number, 10000 is last and leaves the player at (0, 0).
    write(QStringLiteral("game-0001/reply-9999.txt"), reply("5", "2 1 0 0"));
    write(QStringLiteral("game-0001/reply-0001.txt"), reply("5", "3 1 0 0"));
    // Begins like an error reply, but its name is not that of a reply; counted in, it would make
    // four outcomes.
    write(QStringLiteral("game-0001/notes.txt"), "Chyba");
    const ProgramRun fromFolder = run({QStringLiteral("--no-plan"), folder});
    ASSERT_EQ(fromFolder.exitCode, 0) << fromFolder.err.toStdString();
    EXPECT_EQ(json::parse(fromFolder.out.toStdString())["outcomes"].size(), 3u);
    EXPECT_EQ(json::parse(fromFolder.out.toStdString())["state"]["PlayerPos"], json({0, 0}));

    // The folder above holds a game's folder but no replies of its own, and is refused with a hint
    // instead of being searched.
    const ProgramRun top = run({m_dir.path()});
    EXPECT_EQ(top.exitCode, 2);
    EXPECT_EQ(top.err, "Složka " + QDir(m_dir.path()).absolutePath().toUtf8() +
                           " neobsahuje žádné odpovědi reply-NNNN.txt, vyberte jednu z jejích "
                           "složek game-NNNN.\n");
}

TEST_F(PokladyAi, ReadsEveryArgumentAfterTwoDashesAsAFile)
{
    // The second file bears the name of a real option. Read as a file it puts the player at (2,
    // 0); taken as the option it would also leave out the plan.
    write(QStringLiteral("-reply.txt"), reply("5", "2 1 0 0"));
    write(QStringLiteral("--no-plan"), reply("5", "3 1 0 0"));
    // Names that begin with a dash, relative to the folder the program starts in.
    const QString started = QDir::currentPath();
    // The working folder belongs to the whole process, and the program started from it inherits
    // it.
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    const ProgramRun result =
        run({QStringLiteral("--"), QStringLiteral("-reply.txt"), QStringLiteral("--no-plan")});
    // Restored before the first ASSERT, which would otherwise leave later tests in a folder that
    // is about to be removed.
    QDir::setCurrent(started);
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const json report = json::parse(result.out.toStdString());
    EXPECT_EQ(report["outcomes"].size(), 2u);
    EXPECT_EQ(report["state"]["PlayerPos"], json({2, 0}));
    EXPECT_TRUE(report.contains("Plan"));
}

TEST_F(PokladyAi, FailsWithExitCode2OnAFileItCannotRead)
{
    const QString folder = m_dir.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkdir(folder));
    // A readable file goes first, to show that nothing is printed for it once a later argument
    // fails.
    const QString good = write(QStringLiteral("good.txt"), "1");
    const ProgramRun result = run({good, folder});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.out.isEmpty());
    EXPECT_TRUE(result.err.contains(folder.toUtf8())) << result.err.toStdString();
}

TEST_F(PokladyAi, PrintsUsageWithEveryOption)
{
    const ProgramRun help = run({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    for (const char *option : {"--no-plan", "--utf8", "--latin1", "-h, --help", "--version"})
        EXPECT_TRUE(help.out.contains(option)) << option;
    // Without arguments the same help goes to standard error, after a line with the reason.
    const ProgramRun none = run({});
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_EQ(none.err, "Chybí odpovědi serveru.\n\n" + help.out);
}

} // namespace
