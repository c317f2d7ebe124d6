// The motion commands and positions that the gear lines of a scenario block
// restore, on the aircraft's own objects linked in: no host sees a motion
// command, and a save writes the positions truncated.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "aircraft/aircraft_state.h"
#include "aircraft_whitebox.h"

namespace {

/// A line, and the commands and positions after loading it from commands 0
/// and positions 0.5.
struct GearCase {
    const char* name;
    const char* line;
    int gearCmd;
    double gearPos;
    int gearLeverCmd;
    double gearLeverPos;
};

constexpr GearCase gearCases[] = {
    {"GearCommandAndPosition", "GEAR 1 0.3", 1, 0.3, 0, 0.5},
    {"GearCommandAlone", "GEAR 2", 2, 0.5, 0, 0.5},
    {"GearLeverInLowerCase", "gearlever 1 0.6", 0, 0.5, 1, 0.6},
    {"GearLeverCommandAlone", "GEARLEVER 2", 0, 0.5, 2, 0.5},
    {"UnreadableCommandTakesNoPosition", "GEAR x 0.3", 0, 0.5, 0, 0.5},
    {"NoPositionWithoutACommandBeforeIt", "GEAR .3", 0, 0.5, 0, 0.5},
    {"UnreadablePositionLeavesThePosition", "GEAR 1 nan", 1, 0.5, 0, 0.5},
    {"ValuesNeedNoBlankBetweenThem", "GEAR1.25", 1, 0.25, 0, 0.5},
    {"NegativeCommand", "GEAR -1 0", -1, 0.0, 0, 0.5},
};

void PrintTo(const GearCase& c, std::ostream* out) {
    *out << c.name;
}

class GearLinesTest : public test::HostTest, public ::testing::WithParamInterface<GearCase> {
protected:
    GearLinesTest() { sim.registerModule(test::linkedBuild.className, ovcInit, ovcExit); }
    // The state outlives the vessels; every case leaves it as it found it.
    void TearDown() override {
        aircraftState = saved;
        HostTest::TearDown();
    }

    const AircraftState saved = aircraftState;
};

TEST_P(GearLinesTest, SetTheCommandsAndTheOptionalPositions) {
    const GearCase& c = GetParam();
    sim::Vessel& q9 = create("Q9", test::linkedBuild.className);
    AircraftState& s = aircraftState;
    s.gearCmd = 0;
    s.gearPos = 0.5;
    s.gearLeverCmd = 0;
    s.gearLeverPos = 0.5;

    sim.loadBlock(q9, {c.line});
    EXPECT_EQ(s.gearCmd, c.gearCmd) << c.line;
    EXPECT_EQ(s.gearPos, c.gearPos) << c.line;
    EXPECT_EQ(s.gearLeverCmd, c.gearLeverCmd) << c.line;
    EXPECT_EQ(s.gearLeverPos, c.gearLeverPos) << c.line;
}

INSTANTIATE_TEST_SUITE_P(Cases, GearLinesTest, ::testing::ValuesIn(gearCases),
                         [](const auto& info) { return std::string(info.param.name); });

/// A line whose value is read as an integer, and the value it leaves.
struct IntegerCase {
    const char* name;
    const char* line;
    double AircraftState::*field;
    double value;
};

constexpr IntegerCase integerCases[] = {
    {"HitCounterEndsAtItsLastDigit", "HIT 3.9", &AircraftState::hitCounter, 3.0},
    {"EngineStateEndsAtItsLastDigit", "ENG STAT 1.9", &AircraftState::engineOn, 1.0},
    {"FirstSetEndsAtItsLastDigit", "FIRSTSET 0.9", &AircraftState::firstSet, 0.0},
    {"HitCounterWithPlusSign", "HIT\t+7", &AircraftState::hitCounter, 7.0},
};

void PrintTo(const IntegerCase& c, std::ostream* out) {
    *out << c.name;
}

class IntegerLinesTest : public test::AircraftWhiteBox,
                         public ::testing::WithParamInterface<IntegerCase> {};

TEST_P(IntegerLinesTest, TakeTheDigitsBeforeAnyPoint) {
    const IntegerCase& c = GetParam();
    sim::Vessel& q9 = createAircraft();
    state.*c.field = 5.5;
    sim.loadBlock(q9, {c.line});
    EXPECT_EQ(state.*c.field, c.value) << c.line;
}

INSTANTIATE_TEST_SUITE_P(Cases, IntegerLinesTest, ::testing::ValuesIn(integerCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
