// Pins by the names scripts and tests share: each sets the answer of its
// query, unpinned the query answers from the state again; what a script
// names wrongly is told; and the aircraft's situation set in one line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>

#include "aircraft_fixture.h"
#include "host_fixture.h"
#include "pins.h"

namespace {

using ::testing::HasSubstr;

// Splits at whitespace, so runs of blanks and a trailing blank add no empty word, and an empty
// line gives an empty list.
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// Takes a line through the two stages: parsePin judges the words alone, applyPin then works on the
// sim. A line that does not parse returns its error before the sim is touched. With unpin set, the
// line must end at the pin's name, without a value.
sim::Status pin(sim::Sim& sim, const std::string& line, bool unpin = false) {
    const std::vector<std::string> w = words(line);
    const sim::Result<sim::PinRequest> r = sim::parsePin(w, unpin);
    if (!r) return r.error();
    return sim::applyPin(sim, *r);
}

/// Two plain vessels with a tank, a thruster and a flap of their own.
class PinsByName : public ::testing::Test {
protected:
    // The sim member is already built when this body runs, but the planet and the Box class must
    // be on disk before the vessels are created from them.
    PinsByName() {
        test::addPlanet(dir.path());
        dir.write("Config/Box.cfg", "Size = 2\n");
        for (const char* name : {"A", "B"}) {
            sim::Vessel& v = *sim.createVessel(name, "Box").value();
            VESSEL& iface = *v.iface;
            // Comes first so that the tank is propellant 1, not 0: the cases below pin
            // propellantMass[1], and an index that was ignored or off by one would show.
            iface.CreatePropellantResource(100.0, 10.0);
            const PROPELLANT_HANDLE tank = iface.CreatePropellantResource(50.0, 20.0);
            iface.CreateThruster({0, 0, 0}, {0, 0, 1}, 1000.0, tank);
            // The second thruster is there to be thrusterLevel[1] in the cases.
            iface.CreateThruster({0, 0, 0}, {0, 0, 1}, 1000.0, tank);
            iface.CreateControlSurface(AIRCTRL_FLAP, 1.0, 1.0, {0, 0, 0});
        }
    }
    // Runs after each test of this fixture, so wrongly named pins too must be told through the
    // returned error and leave no misuse recorded in the sim.
    void TearDown() override { EXPECT_TRUE(sim.misuses().empty()) << test::joined(sim.misuses()); }
    VESSEL& a() { return *sim.find("A")->iface; }

