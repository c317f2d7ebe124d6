// An aircraft in the host with the world around it pinned, for the tests of
// its keys and per-step systems: flying or rolling is one line, and what the
// module did is read from the host's vessel, its call log and the sound add-on.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstddef>
#include <limits>
#include <ostream>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "host_fixture.h"
#include "sound_fixture.h"

namespace test {

/// The aircraft's animations by creation index, in the order its animation set makes them.
namespace anim {
enum Anim : UINT {
    noseSteer,
    wheelSpin,
    noseStrut,
    mainStrut,
    gear,
    rudder,
    elevator,
    aileronLeft,
    aileronRight,
    speedBrake,
    flaps,
    altNeedle,
    altTenThousands,
    altThousands,
    altHundreds,
    altTens,
    altUnits,
    aoaNeedle,
    compass,
    gearLever,
    airspeed,
    bank,
    pitch,
    clockSeconds,
    clockMinutes,
    clockHours,
    fuelInternal,
    fuelDropTank1,
    fuelDropTank2,
    throttle,
    speedBrakeSwitch,
    dropTanks,
    animationCount
};
}  // namespace anim

/// The aircraft's thrusters by creation order.
namespace thruster {
inline constexpr std::size_t main = 0;
inline constexpr std::size_t smokeLeft = 4;  // retro group, tyre smoke of the left main wheel
inline constexpr std::size_t smokeRight = 5;
}  // namespace thruster

/// Pins the focus vessel at rest relative to the air: no direction of motion,
/// so the acceleration along it is undefined.
inline constexpr double atRest = std::numeric_limits<double>::quiet_NaN();

/// An aircraft of one build (see EachBuild, which runs a suite against each).
class AircraftTest : public HostTest {
protected:
    /// The aircraft created without a scenario block, or from one of these lines.
    explicit AircraftTest(const AircraftBuild& build, std::vector<std::string> scenarioLines = {})
        : build(build), q9(createAircraft(std::move(scenarioLines))), sound(sim.soundAddon()) {
        sim.calls.enabled = true;
        fly(150.0, 1000.0);
    }

    /// In the air, level, at an airspeed and altitude, climbing (> 0) or sinking (< 0).
    void fly(double airspeedMps, double altitudeM, double verticalSpeedMps = 0.0) {
        pin(false, airspeedMps, altitudeM, verticalSpeedMps);
    }
    /// On the ground, rolling level at an airspeed.
    void roll(double airspeedMps) { pin(true, airspeedMps, 2.0, 0.0); }

    /// The acceleration along the flight path that the aircraft computes from
    /// the focus vessel's airspeed vector, force and mass, m/s²; atRest for none.
    void setPathAccel(double accelMps2) {
        const bool rest = std::isnan(accelMps2);
        q9.pins.shipAirspeed = VECTOR3{0.0, 0.0, rest ? 0.0 : 1.0};
        q9.pins.mass = focusMassKg;
        q9.pins.force = VECTOR3{0.0, 0.0, rest ? 0.0 : accelMps2 * focusMassKg};
    }

    void setRudder(double level) { q9.controlLevels[AIRCTRL_RUDDER] = {level, level}; }

    void step(long frames = 1) { sim.run(frames); }

    /// A press and release through the host's queue, delivered after the next
    /// frame's post-steps.
    void queueKey(DWORD key) {
        sim.keyEvent(key, true);
        sim.keyEvent(key, false);
    }

    double animState(UINT animation) const { return q9.animations.at(animation).state; }
    double thrusterLevel(std::size_t index) const { return q9.thrusters.at(index)->level; }
    double flapLevel() const { return q9.controlLevels[AIRCTRL_FLAP].target; }
    /// The factor of the gear's drag element, read through its pointer as the host does.
    double gearDragFactor() const { return *q9.dragElements.at(0).factor; }

    int soundId() const { return sound.idOf(static_cast<OBJHANDLE>(&q9)); }
    OrbhostSoundSlot soundSlot(int slot) const { return sound.slot(soundId(), slot); }

    /// The host calls of one name that the aircraft made in the latest frame.
    std::vector<const sim::CallRecord*> callsThisFrame(const char* call) const {
        std::vector<const sim::CallRecord*> out;
        for (const sim::CallRecord* r : sim.calls.named(call))
            if (r->frame == sim.frameCount() && r->vessel == q9.name) out.push_back(r);
        return out;
    }
    /// How often the latest frame set one animation.
    int animationSetsThisFrame(UINT animation) const {
        int n = 0;
        for (const sim::CallRecord* r : callsThisFrame("SetAnimation"))
            if (r->args.at(0) == sim::Value(animation)) ++n;
        return n;
    }

    const AircraftBuild build;
    sim::Vessel& q9;
    SoundAddon sound;

private:
    static constexpr double focusMassKg = 1000.0;

