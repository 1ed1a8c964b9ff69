/*
 * Checks the command line of the server from both sides: how arguments become options or a Czech
 * error, and how rules and addresses are turned back into text. The tests pass their arguments
 * through one helper to parseOptions and look at which alternative of the returned variant is held
 * before reading it. Limits appear in pairs, with the last accepted value in one test and the
 * first refused one in the error table, so a changed range has to be changed in both places.
 */
#include "server/serveroptions.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

using namespace server;

// Taking a vector by value lets a test write its arguments as a braced list. The views do not own
// their text, so the strings behind them have to live until the call returns.
std::variant<ServerOptions, OptionError> parsed(std::vector<std::string_view> arguments)
{
    return parseOptions(arguments);
}

TEST(ServerOptions, DefaultsToALocalServerOnPort8080WithoutARival)
{
    const auto result = parsed({});
    // std::get throws when the variant holds the other alternative, so the test has to stop here
    // if the arguments were refused.
    ASSERT_TRUE(std::holds_alternative<ServerOptions>(result));
    const ServerOptions &options = std::get<ServerOptions>(result);
    EXPECT_EQ(options.host, "127.0.0.1");
    EXPECT_EQ(options.port, 8080);
    EXPECT_FALSE(options.seed.has_value());
    EXPECT_EQ(options.moves, 100);
    EXPECT_EQ(options.treasures, 10);
    EXPECT_FALSE(options.withRival);
    EXPECT_FALSE(options.quiet);
    EXPECT_FALSE(options.help);
}

TEST(ServerOptions, TakesValuesAsTheNextArgumentOrAfterAnEqualsSign)
{
    // The numbers sit at the ends of their ranges: port 0, seed 2^64 - 1, 1 move and 50 treasures.
    // The seed would not fit a signed 64-bit integer.
    const auto result = parsed({"--host", "0.0.0.0", "--port=0", "--seed", "18446744073709551615",
                                "--moves=1", "--treasures", "50", "--rival", "--quiet", "--help"});
    ASSERT_TRUE(std::holds_alternative<ServerOptions>(result));
    const ServerOptions &options = std::get<ServerOptions>(result);
    EXPECT_EQ(options.host, "0.0.0.0");
    EXPECT_EQ(options.port, 0);
    EXPECT_EQ(options.seed, 18446744073709551615u);
    EXPECT_EQ(options.moves, 1);
    EXPECT_EQ(options.treasures, 50);
    EXPECT_TRUE(options.withRival);
    EXPECT_TRUE(options.quiet);
    EXPECT_TRUE(options.help);

    // The later of two contradicting or repeated options wins: --no-rival takes back --rival, and
    // port 65535 replaces port 1.
    const auto later = parsed({"--rival", "--no-rival", "--port", "1", "--port", "65535"});
    ASSERT_TRUE(std::holds_alternative<ServerOptions>(later));
    EXPECT_FALSE(std::get<ServerOptions>(later).withRival);
    EXPECT_EQ(std::get<ServerOptions>(later).port, 65535);

    // Neither of these ends the parsing, as both flags come out set.
    const auto answers = parsed({"-h", "--version"});
    ASSERT_TRUE(std::holds_alternative<ServerOptions>(answers));
    EXPECT_TRUE(std::get<ServerOptions>(answers).help);
    EXPECT_TRUE(std::get<ServerOptions>(answers).version);
}

struct ErrorCase
{
    // These are owned strings because some arguments are built while the table is initialised,
    // such as std::string(100'000, '9'). Views of those temporaries would dangle by the time the
    // loop reads them.
    std::vector<std::string> arguments;
    const char *error;
};

