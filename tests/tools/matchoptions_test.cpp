/*
 * Feeds command lines to parseMatchOptions and checks which kind of result comes back: filled
 * MatchOptions, a request for help or the version, or an OptionsError with its Czech text. words()
 * turns a line into the arguments. Accepted lines are checked by their fields, with entrantName
 * and reportsEntrants used for the line-up. Refused lines are compared with the complete message,
 * so a changed limit or wording shows up here. Some limits are pinned from both sides, by a value
 * accepted in one test and a value refused in another.
 */
#include "match/matchoptions.h"

#include <gtest/gtest.h>

namespace {

// Splits at blanks with no regard to quotes, so an argument with a blank inside cannot be written
// this way, and an apostrophe reaches the parser as it is.
QStringList words(const char *text)
{
    return QString::fromUtf8(text).split(u' ', Qt::SkipEmptyParts);
}

TEST(MatchOptions, DefaultsToOneGreedyGameOnTheDefaultServer)
{
    // std::get throws when the parser returned another alternative, so an unexpected error fails
    // the test here, before the fields are looked at.
    const auto options = std::get<MatchOptions>(parseMatchOptions({}));
    EXPECT_EQ(options.host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(options.port, 8080);
    EXPECT_EQ(options.games, 1);
    EXPECT_EQ(options.strategy, MatchStrategy::greedy);
    EXPECT_FALSE(options.local);
    EXPECT_FALSE(options.seed);
    EXPECT_FALSE(options.json);
    EXPECT_TRUE(options.saveDir.isEmpty());
    EXPECT_EQ(options.jobs, 1);
    EXPECT_FALSE(options.watch);
    EXPECT_EQ(options.delayMs, 200);
    EXPECT_EQ(options.timeoutSeconds, 10);
}

TEST(MatchOptions, ReadsEveryOptionWithItsValueNextOrAfterAnEqualsSign)
{
    const auto remote = std::get<MatchOptions>(parseMatchOptions(
        words("--host example.org --port=9000 --games 7 --strategy=plan --save out --json "
              "--jobs 4 --timeout=3600")));
    EXPECT_EQ(remote.host, QStringLiteral("example.org"));
    EXPECT_EQ(remote.port, 9000);
    EXPECT_EQ(remote.games, 7);
    EXPECT_EQ(remote.strategy, MatchStrategy::plan);
    EXPECT_EQ(remote.saveDir, QStringLiteral("out"));
    EXPECT_TRUE(remote.json);
    EXPECT_EQ(remote.jobs, 4);
    // 3600 is the upper end of the accepted range; the lower end is covered by the refused 0 in
    // the table of bad arguments.
    EXPECT_EQ(remote.timeoutSeconds, 3600);

    // The six games need the seeds from 18446744073709551610 to 18446744073709551615, and the last
    // is the largest value of 64 bits, so this run just fits. Two games from 18446744073709551615
    // are refused in the table of bad arguments.
    const auto local = std::get<MatchOptions>(
        parseMatchOptions(words("--local --seed 18446744073709551610 --games 6 --watch "
                                "--delay=250 --rival --treasures 20 --moves=40 --strategy best")));
    EXPECT_TRUE(local.local);
    EXPECT_TRUE(local.rival);
    EXPECT_EQ(local.treasures, 20);
    EXPECT_EQ(local.moves, 40);
    EXPECT_EQ(local.strategy, MatchStrategy::best);
    // The value lies above the signed 64-bit range, hence the unsigned literal.
    EXPECT_EQ(local.seed, 18446744073709551610u);
    EXPECT_TRUE(local.watch);
    EXPECT_EQ(local.delayMs, 250);
}

TEST(MatchOptions, ListsTheStrategiesThenTheBotsAsEntrants)
{
    const auto names = [](const MatchOptions &options) {
        QStringList list;
        for (const Entrant &entrant : options.entrants)
            list << entrantName(entrant);
        return list;
    };
    const auto single = std::get<MatchOptions>(parseMatchOptions(words("--strategy plan")));
    EXPECT_EQ(names(single), QStringList{"plan"});
    // One strategy alone is not reported as an entrant; a list with bots, or a bot alone, is, as
    // the cases below show.
    EXPECT_FALSE(reportsEntrants(single));

    // A later --strategy replaces an earlier one, as before the lists.
    const auto listed = std::get<MatchOptions>(
        parseMatchOptions(words("--strategy plan --strategy best,greedy --bot=./a --bot ./b "
                                "--bot-time 50")));
    EXPECT_EQ(names(listed), (QStringList{"best", "greedy", "./a", "./b"}));
    // The field holds the first entry of the list, and nothing is left of the earlier plan.
    EXPECT_EQ(listed.strategy, MatchStrategy::best);
    EXPECT_EQ(listed.botTimeMs, 50);
    // Index 3 is the second bot, after the two strategies and ./a. Its command is kept as a list
    // of words.
    EXPECT_EQ(listed.entrants[3].bot.words, QStringList{"./b"});
    EXPECT_TRUE(reportsEntrants(listed));

    // A bot alone plays without the default strategy, and reports as an entrant.
    const auto bot = std::get<MatchOptions>(parseMatchOptions(words("--bot ./a")));
    EXPECT_EQ(names(bot), QStringList{"./a"});
    EXPECT_EQ(bot.botTimeMs, 1000);
    EXPECT_TRUE(reportsEntrants(bot));

    const auto replay =
        std::get<MatchOptions>(parseMatchOptions(words("--replay out/game-0001 --delay 0")));
    // The delay is accepted here without --watch, which it needs in a live run, and 0 is within
    // its range.
    EXPECT_EQ(replay.replayDir, QStringLiteral("out/game-0001"));
    EXPECT_EQ(replay.delayMs, 0);
}

TEST(MatchOptions, ReadsTheServersRulesForTheLocalServers)
{
    // Fields that a row leaves out keep their defaults, so comparing the whole rules also shows
    // that an option changes nothing besides its own field. In some rows --local or --rival comes
    // after the option that needs it, so the parser may not judge such a condition before it has
    // read the whole line.
    const struct
    {
        const char *arguments;
        server::GameRules rules;
    } cases[] = {
        {"--local --rival", {}},
        {"--local --rival --rival-rule value-per-step",
         {.rivalTarget = server::RivalTarget::ValuePerStep}},
        {"--local --rival-rule=collect-all --rival",
         {.rivalTarget = server::RivalTarget::CollectAll}},
        {"--local --rival --rival-reversed-ties --rival-first --rival-steps=3",
         {.reversedTies = true, .rivalFirst = true, .rivalSteps = 3}},
        {"--local --rival --rival-reversed-ties", {.reversedTies = true}},
        {"--local --rival --rival-first", {.rivalFirst = true}},
        {"--new-treasures --local", {.newTreasures = true}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.arguments);
        const ParsedOptions parsed = parseMatchOptions(words(row.arguments));
        // Stops the test before std::get could throw, and the trace names the row.
        ASSERT_TRUE(std::holds_alternative<MatchOptions>(parsed));
        EXPECT_EQ(std::get<MatchOptions>(parsed).rules, row.rules);
    }
}

TEST(MatchOptions, AsksForHelpOrTheVersionAmongOtherOptions)
{
    // The options before --help are valid by themselves, yet the result is the request and not
    // MatchOptions.
    EXPECT_TRUE(
        std::holds_alternative<HelpRequest>(parseMatchOptions(words("--games 5 --json --help"))));
    EXPECT_TRUE(std::holds_alternative<HelpRequest>(parseMatchOptions(words("-h"))));
    EXPECT_TRUE(std::holds_alternative<VersionRequest>(parseMatchOptions(words("--version"))));
}

TEST(MatchOptions, RefusesBadArgumentsWithTheirReason)
{
    // The options that a value depends on are given with it: --treasures 51 comes with --local,
    // because without --local the option itself is refused. Where two conditions fail, the row
    // fixes which one is named: --rival-rule nearest lacks both --local and --rival, and the text
    // speaks of --local.
    const struct
    {
        const char *arguments;
        const char *reason;
    } cases[] = {
        {"--colour", "Neznámá volba: --colour"},
        {"games", "Nečekaný argument: games"},
        {"--games", "Volbě --games chybí hodnota."},
        {"--games 0", "Hodnota volby --games musí být celé číslo od 1 do 100000, ne „0“."},
        {"--games +5", "Hodnota volby --games musí být celé číslo od 1 do 100000, ne „+5“."},
        {"--port 65536", "Hodnota volby --port musí být celé číslo od 1 do 65535, ne „65536“."},
        {"--jobs 257", "Hodnota volby --jobs musí být celé číslo od 1 do 256, ne „257“."},
        {"--timeout 0", "Hodnota volby --timeout musí být celé číslo od 1 do 3600, ne „0“."},
        {"--watch --delay 60001",
         "Hodnota volby --delay musí být celé číslo od 0 do 60000, ne „60001“."},
        {"--strategy worst", "Strategie musí být greedy, plan nebo best, ne „worst“."},
        {"--rival", "Volba --rival platí jen s --local."},
        {"--treasures 5", "Volba --treasures platí jen s --local."},
        {"--moves 40", "Volba --moves platí jen s --local."},
        {"--local --treasures 51",
         "Hodnota volby --treasures musí být celé číslo od 1 do 50, ne „51“."},
        {"--local --moves 0", "Hodnota volby --moves musí být celé číslo od 1 do 100000, ne „0“."},
        {"--local --seed -1", "Semínko musí být celé číslo od 0 do 18446744073709551615."},
        {"--local --seed 18446744073709551616",
         "Semínko musí být celé číslo od 0 do 18446744073709551615."},
        {"--local --seed 18446744073709551615 --games 2",
         "Semínka her přesahují 18446744073709551615."},
        {"--seed 3", "Volba --seed platí jen s --local."},
        {"--local --port 80", "Volbu --local nelze spojit s --host ani --port."},
        {"--delay 5", "Volba --delay platí jen s --watch."},
        {"--watch --jobs 2", "Volba --watch platí jen s --jobs 1."},
        {"--watch --json", "Volby --watch a --json nelze spojit."},
        {"--json=yes", "Volba --json nemá hodnotu."},
        {"--host=", "Adresa serveru nesmí být prázdná."},
        {"--strategy greedy,", "Strategie musí být greedy, plan nebo best, ne „“."},
        {"--strategy greedy,fast", "Strategie musí být greedy, plan nebo best, ne „fast“."},
        {"--bot-time 50", "Volba --bot-time platí jen s --bot."},
        {"--bot ./b --bot-time 0",
         "Hodnota volby --bot-time musí být celé číslo od 1 do 600000, ne „0“."},
        {"--bot 'open", "Příkaz bota má neuzavřený apostrof."},
        {"--bot=", "Příkaz bota je prázdný."},
        {"--replay game-0001 --games 2", "Volbu --replay lze spojit jen s --delay."},
        {"--json --replay game-0001", "Volbu --replay lze spojit jen s --delay."},
        {"--replay=", "Složka hry pro --replay nesmí být prázdná."},
        {"--rival-first", "Volba --rival-first platí jen s --local."},
        {"--new-treasures", "Volba --new-treasures platí jen s --local."},
        {"--rival-rule nearest", "Volba --rival-rule platí jen s --local."},
        {"--local --rival-steps 2", "Volba --rival-steps platí jen s --rival."},
        {"--local --rival --rival-steps 11",
         "Hodnota volby --rival-steps musí být celé číslo od 1 do 10, ne „11“."},
        {"--local --rival --rival-rule greedy",
         "Pravidlo soupeře musí být nearest, value-per-step, most-valuable nebo collect-all, ne "
         "„greedy“."},
        {"--local --rival --rival-first=1", "Volba --rival-first nemá hodnotu."},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.arguments);
        const ParsedOptions parsed = parseMatchOptions(words(row.arguments));
        ASSERT_TRUE(std::holds_alternative<OptionsError>(parsed));
        // The expected text is decoded from UTF-8 first, since it holds Czech letters and
        // quotation marks, and the whole message has to match.
        EXPECT_EQ(std::get<OptionsError>(parsed).text, QString::fromUtf8(row.reason));
    }
}

} // namespace