    sim::Vessel& createAircraft(std::vector<std::string> scenarioLines) {
        if (scenarioLines.empty()) return create("Q9", build.className);
        sim::ScenarioShip block;
        block.name = "Q9";
        block.className = build.className;
        // Its tanks full, as a block must say: a tank it does not list is empty.
        block.lines = {"PRPLEVEL 0:1.000000 1:1.000000 2:1.000000"};
        block.lines.insert(block.lines.end(), scenarioLines.begin(), scenarioLines.end());
        sim::Result<sim::Vessel*> v = sim.createVessel(block.name, block.className, &block);
        if (!v) ADD_FAILURE() << "creating Q9 from its block: " << v.error().text();
        return *v.value();
    }

    void pin(bool ground, double airspeedMps, double altitudeM, double verticalSpeedMps) {
        q9.pins.contact = ground;
        q9.pins.airspeed = airspeedMps;
        q9.pins.altitude = altitudeM;
        q9.pins.pitch = 0.0;
        q9.pins.horizonAirspeed = VECTOR3{0.0, verticalSpeedMps, airspeedMps};
        setPathAccel(0.0);
    }
};

/// A table case's description as a test name: its words run together, each capitalised.
inline std::string caseName(const char* description) {
    std::string name;
    bool wordStart = true;
    for (const char* c = description; *c; ++c) {
        const unsigned char ch = static_cast<unsigned char>(*c);
        if (!std::isalnum(ch)) {
            wordStart = true;
            continue;
        }
        name += static_cast<char>(wordStart ? std::toupper(ch) : ch);
        wordStart = false;
    }
    return name;
}

// ---- suites run against each build ----------------------------------------------------------

/// A table's case and the build it runs against.
template <class Case>
struct BuildCase {
    AircraftBuild build;
    Case row;
};

template <class Case>
void PrintTo(const BuildCase<Case>& c, std::ostream* os) {
    *os << c.row.name << " on " << c.build.name;
}

inline const AircraftBuild& buildOf(const AircraftBuild& build) {
    return build;
}
template <class Case>
const AircraftBuild& buildOf(const BuildCase<Case>& c) {
    return c.build;
}

/// The fixture of a suite run against each build (TEST_P): Fixture, whose
/// constructor takes the build and then Args, on the build the test's
/// parameter names. Param is the build, or a table case with its build.
template <class Fixture, class Param = AircraftBuild>
class EachBuild : public Fixture, public ::testing::WithParamInterface<Param> {
protected:
    template <class... Args>
    explicit EachBuild(Args&&... args)
        : Fixture(buildOf(EachBuild::GetParam()), std::forward<Args>(args)...) {}
};

/// The parameters of a suite run against each build.
inline auto eachBuild() {
    return ::testing::ValuesIn(aircraftBuilds);
}

template <class Case>
std::vector<BuildCase<Case>> casesOnEachBuild(std::span<const Case> rows,
                                              std::span<const BuildCase<Case>> keyed) {
    std::vector<BuildCase<Case>> cases;
    for (const AircraftBuild& build : aircraftBuilds)
        for (const Case& row : rows)
            cases.push_back({build, row});
    cases.insert(cases.end(), keyed.begin(), keyed.end());
    return cases;
}

/// Every case of a table against each build, and then the cases of a table
/// keyed by build, each against its own.
template <class Case, std::size_t n>
auto eachBuild(const Case (&rows)[n]) {
    return ::testing::ValuesIn(casesOnEachBuild<Case>(rows, {}));
}
template <class Case, std::size_t n, std::size_t m>
auto eachBuild(const Case (&rows)[n], const BuildCase<Case> (&keyed)[m]) {
    return ::testing::ValuesIn(casesOnEachBuild<Case>(rows, keyed));
}

/// Names a test by its parameter: the build, or the case and its build.
struct ParamName {
    std::string operator()(const ::testing::TestParamInfo<AircraftBuild>& info) const {
        return info.param.name;
    }
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<BuildCase<Case>>& info) const {
        return caseName(info.param.row.name) + "_" + info.param.build.name;
    }
};

/// Touchdown points as text, for messages that say which point differs.
inline std::string describe(const sim::TouchdownPoints& p) {
    return "nose " + sim::Value(p.front).json() + ", left " + sim::Value(p.left).json() +
           ", right " + sim::Value(p.right).json();
}

inline void expectTouchdown(const sim::TouchdownPoints& actual,
                            const sim::TouchdownPoints& expected) {
    const auto samePoint = [](const VECTOR3& a, const VECTOR3& b) {
        return std::abs(a.x - b.x) < 1e-9 && std::abs(a.y - b.y) < 1e-9 &&
               std::abs(a.z - b.z) < 1e-9;
    };
    EXPECT_TRUE(samePoint(actual.front, expected.front) && samePoint(actual.left, expected.left) &&
                samePoint(actual.right, expected.right))
        << "touchdown points are " << describe(actual) << "\n expected " << describe(expected);
}

}  // namespace test
