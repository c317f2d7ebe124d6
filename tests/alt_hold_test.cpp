// The aircraft's support of the host's hold-altitude mode, through the host:
// the elevator trim it sets while the mode holds, the release below 100 m/s
// and the one-step clean-up of trim and hover thrust after the mode ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "aircraft_fixture.h"
#include "expected_calls.h"
#include "frames.h"

namespace {

constexpr double fullTrim = 10.9 / 15.0;  // the law's limit as a trim level

/// A call's value with reals rounded to six decimals, so that a table can
/// name them as the law writes them.
sim::Value rounded(const sim::Value& v) {
    if (v.kind() != sim::Value::Kind::Real) return v;
    return sim::Value(std::round(v.real() * 1e6) / 1e6);
}

using test::call;
using test::Call;

class AltHold : public test::HostTest, public ::testing::WithParamInterface<test::AircraftBuild> {
protected:
    AltHold() {
        q9.pins.airspeed = 150.0;
        climb(0.0);
    }

    void climb(double verticalSpeedMps) {
        q9.pins.horizonAirspeed = VECTOR3{0.0, verticalSpeedMps, 150.0};
    }
    bool holding() const { return q9.navModes[NAVMODE_HOLDALT]; }
    sim::ControlLevel& trim() const { return q9.controlLevels[AIRCTRL_ELEVATORTRIM]; }
    sim::Thruster& hover(int i) const { return *q9.group(THGROUP_HOVER)->thrusters.at(i); }
    void setHover(double level) {
        hover(0).level = level;
        hover(1).level = level;
    }

    sim::Value hoverHandle(int i) const { return sim::HandleRef{"thruster", hover(i).id}; }

    /// The calls of one frame that concern the hold: nav-mode requests and
    /// queries, elevator-trim settings and hover-thruster levels, in order.
    std::vector<Call> holdCallsOfFrame() {
        sim.calls.enabled = true;
        sim.calls.clear();
        sim.frame();
        sim.calls.enabled = false;
        const sim::Value trimType = static_cast<int>(AIRCTRL_ELEVATORTRIM);
        std::vector<Call> out;
        for (const sim::CallRecord& r : sim.calls.records()) {
            if (r.vessel != q9.name || r.kind != sim::CallKind::Call) continue;
            const bool mine = r.call == "DeactivateNavmode" || r.call == "GetNavmodeState" ||
                              (r.call == "SetControlSurfaceLevel" && r.args.at(0) == trimType) ||
                              (r.call == "SetThrusterLevel" &&
                               (r.args.at(0) == hoverHandle(0) || r.args.at(0) == hoverHandle(1)));
            if (!mine) continue;
            Call c = test::callOf(r);
            for (sim::Value& a : c.args)
                a = rounded(a);
            out.push_back(std::move(c));
        }
        return out;
    }

