/*
 * Tests FindPath, which returns the moves of a shortest walk, and PathCost, which returns that
 * walk's length plus one. Hand-made boards fix which of several equally short walks is chosen and
 * which inputs fail. Random boards then compare the length with a second, simpler computation and
 * replay the moves cell by cell. Throughout, a walk must start on an empty cell and pass through
 * empty cells, while its target may be of any kind.
 */
#include "base/failure.h"
#include "pathing/pathfinder.h"
#include "support/boardtext.h"
#include "support/printers.h"
#include "support/randomboards.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace {

using enum TMove;

struct WalkCase
{
    std::string name;
    TBoard board;
    TPoint start;
    TPoint target;
    std::vector<TMove> moves;
};

TEST(FindPath, WalksAShortestWalkInTheCheckOrder)
{
    const TBoard open{};
    // On an open board horizontal and vertical moves alternate, beginning with the horizontal one,
    // until one direction is used up: five right and two down gives four alternating moves and
    // then three to the right. Around an obstacle with two equally short ways, right wins over
    // left and down over up. Rows and cells that the text leaves out are free.
    const std::vector<WalkCase> cases{
        {"open board down right",
         open,
         {0, 0},
         {3, 3},
         {doprava, dolu, doprava, dolu, doprava, dolu}},
        {"open board up left",
         open,
         {3, 3},
         {0, 0},
         {doleva, nahoru, doleva, nahoru, doleva, nahoru}},
        {"horizontal left over",
         open,
         {0, 0},
         {5, 2},
         {doprava, dolu, doprava, dolu, doprava, doprava, doprava}},
        {"start is target", open, {4, 4}, {4, 4}, {}},
        {"neighbour", open, {9, 9}, {9, 8}, {nahoru}},
        {"right before left around a wall",
         boardFromRows({".", ".", ".", ".", ".", ".", ". . . . . X"}),
         {5, 5},
         {5, 7},
         {doprava, dolu, dolu, doleva}},
        {"down before up around a wall",
         boardFromRows({".", ".", ".", ".", ".", ". . . . . . X"}),
         {5, 5},
         {7, 5},
         {dolu, doprava, doprava, nahoru}},
        {"onto a treasure", boardFromRows({". . 7"}), {0, 0}, {2, 0}, {doprava, doprava}},
        {"around a treasure in the way",
         boardFromRows({". 3 ."}),
         {0, 0},
         {2, 0},
         {dolu, doprava, doprava, nahoru}},
        {"onto a wall target", boardFromRows({". X"}), {0, 0}, {1, 0}, {doprava}},
    };
    for (const WalkCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindPath(c.board, c.start, c.target), c.moves);
        // The cost counts cells, the start included, so seven moves cost 8 and standing still
        // costs 1.
        EXPECT_EQ(PathCost(c.board, c.start, c.target),
                  static_cast<std::int32_t>(c.moves.size()) + 1);
    }
}

// The wall and the treasure matter here: equal cells on the board are answered without asking
// whether one may start there.
TEST(PathCost, IsOneFromACellToItselfOfAnyKind)
{
    const TBoard board = boardFromRows({". X 5"});
    for (const TPoint cell : {TPoint{0, 0}, TPoint{1, 0}, TPoint{2, 0}}) {
        SCOPED_TRACE(testing::PrintToString(cell));
        EXPECT_EQ(PathCost(board, cell, cell), 1);
    }
}

TEST(FindPath, FailsWithCestaNenalezenaWhenThereIsNoWalk)
{
    struct FailureCase
    {
        std::string name;
        TBoard board;
        TPoint start;
        TPoint target;
    };
    // Cell (0, 0) is shut in by the treasure on its right and the wall below, so nothing else can
    // be reached from it.
    const TBoard corridor = boardFromRows({". 4 . .", "X X X X", ". . . ."});
    // A treasure or wall as the start fails even when the target is the next cell. The last row
    // shows that being off the board outweighs start and target being equal.
    const std::vector<FailureCase> cases{
        {"treasure closes the corridor", corridor, {0, 0}, {3, 0}},
        {"walls separate", corridor, {0, 0}, {0, 2}},
        {"start on a treasure next to the target", corridor, {1, 0}, {2, 0}},
        {"start on a wall next to the target", corridor, {1, 1}, {1, 2}},
        {"start (-1, -1)", TBoard{}, NoPoint, {0, 0}},
        {"start right of the board", TBoard{}, {10, 0}, {9, 0}},
        {"start below the board", TBoard{}, {0, 10}, {0, 9}},
        {"target (-1, -1)", TBoard{}, {0, 0}, NoPoint},
        {"target right of the board", TBoard{}, {9, 3}, {10, 3}},
        {"start and target the same cell off the board", TBoard{}, {-1, 5}, {-1, 5}},
    };
    for (const FailureCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Both functions have to fail with the same text, so every case runs through each of them.
        for (const bool cost : {false, true}) {
            try {
                if (cost) {
                    PathCost(c.board, c.start, c.target);
                } else {
                    FindPath(c.board, c.start, c.target);
                }
                ADD_FAILURE() << (cost ? "PathCost" : "FindPath") << " did not fail";
            } catch (const Failure &failure) {
                EXPECT_EQ(failure.text(), QStringLiteral("Cesta nenalezena"));
            }
        }
    }
}

