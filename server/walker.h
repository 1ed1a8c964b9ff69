#pragma once

#include "board.h"

#include <cstdint>

namespace server {

// The player or the rival: where it stands and the treasure values it carries and has
// brought home.
struct Walker
{
    Position position;
    std::int32_t carried = 0;
    std::int32_t delivered = 0;

    friend bool operator==(const Walker &, const Walker &) = default;
};

} // namespace server
