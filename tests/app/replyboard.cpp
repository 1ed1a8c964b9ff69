/*
 * Turns a game server's text reply into a small board model and checks a screenshot against it.
 * The constructor splits the reply into lines, cuts out the rows and the positions, and throws
 * when their shape is wrong. kind() reads one cell from those rows, and walkable() and colour()
 * build on it. showsBoard() then samples two pixels of each cell on the screen and compares them
 * with the model.
 */
#include "replyboard.h"

#include <sstream>
#include <stdexcept>

namespace {

constexpr int CellSize = 20;

std::vector<std::string> replyLines(const std::string &reply)
{
    std::vector<std::string> lines;
    std::istringstream stream(reply);
    for (std::string line; std::getline(stream, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// "x y carried delivered", 1-based.
QPoint positionOf(const std::string &line)
{
    std::istringstream stream(line);
    int x = 0;
    int y = 0;
    if (!(stream >> x >> y))
        throw std::runtime_error("not a position line: " + line);
    return {x - 1, y - 1};
}

} // namespace

ReplyBoard::ReplyBoard(const std::string &reply)
{
    const std::vector<std::string> lines = replyLines(reply);
    if (lines.size() < 13)
        throw std::runtime_error("not a running game's reply: " + reply);
    m_rows.assign(lines.begin() + 2, lines.begin() + 2 + Side);
    for (const std::string &row : m_rows)
        if (row.size() < 2 * Side)
            throw std::runtime_error("a short board row: " + row);
    m_player = positionOf(lines[12]);
    if (lines.size() > 13 && !lines[13].empty())
        m_rival = positionOf(lines[13]);
}

bool ReplyBoard::walkable(QPoint cell) const
{
    return cell.x() >= 0 && cell.y() >= 0 && cell.x() < Side && cell.y() < Side &&
           kind(cell) != 'X';
}

QRgb ReplyBoard::colour(QPoint cell) const
{
    if (cell == m_player)
        return qRgb(0, 255, 0);
    const char cellKind = kind(cell);
    if (cellKind == '+')
        return qRgb(0, 0, 255);
    // An empty m_rival equals no cell, so a game without a rival needs no check here.
    if (cell == m_rival)
        return qRgb(0, 128, 0);
    switch (cellKind) {
    case 'X':
        return qRgb(255, 0, 0);
    case '.':
    case '-':
        return qRgb(255, 255, 255);
    default:
        return qRgb(255, 255, 0);
    }
}

// Does not check the cell, so it must lie inside the board; walkable() tests the bounds first.
char ReplyBoard::kind(QPoint cell) const
{
    const std::string &row = m_rows[static_cast<std::size_t>(cell.y())];
    const std::size_t first = static_cast<std::size_t>(cell.x()) * 2;
    // A cell is two characters wide: " 7" and "7 " both give '7', and "-2" gives '-'.
    return row[first] == ' ' ? row[first + 1] : row[first];
}

bool showsBoard(const QImage &screen, QPoint origin, const ReplyBoard &board)
{
    for (int y = 0; y < ReplyBoard::Side; ++y) {
        for (int x = 0; x < ReplyBoard::Side; ++x) {
            // Cell (3, 2) of a board at (100, 50) has its outline read at (160, 90) and its fill
            // at (161, 91).
            const QPoint corner = origin + QPoint(x, y) * CellSize;
            if (!screen.valid(corner + QPoint(1, 1)) || screen.pixel(corner) != qRgb(0, 0, 0) ||
                screen.pixel(corner + QPoint(1, 1)) != board.colour({x, y}))
                return false;
        }
    }
    return true;
}
