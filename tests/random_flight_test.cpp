// Random flights from fixed seeds: both aircraft builds and the missile
// through thousands of frames of random keys, pins, time acceleration,
// focus, views, saves and loads, each frame checked as random_flight.h says.
// Most flights take hostile values (NaN, infinities) too; the others show
// that without them no value is ever non-finite. The fuzz target flies the
// same flights from its inputs, for longer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>

#include "fuzz/random_flight.h"
#include "host_fixture.h"

namespace {

constexpr long framesPerFlight = 4000;

struct FlightCase {
    std::uint64_t seed;
    bool hostileValues;
};

std::string describe(const FlightCase& c) {
    return "Seed" + std::to_string(c.seed) +
           (c.hostileValues ? "WithHostileValues" : "WithFiniteValues");
}

void PrintTo(const FlightCase& c, std::ostream* os) {
    *os << describe(c);
}

std::string caseName(const ::testing::TestParamInfo<FlightCase>& info) {
    return describe(info.param);
}

random_flight::Report fly(const FlightCase& c, long frames = framesPerFlight,
                          long physicsSteps = random_flight::Options{}.physicsSteps) {
    random_flight::SeededDecisions decisions(c.seed);
    random_flight::Options options;
    options.root = test::hostRoot();
    options.frames = frames;
    options.physicsSteps = physicsSteps;
    options.hostileValues = c.hostileValues;
    return random_flight::fly(options, decisions);
}

class RandomFlight : public ::testing::TestWithParam<FlightCase> {};

TEST_P(RandomFlight, KeepsEveryFramesChecksThroughPinsKeysSavesAndLoads) {
    const random_flight::Report report = fly(GetParam());
    ASSERT_TRUE(report.failures.empty())
        << "seed " << GetParam().seed << ", " << report.failures.front();
    EXPECT_EQ(report.frames, framesPerFlight);
    // The flight went through what it is meant to: without these the checks
    // above would have had little to see.
    EXPECT_NE(std::find(report.aircraftClasses.begin(), report.aircraftClasses.end(),
                        test::droptankerClass),
              report.aircraftClasses.end());
    EXPECT_GT(report.quickLoads, 0);
    EXPECT_GT(report.freshLoads, 0);
    EXPECT_GT(report.hudDrawings, 0);
    if (GetParam().hostileValues)
        EXPECT_GT(report.hostileFrames, 0);
    else
        EXPECT_EQ(report.toleratedMisuses, 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomFlight,
                         ::testing::Values(FlightCase{1, true}, FlightCase{2, true},
                                           FlightCase{3, true}, FlightCase{4, true},
                                           FlightCase{5, true}, FlightCase{6, true},
                                           FlightCase{7, false}, FlightCase{9, false}),
                         caseName);

TEST(RandomFlightSeed, FliesTheSameFlightEveryTime) {
    const FlightCase c{11, true};
    const random_flight::Report first = fly(c, 1500), second = fly(c, 1500);
    EXPECT_EQ(first.frames, second.frames);
    EXPECT_EQ(first.quickLoads, second.quickLoads);
    EXPECT_EQ(first.freshLoads, second.freshLoads);
    EXPECT_EQ(first.hudDrawings, second.hudDrawings);
    EXPECT_EQ(first.hostileFrames, second.hostileFrames);
    EXPECT_EQ(first.toleratedMisuses, second.toleratedMisuses);
    EXPECT_EQ(first.failures, second.failures);
}

// A frame at a high time acceleration is many physics steps for every
// vessel; the flight stops before the frame that would overrun its budget,
// so that no flight (no fuzz input) takes long whatever it asks for.
TEST(RandomFlightSeed, StopsBeforeAFrameThatWouldOverrunItsPhysicsSteps) {
    const FlightCase c{11, true};
    const long budget = fly(c, 1500).physicsSteps / 2;
    const random_flight::Report report = fly(c, 1500, budget);
    EXPECT_TRUE(report.failures.empty());
    EXPECT_LE(report.physicsSteps, budget);
    EXPECT_GT(report.physicsSteps, 0);
    EXPECT_LT(report.frames, 1500);
}

}  // namespace
