#include "boardgenerator.h"

#include "boardrandom.h"
#include "boardwalks.h"

#include <algorithm>
#include <vector>

namespace server {

namespace {

bool isHome(const Board &board, Position p)
{
    return p == board.playerHome || (board.rivalHome && p == *board.rivalHome);
}

// The free cells that are neither a home nor taken, in row order.
std::vector<Position> openCells(const Board &board, std::span<const Position> taken)
{
    std::vector<Position> open;
    for (int y = 0; y < BoardSize; ++y)
        for (int x = 0; x < BoardSize; ++x)
            if (board.at({x, y}).kind == CellKind::Free && !isHome(board, {x, y}) &&
                std::find(taken.begin(), taken.end(), Position{x, y}) == taken.end())
                open.push_back({x, y});
    return open;
}

Position randomOpenCell(const Board &board, BoardRandom &random)
{
    const std::vector<Position> open = openCells(board, {});
    return open[static_cast<std::size_t>(random.below(open.size()))];
}

// The 1 after the seed's halves belongs to the boards' definition: without it every board
// that was ever published would change.
std::vector<std::uint32_t> seedWords(std::uint64_t seed)
{
    return {static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32), 1u};
}

} // namespace

Board generateBoard(std::uint64_t seed, int treasures, bool withRival)
{
    BoardRandom random(seedWords(seed));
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

BoardRandom newTreasureRandom(std::uint64_t seed)
{
    std::vector<std::uint32_t> words = seedWords(seed);
    words.push_back(1); // a stream apart from the board's
    return BoardRandom(words);
}

void dealNewTreasure(Board &board, std::span<const Position> standing, BoardRandom &random)
{
    const std::vector<Position> open = openCells(board, standing);
    if (open.empty())
        return;
    const Position p = open[static_cast<std::size_t>(random.below(open.size()))];
    board.at(p) = {CellKind::Treasure, 1 + random.below(MaxTreasureValue)};
}

} // namespace server