// An error in one argument outweighs a valid --help after it, as the case with --quiet= shows. An
// option that needs a value takes the next argument whatever it looks like, so --port followed by
// --quiet complains about the value --quiet and not about a missing one.
TEST(ServerOptions, RefusesWhatItDoesNotKnowWithACzechReason)
{
    // Quoted input is shortened to at most 24 bytes without splitting a UTF-8 character. 24 nines
    // are shown whole and 100,000 are cut after 24; in the Czech text the digit and eleven
    // two-byte letters make 23 bytes, and a twelfth letter would end at byte 25, so the cut comes
    // before it. An unknown option is cut the same way, its two dashes included.
    const ErrorCase cases[] = {
        {{"--verbose"}, "Neznámá volba: --verbose"},
        {{"8080"}, "Neznámá volba: 8080"},
        {{"-p", "8080"}, "Neznámá volba: -p"},
        {{"--port"}, "Volba --port potřebuje hodnotu."},
        {{"--host"}, "Volba --host potřebuje hodnotu."},
        {{"--host="}, "Volba --host potřebuje hodnotu."},
        {{"--port", "65536"}, "Neplatná hodnota volby --port: 65536 (povoleno 0 až 65535)."},
        {{"--port=-1"}, "Neplatná hodnota volby --port: -1 (povoleno 0 až 65535)."},
        {{"--port", "--quiet"}, "Neplatná hodnota volby --port: --quiet (povoleno 0 až 65535)."},
        {{"--port="}, "Neplatná hodnota volby --port:  (povoleno 0 až 65535)."},
        {{"--moves", "0"}, "Neplatná hodnota volby --moves: 0 (povoleno 1 až 100000)."},
        {{"--moves", "100001"}, "Neplatná hodnota volby --moves: 100001 (povoleno 1 až 100000)."},
        {{"--treasures", "51"}, "Neplatná hodnota volby --treasures: 51 (povoleno 1 až 50)."},
        {{"--treasures", " 5"}, "Neplatná hodnota volby --treasures:  5 (povoleno 1 až 50)."},
        {{"--seed", "18446744073709551616"},
         "Neplatná hodnota volby --seed: 18446744073709551616 (povoleno 0 až "
         "18446744073709551615)."},
        {{"--seed", "0x10"},
         "Neplatná hodnota volby --seed: 0x10 (povoleno 0 až 18446744073709551615)."},
        {{"--rival=1"}, "Volba --rival nemá hodnotu."},
        {{"--quiet=", "--help"}, "Volba --quiet nemá hodnotu."},
        {{"--host=", "--quiet"}, "Volba --host potřebuje hodnotu."},
        {{"--port", std::string(24, '9')},
         "Neplatná hodnota volby --port: 999999999999999999999999 (povoleno 0 až 65535)."},
        {{"--port", std::string(100'000, '9')},
         "Neplatná hodnota volby --port: 999999999999999999999999… (povoleno 0 až 65535)."},
        {{"--treasures", "1ěščřžýáíéůúěščřžýáíéůú"},
         "Neplatná hodnota volby --treasures: 1ěščřžýáíéůú… (povoleno 1 až 50)."},
        {{"--" + std::string(100'000, 'x')}, "Neznámá volba: --xxxxxxxxxxxxxxxxxxxxxx…"},
        {{"--host", "127.0.0.1 x"},
         "Neplatná hodnota volby --host: 127.0.0.1 x (IP adresa nebo jméno počítače)."},
        {{"--host", "999.1.1.1"},
         "Neplatná hodnota volby --host: 999.1.1.1 (IP adresa nebo jméno počítače)."},
        {{"--host", "-server"},
         "Neplatná hodnota volby --host: -server (IP adresa nebo jméno počítače)."},
        {{"--host", "a..b"},
         "Neplatná hodnota volby --host: a..b (IP adresa nebo jméno počítače)."},
        {{"--host", "hra-.example.cz"},
         "Neplatná hodnota volby --host: hra-.example.cz (IP adresa nebo jméno počítače)."},
        {{"--host", std::string(64, 'a') + ".cz"},
         "Neplatná hodnota volby --host: aaaaaaaaaaaaaaaaaaaaaaaa… (IP adresa nebo jméno "
         "počítače)."},
        {{"--host", "[127.0.0.1]"},
         "Neplatná hodnota volby --host: [127.0.0.1] (IP adresa nebo jméno počítače)."},
        {{"--rival", "--rival-rule", "farthest"},
         "Neplatná hodnota volby --rival-rule: farthest (povoleno nearest, value-per-step, "
         "most-valuable, collect-all)."},
        {{"--rival", "--rival-rule"}, "Volba --rival-rule potřebuje hodnotu."},
        {{"--rival", "--rival-steps", "0"},
         "Neplatná hodnota volby --rival-steps: 0 (povoleno 1 až 10)."},
        {{"--rival", "--rival-steps=11"},
         "Neplatná hodnota volby --rival-steps: 11 (povoleno 1 až 10)."},
        {{"--rival", "--rival-first=1"}, "Volba --rival-first nemá hodnotu."},
        {{"--new-treasures=yes"}, "Volba --new-treasures nemá hodnotu."},
        {{"--rival-first"}, "Volba --rival-first platí jen s --rival."},
        {{"--rival-steps", "2", "--rival-rule", "nearest"},
         "Volba --rival-steps platí jen s --rival."},
        {{"--rival", "--rival-reversed-ties", "--no-rival"},
         "Volba --rival-reversed-ties platí jen s --rival."},
    };
    for (const ErrorCase &c : cases) {
        SCOPED_TRACE(c.error);
        // The iterator pair builds a vector of views onto the strings of the table, which outlives
        // the call.
        const auto result = parsed({c.arguments.begin(), c.arguments.end()});
        ASSERT_TRUE(std::holds_alternative<OptionError>(result));
        EXPECT_EQ(std::get<OptionError>(result).text, c.error);
    }
}

// Options for the rival may come before --rival, because whether a rival plays is judged from the
// whole command line. That is also why the error table refuses --rival, --rival-reversed-ties,
// --no-rival in this order.
TEST(ServerOptions, ReadsTheRulesOfTheRivalAndOfNewTreasures)
{
    const struct
    {
        std::vector<std::string_view> arguments;
        // Empty braces stand for the default rules. --rival alone leaves them unchanged, since the
        // rival's presence is kept in withRival, and so does collect-all followed by nearest,
        // because the later rule wins and nearest is the default.
        GameRules rules;
    } cases[] = {
        {{}, {}},
        {{"--rival"}, {}},
        {{"--rival-rule", "value-per-step", "--rival"}, {.rivalTarget = RivalTarget::ValuePerStep}},
        {{"--rival", "--rival-rule=most-valuable"}, {.rivalTarget = RivalTarget::MostValuable}},
        {{"--rival", "--rival-rule", "collect-all", "--rival-rule", "nearest"}, {}},
        {{"--rival", "--rival-reversed-ties", "--rival-first", "--rival-steps", "10"},
         {.reversedTies = true, .rivalFirst = true, .rivalSteps = 10}},
        {{"--new-treasures"}, {.newTreasures = true}},
    };
    for (const auto &c : cases) {
        const auto result = parsed(c.arguments);
        ASSERT_TRUE(std::holds_alternative<ServerOptions>(result));
        // The table has no names, so a failure prints the number of arguments to help find its
        // case.
        EXPECT_EQ(std::get<ServerOptions>(result).rules, c.rules) << c.arguments.size();
    }
}

// poklady-match hands its rules on to its servers as these arguments.
TEST(ServerOptions, ReadsBackTheArgumentsOfAnyRules)
{
    // Default rules need no arguments at all, so only differences from the defaults have to be
    // handed on.
    EXPECT_TRUE(ruleArguments({}).empty());
    for (const RivalTargetName &target : RivalTargetNames) {
        for (const bool flags : {false, true}) {
            // The values are positional: target, reversedTies, rivalFirst, rivalSteps,
            // newTreasures. The first two flags are opposites in both passes, so a mix-up of the
            // two would be noticed; a new field in GameRules needs a value here too.
            const GameRules rules{target.target, flags, !flags, flags ? 3 : 1, flags};
            std::vector<std::string> arguments = ruleArguments(rules);
            // The rival's options are refused without --rival, and the result of ruleArguments is
            // completed with it here.
            arguments.insert(arguments.begin(), "--rival");
            const auto result = parsed({arguments.begin(), arguments.end()});
            ASSERT_TRUE(std::holds_alternative<ServerOptions>(result)) << target.name;
            EXPECT_EQ(std::get<ServerOptions>(result).rules, rules) << target.name;
        }
    }
}

// An IPv6 address contains colons itself; the brackets keep them apart from the one before the
// port.
TEST(ServerOptions, WritesTheAddressWithAnIpv6HostInBrackets)
{
    EXPECT_EQ(listeningAddress("127.0.0.1", 43121), "http://127.0.0.1:43121");
    EXPECT_EQ(listeningAddress("localhost", 80), "http://localhost:80");
    EXPECT_EQ(listeningAddress("::1", 8080), "http://[::1]:8080");
}

TEST(ServerOptions, TakesAnAddressOrAHostNameAsTheHost)
{
    const struct
    {
        const char *value;
        const char *host;
    } cases[] = {
        {"::1", "::1"},
        {"[::1]", "::1"},
        {"0.0.0.0", "0.0.0.0"},
        {"localhost", "localhost"},
        {"hra-1.example.cz", "hra-1.example.cz"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        const auto result = parsed({"--host", c.value});
        ASSERT_TRUE(std::holds_alternative<ServerOptions>(result));
        EXPECT_EQ(std::get<ServerOptions>(result).host, c.host);
    }
    // 63 characters is the longest label a host name may have; the error table refuses the same
    // name with 64.
    const std::string longestLabel = std::string(63, 'a') + ".cz";
    EXPECT_TRUE(std::holds_alternative<ServerOptions>(parsed({"--host", longestLabel})));
    // Parsing strips the brackets and listeningAddress adds them again, so a host given as [::1]
    // does not end up with two pairs.
    EXPECT_EQ(listeningAddress(std::get<ServerOptions>(parsed({"--host", "[::1]"})).host, 80),
              "http://[::1]:80");
}

TEST(ServerOptions, NamesEveryOptionInTheCzechUsage)
{
    const std::string usage = usageText();
    EXPECT_TRUE(usage.starts_with("Použití: poklady-server [volby]\n"));
    // The blank or line break after each name is part of the search. Without it, --rival would
    // also be found inside --rival-rule, and a missing entry would go unnoticed.
    for (const char *option :
         {"--host ", "--port ", "--seed ", "--moves ", "--treasures ", "--rival ", "--no-rival ",
          "--rival-rule PRAVIDLO\n", "--rival-reversed-ties\n", "--rival-first ",
          "--rival-steps POČET\n", "--new-treasures ", "--quiet ", "-h, --help ", "--version "})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

} // namespace
