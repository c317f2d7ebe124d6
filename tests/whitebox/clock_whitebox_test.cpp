// The cockpit clock's slower hands, whose turns take hours of steps to reach
// through the host: the hands are set in the module-wide state, and the host
// sees the animations they drive.
#include <gtest/gtest.h>

#include "aircraft_fixture.h"
#include "aircraft_whitebox.h"

namespace {

using namespace test::anim;

struct HandsCase {
    const char* name;
    double seconds, minutes, hours;  // before the step
    double afterMinutes, afterHours;
};

// Each full turn of a hand drops the part beyond it and moves the next slower
// hand on by 0.016666666; the slowest hand moves nothing on.
constexpr HandsCase handsCases[] = {
    {"MinuteHandTurnsOnAndMovesTheHourHand", 0.9999, 0.99, 0.5, 0.0, 0.516666666},
    {"MinuteHandShortOfItsTurn", 0.9999, 0.98, 0.5, 0.996666666, 0.5},
    {"HourHandTurnsOn", 0.9999, 0.99, 0.99, 0.0, 0.0},
    {"HourHandShortOfItsTurn", 0.9999, 0.99, 0.98, 0.0, 0.996666666},
    {"HandsBelowZeroRestartAtZero", 0.0, -0.5, -0.5, 0.0, 0.0},
};

class ClockHands : public test::AircraftWhiteBox,
                   public ::testing::WithParamInterface<HandsCase> {};

TEST_P(ClockHands, CarryAndWrap) {
    const HandsCase& c = GetParam();
    state.clockSeconds = c.seconds;
    state.clockMinutes = c.minutes;
    state.clockHours = c.hours;
    sim::Vessel& q9 = createAircraft();
    fly(q9, 150.0, 1000.0);
    sim.frame();
    EXPECT_NEAR(q9.animations.at(clockMinutes).state, c.afterMinutes, 1e-12);
    EXPECT_NEAR(q9.animations.at(clockHours).state, c.afterHours, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClockHands, ::testing::ValuesIn(handsCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
