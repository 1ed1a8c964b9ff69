#include "best/rivalpredictor.h"
#include "support/variantreferee.h"

#include <gtest/gtest.h>

#include <random>

namespace {

struct Fit
{
    RivalRule rule;    // the prediction at the end
    int turns = 0;     // after the first ten
    int predicted = 0; // of those, the rival's turns that the prediction before them foresaw
};

// Plays random moves against the referee, fitting the predictor to every turn of its rival.
Fit fitted(std::uint64_t seed, const VariantRules &rules, int turns)
{
    VariantReferee referee(seed, 10, 100, true, rules);
    RivalPredictor predictor;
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

} // namespace
