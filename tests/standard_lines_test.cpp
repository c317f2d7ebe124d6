// The host's standard vessel lines and its notation for module lines: read
// by the default line parser, written by the base class's save.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "files.h"
#include "host_fixture.h"
#include "standard_lines.h"

namespace {

// Scenario lines carry angles in degrees while the vessel state holds radians; expected values are
// multiplied by this factor, so a heading of 330.00 is checked as about 5.7596.
constexpr double radPerDeg = std::numbers::pi / 180.0;

// Cuts the text at each newline and drops the newline itself. A closing newline adds no empty
// element, so "a\nb\n" gives {"a", "b"}, and empty text gives an empty vector.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        // Without a further newline, end is npos and the count is far too large; substr clamps it
        // to the rest of the text.
        out.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return out;
}

// The notation rounds to six decimals, then drops trailing zeros but keeps one digit after the
// point: 0.0000006 becomes 0.000001 and 1.0 stays 1.0. A negative value that rounds to zero loses
// its sign, as -1e-7 shows.
TEST(ScenarioNotation, ModuleLinesUseTheWritersNotation) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        const char* written;
    } cases[] = {
        {0.5, "  FLAPS 0.5"},
        {1.0, "  FLAPS 1.0"},
        {0.0, "  FLAPS 0.0"},
        {-0.1, "  FLAPS -0.1"},
        {0.80874, "  FLAPS 0.80874"},
        {-2.25, "  FLAPS -2.25"},
        {1e-7, "  FLAPS 0.0"},
        {-1e-7, "  FLAPS 0.0"},
        {0.0000006, "  FLAPS 0.000001"},
        {123456.1234567, "  FLAPS 123456.123457"},
        {1e20, "  FLAPS 100000000000000000000.0"},
        {nan, "  FLAPS nan"},
        {inf, "  FLAPS inf"},
        {-inf, "  FLAPS -inf"},
    };
    for (const auto& c : cases) {
        // The value starts at offset 8: two blanks, the five letters of FLAPS and one blank. The
        // read-back below depends on that, so a name of another length needs another offset.
        const std::string line = sim::formatScenarioReal("FLAPS", c.value);
        EXPECT_EQ(line, c.written) << "for " << c.value;
        // Whatever is written reads back with the C library's reader.
        const double back = std::strtod(line.c_str() + 8, nullptr);
        // NaN equals nothing, itself included, and the difference of two equal infinities is NaN,
        // so neither can go through EXPECT_NEAR. Finite values may be off by half a unit of the
        // sixth decimal, scaled up for magnitudes above 1: 0.0000006 reads back 4e-7 too high,
        // within the 5e-7 allowed.
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(back)) << line;
        else if (std::isinf(c.value))
            EXPECT_EQ(back, c.value) << line;
        else
            EXPECT_NEAR(back, c.value, 5e-7 * std::max(1.0, std::abs(c.value))) << line;
    }
    EXPECT_EQ(sim::formatScenarioInt("GEAR", 1), "  GEAR 1");
    EXPECT_EQ(sim::formatScenarioInt("HIT", -12), "  HIT -12");
}

/// A host folder with one plain class, "Probe", whose vessels have no module.
struct ProbeRoot {
    test::ScratchDir root;
    ProbeRoot() { root.write("Config/Probe.cfg", "ClassName = Probe\n"); }
};

// The order of the bases matters. ProbeRoot is built first, so the folder and Probe.cfg exist when
// its path goes to HostTest, and it is destroyed last, so the folder outlives the host.
class StandardLines : public ProbeRoot, public test::HostTest {
protected:
    StandardLines() : HostTest(root.path()) {}