// Callers test isOnBoard first, so p is a cell of the board here.
bool enterable(const TBoard &board, TPoint p)
{
    return cellAt(board, p).Kind == TCellKind::ckEmpty;
}

// Walk lengths by repeated relaxation, independent of the breadth-first search.
std::optional<std::int32_t> shortestLength(const TBoard &board, TPoint start, TPoint target)
{
    // Comes before the test of the start's kind, because a walk from a wall or treasure to itself
    // has length 0. The caller passes cells on the board.
    if (start == target) {
        return 0;
    }
    if (!isOnBoard(start) || !enterable(board, start)) {
        return std::nullopt;
    }
    // Stands for unreached. It exceeds the longest possible walk, 99 steps over 100 cells, and an
    // unreached neighbour offers 1001, which is not below 1000 and so spreads nothing.
    constexpr std::int32_t Far = 1000;
    std::array<std::array<std::int32_t, BoardSize>, BoardSize> length;
    for (auto &column : length) {
        column.fill(Far);
    }
    length[static_cast<std::size_t>(start.X)][static_cast<std::size_t>(start.Y)] = 0;
    // Sweeps the board until a whole pass improves no cell. Lengths can only shrink and are not
    // negative, so the loop ends.
    for (bool changed = true; changed;) {
        changed = false;
        for (std::int32_t x = 0; x < BoardSize; ++x) {
            for (std::int32_t y = 0; y < BoardSize; ++y) {
                const TPoint p{x, y};
                // The target is exempt, as a walk may end on a treasure or a wall.
                if (p != target && !enterable(board, p)) {
                    continue;
                }
                for (const TMove move : {doleva, doprava, dolu, nahoru}) {
                    const TPoint from = movedBy(p, move);
                    // The board test must come first, since enterable reads the cell. A walk ends
                    // on reaching the target, so no step leads out of it.
                    if (!isOnBoard(from) || from == target || !enterable(board, from)) {
                        continue;
                    }
                    auto &here = length[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
                    const auto there =
                        length[static_cast<std::size_t>(from.X)][static_cast<std::size_t>(from.Y)];
                    if (there + 1 < here) {
                        here = there + 1;
                        changed = true;
                    }
                }
            }
        }
    }
    const auto result =
        length[static_cast<std::size_t>(target.X)][static_cast<std::size_t>(target.Y)];
    return result == Far ? std::nullopt : std::optional<std::int32_t>(result);
}

TEST(FindPath, GivesAShortestWalkOverEmptyCellsOnRandomBoards)
{
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        const PlanCase planCase = randomPlanCase(seed, {.maxTreasures = 30, .maxWallPercent = 45});
        const TBoard &board = planCase.board;
        for (std::int32_t i = 0; i < 10; ++i) {
            // Spreads the pairs over the board without a random source. For seed 1 the first walk
            // goes from (7, 1) to (3, 5) and the second from (0, 8) to (4, 4).
            const TPoint start{static_cast<std::int32_t>((seed * 7 + i * 3) % BoardSize),
                               static_cast<std::int32_t>((seed + i * 7) % BoardSize)};
            const TPoint target{static_cast<std::int32_t>((seed * 3 + i) % BoardSize),
                                static_cast<std::int32_t>((seed * 5 + i * 9) % BoardSize)};
            SCOPED_TRACE(testing::Message()
                         << "seed " << seed << " from " << testing::PrintToString(start) << " to "
                         << testing::PrintToString(target) << '\n'
                         << describe(planCase));
            const std::optional<std::int32_t> length = shortestLength(board, start, target);
            // Covers starts on a wall or treasure as well as targets that are cut off.
            if (!length) {
                EXPECT_THROW(FindPath(board, start, target), Failure);
                continue;
            }
            const std::vector<TMove> moves = FindPath(board, start, target);
            // Compares lengths, not moves, since several shortest walks may exist; the replay
            // below shows that this one is legal and arrives.
            ASSERT_EQ(static_cast<std::int32_t>(moves.size()), *length);
            TPoint at = start;
            for (const TMove move : moves) {
                at = movedBy(at, move);
                ASSERT_TRUE(isOnBoard(at));
                ASSERT_TRUE(at == target || enterable(board, at));
            }
            EXPECT_EQ(at, target);
        }
    }
}

} // namespace
