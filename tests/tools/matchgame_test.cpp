/*
 * Runs playGame against scripted replies and checks the requests it sends, the replies it reports
 * and the result it returns. ScriptedTransport hands out the replies in order and logs the URLs,
 * so a test states a game as a list of answers beside the list of expected requests. reply() draws
 * the boards for these scripts and move() spells the URL of one move. Nothing here simulates the
 * server, so the positions written into a script must agree with the moves the strategy is
 * expected to make.
 */
#include "match/matchgame.h"

#include "base/failure.h"
#include "support/printers.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <deque>
#include <variant>
#include <vector>

namespace {

// Answers the requests in order from a script, each text as a UTF-8 body as the server sends
// it; a Failure entry is thrown instead.
class ScriptedTransport : public HttpTransport
{
public:
    explicit ScriptedTransport(std::deque<std::variant<QString, Failure>> replies)
        : m_replies(std::move(replies))
    {}

    // The URL is logged before the script is looked at, so a request that fails is listed too. A
    // request beyond the script also throws a Failure, which playGame turns into a failed ending
    // instead of letting it escape.
    HttpBody get(const QString &url) override
    {
        urls.push_back(url);
        if (m_replies.empty())
            throw Failure(QStringLiteral("no reply left in the script"));
        // Copied out before pop_front destroys the element, since next is still needed afterwards.
        auto next = m_replies.front();
        m_replies.pop_front();
        if (const auto *failure = std::get_if<Failure>(&next))
            throw *failure;
        return {std::get<QString>(next).toUtf8(), "text/plain; charset=utf-8"};
    }

