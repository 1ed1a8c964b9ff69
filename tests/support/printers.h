#pragma once

#include "gamestate.h"
#include "plansearch.h"

#include <ostream>

// Readable values in test failure messages.

inline void PrintTo(TPoint p, std::ostream *os)
{
    *os << '(' << p.X << ", " << p.Y << ')';
}

inline void PrintTo(TMove move, std::ostream *os)
{
    *os << moveName(move);
}

inline void PrintTo(const TPlanResult &plan, std::ostream *os)
{
    *os << "Total " << plan.Total << ", Targets";
    for (const TPoint p : plan.Targets) {
        *os << ' ';
        PrintTo(p, os);
    }
}
