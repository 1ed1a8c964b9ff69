#pragma once

#include <cstdint>

// Work done against a limit, in units of a search node or a route compared: a search bounded by
// it gives the same result on any machine under any load.
struct WorkCounter
{
    std::uint64_t limit = 0; // 0 for none
    std::uint64_t used = 0;

    bool spent() const { return limit != 0 && used >= limit; }
};
