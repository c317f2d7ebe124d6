// The missile module through the host: its class definition, its lift
// tables, and the motor program that switches the motor by speed and height.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numbers>

#include "expected_calls.h"
#include "host_fixture.h"

namespace {

constexpr const char* missile1Class = "TXV\\T-Q9-Kessling1";
constexpr const char* missile2Class = "TXV\\T-Q9-Kessling2";
// The class definition creates the motor with a maximum thrust of 0, so this value appears on a
// thruster once the motor program has run, or where a test writes it.
constexpr double motorThrustN = 330000.0;

// Gives the tests a missile in the simulation with one call. The tests pin its altitude and
// airspeed, run a frame and read the result from its first thruster.
class MissileTest : public test::HostTest {
protected:
    sim::Vessel& missile(const std::string& name = "M1", const char* cls = missile1Class) {
        return create(name, cls);
    }
    // The maximum thrust, not the level, is what the motor program switches on and off, so the
    // tests read this. The at() throws if the missile has no thruster.
    static double motorMax(const sim::Vessel& m) { return m.thrusters.at(0)->max0; }
};

TEST_F(MissileTest, BothClassesAreServedByOneLibrary) {
    missile("M1", missile1Class);
    missile("M2", missile2Class);
    // The two vessels are of different classes, yet one module is loaded for both. State kept in
    // the library is therefore shared between them.
    ASSERT_EQ(sim.modules().size(), 1u);
    EXPECT_EQ(sim.modules()[0]->name, "Kess1");
    // The date becomes a number as (year - 2000) * 10000 + month * 100 + day, here 6 * 10000 + 4 *
    // 100 + 25 = 60425.
    EXPECT_EQ(sim.modules()[0]->getModuleVersion(), 60425) << "Date2Int(\"Apr 25 2006\")";
    EXPECT_EQ(sim.modules()[0]->moduleDate, nullptr) << "the missile has no ModuleDate";
    EXPECT_TRUE(sim.modules()[0]->initLibCalled);
}

/// A particle stream of the missile's motor: its values in the order the
/// record lists them, the texture none.
sim::Value streamSpec(double srcsize, double lifetime, double growthrate, int ltype, int levelmap,
                      double lmax, double amin, double amax) {
    // The two streams of the motor share the values written out here, such as the rate and speed
    // of 22. The parameters are those in which they differ, along with the texture-free rest of
    // the record in the order the comparison expects.
    return sim::Value(sim::Value::Record{{"flags", 0u},
                                         {"srcsize", srcsize},
                                         {"srcrate", 22.0},
                                         {"v0", 22.0},
                                         {"srcspread", 0.11},
                                         {"lifetime", lifetime},
                                         {"growthrate", growthrate},
                                         {"atmslowdown", 1.0},
                                         {"ltype", ltype},
                                         {"levelmap", levelmap},
                                         {"lmin", 0.0},
                                         {"lmax", lmax},
                                         {"atmsmap", PARTICLESTREAMSPEC::ATM_PLOG},
                                         {"amin", amin},
                                         {"amax", amax},
                                         {"tex", nullptr}});
}

TEST_F(MissileTest, ClassDefinitionMakesItsHostCallsInOrder) {
    using test::call;
    using test::handle;
    // Recording has to be on before the missile is created, because the class definition runs
    // during creation.
    sim.calls.enabled = true;
    missile();
    std::vector<test::Call> calls;
    bool inCaps = false;
    for (const sim::CallRecord& r : sim.calls.records()) {
        // A record that is not a call opens or closes the window: the clbkSetClassCaps callback
        // opens it, and any other such record closes it. Host calls made in other callbacks are
        // left out this way.
        if (r.kind != sim::CallKind::Call)
            inCaps = r.kind == sim::CallKind::Callback && r.call == "clbkSetClassCaps";
        else if (inCaps)
            calls.push_back(test::callOf(r));
    }
    const sim::Value motor = handle("thruster", 0);
    // The second item of each entry is the call's result, nullptr where it gives none, and the
    // arguments follow. Handles are written as a kind and an index from 0. The lift function
    // passed to CreateAirfoil is not listed; AirfoilsFlyOnTheAircraftsLiftTables checks it by
    // calling it.
    const std::vector<test::Call> expected = {
        call("SetSize", nullptr, 3.0),
        call("SetEmptyMass", nullptr, 5000.0),
        call("SetCW", nullptr, 0.3, 0.3, 2.0, 1.4),
        call("SetWingAspect", nullptr, 0.0),
        call("SetWingEffectiveness", nullptr, 0.0),
        call("SetCrossSections", nullptr, VECTOR3{53.0, 186.9, 25.9}),
        call("SetRotDrag", nullptr, VECTOR3{3.5, 3.5, 3.5}),
        call("SetPitchMomentScale", nullptr, 0.00005),
        call("SetBankMomentScale", nullptr, 0.00005),
        call("SetPMI", nullptr, VECTOR3{15.5, 22.1, 7.7}),
        call("SetTrimScale", nullptr, 0.05),
        call("SetCameraOffset", nullptr, VECTOR3{0.0, 0.0, 1.33}),
        call("SetTouchdownPoints", nullptr, VECTOR3{0.0, -0.1, 9.0}, VECTOR3{-4.0, -0.1, -5.0},
             VECTOR3{4.0, -0.1, -5.0}),
        call("CreateAirfoil", handle("airfoil", 0), 0, VECTOR3{0.0, 0.0, -0.5}, 10.0, 50.0, 1.1),
        call("CreateAirfoil", handle("airfoil", 1), 1, VECTOR3{0.0, 0.0, -4.0}, 10.0, 15.0, 0.5),
        call("CreatePropellantResource", handle("propellant", 0), 500.3, -1.0, 1.0),
        call("CreateThruster", motor, VECTOR3{0.0, 0.0, -1.0}, VECTOR3{0.0, 0.0, 1.0}, 0.0,
             handle("propellant", 0), 50000.0, 0.0, 101400.0),
        call("CreateThrusterGroup", handle("thruster group", 0), sim::Value::List{motor}, 1, 0),
        call("AddExhaustStream", handle("particle stream", 0), motor, VECTOR3{0.0, 0.0, -0.7},
             streamSpec(0.1, 1.11, 1.1, PARTICLESTREAMSPEC::DIFFUSE, PARTICLESTREAMSPEC::LVL_PSQRT,
                        2.0, 0.0001, 1.0)),
        call("AddExhaustStream", handle("particle stream", 1), motor, VECTOR3{0.0, 0.0, -0.7},
             streamSpec(0.11, 0.33, 1.9, PARTICLESTREAMSPEC::EMISSIVE, PARTICLESTREAMSPEC::LVL_SQRT,
                        1.0, 0.00001, 0.1)),
        call("SetThrusterGroupLevel", nullptr, 0, 1.0),
        call("oapiLoadMeshGlobal", "P58\\P-Q9-Kessling1", "P58\\P-Q9-Kessling1"),
        call("AddMesh", 0u, "P58\\P-Q9-Kessling1", VECTOR3{0.0, 0.0, 0.0}),
        call("SetMeshVisibilityMode", nullptr, 0u, 1),
    };
    // The whole lists are compared, so a missing, added or reordered call fails as much as a wrong
    // argument.
    EXPECT_EQ(calls, expected) << "clbkSetClassCaps made:" << test::lines(calls)
                               << "\nexpected:" << test::lines(expected);
}

TEST_F(MissileTest, StepMakesItsHostCallsInOrder) {
    using test::call;
    const sim::Value motor = test::handle("thruster", 0);
    const struct {
        double altitudeM;
        // The calls that depend on the altitude. At 10000 m the maximum is written as 0 although a
        // new motor already has 0, so the write is expected even when it changes nothing.
        std::vector<test::Call> thrustWrites;
    } cases[] = {
        {500.0, {call("SetThrusterMax0", nullptr, motor, motorThrustN)}},
        {10000.0, {call("SetThrusterMax0", nullptr, motor, 0.0)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.altitudeM << " m");
        sim::Vessel& m = missile();
        m.pins.altitude = c.altitudeM;
        m.pins.airspeed = 100.0;
        sim.calls.enabled = true;
        // On the second pass recording is already on while the missile is created. Clearing here
        // drops those records and leaves the ones of the frame.
        sim.calls.clear();
        sim.frame();
        std::vector<test::Call> calls;
        bool inStep = false;
        for (const sim::CallRecord& r : sim.calls.records()) {
            // The window opens at this missile's own clbkPostStep and closes at the next record
            // that is not a call.
            if (r.kind != sim::CallKind::Call)
                inStep = r.kind == sim::CallKind::Callback && r.call == "clbkPostStep" &&
                         r.vessel == m.name;
            else if (inStep)
                calls.push_back(test::callOf(r));
        }
        // Both altitudes are above 0.5 m, so the level is restored in both cases. Time
        // acceleration is 1, below the cap of 10, so it is read but not set.
        std::vector<test::Call> expected = {
            call("GetAltitude", c.altitudeM),
            call("GetAirspeed", 100.0),
            call("SetThrusterGroupLevel", nullptr, 0, 1.0),
            call("SetThrusterLevel", nullptr, motor, 1.0),
            call("oapiGetTimeAcceleration", 1.0),
        };
        // The thrust write comes last, after the time acceleration has been read.
        expected.insert(expected.end(), c.thrustWrites.begin(), c.thrustWrites.end());
        EXPECT_EQ(calls, expected)
            << "clbkPostStep made:" << test::lines(calls) << "\nexpected:" << test::lines(expected);
        // Without this the next pass would create a second vessel named M1 beside the first.
        sim.deleteVessel(&m);
    }
}

// Looks at the vessel as the class definition leaves it, before any frame, where
// ClassDefinitionMakesItsHostCallsInOrder looks at the calls. The values are compared exactly
// because they are stored without arithmetic.
TEST_F(MissileTest, DefinitionHoldsItsValues) {
    const sim::Vessel& m = missile();
    ASSERT_EQ(m.streams.size(), 2u);
    const PARTICLESTREAMSPEC& smoke = m.streams[0]->params;
    const PARTICLESTREAMSPEC& flame = m.streams[1]->params;
    EXPECT_EQ(smoke.srcsize, 0.1);
    EXPECT_EQ(smoke.lifetime, 1.11);
    EXPECT_EQ(smoke.ltype, PARTICLESTREAMSPEC::DIFFUSE);
    EXPECT_EQ(smoke.levelmap, PARTICLESTREAMSPEC::LVL_PSQRT);
    EXPECT_EQ(smoke.lmax, 2.0);
    EXPECT_EQ(smoke.amin, 0.0001);
    EXPECT_EQ(flame.srcsize, 0.11);
    EXPECT_EQ(flame.lifetime, 0.33);
    EXPECT_EQ(flame.growthrate, 1.9);
    EXPECT_EQ(flame.ltype, PARTICLESTREAMSPEC::EMISSIVE);
    EXPECT_EQ(flame.levelmap, PARTICLESTREAMSPEC::LVL_SQRT);
    EXPECT_EQ(flame.amax, 0.1);
    EXPECT_EQ(m.thrusters[0]->level, 1.0) << "the motor starts at full level";
    EXPECT_EQ(motorMax(m), 0.0) << "and without thrust until its program runs";
    EXPECT_EQ(m.propellants[0]->mass, 500.3) << "with a full tank";
    EXPECT_EQ(m.meshes[0].visibility, MESHVIS_EXTERNAL);
}

TEST_F(MissileTest, AirfoilsFlyOnTheAircraftsLiftTables) {
    const sim::Vessel& m = missile();
    ASSERT_EQ(m.airfoils.size(), 2u);
    double cl, cm, cd;
    // The lift functions take the angle of attack in radians.
    const double deg = std::numbers::pi / 180.0;
    m.airfoils[0]->coeff(7.5 * deg, 0.0, 0.0, &cl, &cm, &cd);
    EXPECT_NEAR(cl, 0.30775, 1e-9);
    EXPECT_NEAR(cm, 0.0006, 1e-12);
    // Drag is the induced part, cl squared over pi times aspect ratio times efficiency, plus a
    // constant: 0.0947 / 4.271 + 0.06, about 0.0822. The aspect ratio here is 2.266, not the 1.1
    // given to CreateAirfoil, so the two must not be merged.
    EXPECT_NEAR(cd, cl * cl / (std::numbers::pi * 2.266 * 0.6) + 0.06, 1e-12);
    m.airfoils[1]->coeff(45.0 * deg, 0.0, 0.0, &cl, &cm, &cd);
    EXPECT_NEAR(cl, 0.3, 1e-9);
    EXPECT_EQ(cm, 0.0);
    // The same formula with cl = 0.3, so 0.09 / 2.827 + 0.02, about 0.0518. Here too the aspect
    // ratio, 1.5, differs from the 0.5 given to CreateAirfoil.
    EXPECT_NEAR(cd, 0.09 / (std::numbers::pi * 1.5 * 0.6) + 0.02, 1e-12);
}

// At 255 m/s or more, or at 10000 m or more, the maximum thrust becomes 0. Below both limits it
// becomes 330000 N, but only from 0.5 m up. Lower than that a slow missile keeps what it had,
// while the speed limit still cuts the thrust.
TEST_F(MissileTest, MotorProgramSwitchesThrustBySpeedAndHeight) {
    struct Case {
        const char* what;
        // The maximum before the step. Where a switch is expected it is the opposite of the
        // result, so a step that does nothing fails. The two cases that keep their thrust start
        // with the expected value, one with thrust and one without.
        double previousMaxN;
        double altitudeM, airspeedMps;
        double expectedMaxN;
    };
    const Case cases[] = {
        {"flying below both limits", 0.0, 500.0, 100.0, motorThrustN},
        {"at the speed limit", motorThrustN, 500.0, 255.0, 0.0},
        {"just below the speed limit", 0.0, 500.0, 254.9, motorThrustN},
        {"at the altitude limit", motorThrustN, 10000.0, 100.0, 0.0},
        {"just below the altitude limit", 0.0, 9999.9, 100.0, motorThrustN},
        {"at 0.5 m", 0.0, 0.5, 0.0, motorThrustN},
        {"below 0.5 m keeps thrust", motorThrustN, 0.49, 100.0, motorThrustN},
        {"below 0.5 m keeps no thrust", 0.0, 0.49, 100.0, 0.0},
        {"below 0.5 m but fast", motorThrustN, 0.2, 300.0, 0.0},
    };
    for (const Case& c : cases) {
        sim::Vessel& m = missile(c.what);
        // This has to follow creation, which sets the maximum to 0, and come before the frame that
        // runs the program.
        m.thrusters[0]->max0 = c.previousMaxN;
        m.pins.altitude = c.altitudeM;
        m.pins.airspeed = c.airspeedMps;
        sim.frame();
        EXPECT_EQ(motorMax(m), c.expectedMaxN) << c.what;
        sim.deleteVessel(&m);
    }
}

TEST_F(MissileTest, MotorLevelIsRestoredOnlyAboveHalfAMetre) {
    sim::Vessel& m = missile();
    m.pins.airspeed = 100.0;
    m.thrusters[0]->level = 0.0;
    m.pins.altitude = 0.3;
    sim.frame();
    EXPECT_EQ(m.thrusters[0]->level, 0.0);
    // The limit itself counts as above: at exactly 0.5 m the level goes from 0 back to 1.
    m.pins.altitude = 0.5;
    sim.frame();
    EXPECT_EQ(m.thrusters[0]->level, 1.0);
}

TEST_F(MissileTest, TimeAccelerationIsCappedAtTen) {
    missile().pins.altitude = 100.0;
    // Tries a value above the cap, the cap itself and one below: 100 comes down to 10, while 10
    // and 5 stay as set. The missile's step applies the cap during the frame.
    for (double warp : {100.0, 10.0, 5.0}) {
        sim.setTimeAcceleration(warp);
        sim.frame();
        EXPECT_EQ(sim.timeAcceleration(), warp > 10.0 ? 10.0 : warp) << "set " << warp;
    }
}

// The two missiles share one library, so a motor handle or flight state kept there instead of in
// each vessel would mix them up.
TEST_F(MissileTest, EachMissileDrivesItsOwnMotor) {
    sim::Vessel& fast = missile("M1", missile1Class);
    sim::Vessel& slow = missile("M2", missile2Class);
    fast.pins.altitude = slow.pins.altitude = 2000.0;
    fast.pins.airspeed = 300.0;
    slow.pins.airspeed = 100.0;
    sim.frame();
    EXPECT_EQ(motorMax(fast), 0.0);
    EXPECT_EQ(motorMax(slow), motorThrustN);

    // The roles are now reversed: 200 m/s is under the speed limit and 12000 m is over the
    // altitude limit. Each motor has to change from its state after the first frame.
    fast.pins.airspeed = 200.0;
    slow.pins.altitude = 12000.0;
    sim.frame();
    EXPECT_EQ(motorMax(fast), motorThrustN);
    EXPECT_EQ(motorMax(slow), 0.0);
    // The fixture fails on any misuse, such as one missile's step reaching
    // the other's thruster.
}

}  // namespace