    /// A probe with three tanks and two thrusters, defined through the host
    /// as a module defines them.
    sim::Vessel& probeWithTanks() {
        sim::Vessel& v = create("Tanker", "Probe");
        // Both thrusters draw on this first tank. No current mass is given for it or the second
        // tank, and they start full.
        const PROPELLANT_HANDLE tank = v.iface->CreatePropellantResource(1000.0);
        v.iface->CreatePropellantResource(500.0);
        // Holding 50 of 200, this tank starts at level 0.25, which tells a written level apart
        // from a written mass.
        v.iface->CreatePropellantResource(200.0, 50.0);
        v.iface->CreateThruster({0, 0, -1}, {0, 0, 1}, 1000.0, tank, 3000.0);
        v.iface->CreateThruster({0, 0, -1}, {0, 0, 1}, 1000.0, tank, 3000.0);
        return v;
    }

    static std::string written(const sim::Vessel& v) {
        std::string out;
        sim::writeStandardLines(v, out);
        return out;
    }

    /// The lines of both views of the state, landed and in flight, so that
    /// a change to any field shows.
    static std::string everyLine(sim::Vessel& v) {
        // The loop overwrites the status to get both views, so the real one is kept here, put back
        // afterwards and appended to the text. Without that last part a changed status would not
        // show in a comparison.
        const int status = v.state.status;
        std::string out;
        for (int view : {0, 1}) {
            v.state.status = view;
            out += written(v);
        }
        v.state.status = status;
        return out + "status " + std::to_string(status);
    }

    // A true result means that the key was recognised, not that its value was readable. The null
    // argument means that no status record is filled, so the vessel alone takes the values.
    static void parse(sim::Vessel& v, const std::vector<std::string>& block) {
        for (const std::string& line : block)
            EXPECT_TRUE(sim::parseStandardLine(v, line.c_str(), nullptr)) << line;
    }
};

// The blocks are compared as text after the save, so they must keep the writer's key order and
// number of decimals: seven for POS, two for HEADING, three for RPOS and AROT, four for RVEL and
// VROT.
TEST_F(StandardLines, LandedAndFlyingBlocksSurviveALoadAndASave) {
    // A landed vessel stands on its touchdown points: the plain box's are 1 m
    // below its centre, and its weight presses them 4 mm into the ground.
    const std::vector<std::string> landed{"STATUS Landed Moon", "POS -80.6825000 28.5970000",
                                          "HEADING 330.00", "ALT 0.996", "AFCMODE 7"};
    const std::vector<std::string> flying{"STATUS Orbiting Earth",
                                          "RPOS 6371000.000 1500.250 -42.125",
                                          "RVEL 120.5000 -3.2500 0.0001",
                                          "AROT 10.000 -45.500 179.999",
                                          "VROT 0.5000 0.0000 -1.2500",
                                          "AFCMODE 3",
                                          "NAVMODE KILLROT HOLDALT",
                                          "NAVFREQ 402 94",
                                          "XPDR 12"};
    sim::Scenario scenario;
    scenario.ships = {{"Parked", "Probe", landed, 0}, {"Flyer", "Probe", flying, 0}};
    sim::Status loaded = sim.loadScenario(scenario, "round-trip.scn");
    // A failed load must end the test here, because the results of find are dereferenced below
    // without a check.
    ASSERT_TRUE(loaded) << loaded.error().text();

    const sim::Vessel& parked = *sim.find("Parked");
    EXPECT_EQ(parked.state.status, 1);
    EXPECT_NEAR(parked.state.surfLng, -80.6825 * radPerDeg, 1e-12);
    EXPECT_NEAR(parked.state.surfLat, 28.597 * radPerDeg, 1e-12);
    EXPECT_NEAR(parked.state.surfHdg, 330.0 * radPerDeg, 1e-12);
    const sim::Vessel& flyer = *sim.find("Flyer");
    EXPECT_EQ(flyer.state.status, 0);
    EXPECT_NEAR(flyer.state.arot.y, -45.5 * radPerDeg, 1e-12);
    EXPECT_NEAR(flyer.state.vrot.z, -1.25 * radPerDeg, 1e-12);
    EXPECT_TRUE(flyer.navModes[NAVMODE_KILLROT] && flyer.navModes[NAVMODE_HOLDALT]);
    EXPECT_FALSE(flyer.navModes[NAVMODE_HLEVEL]);

    // No frame is stepped between load and save, so the flying vessel has not moved and its
    // numbers can come back digit for digit.
    const sim::Scenario saved = sim.saveScenario();
    ASSERT_EQ(saved.ships.size(), 2u);
    EXPECT_EQ(saved.ships[0].lines, landed);
    EXPECT_EQ(saved.ships[1].lines, flying);
}