    std::vector<QString> urls;

private:
    std::deque<std::variant<QString, Failure>> m_replies;
};

struct Treasure
{
    TPoint at;
    int value;
};

// Game 7 with the home at (0, 0).
QString reply(int movesLeft, const std::vector<Treasure> &treasures, TPoint player, int carried,
              int delivered)
{
    // The text holds the id, the moves left, the board's rows and the player's line, in this
    // order. A cell takes two characters, so column x starts at character 2 * x, and row y is line
    // y + 2 of the text, counted from 0.
    QString text = QStringLiteral("7\n%1\n").arg(movesLeft);
    for (int y = 0; y < BoardSize; ++y) {
        for (int x = 0; x < BoardSize; ++x) {
            QString cell = x == 0 && y == 0 ? QStringLiteral("++") : QStringLiteral("..");
            // A value of one digit is padded to two characters, 5 to " 5", which keeps the columns
            // aligned. A treasure at (0, 0) would replace the home's mark.
            for (const Treasure &treasure : treasures)
                if (treasure.at == TPoint{x, y})
                    cell = QStringLiteral("%1").arg(treasure.value, 2);
            text += cell;
        }
        text += u'\n';
    }
    // Points count from 0 in the tests but from 1 in the text: a player at (0, 0) is written as "1
    // 1".
    return text + QStringLiteral("%1 %2 %3 %4\n")
                      .arg(player.X + 1)
                      .arg(player.Y + 1)
                      .arg(carried)
                      .arg(delivered);
}

// The id must match the one reply() writes, and the host and port those of the setups below.
QString move(char letter)
{
    return QStringLiteral("http://h:5/tah?id=7&pohyb=%1").arg(QLatin1Char(letter));
}

const GameSetup greedy{QStringLiteral("h"), 5, MatchStrategy::greedy};
const GameSetup plan{QStringLiteral("h"), 5, MatchStrategy::plan};
const QString start = QStringLiteral("http://h:5/start");

TEST(MatchGame, PlaysUntilGameOverWithoutCountingRefusedMoves)
{
    const std::vector<Treasure> five{{{2, 0}, 5}};
    ScriptedTransport transport({
        reply(10, five, {0, 0}, 0, 0),
        QStringLiteral("Chyba: v cestě je zeď.\n"),
        reply(9, five, {1, 0}, 0, 0),
        reply(8, five, {0, 0}, 0, 0),
        QStringLiteral("Konec hry: došly tahy. Odneseno: 5.\n"),
    });
    std::vector<std::optional<TMove>> seenMoves;
    const GameResult result = playGame(transport, greedy, [&](const ReplySeen &seen) {
        seenMoves.push_back(seen.move);
        // The total stays at the first reply's 10 while the moves left go down to 8.
        EXPECT_EQ(seen.totalMoves, 10);
    });
    // The refused move leaves the walk; the next one goes on with the rest of it.
    EXPECT_EQ(transport.urls,
              (std::vector<QString>{start, move('P'), move('P'), move('L'), move('P')}));
    EXPECT_EQ(seenMoves,
              (std::vector<std::optional<TMove>>{std::nullopt, TMove::doprava, TMove::doprava,
                                                 TMove::doleva, TMove::doprava}));
    EXPECT_EQ(result.gameId, 7);
    // Four moves were sent and one was refused. The one answered by the game-over line counts as
    // well, which gives 3.
    EXPECT_EQ(result.moves, 3);
    EXPECT_EQ(result.ending, GameEnding::gameOver);
    EXPECT_EQ(result.reason, QStringLiteral("Konec hry: došly tahy. Odneseno: 5."));
    // The last move went home with the treasure: the line's figure, and nothing carried.
    EXPECT_EQ(result.delivered, 5);
    EXPECT_EQ(result.carried, 0);
}

// The 5 beside the home, the rival's home in the far corner: the rival cannot reach the 5
// before the player brings it home.
TEST(MatchGame, HasAnOptimumWithARivalOnlyWhereTheServersRulesAreKnown)
{
    // The text ends in a newline, so the split leaves an empty last element, and that one becomes
    // the rival's line. Element 11 is row 9, and characters 18 and 19 are its column 9, the far
    // corner.
    QStringList lines = reply(10, {{{1, 0}, 5}}, {0, 0}, 0, 0).split(u'\n');
    lines[11].replace(18, 2, QStringLiteral("--"));
    lines.back() = QStringLiteral("10 10 0 0\n");
    const QString withRival = lines.join(u'\n');
    GameSetup known = greedy;
    known.rules = server::GameRules{};
    GameSetup dealing = greedy;
    dealing.rules = server::GameRules{.newTreasures = true};
    // A setup without rules gives no optimum, the default rules give the 5, and rules that deal
    // new treasures give none again. The script is used up by a game, so the transport is made
    // anew in the loop.
    for (const auto &[setup, optimum] : {std::pair{greedy, std::optional<std::int32_t>()},
                                         std::pair{known, std::optional<std::int32_t>(5)},
                                         std::pair{dealing, std::optional<std::int32_t>()}}) {
        ScriptedTransport transport(
            {withRival, QStringLiteral("Konec hry: došly tahy. Odneseno: 0, soupeř odnesl: 0.\n")});
        EXPECT_EQ(playGame(transport, setup).optimum, optimum);
    }
}

TEST(MatchGame, EndsWithTheFailuresTextAndKeepsWhatCameBefore)
{
    ScriptedTransport transport({
        reply(10, {{{2, 0}, 5}}, {0, 0}, 0, 3),
        reply(9, {{{2, 0}, 5}}, {1, 0}, 0, 3),
        Failure(QStringLiteral("Nelze se připojit k serveru: spojení odmítnuto")),
    });
    const GameResult result = playGame(transport, greedy);
    EXPECT_EQ(result.ending, GameEnding::failure);
    EXPECT_EQ(result.reason, QStringLiteral("Nelze se připojit k serveru: spojení odmítnuto"));
    // The first move was answered and counts; the second met the failure and does not. The
    // delivered 3 comes from the last reply that was read.
    EXPECT_EQ(result.moves, 1);
    EXPECT_EQ(result.delivered, 3);
}

TEST(MatchGame, EndsWhenThereIsNothingToFetch)
{
    for (const GameSetup &setup : {greedy, plan}) {
        SCOPED_TRACE(setup.strategy == MatchStrategy::plan ? "plan" : "greedy");
        ScriptedTransport transport({reply(10, {}, {0, 0}, 4, 6)});
        const GameResult result = playGame(transport, setup);
        EXPECT_EQ(transport.urls, std::vector<QString>{start});
        EXPECT_EQ(result.ending, GameEnding::nothingToFetch);
        EXPECT_TRUE(result.reason.isEmpty());
        EXPECT_EQ(result.moves, 0);
        EXPECT_EQ(result.carried, 4);
        EXPECT_EQ(result.delivered, 6);
    }
}

// With four moves the first plan holds one treasure; once it is used up, the search runs
// again and finds the other within the moves then left.
TEST(MatchGame, SearchesAgainWhenThePlanIsUsedUp)
{
    // Either treasure costs four moves, two out and two back, and the plan takes the 5 before the
    // 3. The third reply lifts the moves left to 20, so the player is home with 18 and the second
    // trip fits.
    const Treasure right{{2, 0}, 5};
    const Treasure down{{0, 2}, 3};
    ScriptedTransport transport({
        reply(4, {right, down}, {0, 0}, 0, 0),
        reply(3, {right, down}, {1, 0}, 0, 0),
        reply(20, {down}, {2, 0}, 5, 0),
        reply(19, {down}, {1, 0}, 5, 0),
        reply(18, {down}, {0, 0}, 0, 5),
        reply(17, {down}, {0, 1}, 0, 5),
        reply(16, {}, {0, 2}, 3, 5),
        reply(15, {}, {0, 1}, 3, 5),
        reply(14, {}, {0, 0}, 0, 8),
    });
    const GameResult result = playGame(transport, plan);
    EXPECT_EQ(transport.urls,
              (std::vector<QString>{start, move('P'), move('P'), move('L'), move('L'), move('D'),
                                    move('D'), move('N'), move('N')}));
    EXPECT_EQ(result.ending, GameEnding::nothingToFetch);
    EXPECT_EQ(result.moves, 8);
    EXPECT_EQ(result.delivered, 8);
}

TEST(MatchGame, ReadsTheFinalDeliveryFromTheGameOverLine)
{
    // The figure in the line wins over the second argument, 57 over 40. A line without the figure
    // gives that argument back, as "Konec hry" does with 40.
    EXPECT_EQ(deliveredAtEnd(QStringLiteral("Konec hry: došly tahy. Odneseno: 57."), 40), 57);
    EXPECT_EQ(
        deliveredAtEnd(
            QStringLiteral("Konec hry: žádný poklad nezbyl. Odneseno: 9, soupeř odnesl: 40."), 0),
        9);
    EXPECT_EQ(deliveredAtEnd(QStringLiteral("Konec hry"), 40), 40);
    EXPECT_EQ(rivalDeliveredAtEnd(
                  QStringLiteral("Konec hry: došly tahy. Odneseno: 9, soupeř odnesl: 40."), 3),
              40);
    EXPECT_EQ(rivalDeliveredAtEnd(QStringLiteral("Konec hry: došly tahy. Odneseno: 9."), 3), 3);
}

// Moves from a list, and every reply it was shown.
class ListedPlayer : public ExternalPlayer
{
public:
    explicit ListedPlayer(std::deque<TMove> moves) : m_moves(std::move(moves)) {}

