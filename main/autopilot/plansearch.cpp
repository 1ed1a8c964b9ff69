/*
 * Gives an empty plan with Total 0 when the early check or the lack of candidates rules a plan
 * out, and otherwise runs the remembered search over one prepared board.
 */
#include "plansearch.h"

#include "rememberedsearch.h"
#include "searchboard.h"

TPlanResult SearchPlan(const TBoard &board, TPoint homePos, std::int32_t movesLeft,
                       std::int32_t movesUsed)
{
    if (!planning::mayHavePlan(board, homePos)) {
        return {};
    }
    const planning::SearchBoard searched(board, homePos, movesLeft, movesUsed);
    return searched.candidates.isEmpty() ? TPlanResult{}
                                         : planning::rememberedSearchPlan(searched, movesUsed);
}

TPlanResult ComputeBestPlan(const TGameState &state)
{
    return SearchPlan(state.Board, state.HomePos, state.MovesLeft, 0);
}
