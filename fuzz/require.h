#pragma once

#include <cstdlib>

// A broken property aborts, which libFuzzer reports as a crash with the input that caused it.
inline void require(bool condition)
{
    if (!condition)
        std::abort();
}