    // Must stay declared before sim: members are built in order, and sim's initializer reads
    // dir.path(). Destruction runs the other way, so the folder outlives the sim.
    test::ScratchDir dir;
    sim::Sim sim{sim::SimOptions(dir.path())};
};

TEST_F(PinsByName, EachPinSetsTheAnswerOfItsQueryUntilUnpinned) {
    // Wraps the queries that answer through a reference parameter, so that they compare as a
    // sim::Value like the others. Indexing the result picks a component: vspeed is read as [1] of
    // the horizon airspeed vector.
    const auto vec = [](bool (VESSEL::*query)(VECTOR3&) const, VESSEL& v) {
        VECTOR3 out{};
        (v.*query)(out);
        return sim::Value(out);
    };
    struct Case {
        const char* pin;  // the words after "pin"; "unpin" takes those before the value
        std::size_t nameWords;
        std::function<sim::Value()> query;
        sim::Value pinned;
    };
    // The vspeed and horizonAirspeed cases read the same query, which works because each case is
    // unpinned before the next begins. The NaN case relies on sim::Value taking two NaNs as equal,
    // which plain doubles are not.
    const Case cases[] = {
        {"A airspeed 123.5", 2, [&] { return sim::Value(a().GetAirspeed()); }, 123.5},
        {"A altitude -4", 2, [&] { return sim::Value(a().GetAltitude()); }, -4.0},
        {"A vspeed 7", 2, [&] { return vec(&VESSEL::GetHorizonAirspeedVector, a())[1]; }, 7.0},
        {"A AOA 0.25", 2, [&] { return sim::Value(a().GetAOA()); }, 0.25},
        {"A bank 0.5", 2, [&] { return sim::Value(a().GetBank()); }, 0.5},
        {"A pitch -0.5", 2, [&] { return sim::Value(a().GetPitch()); }, -0.5},
        {"A heading 3", 2, [&] { return sim::Value(a().GetYaw()); }, 3.0},
        {"A mass 9999", 2, [&] { return sim::Value(a().GetMass()); }, 9999.0},
        {"A mach 2.5", 2, [&] { return sim::Value(a().GetMachNumber()); }, 2.5},
        {"A fuelMass 42", 2, [&] { return sim::Value(a().GetFuelMass()); }, 42.0},
        {"A contact 0", 2, [&] { return sim::Value(a().GroundContact()); }, false},
        {"A shipAirspeed 1 2 3", 2, [&] { return vec(&VESSEL::GetShipAirspeedVector, a()); },
         VECTOR3{1, 2, 3}},
        {"A horizonAirspeed 4 5 6", 2, [&] { return vec(&VESSEL::GetHorizonAirspeedVector, a()); },
         VECTOR3{4, 5, 6}},
        {"A force -1 0 1e6", 2, [&] { return vec(&VESSEL::GetForceVector, a()); },
         VECTOR3{-1, 0, 1e6}},
        {"A thrusterLevel[1] 0.75", 2,
         [&] { return sim::Value(a().GetThrusterLevel(sim.find("A")->thrusters[1].get())); }, 0.75},
        {"A propellantMass[1] nan", 2,
         [&] { return sim::Value(a().GetPropellantMass(sim.find("A")->propellants[1].get())); },
         std::numeric_limits<double>::quiet_NaN()},
        {"A controlSurfaceLevel[3] -1", 2,
         [&] { return sim::Value(a().GetControlSurfaceLevel(AIRCTRL_FLAP)); }, -1.0},
        {"A navmode[HOLDALT] true", 2,
         [&] { return sim::Value(a().GetNavmodeState(NAVMODE_HOLDALT)); }, true},
        {"A navmode[2] 1", 2, [&] { return sim::Value(a().GetNavmodeState(NAVMODE_HLEVEL)); },
         true},
        {"timeAcceleration 1e5", 1, [] { return sim::Value(oapiGetTimeAcceleration()); }, 1e5},
        {"focus B", 1,
         [&] {
             // Handles are turned into a word so that the case compares values like the rest; the
             // answer before the pin must be "other", so the focus may not start on B.
             return sim::Value(oapiGetFocusObject() == sim.find("B")->iface->GetHandle() ? "B"
                                                                                         : "other");
         },
         "B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pin);
        const sim::Value before = c.query();
        // Without this a pin that did nothing could pass: "A contact 0", for one, proves something
        // only while the unpinned vessel answers true.
        ASSERT_NE(before, c.pinned) << "the state answers the pinned value already";
        // The second call to pin runs only when the first has failed, to fetch its error for the
        // message.
        ASSERT_TRUE(pin(sim, c.pin)) << pin(sim, c.pin).error().text();
        EXPECT_EQ(c.query(), c.pinned);
        std::vector<std::string> name = words(c.pin);
        // Cuts the value off: "A shipAirspeed 1 2 3" has five words and keeps two, "A
        // shipAirspeed"; "focus B" keeps one, "focus".
        name.resize(c.nameWords);
        std::string unpinned;
        for (const std::string& w : name)
            unpinned += w + " ";
        ASSERT_TRUE(pin(sim, unpinned, true));
        EXPECT_EQ(c.query(), before) << "unpinned, the query answers from the state";
    }
}

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(Pins, TellWhetherTheyHoldAValueThatIsNotFinite) {
    sim::Pins p;
    EXPECT_FALSE(p.holdsNonFinite());
    // Huge but finite, so it must not count; with the two lines below, a plain, a vector and an
    // indexed pin are all held at once.
    p.airspeed = 1e300;
    p.force = VECTOR3{1.0, 2.0, 3.0};
    p.thrusterLevel[3] = 0.5;
    EXPECT_FALSE(p.holdsNonFinite());
    const std::function<void(sim::Pins&)> hostile[] = {
        [](sim::Pins& q) { q.vspeed = nan; },
        [](sim::Pins& q) {
            q.shipAirspeed = VECTOR3{0.0, -INFINITY, 0.0};
        },
        [](sim::Pins& q) { q.propellantMass[1] = nan; },
        [](sim::Pins& q) { q.controlSurfaceLevel[4] = INFINITY; },
    };
    for (std::size_t i = 0; i < std::size(hostile); ++i) {
        // A fresh copy for each case, so that its single hostile value alone decides the answer,
        // among finite pins of every kind.
        sim::Pins q = p;
        hostile[i](q);
        EXPECT_TRUE(q.holdsNonFinite()) << "case " << i;
    }
}

TEST_F(PinsByName, MistakesSayWhatIsWrong) {
    struct Case {
        const char* words;
        bool unpin;
        const char* message;
    };
    const Case cases[] = {
        {"A colour 3", false, "\"colour\" cannot be pinned; pins are airspeed, altitude"},
        {"A thrusterLevel 1", false, "thrusterLevel takes an index: thrusterLevel[0]"},
        {"A airspeed[2] 1", false, "airspeed takes no index"},
        {"A thrusterLevel[x] 1", false, "\"x\" is no index of thrusterLevel (0 to 255)"},
        {"A thrusterLevel[256] 1", false, "no index of thrusterLevel"},
        {"A navmode[WARP] 1", false, "(0 to 255, or a mode's name)"},
        {"A airspeed fast", false, "\"fast\" is not a number"},
        {"A airspeed 1 2", false, "airspeed takes a number"},
        {"A contact maybe", false, "contact takes 1 or 0 (true or false)"},
        {"A force 1 2", false, "force takes three numbers"},
        {"A timeAcceleration 3", false, "timeAcceleration is the simulation's own"},
        {"airspeed 3", false, "\"pin airspeed\" needs a vessel: pin VESSEL airspeed VALUE"},
        {"A", false, "\"pin\" takes a vessel and a pin and its value"},
        {"A airspeed 3", true, "\"unpin\" takes no value"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> w = words(c.words);
        // Only the parser runs here, so these mistakes are found from the words alone, without a
        // sim.
        const sim::Result<sim::PinRequest> r = sim::parsePin(w, c.unpin);
        ASSERT_FALSE(r) << c.words;
        EXPECT_THAT(r.error().message, HasSubstr(c.message)) << c.words;
    }
    // parsePin is given no sim and cannot know which vessels exist, so an unknown name passes it
    // and is refused by applyPin.
    EXPECT_THAT(pin(sim, "C airspeed 1").error().message, HasSubstr("no vessel named \"C\""));
    EXPECT_THAT(pin(sim, "focus C").error().message, HasSubstr("to pin the focus to"));
}

// The aircraft put in a situation by a pin alone, its own state untouched.
class AircraftPins : public test::EachBuild<test::AircraftTest> {};

INSTANTIATE_TEST_SUITE_P(Builds, AircraftPins, test::eachBuild(), test::ParamName());

// The pins are set directly as fields here, not by words, and none is taken back: the pinned
// thruster level and time acceleration still hold in the later parts.
TEST_P(AircraftPins, APinnedAnswerSetsTheAircraftsSituationInOneLine) {
    // The main level answered as full: the afterburner engages.
    q9.pins.thrusterLevel[test::thruster::main] = 1.0;
    step();
    EXPECT_EQ(thrusterLevel(1), 1.0) << "the afterburner's level";
    EXPECT_LT(thrusterLevel(test::thruster::main), 0.995) << "the host's own level is unchanged";

    // A time acceleration answered as 100 is set back to 10 in every step.
    sim.pins.timeAcceleration = 100.0;
    step(3);
    // Reads the sim's own value; the pin changes only what the query answers, which stays 100. The
    // aircraft therefore sees 100 again in the next step and repeats its request, which the count
    // of the last frame's calls shows.
    EXPECT_EQ(sim.timeAcceleration(), 10.0);
    EXPECT_EQ(callsThisFrame("oapiSetTimeAcceleration").size(), 1u) << "each step asks anew";

    // The hold-altitude mode answered as active: the HUD shows it.
    sim.frame();  // the aircraft learns the host's hold-altitude mode number
    q9.pins.navmode[NAVMODE_HOLDALT] = true;
    // Drawn straight after the pin with no frame between, so the HUD must ask for the mode while
    // drawing.
    const sim::HudFrame hud = sim::drawHud(q9);
    bool holdShown = false;
    for (const sim::DrawOp& op : hud.ops)
        holdShown = holdShown || op.text == "HOLDALT";
    EXPECT_TRUE(holdShown);
    // The pin answered the query without switching the mode itself on.
    EXPECT_FALSE(q9.navModes[NAVMODE_HOLDALT]) << "the host holds no altitude";
}

}  // namespace
