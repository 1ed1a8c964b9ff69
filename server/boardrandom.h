#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <span>

namespace server {

// The engine and std::seed_seq are specified bit for bit by the standard, the distributions
// are not, so numbers below a bound are taken by a remainder; on 64 bits its bias is nil.
class BoardRandom
{
public:
    explicit BoardRandom(std::span<const std::uint32_t> seedWords) : m_engine(seeded(seedWords)) {}

    int below(std::size_t bound) { return static_cast<int>(m_engine() % bound); }

private:
    static std::mt19937_64 seeded(std::span<const std::uint32_t> seedWords)
    {
        std::seed_seq sequence(seedWords.begin(), seedWords.end());
        return std::mt19937_64(sequence);
    }

    std::mt19937_64 m_engine;
};

} // namespace server