    // The reply is stored before the list is checked, so shown also holds the one that was
    // answered with no move.
    std::optional<TMove> move(const HttpBody &reply) override
    {
        shown.push_back(QString::fromUtf8(reply.bytes));
        if (m_moves.empty())
            return std::nullopt;
        const TMove next = m_moves.front();
        m_moves.pop_front();
        return next;
    }
    void ended(const HttpBody &reply) override { last = QString::fromUtf8(reply.bytes); }

    std::vector<QString> shown;
    QString last;

private:
    std::deque<TMove> m_moves;
};

TEST(MatchGame, AnExternalPlayerMovesAndSeesEveryReplyTheLastOneApart)
{
    const QString first = reply(10, {{{1, 0}, 5}}, {0, 0}, 0, 0);
    const QString refused = QStringLiteral("Chyba: v cestě je zeď.\n");
    const QString over = QStringLiteral("Konec hry: došly tahy. Odneseno: 0, soupeř odnesl: 4.\n");
    ScriptedTransport transport({first, refused, over});
    // The game is over after the second move, so doleva stays unsent.
    ListedPlayer player({TMove::nahoru, TMove::doprava, TMove::doleva});
    GameSetup setup = greedy;
    setup.player = &player;
    const GameResult result = playGame(transport, setup);
    EXPECT_EQ(transport.urls, (std::vector<QString>{start, move('N'), move('P')}));
    EXPECT_EQ(player.shown, (std::vector<QString>{first, refused}));
    EXPECT_EQ(player.last, over);
    EXPECT_EQ(result.ending, GameEnding::gameOver);
    EXPECT_EQ(result.moves, 1);
    // The first reply has no rival's line, so the 4 comes from the closing text.
    EXPECT_EQ(result.rivalDelivered, 4);

    // Sending nothing ends the game as having nothing to fetch.
    ScriptedTransport quiet({first});
    ListedPlayer none({});
    setup.player = &none;
    EXPECT_EQ(playGame(quiet, setup).ending, GameEnding::nothingToFetch);
    EXPECT_EQ(playGame(quiet, greedy).rivalDelivered, std::nullopt);
}

TEST(MatchGame, EndsAnExternalPlayersGameAfterTooManyRefusedMovesInARow)
{
    std::deque<std::variant<QString, Failure>> replies{reply(10, {{{1, 0}, 5}}, {0, 0}, 0, 0)};
    for (int i = 0; i < RefusedMovesLimit; ++i)
        replies.push_back(QStringLiteral("Chyba: tah mimo hrací plochu.\n"));
    ScriptedTransport transport(replies);
    // Five moves more than the limit, so that the refusals end the game and not an empty list.
    ListedPlayer player(std::deque<TMove>(RefusedMovesLimit + 5, TMove::nahoru));
    GameSetup setup = greedy;
    setup.player = &player;
    const GameResult result = playGame(transport, setup);
    // One request for the start plus one for each refused move. The reason below spells out 100,
    // so it has to change together with RefusedMovesLimit.
    EXPECT_EQ(transport.urls.size(), static_cast<std::size_t>(RefusedMovesLimit + 1));
    EXPECT_EQ(result.ending, GameEnding::failure);
    EXPECT_EQ(result.reason, QStringLiteral("Server odmítl 100 tahů hráče za sebou."));
}

} // namespace
