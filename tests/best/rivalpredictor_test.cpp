#include "best/rivalpredictor.h"
#include "support/boardtext.h"
#include "support/variantreferee.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

namespace {

struct Fit
{
    RivalRule rule;    // the prediction at the end
    int turns = 0;     // after the first ten
    int predicted = 0; // of those, the rival's turns that the prediction before them foresaw
};

// Plays random moves against the referee, fitting the predictor to every turn of its rival.
Fit fitted(RivalPredictor &predictor, std::uint64_t seed, const VariantRules &rules, int turns)
{
    VariantReferee referee(seed, 10, 100, true, rules);
    std::mt19937 random(static_cast<std::uint32_t>(seed));
    std::optional<GameModel> model = GameModel::of(referee.state());
    std::optional<ModelState> now = model->read(referee.state());
    Fit fit;
    for (int turn = 0; turn < turns; ++turn) {
        const auto move = static_cast<TMove>(random() % 4);
        if (!model->accepts(now->player, move))
            continue;
        const ModelState foreseen = model->after(*now, move, predictor.prediction(*model, *now));
        referee.move(move);
        if (referee.over())
            break;
        if (turn >= 10) {
            ++fit.turns;
            fit.predicted += foreseen.rival == cellIndex(referee.state().RivalPos);
        }
        predictor.observe(*model, *now, move, referee.state());
        model = GameModel::of(referee.state());
        now = model->read(referee.state());
    }
    fit.rule = predictor.prediction(*model, *now);
    return fit;
}

Fit fitted(std::uint64_t seed, const VariantRules &rules, int turns)
{
    RivalPredictor predictor;
    return fitted(predictor, seed, rules, turns);
}

// Of rules that played alike so far either may stand, so the test asks for the turns foreseen
// and for what set the rival apart.
TEST(RivalPredictor, FindsTheRuleOfEachRivalInItsFamily)
{
    using Target = VariantRules::Target;
    const struct
    {
        const char *name;
        VariantRules rules;
        RivalTarget target;
        bool collectsAll;
        int steps;
    } cases[] = {
        {"our server's", {}, RivalTarget::nearest, false, 1},
        {"value per distance",
         {.target = Target::valuePerDistance},
         RivalTarget::valuePerDistance,
         false,
         1},
        {"most valuable", {.target = Target::mostValuable}, RivalTarget::mostValuable, false, 1},
        {"near the player",
         {.target = Target::nearestToPlayer},
         RivalTarget::nearestToPlayer,
         false,
         1},
        {"collects all", {.collectsAll = true}, RivalTarget::nearest, true, 1},
        {"first", {.rivalFirst = true}, RivalTarget::nearest, false, 1},
        {"twice", {.rivalSteps = 2}, RivalTarget::nearest, false, 2},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        int turns = 0;
        int predicted = 0;
        int found = 0;
        for (std::uint64_t seed = 1; seed <= 6; ++seed) {
            const Fit fit = fitted(seed, row.rules, 90);
            turns += fit.turns;
            predicted += fit.predicted;
            found += fit.rule.target == row.target && fit.rule.collectsAll == row.collectsAll &&
                     fit.rule.steps == row.steps && !fit.rule.guessed;
        }
        EXPECT_GE(predicted * 100, turns * 97);
        EXPECT_GE(found, 4);
    }
}

// A rival aiming at a treasure drawn at random plays by no rule of the family: the prediction
// needs none.
TEST(RivalPredictor, FollowsTheRivalsHeadingWhereNoRuleFits)
{
    int guessed = 0;
    int turns = 0;
    int predicted = 0;
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        const Fit fit = fitted(seed, {.target = VariantRules::Target::drawn}, 90);
        guessed += fit.rule.guessed;
        turns += fit.turns;
        predicted += fit.predicted;
    }
    // A drawn treasure is often the one some rule would aim at, and a rule that missed one
    // turn in four stands.
    EXPECT_GE(guessed, 3);
    EXPECT_GE(predicted * 10, turns * 7);
}

TEST(RivalPredictor, ARivalThatNeverMovesStays)
{
    VariantReferee referee(3, 10, 100, true, {});
    TGameState state = referee.state();
    RivalPredictor predictor;
    for (int turn = 0; turn < 3; ++turn) {
        const std::optional<GameModel> model = GameModel::of(state);
        const ModelState now = *model->read(state);
        const TMove move =
            model->accepts(now.player, TMove::doprava) ? TMove::doprava : TMove::doleva;
        TGameState after = state;
        after.PlayerPos = movedBy(state.PlayerPos, move);
        after.MovesLeft -= 1;
        predictor.observe(*model, now, move, after);
        state = after;
    }
    const std::optional<GameModel> model = GameModel::of(state);
    const RivalRule rule = predictor.prediction(*model, *model->read(state));
    EXPECT_EQ(rule.target, RivalTarget::stays);
    EXPECT_FALSE(rule.guessed);
}

