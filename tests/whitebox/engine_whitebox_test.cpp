// The engine sections with module-wide state in view: the regime while the
// gear is damaged, the path acceleration of the focus vessel, and the engine
// sounds while the engine runs (the engine key comes with the keys).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "aircraft/sound_cues.h"
#include "aircraft/sound_link.h"
#include "aircraft_whitebox.h"
#include "allocation/counting_allocator.h"

namespace {

constexpr const char* missileClass = "TXV\\T-Q9-Kessling1";

class EngineWhiteBox : public test::AircraftWhiteBox {
protected:
    EngineWhiteBox() : q9(createAircraft()) { fly(q9, 150.0, 1000.0); }

    void setMainLevel(double level) { q9.thrusters.at(0)->level = level; }

    /// Plays the engine-start sound as the engine-start key does.
    void playStartSound() { soundPlay(object(q9).soundId, soundSlotEngineStart, false, 255, 0); }

    sim::Vessel& q9;
};

// The crash regime's values, written by the gear's sections; the engine's
// must leave them while the gear is collapsed.
TEST_F(EngineWhiteBox, DamagedGearKeepsTheCrashValuesBelowTheLimitsButNotBeyond) {
    state.gearDamage = 1.0;
    struct Case {
        const char* what;
        double airspeedMps, altitudeM;
        double cw;  // all four coefficients after the step
    };
    const Case cases[] = {
        {"below both limits", 150.0, 1000.0, 777.0},
        {"at the speed limit", 300.0, 1000.0, 999.0},
        {"at the altitude limit", 150.0, 12880.0, 999.0},
    };
    for (const Case& c : cases) {
        object(q9).SetEmptyMass(10.01);
        object(q9).SetSurfaceFrictionCoeff(0.5, 0.5);
        object(q9).SetCW(777.0, 777.0, 777.0, 777.0);
        fly(q9, c.airspeedMps, c.altitudeM);
        sim.frame();
        EXPECT_EQ(q9.cw, (std::array{c.cw, c.cw, c.cw, c.cw})) << c.what;
        EXPECT_EQ(q9.emptyMass, 10.01) << c.what;
        EXPECT_EQ(q9.frictionLng, 0.5) << c.what;
        EXPECT_EQ(q9.thrusters.at(0)->max0, 0.0) << c.what;
        EXPECT_EQ(q9.thrusters.at(2)->max0, 0.0) << c.what << ": hover thrust";
    }
}

TEST_F(EngineWhiteBox, PathAccelerationDescribesTheFocusVessel) {
    sim::Vessel& missile = create("Kessling", missileClass);
    const double undefined = std::nan("");
    struct Case {
        bool missileInFocus;
        VECTOR3 airspeed, force;  // of the vessel in focus, its own frame
        double massKg;
        double pathAccel;  // NaN: undefined
        const char* what;
    };
    const Case cases[] = {
        {false, {0, 0, 100}, {0, 0, -5000}, 1000, -5.0, "the aircraft slowing"},
        {false, {20, 40, 40}, {300, 600, 600}, 100, 9.0, "the aircraft sideslipping in a climb"},
        {false, {0, 0, 50}, {4000, -3000, 2000}, 1000, 2.0, "only the force along the path counts"},
        {false, {0, 0, 0}, {0, 0, -5000}, 1000, undefined, "the aircraft at rest in the air"},
        {true, {0, 0, 50}, {0, 0, 1500}, 500, 3.0, "another vessel in focus"},
        {true, {0, 0, 0}, {0, 0, 1500}, 500, undefined, "another vessel in focus at rest"},
    };
    for (const Case& c : cases) {
        // The vessel out of focus moves otherwise: its motion must not count.
        sim::Vessel& focus = c.missileInFocus ? missile : q9;
        sim::Vessel& other = c.missileInFocus ? q9 : missile;
        other.pins.shipAirspeed = VECTOR3{0.0, 0.0, 80.0};
        other.pins.force = VECTOR3{0.0, 0.0, 8000.0};
        other.pins.mass = 1000.0;
        focus.pins.shipAirspeed = c.airspeed;
        focus.pins.force = c.force;
        focus.pins.mass = c.massKg;
        sim.setFocus(&focus);
        sim.frame();
        if (std::isnan(c.pathAccel))
            EXPECT_TRUE(std::isnan(state.pathAccel)) << c.what << ": " << state.pathAccel;
        else
            EXPECT_NEAR(state.pathAccel, c.pathAccel, 1e-12) << c.what;
    }
}

struct Expected {
    int volume, frequency;
};

TEST_F(EngineWhiteBox, RunningSoundsFollowTheMainLevelAndTheView) {
    state.engineOn = 1.0;
    struct Step {
        const char* what;
        double level;
        bool inside;
        Expected engine, outside, inside9;  // slots 1, 8 and 9
    };
    // 13000 + 6000 x level: 19000 Hz at full throttle; 16001.8 at 0.5003,
    // handed on truncated.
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
        sim.frame();
        EXPECT_NEAR(state.engineSoundFreq, 13000.0 + 6000.0 * s.level, 1e-9);
        const struct {
            int slot;
            Expected expected;
        } slots[] = {{soundSlotEngine, s.engine},
                     {soundSlotEngineOutside, s.outside},
                     {soundSlotEngineInside, s.inside9}};
        for (const auto& [slot, expected] : slots) {
            const OrbhostSoundSlot got = soundSlot(q9, slot);
            EXPECT_EQ(got.playing, 1) << "slot " << slot;
            EXPECT_EQ(got.loop, 1) << "slot " << slot;
            EXPECT_EQ(got.volume, expected.volume) << "slot " << slot;
            EXPECT_EQ(got.frequency, expected.frequency) << "slot " << slot;
            EXPECT_EQ(got.starts, 1) << "slot " << slot << " was restarted";
        }
    }
}

