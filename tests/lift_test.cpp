// The aircraft's lift functions, called as the host calls them: through the
// coefficient functions its airfoils registered.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "aircraft_fixture.h"
#include "expected_calls.h"
#include "frames.h"

namespace {

// The three constants serve both the inputs and the expected values: a node's angle is built as
// -pi plus a multiple of degree, so it can be off by a rounding error, which the tolerance
// absorbs.
constexpr double pi = 3.141592653589793;
constexpr double degree = 0.017453292519943295;
constexpr double tolerance = 1e-12;

// The wing's table: 25 nodes, -180 to +180 degrees of angle of attack.
constexpr double wingLift[25] = {0.1,   0.17,  0.2,   0.2,   0.17,   0.1,  0,    -0.11, -0.24,
                                 -0.38, -0.5,  -0.5,  -0.02, 0.6355, 0.63, 0.46, 0.28,  0.13,
                                 0,     -0.16, -0.26, -0.29, -0.24,  -0.1, 0.1};
// Shares its nodes with wingLift: index i stands for -180 + 15 * i degrees, so index 12 is zero
// angle of attack.
constexpr double wingMoment[25] = {0,     0,     0,      0,      0, 0,       0,       0, 0,
                                   0.002, 0.004, 0.0025, 0.0012, 0, -0.0012, -0.0007, 0, 0,
                                   0,     0,     0,      0,      0, 0,       0};
// The fin's table: 17 nodes, -180 to +180 degrees of sideslip.
constexpr double finLift[17] = {0,   0.2, 0.3, 0.2, 0,    -0.2, -0.3, -0.2, 0,
                                0.2, 0.3, 0.2, 0,   -0.2, -0.3, -0.2, 0};

struct Airfoil {
    double aspect;    // of the induced drag
    double zeroLift;  // drag coefficient without lift
};
constexpr Airfoil wing{2.266, 0.06};
constexpr Airfoil fin{1.5, 0.02};

// Worked out here rather than asked of the host, so the expected drag is independent of the call
// under test. For the wing at cl 0.30775: 0.09471 / (pi * 2.266 * 0.6) = 0.02217, and 0.06 on top
// gives a cd of about 0.0822.
double inducedDrag(double cl, const Airfoil& a) {
    return cl * cl / (std::numbers::pi * a.aspect * 0.6);
}

struct Coefficients {
    double cl, cm, cd;
};

class LiftFunctions : public test::HostTest,
                      public ::testing::WithParamInterface<test::AircraftBuild> {
protected:
    // The base class is built first, so its simulation exists when create() runs; its TearDown
    // then also checks these tests for host misuse.
    LiftFunctions() : q9(create("Q9", GetParam().className)) {}

    // Only the angle varies between calls; the two numbers after it stay fixed, and the expected
    // values take no account of them. An index without an airfoil makes at() throw, which fails
    // the test.
    Coefficients evaluate(std::size_t airfoil, double angle) const {
        Coefficients c{};
        q9.airfoils.at(airfoil)->coeff(angle, 0.5, 1e7, &c.cl, &c.cm, &c.cd);
        return c;
    }
    // The indices are the order of the vessel's airfoils, wing before fin; the call log test below
    // relies on the same order.
    Coefficients wingAt(double aoa) const { return evaluate(0, aoa); }
    Coefficients finAt(double beta) const { return evaluate(1, beta); }

    sim::Vessel& q9;
};

INSTANTIATE_TEST_SUITE_P(Builds, LiftFunctions, test::eachBuild(), test::ParamName());

// Holds no drag, since the tests derive it from cl.
struct EdgeCase {
    const char* what;
    double angle;  // rad
    double cl, cm;
};

// The place in the table is (angle + 180) / 15: 7.5 degrees gives 12.5, so cl is halfway between
// -0.02 and 0.6355, which is 0.30775. At +pi the place is 24, where no further interval begins, so
// the last one must include its end.
TEST_P(LiftFunctions, WingInterpolatesItsTableAndAddsInducedDragAtTheEdgeCases) {
    const EdgeCase cases[] = {
        {"zero angle of attack (node 12)", 0.0, -0.02, 0.0012},
        {"7.5 degrees, halfway from node 12 to 13", 7.5 * degree, 0.30775, 0.0006},
        {"+pi, the end of the last interval: node 24", pi, 0.1, 0.0},
        {"-pi, node 0", -pi, 0.1, 0.0},
        {"-10 degrees, a third of the way from node 11 to 12", -10.0 * degree,
         -0.5 + (-0.02 + 0.5) / 3.0, 0.0025 + (0.0012 - 0.0025) / 3.0},
    };
    for (const EdgeCase& c : cases) {
        sim.calls.enabled = true;
        // Cleared for each case, so that the count of one below covers this evaluation alone.
        sim.calls.clear();
        const Coefficients got = wingAt(c.angle);
        EXPECT_NEAR(got.cl, c.cl, tolerance) << c.what;
        EXPECT_NEAR(got.cm, c.cm, tolerance) << c.what;
        EXPECT_NEAR(got.cd, inducedDrag(c.cl, wing) + wing.zeroLift, tolerance) << c.what;
        // The drag comes from the host's own induced-drag function.
        const auto drag = sim.calls.named("oapiGetInducedDrag");
        ASSERT_EQ(drag.size(), 1u) << c.what;
        EXPECT_EQ(drag[0]->args.at(1).real(), 2.266) << c.what;
        EXPECT_EQ(drag[0]->args.at(2).real(), 0.6) << c.what;
        // Compared exactly, and with the returned cl rather than the table's: the drag must be
        // asked for with the very lift the function reports.
        EXPECT_EQ(drag[0]->args.at(0).real(), got.cl) << c.what;
    }
}

// The nodes lie 22.5 degrees apart, so 11.25 degrees is place 8.5, halfway between 0 and 0.2. The
// moment must be exactly zero, without tolerance.
TEST_P(LiftFunctions, FinInterpolatesItsTableWithoutMomentAtTheEdgeCases) {
    const EdgeCase cases[] = {
        {"no sideslip (node 8)", 0.0, 0.0, 0.0},
        {"45 degrees (node 10)", 45.0 * degree, 0.3, 0.0},
        {"11.25 degrees, halfway from node 8 to 9", 11.25 * degree, 0.1, 0.0},
        {"+pi, node 16", pi, 0.0, 0.0},
        {"-pi, node 0", -pi, 0.0, 0.0},
    };
    for (const EdgeCase& c : cases) {
        sim.calls.enabled = true;
        sim.calls.clear();
        const Coefficients got = finAt(c.angle);
        EXPECT_NEAR(got.cl, c.cl, tolerance) << c.what;
        EXPECT_EQ(got.cm, 0.0) << c.what;
        EXPECT_NEAR(got.cd, inducedDrag(c.cl, fin) + fin.zeroLift, tolerance) << c.what;
        const auto drag = sim.calls.named("oapiGetInducedDrag");
        ASSERT_EQ(drag.size(), 1u) << c.what;
        EXPECT_EQ(drag[0]->args.at(1).real(), 1.5) << c.what;
        EXPECT_EQ(drag[0]->args.at(2).real(), 0.6) << c.what;
    }
}

// Covers the entries the edge cases pass over. An angle rounded to either side of its node still
// gives the node's value within the tolerance, because neighbouring intervals meet there.
TEST_P(LiftFunctions, EveryNodeGivesItsTableValues) {
    for (int i = 0; i < 25; ++i) {
        const Coefficients got = wingAt(-pi + i * 15.0 * degree);
        EXPECT_NEAR(got.cl, wingLift[i], tolerance) << "wing node " << i;
        EXPECT_NEAR(got.cm, wingMoment[i], tolerance) << "wing node " << i;
    }
    for (int i = 0; i < 17; ++i) {
        const Coefficients got = finAt(-pi + i * 22.5 * degree);
        EXPECT_NEAR(got.cl, finLift[i], tolerance) << "fin node " << i;
        EXPECT_EQ(got.cm, 0.0) << "fin node " << i;
    }
}

}  // namespace

