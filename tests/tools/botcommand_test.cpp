/*
 * Checks how a bot's command line becomes a program with arguments. splitBotCommand() gives either
 * a command or an error, and the command is either split into words or handed whole to the shell;
 * botArguments() then resolves paths against a folder. The tests take these outcomes in turn:
 * plain words, shell, error, paths.
 */
#include "match/botcommand.h"

#include "support/printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(BotCommand, SplitsWordsAsAShellDoesWithoutRunningOne)
{
    const struct
    {
        const char *text;
        QStringList words;
    } cases[] = {
        {"./bot", {"./bot"}},
        {"  python3\tbot.py  --depth 3 ", {"python3", "bot.py", "--depth", "3"}},
        {"bot 'two words' \"and 'three'\"", {"bot", "two words", "and 'three'"}},
        {"bot a\\ b \\'c", {"bot", "a b", "'c"}},
        {"bot \"a \\\" \\\\ \\x\"", {"bot", "a \" \\ \\x"}},
        {"bot '' x''y", {"bot", "", "xy"}},
        // Quoted or escaped, these are plain characters.
        {"bot '|;&<>()$`*?[' \\$HOME a#b x~=", {"bot", "|;&<>()$`*?[", "$HOME", "a#b", "x~="}},
        {"bot --level=3", {"bot", "--level=3"}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.text);
        const auto split = splitBotCommand(QString::fromUtf8(row.text));
        // Must be an ASSERT: std::get on the other alternative would throw.
        ASSERT_TRUE(std::holds_alternative<BotCommand>(split));
        EXPECT_FALSE(std::get<BotCommand>(split).shell);
        EXPECT_EQ(std::get<BotCommand>(split).words, row.words);
    }
}

TEST(BotCommand, RunsThroughTheShellWhatOnlyTheShellCanDo)
{
    // Double quotes do not stop $X from being expanded, unlike the single quotes in the test
    // above. LEVEL=3 before the program is an assignment, whereas --level=3 after it is a plain
    // argument.
    for (const char *text :
         {"bot | tee log", "bot > out", "bot < in", "bot; echo", "bot && x", "bot &", "bot $X",
          "bot \"$X\"", "bot `x`", "bot *.txt", "bot ?", "bot [ab]", "(bot)", "bot # note",
          "bot ~/x", "LEVEL=3 bot", "bot\necho"}) {
        SCOPED_TRACE(text);
        const auto split = splitBotCommand(QString::fromUtf8(text));
        ASSERT_TRUE(std::holds_alternative<BotCommand>(split));
        const BotCommand &command = std::get<BotCommand>(split);
        EXPECT_TRUE(command.shell);
        // The text stays one unsplit argument, so that the shell does the parsing.
        EXPECT_EQ(command.words, (QStringList{"/bin/sh", "-c", QString::fromUtf8(text)}));
    }
}

TEST(BotCommand, RefusesAnEmptyCommandAndAnOpenQuote)
{
    const struct
    {
        const char *text;
        const char *error;
    } cases[] = {
        {"", "Příkaz bota je prázdný."},
        {"  \t", "Příkaz bota je prázdný."},
        {"bot 'open", "Příkaz bota má neuzavřený apostrof."},
        {"bot \"open", "Příkaz bota má neuzavřené uvozovky."},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.text);
        const auto split = splitBotCommand(QString::fromUtf8(row.text));
        ASSERT_TRUE(std::holds_alternative<BotCommandError>(split));
        EXPECT_EQ(std::get<BotCommandError>(split).text, QString::fromUtf8(row.error));
    }
}

TEST(BotCommand, MakesRelativePathsAbsoluteFromTheStartFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The temporary QFile leaves an empty file behind; its existence is what counts.
    QFile(dir.filePath(QStringLiteral("bot.py"))).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("data")));
    const auto arguments = [&](const char *text) {
        return botArguments(std::get<BotCommand>(splitBotCommand(QString::fromUtf8(text))),
                            dir.path());
    };
    // The temporary folder may be reached through a symbolic link, so the expected paths start
    // from its resolved form.
    const QString root = QDir(dir.path()).canonicalPath();
    // Arguments that name something in the folder become absolute; missing.txt and 3 match nothing
    // there and stay as written.
    EXPECT_EQ(
        arguments("python3 bot.py data missing.txt 3 /etc/x"),
        (QStringList{"python3", root + "/bot.py", root + "/data", "missing.txt", "3", "/etc/x"}));
    // The program word has a slash and becomes absolute though no such file exists, while a
    // missing argument is left alone.
    EXPECT_EQ(arguments("./bots/run ../no-such-file"),
              (QStringList{root + "/bots/run", "../no-such-file"}));
    // A program word without a slash stays a bare name, even with a bot.py in the folder.
    EXPECT_EQ(arguments("bot.py"), QStringList{"bot.py"});
    // The shell reads its own words.
    EXPECT_EQ(arguments("python3 bot.py > log"),
              (QStringList{"/bin/sh", "-c", "python3 bot.py > log"}));
}

} // namespace
