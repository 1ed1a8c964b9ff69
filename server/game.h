#pragma once

#include "board.h"
#include "boardrandom.h"
#include "gamerules.h"
#include "walker.h"

#include <cstdint>
#include <optional>

namespace server {

enum class MoveResult {
    Moved,    // the move was made and cost one
    OffBoard, // refused, costs nothing
    IntoWall, // refused, costs nothing
    Over,     // the game had already ended
};

enum class GameEnd {
    None,
    MovesUsedUp,   // no moves left
    TreasuresGone, // no treasure on the board and nothing carried by the player
};

// One game's rules. The player starts on its home, the rival (when the board has a rival
// home) on its own. An accepted move costs one; stepping onto a treasure picks it up and
// stepping onto one's own home delivers what is carried. After each of the player's moves the
// rival makes its move by the same rules; the game's rules may put it first, give it more
// steps, or deal a new treasure from newTreasures after each pick-up.
class Game
{
public:
    Game(const Board &board, std::int32_t moves, const GameRules &rules = {},
         BoardRandom newTreasures = BoardRandom({}));

    MoveResult move(Direction direction);

    const Board &board() const { return m_board; }
    const Walker &player() const { return m_player; }
    const std::optional<Walker> &rival() const { return m_rival; }
    std::int32_t movesLeft() const { return m_movesLeft; }
    GameEnd end() const { return m_end; }

private:
    void moveRival();
    void step(Walker &walker, Direction direction, Position home);

    GameRules m_rules;
    BoardRandom m_newTreasures;
    Board m_board;
    Walker m_player;
    std::optional<Walker> m_rival;
    std::int32_t m_movesLeft;
    GameEnd m_end = GameEnd::None;
};

} // namespace server