    sim::Vessel& q9 = create("Q9", GetParam().className);
};

INSTANTIATE_TEST_SUITE_P(Builds, AltHold, test::eachBuild(), test::ParamName());

TEST_P(AltHold, TrimFollowsTheVerticalSpeedWhileTheModeHolds) {
    struct {
        double verticalSpeedMps, trimLevel;
    } const law[] = {
        // clang-format off
        {0.0,    -0.275},
        {-3.3,    0.0},
        {-12.0,   10.875 / 15.0},
        {-12.02,  fullTrim},        // the sink line reaches the limit
        {-20.0,   fullTrim},
        {3.99,   -0.6075},
        {4.0,    -0.2975},          // the climb line takes over with a jump
        {6.0,    -0.4375},
        {10.1,   -10.8675 / 15.0},
        {10.14,  -fullTrim},        // above about 10.131 the climb line is limited
        {30.0,   -fullTrim},
        // clang-format on
    };
    q9.activateNavmode(NAVMODE_HOLDALT);
    for (const auto& row : law) {
        climb(row.verticalSpeedMps);
        sim.frame();
        EXPECT_NEAR(trim().target, row.trimLevel, 1e-9) << "at " << row.verticalSpeedMps << " m/s";
    }
    EXPECT_TRUE(holding()) << "150 m/s is above the release speed";
}

TEST_P(AltHold, BelowReleaseSpeedTheModeEndsAndTrimAndHoverAreClearedInTheSameStep) {
    q9.activateNavmode(NAVMODE_HOLDALT);
    climb(6.0);
    sim.frame();
    ASSERT_NEAR(trim().target, -0.4375, 1e-9);
    setHover(0.6);  // as the host's hold left them

    q9.pins.airspeed = 99.9;
    EXPECT_EQ(holdCallsOfFrame(), (std::vector<Call>{
                                      call("DeactivateNavmode", true, 7),
                                      call("GetNavmodeState", false, 7),
                                      call("GetNavmodeState", false, 7),
                                      call("GetNavmodeState", false, 7),
                                      call("SetControlSurfaceLevel", nullptr, 4, 0.0),
                                      call("SetThrusterLevel", nullptr, hoverHandle(0), 0.0),
                                      call("SetThrusterLevel", nullptr, hoverHandle(1), 0.0),
                                  }))
        << "each test of the mode asks the host; the clean-up follows the release at once";
    EXPECT_FALSE(holding());
    EXPECT_EQ(trim().target, 0.0);
    EXPECT_EQ(hover(0).level, 0.0);
    EXPECT_EQ(hover(1).level, 0.0);

    // The clean-up runs once: what is set afterwards stays.
    trim() = {0.3, 0.3};
    setHover(0.4);
    EXPECT_EQ(holdCallsOfFrame(), (std::vector<Call>{
                                      call("DeactivateNavmode", false, 7),
                                      call("GetNavmodeState", false, 7),
                                      call("GetNavmodeState", false, 7),
                                      call("GetNavmodeState", false, 7),
                                  }));
    EXPECT_EQ(trim().target, 0.3);
    EXPECT_EQ(hover(0).level, 0.4);
}

TEST_P(AltHold, ModeSwitchedOffThroughTheHostIsCleanedUpInTheNextStep) {
    q9.activateNavmode(NAVMODE_HOLDALT);
    climb(-20.0);
    sim.frame();
    ASSERT_NEAR(trim().target, fullTrim, 1e-9);
    setHover(0.6);

    q9.deactivateNavmode(NAVMODE_HOLDALT);
    sim.frame();
    EXPECT_EQ(trim().target, 0.0);
    EXPECT_EQ(hover(0).level, 0.0);
    EXPECT_EQ(hover(1).level, 0.0);

    // And it holds again when switched on again.
    q9.activateNavmode(NAVMODE_HOLDALT);
    sim.frame();
    EXPECT_NEAR(trim().target, fullTrim, 1e-9);
}

TEST_P(AltHold, ExactlyAtReleaseSpeedTheModeStaysActive) {
    q9.pins.airspeed = 100.0;
    q9.activateNavmode(NAVMODE_HOLDALT);
    EXPECT_EQ(holdCallsOfFrame(), (std::vector<Call>{
                                      call("GetNavmodeState", true, 7),
                                      call("GetNavmodeState", true, 7),
                                      call("SetControlSurfaceLevel", nullptr, 4, -0.275),
                                      call("GetNavmodeState", true, 7),
                                  }));
    EXPECT_TRUE(holding());
    EXPECT_NEAR(trim().target, -0.275, 1e-9);
}

TEST_P(AltHold, ModeNeverActivatedLeavesTrimAndHoverAlone) {
    trim() = {0.3, 0.3};
    setHover(0.4);
    climb(6.0);
    for (const double airspeedMps : {150.0, 50.0}) {
        q9.pins.airspeed = airspeedMps;
        for (int step = 0; step < 3; ++step) {
            std::vector<Call> expected(3, call("GetNavmodeState", false, 7));
            if (airspeedMps < 100.0)
                expected.insert(expected.begin(), call("DeactivateNavmode", false, 7));
            EXPECT_EQ(holdCallsOfFrame(), expected) << "at " << airspeedMps << " m/s";
        }
    }
    EXPECT_EQ(trim().target, 0.3);
    EXPECT_EQ(hover(0).level, 0.4);
    EXPECT_EQ(hover(1).level, 0.4);
}

// With the host's flight model: the host's hold flies on the hover thrusters
// while the aircraft, engine at idle, slows down; the aircraft lets go in the
// first step whose airspeed is below 100 m/s.
TEST_P(AltHold, HostHoldsOnTheHoverThrustersUntilTheAircraftSlowsBelowReleaseSpeed) {
    q9.pins = {};
    q9.placeInFlight(0.2, 0.5, 1000.0, 0.0, {0.0, 0.0, 150.0});
    q9.activateNavmode(NAVMODE_HOLDALT);
    const double heldM = q9.holdAltitudeM;

    double airspeedBefore = q9.airspeedMps();
    double highestHover = 0.0;
    for (int frame = 0; frame < 3000 && holding(); ++frame) {
        airspeedBefore = q9.airspeedMps();
        sim.frame();
        if (!holding()) break;
        // The hover level moves by at most 1 a second, so the aircraft sags
        // some 2.4 m before the hover thrust has caught it.
        ASSERT_NEAR(q9.altitudeM(), heldM, 3.0) << "frame " << frame;
        highestHover = std::max(highestHover, hover(0).level);
    }
    ASSERT_FALSE(holding()) << "still holding at " << q9.airspeedMps() << " m/s";
    EXPECT_GT(highestHover, 0.1) << "the hover thrusters carried the aircraft";
    EXPECT_GE(airspeedBefore, 100.0);
    EXPECT_LT(q9.airspeedMps(), 100.0);
    EXPECT_EQ(hover(0).level, 0.0);
    EXPECT_EQ(hover(1).level, 0.0);
    EXPECT_EQ(trim().target, 0.0);
}

}  // namespace