// The rival's turns after each move as the rule plays them on the model, fed to the predictor;
// the alternatives to its prediction then, one line each.
std::vector<std::string> alternativesAfter(const TGameState &state, const RivalRule &rule,
                                           const std::vector<TMove> &moves,
                                           const RivalRule &expected)
{
    const std::optional<GameModel> model = GameModel::of(state);
    ModelState now = *model->read(state);
    RivalPredictor predictor;
    for (const TMove move : moves) {
        const ModelState next = model->after(now, move, rule);
        TGameState after = state;
        after.RivalPos = cellPoint(next.rival);
        after.RivalCarried = static_cast<std::int32_t>(next.rivalCarried);
        after.RivalDelivered = static_cast<std::int32_t>(next.rivalDelivered);
        predictor.observe(*model, now, move, after);
        now = next;
    }
    const RivalRule predicted = predictor.prediction(*model, now);
    EXPECT_EQ(predicted, expected);
    std::vector<std::string> lines;
    for (const RivalAlternative &alternative : predictor.alternatives(predicted)) {
        const RivalRule &r = alternative.rule;
        // The first rule of its kind in the family.
        EXPECT_EQ(r.ties, TieOrder::rowsFirst);
        EXPECT_FALSE(r.upFirst);
        EXPECT_EQ(r.steps, 1);
        const char *const targets[] = {"nearest",     "per distance", "per walk", "most valuable",
                                       "near player", "cell",         "stays"};
        lines.push_back(std::string(targets[static_cast<int>(r.target)]) +
                        (r.collectsAll ? " all" : "") + (r.movesFirst ? " first" : "") + " " +
                        std::to_string(alternative.weight));
    }
    return lines;
}

TGameState rivalBoard(std::initializer_list<std::string_view> rows, TPoint rival)
{
    TGameState state;
    state.GameId = 1;
    state.MovesLeft = 40;
    state.Board = boardFromRows(rows);
    state.HomePos = {0, 0};
    state.PlayerPos = {0, 0};
    state.HasRival = true;
    state.RivalHomePos = rival;
    state.RivalPos = rival;
    return state;
}

