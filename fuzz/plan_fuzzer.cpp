#include "autopilot/plansearch.h"
#include "require.h"
#include "support/literalplansearch.h"
#include "support/randomboards.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Few enough treasures that the literal search stays quick on any budget.
constexpr int MaxTreasures = 6;

std::uint8_t byteAt(const std::uint8_t *data, std::size_t size, std::size_t index)
{
    return index < size ? data[index] : 0;
}

// Home one cell beyond the board on every side too; the budget up to 255, or near the 32-bit
// limit when the fourth byte asks for it, so that sums wrap. When its second bit asks for it,
// a crowded board instead, seeded by the bytes after it.
struct PlanInput
{
    TBoard board{};
    TPoint home;
    std::int32_t movesLeft = 0;
    std::int32_t movesUsed = 0;
};

PlanInput crowdedInput(const std::uint8_t *data, std::size_t size)
{
    std::uint64_t seed = 0;
    for (std::size_t i = 4; i < 12; ++i) {
        seed = seed << 8 | byteAt(data, size, i);
    }
    const PlanCase planCase = crowdedPlanCase(seed, MaxTreasures);
    return {planCase.board, planCase.homePos, planCase.movesLeft, planCase.movesUsed};
}

PlanInput planInput(const std::uint8_t *data, std::size_t size)
{
    if (byteAt(data, size, 3) & 2) {
        return crowdedInput(data, size);
    }
    PlanInput input;
    input.home = {byteAt(data, size, 0) % 12 - 1, byteAt(data, size, 1) % 12 - 1};
    input.movesLeft = byteAt(data, size, 2);
    if (byteAt(data, size, 3) & 1) {
        input.movesLeft = INT32_MAX - input.movesLeft;
        input.movesUsed = INT32_MAX - byteAt(data, size, 4);
    }
    int treasures = 0;
    for (std::size_t i = 0; i < BoardSize * BoardSize; ++i) {
        const std::uint8_t byte = byteAt(data, size, i + 5);
        TCell &cell = input.board[i / BoardSize][i % BoardSize];
        cell.Value = (byte >> 2) - 10;
        if ((byte & 3) == 1) {
            cell.Kind = TCellKind::ckWall;
        } else if ((byte & 3) == 2 && treasures < MaxTreasures) {
            cell.Kind = TCellKind::ckTreasure;
            ++treasures;
        }
    }
    return input;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    PlanInput input = planInput(data, size);
    const TBoard before = input.board;
    const TPlanResult fast = SearchPlan(input.board, input.home, input.movesLeft, input.movesUsed);
    const TPlanResult literal =
        literalSearchPlan(input.board, input.home, input.movesLeft, input.movesUsed);
    require(fast == literal);
    require(input.board == before);
    return 0;
}
