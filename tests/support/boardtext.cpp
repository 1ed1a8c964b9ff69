/*
 * Turns rows of text into a board for tests: a row's position gives y and a token's position
 * within it gives x, and a shape larger than the board ends in std::invalid_argument.
 */
#include "boardtext.h"

#include <sstream>
#include <stdexcept>
#include <string>

TBoard boardFromRows(std::initializer_list<std::string_view> rows)
{
    if (rows.size() > BoardSize) {
        throw std::invalid_argument("more than ten rows");
    }
    TBoard board{};
    std::size_t y = 0;
    for (const std::string_view row : rows) {
        std::istringstream tokens{std::string(row)};
        std::size_t x = 0;
        for (std::string token; tokens >> token; ++x) {
            if (x >= BoardSize) {
                throw std::invalid_argument("more than ten cells in a row");
            }
            TCell &cell = board[x][y];
            if (token == "X") {
                cell.Kind = TCellKind::ckWall;
            } else if (token != ".") {
                // std::stoi throws on a token that does not begin with a number, but reads "7a" as
                // 7.
                cell.Kind = TCellKind::ckTreasure;
                cell.Value = std::stoi(token);
            }
        }
        ++y;
    }
    return board;
}
