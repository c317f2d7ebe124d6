// The engine and flight-regime sections of the aircraft's per-step routine,
// driven through the host: time acceleration, the speed and altitude limits,
// the idle floor, the afterburner, the engine sounds, and the steady cost of
// a step.
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "aircraft_fixture.h"
#include "expected_calls.h"

namespace {

using test::call;
using test::handle;

// Serves both as the index into the aircraft's thrusters and as the number in the logged handle,
// so the two numberings must agree.
constexpr std::size_t boostThruster = 1;
constexpr int afterburnerSlot = 10;

// Runs its tests once for each build. A test sets up a state, calls step(), and then looks at the
// slots, the thrusters or the call log of that one frame.
class Engine : public test::EachBuild<test::AircraftTest> {
protected:
    // The default argument lets the test framework construct the fixture without arguments, while
    // a derived fixture can still pass scenario lines.
    explicit Engine(std::vector<std::string> scenarioLines = {})
        : EachBuild(std::move(scenarioLines)) {}

    // Assigns the field directly instead of going through a host call, so the test's own setting
    // does not turn up among the SetThrusterLevel calls it later compares. The next step may
    // change the level again, as the idle floor does.
    void setMainLevel(double level) { q9.thrusters.at(test::thruster::main)->level = level; }

    /// The latest frame's calls of the given names, of this vessel and of none.
    std::vector<test::Call> callsThisFrame(std::initializer_list<std::string_view> names) const {
        // The frame count is read when this is called, so the check has to come before another
        // step. An empty list of names would return all of the vessel's calls in the frame.
        return test::frameCalls(sim, q9.name, sim.frameCount(), names);
    }

