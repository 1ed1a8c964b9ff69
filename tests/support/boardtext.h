#pragma once

#include "game/gamestate.h"

#include <initializer_list>
#include <string_view>

// Rows from the top, tokens from the left split by blanks: "." empty, "X" wall, a number a
// treasure of that value. Cells that the rows leave out are empty.
TBoard boardFromRows(std::initializer_list<std::string_view> rows);
