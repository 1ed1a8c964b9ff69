#pragma once

#include <QImage>
#include <QPoint>

#include <optional>
#include <string>
#include <vector>

// The board of a game server's reply, read by the test on its own, and what the window must
// show for it.
class ReplyBoard
{
public:
    static constexpr int Side = 10;

    explicit ReplyBoard(const std::string &reply);

    // Inside the board and no wall.
    bool walkable(QPoint cell) const;
    QPoint player() const { return m_player; }
    // The fill of the cell's square: the player over its home over the rival over the cell.
    QRgb colour(QPoint cell) const;

private:
    // The token's first character that is not a space: a digit for a treasure.
    char kind(QPoint cell) const;

    std::vector<std::string> m_rows;
    QPoint m_player;
    std::optional<QPoint> m_rival;
};

// Whether the screen shows the board with its top-left corner at origin: every cell's black
// outline and its fill.
bool showsBoard(const QImage &screen, QPoint origin, const ReplyBoard &board);
