/*
 * Chooses the rival's goal first and only then a step towards it, each from its own set of walking
 * distances. Distances from the rival rank the treasures; distances from the goal show which
 * neighbouring cell is nearer to it. Nothing is kept between calls, so the goal is chosen anew for
 * each move.
 */
#include "rival.h"

#include "boardwalks.h"

namespace server {

namespace {

struct Candidate
{
    Position position;
    int distance = 0;
    std::int32_t value = 0;
};

// Whether the treasure c beats the best so far; a tie keeps the one found first.
bool beats(RivalTarget rule, const Candidate &c, const Candidate &best)
{
    switch (rule) {
    case RivalTarget::ValuePerStep:
        // Compares value per step without division: 30 in 6 steps beats 20 in 5, since 30 * 5 =
        // 150 exceeds 20 * 6 = 120. Both distances must be positive, which chosenTreasure ensures;
        // long long keeps the products from overflowing.
        return static_cast<long long>(c.value) * best.distance >
               static_cast<long long>(best.value) * c.distance;
    case RivalTarget::MostValuable:
        return c.value > best.value || (c.value == best.value && c.distance < best.distance);
    case RivalTarget::Nearest:
    case RivalTarget::CollectAll:
        break;
    }
    return c.distance < best.distance;
}

// Cells are met in row order, or backwards with reversed ties, so that the first found wins
// a tie.
std::optional<Position> chosenTreasure(const Board &board, Position from, const GameRules &rules)
{
    const WalkDistances distances = walkDistances(board, from);
    std::optional<Candidate> best;
    for (int i = 0; i < BoardSize * BoardSize; ++i) {
        const int index = rules.reversedTies ? BoardSize * BoardSize - 1 - i : i;
        const Position p{index % BoardSize, index / BoardSize};
        const int distance = distances[Board::index(p)];
        if (board.at(p).kind != CellKind::Treasure || distance <= 0)
            continue;
        const Candidate candidate{p, distance, board.at(p).value};
        if (!best || beats(rules.rivalTarget, candidate, *best))
            best = candidate;
    }
    if (!best)
        return std::nullopt;
    return best->position;
}

// A loaded rival heads home at once, except under CollectAll, where it does so only when no
// treasure can be chosen.
std::optional<Position> target(const Board &board, const Walker &rival, const GameRules &rules)
{
    if (rival.carried > 0 && rules.rivalTarget != RivalTarget::CollectAll)
        return board.rivalHome;
    if (const std::optional<Position> treasure = chosenTreasure(board, rival.position, rules))
        return treasure;
    if (rival.carried > 0)
        return board.rivalHome;
    return std::nullopt;
}

} // namespace

std::optional<Direction> rivalMove(const Board &board, const Walker &rival, const GameRules &rules)
{
    if (!board.rivalHome)
        return std::nullopt;
    const std::optional<Position> goal = target(board, rival, rules);
    if (!goal || *goal == rival.position)
        return std::nullopt;

    constexpr std::array<Direction, 4> Reversed{Direction::Up, Direction::Down, Direction::Right,
                                                Direction::Left};
    const WalkDistances toGoal = walkDistances(board, *goal);
    const int here = toGoal[Board::index(rival.position)];
    for (const Direction direction : rules.reversedTies ? Reversed : Directions) {
        const Position next = stepped(rival.position, direction);
        // The inside check must come first, as it guards the index. A neighbour exactly one step
        // nearer to the goal lies on a shortest walk; the test for a negative distance stops a
        // match when the rival's own cell has none.
        if (isInside(next) && toGoal[Board::index(next)] >= 0 &&
            toGoal[Board::index(next)] == here - 1)
            return direction;
    }
    return std::nullopt;
}

} // namespace server