TEST_F(EngineWhiteBox, AfterburnerSoundTakesTheEngineFrequencyOfTheStepBefore) {
    state.engineOn = 1.0;
    setMainLevel(0.5003);
    sim.frame();
    setMainLevel(1.0);
    sim.frame();
    EXPECT_EQ(soundSlot(q9, soundSlotAfterburner).frequency, 16001)
        << "the afterburner sounds before the engine sounds compute this step's frequency";
    EXPECT_EQ(soundSlot(q9, soundSlotEngineOutside).frequency, 19000);
    sim.frame();
    EXPECT_EQ(soundSlot(q9, soundSlotAfterburner).frequency, 19000);
}

TEST_F(EngineWhiteBox, RunningSoundsWaitUntilTheStartSoundHasEnded) {
    state.engineOn = 1.0;
    setMainLevel(0.5);
    playStartSound();
    const double durationS = soundSlot(q9, soundSlotEngineStart).durationS;
    ASSERT_GT(durationS, 0.1) << "the start sound's wave is missing or too short to test";

    int framesWithStartSound = 0;
    const long lastFrame =
        sim.frameCount() + static_cast<long>(durationS * sim.options().frameRate) + 3;
    while (sim.frameCount() < lastFrame) {
        sim.frame();
        if (soundSlot(q9, soundSlotEngineStart).playing) {
            ++framesWithStartSound;
            for (const int slot : {soundSlotEngine, soundSlotEngineOutside, soundSlotEngineInside})
                ASSERT_EQ(soundSlot(q9, slot).playing, 0)
                    << "slot " << slot << " plays during the start sound, frame "
                    << sim.frameCount();
        } else {
            EXPECT_EQ(soundSlot(q9, soundSlotEngine).playing, 1)
                << "the running sound does not start in the first step after the start sound";
            break;
        }
    }
    EXPECT_GT(framesWithStartSound, 0);
    EXPECT_LT(sim.frameCount(), lastFrame) << "the start sound never ended";
}

// Here the module's sources are linked into the program, so its allocations
// reach the program's operator new on every platform.
TEST_F(EngineWhiteBox, PerStepRoutineAllocatesNothingWithEverySoundRunning) {
    state.engineOn = 1.0;
    setMainLevel(1.0);
    auto& callbacks = object(q9);
    long allocations = 0;
    for (int i = 0; i < 600; ++i) {
        if (i == 400) playStartSound();
        sim.cameraInternal = (i / 50) % 2 == 0;
        {
            test::AllocationCount count;
            callbacks.clbkPostStep(sim.simTime(), sim.stepLength(), sim.mjd());
            allocations += count.value();
        }
        sim.frame();
    }
    EXPECT_EQ(allocations, 0) << "allocations in 600 steps";
    EXPECT_EQ(soundSlot(q9, soundSlotAfterburner).playing, 1);
    EXPECT_EQ(soundSlot(q9, soundSlotEngineInside).playing, 1);
}

}  // namespace