namespace {

// In flight the host's flight model calls both coefficient functions every
// frame: the call log holds each call, the induced drag the function asks
// for within it, and the coefficients it returned.
TEST_P(LiftFunctions, TheFlightModelsCallsAreCallbacksInTheCallLog) {
    // The -10 in the velocity is the sinking that the last check counts on.
    q9.placeInFlight(0.3, 0.5, 1000.0, 0.7, {0.0, -10.0, 150.0});
    sim.calls.enabled = true;
    sim.frame();
    std::vector<std::vector<test::Call>> calls;  // per callback: itself, what it made, its return
    for (const sim::CallRecord& r : sim.calls.records()) {
        if (r.kind == sim::CallKind::Callback && r.call == "AirfoilCoeffFunc") calls.emplace_back();
        // A group takes records until its first return; what the host logs between two callbacks
        // is dropped. The test for an empty group must come before back(), which is undefined on
        // an empty vector.
        if (!calls.empty() && (calls.back().empty() || calls.back().back().call != "return"))
            calls.back().push_back(r.kind == sim::CallKind::Return
                                       ? test::Call{"return", {}, r.result}
                                       : test::callOf(r));
    }
    ASSERT_EQ(calls.size(), 2u) << "the wing and the fin, once each";
    for (std::size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE("airfoil " + std::to_string(i));
        // The callback, the one host call it makes and its return; asserted, because the entries
        // are indexed below.
        ASSERT_EQ(calls[i].size(), 3u) << test::lines(calls[i]);
        const std::vector<sim::Value>& args = calls[i][0].args;
        ASSERT_EQ(args.size(), 4u);
        EXPECT_EQ(args[0], sim::Value(sim::HandleRef{"airfoil", static_cast<int>(i)}));
        Coefficients c{};
        // Repeats the call with the logged arguments, so the logged result can be compared
        // exactly. The groups are already gathered, so this call cannot add to them.
        q9.airfoils.at(i)->coeff(args[1].real(), args[2].real(), args[3].real(), &c.cl, &c.cm,
                                 &c.cd);
        EXPECT_EQ(calls[i][1].call, "oapiGetInducedDrag");
        EXPECT_EQ(calls[i][2].result, sim::Value(sim::Value::List{c.cl, c.cm, c.cd}));
    }
    EXPECT_GT(calls[0][0].args[1].real(), 0.0) << "sinking, the wing meets the air from below";
}

}  // namespace