    /// The latest frame's writes of the flight regime; the afterburner's
    /// maximum, which the next section sets, is left out.
    std::vector<test::Call> regimeWrites() const {
        // Filled in log order, so comparing it with an expected list checks the sequence of the
        // writes as well as their values.
        std::vector<test::Call> out;
        const sim::Value boost = handle("thruster", boostThruster);
        for (const sim::CallRecord& r : sim.calls.records()) {
            if (r.frame != sim.frameCount() || r.vessel != q9.name) continue;
            const bool regime = r.call == "SetEmptyMass" || r.call == "SetSurfaceFrictionCoeff" ||
                                r.call == "SetCW" || r.call == "SetThrusterMax0";
            // The name is tested before the first argument is read, so at(0) is reached only for
            // SetThrusterMax0. Writes for thrusters 0, 2 and 3 stay in; those for thruster 1 are
            // dropped.
            if (regime && !(r.call == "SetThrusterMax0" && r.args.at(0) == boost))
                out.push_back(test::callOf(r));
        }
        return out;
    }
};

INSTANTIATE_TEST_SUITE_P(Builds, Engine, test::eachBuild(), test::ParamName());

/// The speed and altitude limits of the flight regimes.
struct Limits {
    // Both bounds are inclusive: a speed or altitude equal to the bound already counts as beyond
    // it.
    double speedMps, altitudeM;
};
// The build with drop tanks comes first, as in the other ByBuild tables here.
const test::ByBuild<Limits> limits{{300.0, 12880.0}, {700.0, 17000.0}};

// What one exceeded limit writes. The two limits act separately, so a step beyond both makes these
// two calls twice.
const std::vector<test::Call> limitWrites = {
    call("SetCW", nullptr, 999.0, 999.0, 999.0, 999.0),
    call("SetThrusterMax0", nullptr, handle("thruster", 0), 0.0),
};
// The full set has to be written, since a limit leaves the main thruster's maximum at 0 and the
// SetCW values at 999 until something restores them.
const std::vector<test::Call> normalWrites = {
    call("SetEmptyMass", nullptr, 4750.0),
    call("SetSurfaceFrictionCoeff", nullptr, 0.1, 0.5),
    call("SetCW", nullptr, 0.3, 0.3, 0.67, 0.92),
    call("SetThrusterMax0", nullptr, handle("thruster", 0), 440000.0),
    call("SetThrusterMax0", nullptr, handle("thruster", 2), 183000.0),
    call("SetThrusterMax0", nullptr, handle("thruster", 3), 183000.0),
};

TEST_P(Engine, CapsTimeAccelerationAtTenInTheNextStep) {
    struct Case {
        double warp, after;
    };
    // 10.5 and 10.0 pin the comparison: just above the cap is pulled down to 10, while the cap
    // itself is left alone.
    for (const Case c : {Case{100.0, 10.0}, Case{10.5, 10.0}, Case{10.0, 10.0}, Case{1.0, 1.0}}) {
        sim.setTimeAcceleration(c.warp);
        step();
        EXPECT_EQ(sim.timeAcceleration(), c.after) << "from " << c.warp;
        // At or below 10 the step must make no call at all, which the resulting acceleration alone
        // would not show.
        const std::vector<test::Call> expected =
            c.warp > 10.0 ? std::vector{call("oapiSetTimeAcceleration", nullptr, 10.0)}
                          : std::vector<test::Call>{};
        EXPECT_EQ(callsThisFrame({"oapiSetTimeAcceleration"}), expected) << "from " << c.warp;
    }
}

TEST_P(Engine, LimitsCutTheThrustFromTheirBoundsAndTheNormalRegimeHoldsJustBelow) {
    const std::vector<test::Call>& limit = limitWrites;
    const std::vector<test::Call>& normal = normalWrites;
    // A copy, so the insertion below reads from a different vector than the one it grows. It ends
    // up with four calls: SetCW, SetThrusterMax0, and the same pair again.
    std::vector<test::Call> bothLimits = limit;
    bothLimits.insert(bothLimits.end(), limit.begin(), limit.end());
    // Beyond both limits of the build with drop tanks, below those of the other.
    const test::ByBuild<std::vector<test::Call>> at350MpsAnd13000M{bothLimits, normal};
    // The writes member is a reference, so the lists it refers to must outlive the table.
    struct Case {
        const char* what;
        double airspeedMps, altitudeM;
        const std::vector<test::Call>& writes;
    };
    const Limits& at = limits[build];
    // Speeds of 150 m/s and altitudes of 1000 m lie below the limits of both builds, so those
    // cases test one limit alone. For the build with drop tanks the near misses are 299.9 m/s and
    // 12879.9 m. The last case has to stay a normal one, because the checks after the loop expect
    // the normal values.
    const Case cases[] = {
        {"at the speed limit", at.speedMps, 1000.0, limit},
        {"just below the speed limit", at.speedMps - 0.1, 1000.0, normal},
        {"at the altitude limit, slow", 150.0, at.altitudeM, limit},
        {"at both limits", at.speedMps, at.altitudeM, bothLimits},
        {"at 350 m/s and 13000 m", 350.0, 13000.0, at350MpsAnd13000M[build]},
        {"just below the altitude limit", 150.0, at.altitudeM - 0.1, normal},
    };
    for (const Case& c : cases) {
        fly(c.airspeedMps, c.altitudeM);
        step();
        const std::vector<test::Call> writes = regimeWrites();
        EXPECT_EQ(writes, c.writes) << c.what << ", the regime wrote:" << test::lines(writes);
    }
    // What was last written is in force.
    EXPECT_EQ(q9.definition().cw, (std::array{0.3, 0.3, 0.67, 0.92}));
    // The earlier limit cases set this maximum to 0, so 440000 shows that the cut is undone once
    // the aircraft is back below the limits.
    EXPECT_EQ(q9.thrusters.at(test::thruster::main)->max0, 440000.0);
}

TEST_P(Engine, IdleFloorRaisesTheMainLevelToFiveThousandthsWhateverTheEngineKeySet) {
    struct Case {
        const char* what;
        double level, after;
    };
    // 0.00499 is raised and 0.005 is left alone, which fixes the floor as the lowest level that
    // passes without a write.
    const Case cases[] = {
        {"the engine-stop level", 0.0, 0.005},
        {"the engine-start level", 0.0015, 0.005},
        {"just below idle", 0.00499, 0.005},
        {"idle", 0.005, 0.005},
        {"cruise", 0.4, 0.4},
    };
    for (const Case& c : cases) {
        setMainLevel(c.level);
        step();
        EXPECT_EQ(thrusterLevel(test::thruster::main), c.after) << c.what;
        // A level already at or above the floor must cause no write, even one that would repeat
        // the same value.
        const std::vector<test::Call> raise =
            c.level < 0.005
                ? std::vector{call("SetThrusterLevel", nullptr, handle("thruster", 0), 0.005)}
                : std::vector<test::Call>{};
        // Other thrusters may have their levels set in the same frame, so the calls are narrowed
        // down to handle 0 before comparing.
        std::vector<test::Call> mainLevelWrites;
        for (const test::Call& c : callsThisFrame({"SetThrusterLevel"}))
            if (c.args.at(0) == sim::Value(handle("thruster", 0))) mainLevelWrites.push_back(c);
        EXPECT_EQ(mainLevelWrites, raise) << c.what;
    }
}

TEST_P(Engine, AfterburnerEngagesAbove0995DisengagesBelowAndKeepsItsStateAtIt) {
    struct Step {
        double level;
        bool engaged;
    };
    // The order matters, because the state carries over between steps: 0.995 is expected off when
    // reached from 0.994 and on when reached from 0.996.
    const Step steps[] = {{0.994, false}, {0.995, false}, {0.996, true},
                          {0.995, true},  {0.994, false}, {1.0, true}};
    for (const Step& s : steps) {
        setMainLevel(s.level);
        step();
        const sim::Thruster& boost = *q9.thrusters.at(boostThruster);
        // Disengaging must clear both the maximum thrust and the level, so each is checked against
        // 0 as well as against its engaged value.
        EXPECT_EQ(boost.max0, s.engaged ? 300000.0 : 0.0) << "main level " << s.level;
        EXPECT_EQ(boost.level, s.engaged ? 1.0 : 0.0) << "main level " << s.level;
        EXPECT_EQ(soundSlot(afterburnerSlot).playing, s.engaged ? 1 : 0)
            << "afterburner sound at main level " << s.level;
    }
}

// The engine is off, so no step has computed an engine frequency yet.
TEST_P(Engine, FirstAfterburnerSoundPlaysAt22000HzWithTheVolumeOfTheView) {
    // Full level is above the 0.995 threshold, so the afterburner stays engaged through all three
    // views. With an engine frequency computed it would sound at 19000 Hz, so 22000 Hz shows that
    // the starting value is in use.
    setMainLevel(1.0);
    struct View {
        bool inside;
        int volume;
    };
    // Going back to the cockpit at the end shows that the volume follows the view in both
    // directions while the slot keeps playing.
    for (const View v : {View{true, 180}, View{false, 215}, View{true, 180}}) {
        sim.cameraInternal = v.inside;
        step();
        const OrbhostSoundSlot slot = soundSlot(afterburnerSlot);
        const char* view = v.inside ? "cockpit view" : "outside view";
        EXPECT_EQ(slot.playing, 1) << view;
        EXPECT_EQ(slot.loop, 1) << view;
        EXPECT_EQ(slot.volume, v.volume) << view;
        EXPECT_EQ(slot.frequency, 22000) << view;
        EXPECT_EQ(slot.starts, 1) << view << ": a looping slot played again must not restart";
    }
}

// While the gear is collapsed, or its collapse armed in the air, the build
// with drop tanks leaves the regime below the limits to the crash and repair
// values; the build without writes the normal regime all the same.
const test::ByBuild<std::vector<test::Call>> regimeWithTheGearDamaged{{}, normalWrites};

TEST_P(Engine, BelowTheLimitsWithTheGearDamagedOnlyTheBuildWithoutDropTanksWritesTheNormalRegime) {
    // 80 m/s and 50 m are below the limits of both builds, so no limit's writes can mix with the
    // result.
    fly(80.0, 50.0, -10.0);
    step();  // sinking fast with the gear down: the collapse is armed
    // The regime is read from this second step alone; the step that arms the collapse is not
    // compared.
    step();
    EXPECT_EQ(regimeWrites(), regimeWithTheGearDamaged[build])
        << "the regime wrote:" << test::lines(regimeWrites());
}

/// The engine running from the start, as a scenario leaves it: no start sound.
class RunningEngine : public Engine {
protected:
    RunningEngine() : Engine({"ENG STAT 1"}) {}
};

// Tests of a derived fixture form a suite of their own, which the instantiation for Engine does
// not cover.
INSTANTIATE_TEST_SUITE_P(Builds, RunningEngine, test::eachBuild(), test::ParamName());

struct Sound {
    int volume, frequency;
};

// Slot 1 sounds 800 Hz lower in the cockpit: 19000 becomes 18200, and 16001.8 becomes 15201.8,
// handed on as 15201. Slot 9 is updated in the cockpit view alone, so its expected values carry
// over from one step to the next and the steps cannot be reordered.
TEST_P(RunningEngine, RunningSoundsFollowTheMainLevelAndTheView) {
    struct Step {
        const char* what;
        double level;
        bool inside;
        Sound engine, outside, inside9;  // slots 1, 8 and 9
    };
    // 13000 Hz + 6000 Hz x level: 19000 Hz at full throttle, 16001.8 Hz at
    // 0.5003, handed on truncated.
    const Step steps[] = {
        {"full throttle in the cockpit", 1.0, true, {210, 18200}, {180, 19000}, {180, 19000}},
        {"full throttle outside: slot 9 left as it was",
         1.0,
         false,
         {255, 19000},
         {255, 19000},
         {180, 19000}},
        {"half throttle outside", 0.5003, false, {255, 16001}, {255, 16001}, {180, 19000}},
        {"half throttle in the cockpit", 0.5003, true, {210, 15201}, {180, 16001}, {180, 16001}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        setMainLevel(s.level);
        sim.cameraInternal = s.inside;
        step();
        const struct {
            int slot;
            Sound expected;
        } slots[] = {{1, s.engine}, {8, s.outside}, {9, s.inside9}};
        for (const auto& [slot, expected] : slots) {
            const OrbhostSoundSlot got = soundSlot(slot);
            EXPECT_EQ(got.playing, 1) << "slot " << slot;
            EXPECT_EQ(got.loop, 1) << "slot " << slot;
            EXPECT_EQ(got.volume, expected.volume) << "slot " << slot;
            EXPECT_EQ(got.frequency, expected.frequency) << "slot " << slot;
            // The count covers all the steps so far, so a change of volume or frequency must reach
            // the sound that is already playing.
            EXPECT_EQ(got.starts, 1) << "slot " << slot << " was restarted";
        }
    }
}

TEST_P(RunningEngine, RunningSoundsWaitForAMainLevelAboveZero) {
    // A comparison with NaN is false, so a test for a level above zero rejects it along with 0 and
    // -0.2.
    const double levels[] = {0.0, -0.2, std::numeric_limits<double>::quiet_NaN()};
    sim.cameraInternal = false;
    for (const double level : levels) {
        SCOPED_TRACE(testing::Message() << "main level " << level);
        // Pinned instead of set through setMainLevel, because the idle floor would lift a plain
        // 0.0 to 0.005, which is above zero and would start the sounds.
        q9.pins.thrusterLevel[test::thruster::main] = level;
        step();
        EXPECT_TRUE(callsThisFrame({"PlayVesselWaveOBSound3"}).empty());
    }
    // The throttle gauge hands the level that is not a number on as it is.
    ASSERT_EQ(sim.misuses().size(), 1u) << test::joined(sim.misuses());
    EXPECT_EQ(sim.misuses()[0].kind, sim::MisuseKind::NaN);
    EXPECT_EQ(sim.misuses()[0].call, "SetAnimation");
    sim.clearMisuses();
    // Far below the idle level of 0.005, so it shows that the sounds depend on zero itself and not
    // on the idle floor.
    q9.pins.thrusterLevel[test::thruster::main] = 1e-9;
    step();
    EXPECT_EQ(callsThisFrame({"PlayVesselWaveOBSound3"}).size(), 2u)
        << "slots 1 and 8 outside, just above 0";
}

// Levels above 1 no simulator reports; a host that did would hear at most 22500 Hz.
TEST_P(RunningEngine, RunningSoundsStopRisingAt22500Hz) {
    // In the outside view slot 1 carries the full engine frequency, without the 800 Hz taken off
    // in the cockpit.
    sim.cameraInternal = false;
    // Gives 22600 Hz before the limit, just 100 Hz too high; the limit is reached at a level of
    // about 1.583.
    q9.pins.thrusterLevel[test::thruster::main] = 1.6;
    step();
    EXPECT_EQ(soundSlot(1).frequency, 22500) << "13000 Hz + 6000 Hz x 1.6, limited";
}

TEST_P(RunningEngine, AfterburnerSoundTakesTheEngineFrequencyOfTheStepBefore) {
    // Below the afterburner's threshold, so this step computes 16001.8 Hz while slot 10 is still
    // silent. The next step engages the afterburner with that stored value, and only the third can
    // pass on 19000.
    setMainLevel(0.5003);
    step();
    setMainLevel(1.0);
    step();
    EXPECT_EQ(soundSlot(afterburnerSlot).frequency, 16001)
        << "the afterburner sounds before the engine sounds compute this step's frequency";
    EXPECT_EQ(soundSlot(8).frequency, 19000);
    step();
    EXPECT_EQ(soundSlot(afterburnerSlot).frequency, 19000);
}

TEST_P(Engine, RunningSoundsBeginInTheFirstStepAfterTheStartSound) {
    queueKey(OAPI_KEY_E);
    step();
    // With the level well above zero, the start sound is the one thing left that can hold the
    // running sounds back.
    setMainLevel(0.5);
    const OrbhostSoundSlot start = soundSlot(5);
    ASSERT_EQ(start.playing, 1) << "the engine key did not play the start sound";
    ASSERT_GT(start.durationS, 0.1) << "the start sound is too short to test";

    int stepsWithStartSound = 0;
    // Bounds the loop if the sound never stops: its length in whole frames plus three to spare. A
    // sound of 2 s at 60 frames a second would allow 123 more frames.
    const long lastFrame =
        sim.frameCount() + static_cast<long>(start.durationS * sim.options().frameRate) + 3;
    while (sim.frameCount() < lastFrame) {
        step();
        // Leaves before counting, so after the loop the latest frame is the first one without the
        // start sound, which the last checks depend on.
        if (!soundSlot(5).playing) break;
        ++stepsWithStartSound;
        for (const int slot : {1, 8, 9})
            ASSERT_EQ(soundSlot(slot).playing, 0)
                << "slot " << slot << " plays during the start sound, frame " << sim.frameCount();
    }
    ASSERT_LT(sim.frameCount(), lastFrame) << "the start sound never ended";
    // With no such step counted, the silence checks in the loop would never have run and the test
    // would prove nothing.
    EXPECT_GT(stepsWithStartSound, 0);
    // Slot 9 starts in the cockpit view alone, so this relies on the view the fixture begins with.
    for (const int slot : {1, 8, 9})
        EXPECT_EQ(soundSlot(slot).playing, 1)
            << "slot " << slot << " did not start in the first step after the start sound";
}

// The calls' arguments may change from step to step (instruments follow the
// clock); which calls are made, and how many, must not.
TEST_P(RunningEngine, EveryStepMakesTheSameHostCallsInASteadyState) {
    // Takes the names from the whole log of the frame, whatever the vessel or kind of record, and
    // so covers more than callsThisFrame.
    const auto callsOfLatestFrame = [&] {
        std::vector<std::string> names;
        for (const sim::CallRecord& r : sim.calls.records())
            if (r.frame == sim.frameCount()) names.push_back(r.call);
        return names;
    };
    struct Case {
        const char* what;
        double level;
        bool inside;
        double airspeedMps, altitudeM;
    };
    // 800 m/s and 18000 m are beyond the limits of both builds, so one case serves for either.
    const Case cases[] = {
        {"afterburner, cockpit view", 1.0, true, 150.0, 1000.0},
        {"idle, outside view", 0.0, false, 150.0, 1000.0},
        {"beyond both limits", 0.5, true, 800.0, 18000.0},
    };
    for (const Case& c : cases) {
        fly(c.airspeedMps, c.altitudeM);
        setMainLevel(c.level);
        sim.cameraInternal = c.inside;
        // Lets one-off calls pass first, such as raising the level from 0.0 to the idle floor or
        // engaging the afterburner.
        step(3);
        // The names are already picked by frame; clearing keeps the log from growing over the 200
        // steps.
        sim.calls.clear();
        step();
        const std::vector<std::string> first = callsOfLatestFrame();
        // Two empty lists would compare equal, so a log that recorded nothing must fail here.
        ASSERT_FALSE(first.empty()) << c.what;
        for (int frame = 0; frame < 200; ++frame) {
            sim.calls.clear();
            step();
            const std::vector<std::string> calls = callsOfLatestFrame();
            // The names are compared in order, so calls that merely change places fail too, and
            // the first differing frame ends the test.
            ASSERT_EQ(calls, first)
                << c.what << ", after " << frame + 1 << " steady frames:" << test::joined(calls)
                << "\nthe first steady frame:" << test::joined(first);
        }
    }
}

}  // namespace
