#include "boardgenerator.h"

#include "boardwalks.h"

#include <random>
#include <vector>

namespace server {

namespace {

// The engine and std::seed_seq are specified bit for bit by the standard, the distributions
// are not, so numbers below a bound are taken by a remainder; on 64 bits its bias is nil.
class BoardRandom
{
public:
    // The 1 after the seed's halves belongs to the boards' definition: without it every board
    // that was ever published would change.
    explicit BoardRandom(std::uint64_t seed)
        : m_sequence{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32), 1u},
          m_engine(m_sequence)
    {}

    int below(std::size_t bound) { return static_cast<int>(m_engine() % bound); }

private:
    std::seed_seq m_sequence;
    std::mt19937_64 m_engine;
};

bool isHome(const Board &board, Position p)
{
    return p == board.playerHome || (board.rivalHome && p == *board.rivalHome);
}

// A free cell that is not a home, chosen among all such cells in row order.
Position randomOpenCell(const Board &board, BoardRandom &random)
{
    std::vector<Position> open;
    for (int y = 0; y < BoardSize; ++y)
        for (int x = 0; x < BoardSize; ++x)
            if (board.at({x, y}).kind == CellKind::Free && !isHome(board, {x, y}))
                open.push_back({x, y});
    return open[static_cast<std::size_t>(random.below(open.size()))];
}

} // namespace

Board generateBoard(std::uint64_t seed, int treasures, bool withRival)
{
    BoardRandom random(seed);
    Board board;
    board.playerHome = {-1, -1}; // no home yet, so that every cell is open
    board.playerHome = randomOpenCell(board, random);
    if (withRival)
        board.rivalHome = randomOpenCell(board, random);

    for (int attempt = 0; attempt < WallAttempts; ++attempt) {
        const Position p{random.below(BoardSize), random.below(BoardSize)};
        if (board.at(p).kind != CellKind::Free || isHome(board, p))
            continue;
        board.at(p).kind = CellKind::Wall;
        if (!freeCellsConnected(board))
            board.at(p).kind = CellKind::Free;
    }

    for (int i = 0; i < treasures; ++i) {
        const Position p = randomOpenCell(board, random);
        board.at(p) = {CellKind::Treasure, 1 + random.below(MaxTreasureValue)};
    }
    return board;
}

} // namespace server