// Each other way to aim, to go home or to take turns among the rules that fit best, weighed
// less the more it differs: a rival seen taking a second treasure before going home leaves no
// rule that goes home after each, one seen moving first none that moves after the player.
TEST(RivalPredictor, OffersTheFirstRuleOfEachOtherKindThatFitsAsWell)
{
    // Treasures beside and three cells right of the rival, the player far away.
    const TGameState apart = rivalBoard({"", "", "", "", "", ". . . . . . 5 . 5"}, {5, 5});
    // The player and the rival on either side of a 20.
    TGameState beside =
        rivalBoard({". . . 20", "", "", "", "", "", "", "", "", ". . . . . . . . . 5"}, {4, 0});
    beside.PlayerPos = {2, 0};
    const struct
    {
        const char *name;
        TGameState state;
        RivalRule rule;
        std::vector<TMove> moves;
        RivalRule predicted;
        std::vector<std::string> alternatives;
    } cases[] = {
        {"no turn seen",
         apart,
         {},
         {},
         {},
         {"nearest all 500", "nearest first 1500", "nearest all first 75", "per distance 300",
          "per distance all 15", "per distance first 45", "per distance all first 2",
          "per walk 300", "per walk all 15", "per walk first 45", "per walk all first 2",
          "most valuable 300", "most valuable all 15", "most valuable first 45",
          "most valuable all first 2", "near player 300", "near player all 15",
          "near player first 45", "near player all first 2"}},
        {"collects all",
         apart,
         {.collectsAll = true},
         {TMove::doprava, TMove::doleva},
         {.collectsAll = true},
         {"nearest all first 1500", "per distance all 300", "per distance all first 45",
          "per walk all 300", "per walk all first 45", "most valuable all 300",
          "most valuable all first 45", "near player all 300", "near player all first 45"}},
        {"moves first",
         beside,
         {.movesFirst = true},
         {TMove::doprava},
         {.movesFirst = true},
         {"nearest all first 500", "per distance first 300", "per distance all first 15",
          "per walk first 300", "per walk all first 15", "most valuable first 300",
          "most valuable all first 15", "near player first 300", "near player all first 15"}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(alternativesAfter(row.state, row.rule, row.moves, row.predicted),
                  row.alternatives);
    }
}

// A rival that stood still once and then walked by a rule of the family: the rule stands while
// it missed one turn in four, as a guess until it foresaw 16 turns since, and gives way to the
// rival's heading when it missed more. Walking two cells a turn, the rival is foreseen by a rule
// behind others that missed all along: what counts is when the rule that stands missed last.
TEST(RivalPredictor, TrustsARuleThatMissedOnceAgainAfterSixteenTurns)
{
    enum class Kind { heading, guess, trusted };
    const TGameState state = rivalBoard({"", "", "", "", "", "", "", "", "", "5"}, {9, 9});
    const RivalRule twice{.steps = 2};
    const struct
    {
        RivalRule rule;
        int turns;
        Kind kind;
    } cases[] = {
        {{}, 3, Kind::heading},     {{}, 4, Kind::guess},      {{}, 16, Kind::guess},
        {{}, 17, Kind::trusted},    {twice, 3, Kind::heading}, {twice, 16, Kind::guess},
        {twice, 17, Kind::trusted},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(testing::Message() << row.rule.steps << " steps, " << row.turns << " turns");
        const std::optional<GameModel> model = GameModel::of(state);
        ModelState now = *model->read(state);
        RivalPredictor predictor;
        for (int turn = 0; turn < row.turns; ++turn) {
            const TMove move = turn % 2 == 0 ? TMove::doprava : TMove::doleva;
            ModelState next = model->after(now, move, row.rule);
            if (turn == 0)
                next.rival = now.rival;
            TGameState after = state;
            after.RivalPos = cellPoint(next.rival);
            after.RivalCarried = next.rivalCarried;
            after.RivalDelivered = next.rivalDelivered;
            predictor.observe(*model, now, move, after);
            now = next;
        }
        RivalRule expected = row.rule;
        expected.guessed = row.kind == Kind::guess;
        const RivalRule predicted = predictor.prediction(*model, now);
        if (row.kind == Kind::heading) {
            EXPECT_TRUE(predicted.guessed);
            EXPECT_NE(predicted.target, RivalTarget::nearest);
        } else {
            EXPECT_EQ(predicted, expected);
        }
    }
}

// A new game against the same server: the rule that foresaw every turn of the last one leads
// before any turn is seen, the rule of the first game never set apart from the rest. Both the
// window's new game and the strategy's step start over, so twice is as once.
TEST(RivalPredictor, LeadsWithTheRuleThatForesawTheWholeLastGame)
{
    using Target = VariantRules::Target;
    const TGameState state = rivalBoard({"", "", "", "", "5", "", "", "", "", "7"}, {9, 9});
    const std::optional<GameModel> model = GameModel::of(state);
    const ModelState start = *model->read(state);
    struct Row
    {
        const char *name;
        VariantRules rules;
        bool collectsAll;
    };
    for (const Row &row :
         {Row{"our server's", {}, false}, Row{"collecting all", {.collectsAll = true}, true},
          Row{"drawn at random", {.target = Target::drawn}, false}}) {
        SCOPED_TRACE(row.name);
        RivalPredictor predictor;
        fitted(predictor, 3, row.rules, 90);
        predictor.startOver();
        predictor.startOver();
        const RivalRule first = predictor.prediction(*model, start);
        EXPECT_EQ(first.target, RivalTarget::nearest);
        EXPECT_EQ(first.collectsAll, row.collectsAll);
        EXPECT_FALSE(first.guessed);
        const std::vector<RivalAlternative> alternatives = predictor.alternatives(first);
        EXPECT_EQ(row.collectsAll,
                  std::any_of(alternatives.begin(), alternatives.end(),
                              [](const RivalAlternative &a) { return a.rule == RivalRule{}; }));
        // The next game's turns still decide.
        fitted(predictor, 4, {}, 90);
        const RivalRule after = predictor.prediction(*model, start);
        EXPECT_FALSE(after.collectsAll);
        EXPECT_EQ(after.target, RivalTarget::nearest);
    }
}

TEST(RivalPredictor, OffersNoAlternativeToAGuessOrToARivalThatStays)
{
    const RivalPredictor predictor;
    const RivalRule guess{.target = RivalTarget::cell, .cell = 5, .guessed = true};
    EXPECT_TRUE(predictor.alternatives(guess).empty());
    EXPECT_TRUE(predictor.alternatives({.guessed = true}).empty());
    EXPECT_TRUE(predictor.alternatives({.target = RivalTarget::stays}).empty());
}

} // namespace