TEST_F(StandardLines, TankAndThrusterLevelsListTheNonEmptyOnesAndReadBack) {
    sim::Vessel& v = probeWithTanks();
    // Thruster 0 stays at zero, so THLEVEL must begin with index 1: an entry carries its own index
    // and does not depend on its place in the list.
    v.iface->SetThrusterLevel(v.thrusters[1].get(), 0.25);
    const std::string before = written(v);
    EXPECT_NE(before.find("  PRPLEVEL 0:1.000000 1:1.000000 2:0.250000\n"), std::string::npos)
        << before;
    EXPECT_NE(before.find("  THLEVEL 1:0.250000\n"), std::string::npos) << before;

    // A list names only the non-empty tanks and running thrusters: the others
    // are emptied and stopped.
    parse(v, {"PRPLEVEL 0:0.500000 2:1.000000", "THLEVEL 0:0.800000"});
    // A level is a fraction of the tank's capacity: 0.5 of 1000 gives 500. Tank 1 was full and is
    // missing from the list, so it drops to 0.
    EXPECT_DOUBLE_EQ(v.propellants[0]->mass, 500.0);
    EXPECT_DOUBLE_EQ(v.propellants[1]->mass, 0.0);
    EXPECT_DOUBLE_EQ(v.propellants[2]->mass, 200.0);
    EXPECT_DOUBLE_EQ(v.thrusters[0]->level, 0.8);
    EXPECT_DOUBLE_EQ(v.thrusters[1]->level, 0.0);
    const std::string after = written(v);
    EXPECT_NE(after.find("  PRPLEVEL 0:0.500000 2:1.000000\n"), std::string::npos) << after;
    EXPECT_NE(after.find("  THLEVEL 0:0.800000\n"), std::string::npos) << after;

    // Levels are limited to 0..1; indices past the list are skipped.
    parse(v, {"PRPLEVEL 0:1.5 1:-2 9:0.5"});
    // 1.5 is cut to 1 and fills the tank to 1000, while -2 is raised to 0. Index 9 lies past the
    // three tanks and has no effect; tank 2 is not named, so its 200 goes to 0.
    EXPECT_DOUBLE_EQ(v.propellants[0]->mass, 1000.0);
    EXPECT_DOUBLE_EQ(v.propellants[1]->mass, 0.0);
    EXPECT_DOUBLE_EQ(v.propellants[2]->mass, 0.0);
}

TEST_F(StandardLines, UnreadableValuesLeaveTheVesselAsItWas) {
    sim::Vessel& v = probeWithTanks();
    // Gives the fields values other than their defaults first, so that a bad line which resets one
    // of them shows up as a difference.
    parse(v, {"STATUS Orbiting Earth", "RPOS 7000000 1 2", "RVEL 1 2 3", "AROT 1 2 3", "VROT 4 5 6",
              "THLEVEL 0:0.5", "AFCMODE 5", "XPDR 7", "NAVFREQ 1 2"});
    const std::string before = everyLine(v);
    // The vessel is not restored between the lines, so each is checked against the same text. A
    // line is applied whole or not at all: "RPOS 1 two 3" must not store its leading 1. A bare
    // THLEVEL must not stop the thruster running at 0.5, although a readable list stops those it
    // leaves out.
    for (const char* bad :
         {"STATUS Flying Earth", "STATUS", "RPOS 1 2", "RPOS 1 two 3", "RVEL nan 0 0", "AROT",
          "VROT 1 2 x", "POS 10", "HEADING north", "ALT high", "PRPLEVEL 0:full", "PRPLEVEL 1",
          "THLEVEL :0.5", "THLEVEL", "AFCMODE seven", "XPDR", "NAVFREQ", "NAVMODE NONE"}) {
        EXPECT_TRUE(sim::parseStandardLine(v, bad, nullptr)) << bad << " is a standard key";
        EXPECT_EQ(everyLine(v), before) << "after '" << bad << "'";
    }
}

