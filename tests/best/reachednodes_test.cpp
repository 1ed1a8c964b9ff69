#include "best/reachednodes.h"

#include <gtest/gtest.h>

namespace {

TEST(ReachedNodes, ANodeImprovesOnlyWithMoreMovesLeftThanBefore)
{
    ReachedNodes reached;
    EXPECT_TRUE(reached.improves(0b101, 12, 30));
    EXPECT_FALSE(reached.improves(0b101, 12, 30));
    EXPECT_FALSE(reached.improves(0b101, 12, 29));
    EXPECT_TRUE(reached.improves(0b101, 12, 31));
    EXPECT_FALSE(reached.improves(0b101, 12, 30));
    // Another cell or other treasures are another node; no moves left is a value too.
    EXPECT_TRUE(reached.improves(0b101, 13, 1));
    EXPECT_TRUE(reached.improves(0b100, 12, 1));
    EXPECT_TRUE(reached.improves(0b11, 0, 0));
    EXPECT_FALSE(reached.improves(0b11, 0, 0));
}

// Far more nodes than the first table holds: each keeps its own best after the table grows.
TEST(ReachedNodes, KeepsEveryNodeAsTheTableGrows)
{
    ReachedNodes reached;
    constexpr int Nodes = 20000;
    // Distinct sets, spread over the bits as a search's are.
    const auto treasuresOf = [](int i) { return std::uint64_t(i) * 0x9E3779B97F4A7C15ULL; };
    for (int i = 0; i < Nodes; ++i)
        ASSERT_TRUE(reached.improves(treasuresOf(i), i % CellCount, i % 50));
    for (int i = 0; i < Nodes; ++i) {
        const std::uint64_t treasures = treasuresOf(i);
        EXPECT_FALSE(reached.improves(treasures, i % CellCount, i % 50)) << i;
        EXPECT_TRUE(reached.improves(treasures, i % CellCount, i % 50 + 1)) << i;
    }
}

} // namespace
