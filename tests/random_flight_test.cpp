// Random flights from fixed seeds: both aircraft builds and the missile
// through thousands of frames of random keys, pins (hostile values among
// them), time acceleration, focus, views, saves and loads, each frame checked
// as random_flight.h says. The fuzz target flies the same flights from its
// inputs for longer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "fuzz/random_flight.h"
#include "host_fixture.h"

namespace {

constexpr long framesPerSeed = 4000;

random_flight::Report flySeed(std::uint64_t seed, long frames = framesPerSeed) {
    random_flight::SeededDecisions decisions(seed);
    random_flight::Options options;
    options.root = test::hostRoot();
    options.frames = frames;
    return random_flight::fly(options, decisions);
}

class RandomFlight : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(RandomFlight, KeepsEveryFramesChecksThroughHostileWorldsSavesAndLoads) {
    const random_flight::Report report = flySeed(GetParam());
    ASSERT_TRUE(report.failures.empty()) << "seed " << GetParam() << ", "
                                         << report.failures.front();
    EXPECT_EQ(report.frames, framesPerSeed);
    std::printf("DBG frames %ld quick %ld fresh %ld hud %ld hostile %ld tolerated %ld\n", report.frames, report.quickLoads, report.freshLoads, report.hudDrawings, report.hostileFrames, report.toleratedMisuses);
    // The flight went through what it is meant to: without these the checks
    // above would have had little to see.
    EXPECT_NE(std::find(report.aircraftClasses.begin(), report.aircraftClasses.end(),
                        test::droptankerClass),
              report.aircraftClasses.end());
    EXPECT_GT(report.quickLoads, 0);
    EXPECT_GT(report.freshLoads, 0);
    EXPECT_GT(report.hudDrawings, 0);
    EXPECT_GT(report.hostileFrames, 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomFlight, ::testing::Values(1, 2, 3, 4, 5, 6, 7, 8));

TEST(RandomFlightSeed, FliesTheSameFlightEveryTime) {
    const random_flight::Report first = flySeed(11, 1500), second = flySeed(11, 1500);
    EXPECT_EQ(first.frames, second.frames);
    EXPECT_EQ(first.quickLoads, second.quickLoads);
    EXPECT_EQ(first.freshLoads, second.freshLoads);
    EXPECT_EQ(first.hudDrawings, second.hudDrawings);
    EXPECT_EQ(first.hostileFrames, second.hostileFrames);
    EXPECT_EQ(first.toleratedMisuses, second.toleratedMisuses);
    EXPECT_EQ(first.failures, second.failures);
}

}  // namespace