// A false result tells the caller that the line is not a standard one and is still to be handled.
// Empty text, blanks and a null pointer count as such lines too, and the vessel stays unchanged.
TEST_F(StandardLines, OtherLinesAreLeftToTheirOwners) {
    sim::Vessel& v = create("Plain", "Probe");
    const std::string before = everyLine(v);
    for (const char* other : {"GEAR 1 0.3", "LIGHTS 0", "DAMAGE 1", "vspd3 0.80874", "", "   "})
        EXPECT_FALSE(sim::parseStandardLine(v, other, nullptr)) << "'" << other << "'";
    EXPECT_FALSE(sim::parseStandardLine(v, nullptr, nullptr));
    EXPECT_EQ(everyLine(v), before);
}

TEST_F(StandardLines, KeysIgnoreCaseAndFillTheStatusRecordInRadians) {
    sim::Vessel& v = create("Plain", "Probe");
    VESSELSTATUS2 status{};
    // The host's API has the caller state in this field which layout of the status record it
    // passes.
    status.version = 2;
    for (const char* line : {"status landed earth", "Pos 90 -45", "heading 180", "rpos 1 2 3",
                             "RVel 4 5 6", "arot 90 0 0", "vrot 0 0 180", "xpdr 21"})
        EXPECT_TRUE(sim::parseStandardLine(v, line, &status)) << line;
    // With a record given, a line goes to both places: the record and the vessel's own state each
    // hold the landed status, and below each holds the same rotation rate.
    EXPECT_EQ(status.status, 1);
    EXPECT_EQ(v.state.status, 1);
    EXPECT_DOUBLE_EQ(status.surf_lng, std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(status.surf_lat, -std::numbers::pi / 4);
    EXPECT_DOUBLE_EQ(status.surf_hdg, std::numbers::pi);
    EXPECT_DOUBLE_EQ(status.rpos.z, 3.0);
    EXPECT_DOUBLE_EQ(status.rvel.x, 4.0);
    EXPECT_DOUBLE_EQ(status.arot.x, std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(status.vrot.z, std::numbers::pi);
    EXPECT_EQ(status.xpdr, 21u);
    EXPECT_DOUBLE_EQ(v.state.vrot.z, std::numbers::pi);
}

TEST_F(StandardLines, MotionTooSmallToShowIsWrittenAsZeroAndARestingVesselHasNoVrot) {
    sim::Vessel& v = create("Plain", "Probe");
    v.state.status = 0;
    // RVEL has four decimals, so -1e-9 and -0.00004 both round to zero and must appear without a
    // minus sign. The rotation rates set next also round to zero in degrees, and then the VROT
    // line is left out altogether.
    v.state.rvel = {-1e-9, 2.5, -0.00004};
    v.state.vrot = {1e-9, -1e-9, 0.0};
    std::vector<std::string> out = lines(written(v));
    ASSERT_GE(out.size(), 4u);
    EXPECT_EQ(out[2], "  RVEL 0.0000 2.5000 0.0000");
    for (const std::string& line : out)
        EXPECT_EQ(line.find("VROT"), std::string::npos) << line;

    // 0.01 rad/s is 0.57296 degrees per second, written as 0.5730. The line now appears at index
    // 4, after STATUS, RPOS, RVEL and AROT.
    v.state.vrot = {0.0, 0.01, 0.0};
    out = lines(written(v));
    ASSERT_GE(out.size(), 5u);
    EXPECT_EQ(out[4], "  VROT 0.0000 0.5730 0.0000");
}

}  // namespace
