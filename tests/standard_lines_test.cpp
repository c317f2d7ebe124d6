// The host's standard vessel lines and its notation for module lines: read
// by the default line parser, written by the base class's save.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "files.h"
#include "host_fixture.h"
#include "standard_lines.h"

namespace {

// Scenario lines give angles in degrees, while the vessel's state and the status record hold
// radians.
constexpr double radPerDeg = std::numbers::pi / 180.0;

TEST(ScenarioNotation, ModuleLinesUseTheWritersNotation) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Shows the rounding and the special values. 0.0000006 rounds up to 0.000001, while -1e-7
    // rounds to zero and loses its sign. 1e20 is written with all its digits, never with an
    // exponent.
    const struct {
        double value;
        int decimals;
        const char* written;
    } cases[] = {
        {0.85, 6, "  FLAPS 0.850000"},
        {1.0, 6, "  FLAPS 1.000000"},
        {0.0, 6, "  FLAPS 0.000000"},
        {-0.1, 6, "  FLAPS -0.100000"},
        {0.80874, 6, "  FLAPS 0.808740"},
        {0.80874, 3, "  FLAPS 0.809"},
        {0.80874, 4, "  FLAPS 0.8087"},
        {-2.25, 2, "  FLAPS -2.25"},
        {-1e-7, 6, "  FLAPS 0.000000"},
        {0.0000006, 6, "  FLAPS 0.000001"},
        {123456.1234567, 6, "  FLAPS 123456.123457"},
        {1e20, 3, "  FLAPS 100000000000000000000.000"},
        {nan, 6, "  FLAPS nan"},
        {inf, 3, "  FLAPS inf"},
        {-inf, 4, "  FLAPS -inf"},
    };
    for (const auto& c : cases) {
        const std::string line = sim::formatScenarioReal("FLAPS", c.value, c.decimals);
        EXPECT_EQ(line, c.written) << "for " << c.value << " with " << c.decimals << " decimals";
        // Whatever is written reads back with the C library's reader.
        const double back = std::strtod(line.c_str() + 8, nullptr);
        // NaN equals nothing, itself included, and the difference of two infinities is NaN, so
        // neither can go through the comparison with a tolerance. That one allows half a unit of
        // the last decimal, scaled up for values above 1: 0.80874 with three decimals may be off
        // by 0.0005, and 0.809 is off by 0.00026.
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(back)) << line;
        else if (std::isinf(c.value))
            EXPECT_EQ(back, c.value) << line;
        else
            EXPECT_NEAR(back, c.value,
                        0.5 * std::pow(10.0, -c.decimals) * std::max(1.0, std::abs(c.value)))
                << line;
    }
    EXPECT_EQ(sim::formatScenarioInt("GEAR", 1), "  GEAR 1");
    EXPECT_EQ(sim::formatScenarioInt("HIT", -12), "  HIT -12");
}

/// A host folder with plain classes whose vessels have no module: "Probe",
/// and "Buoy" with a transponder and no nav receivers.
struct ProbeRoot {
    test::ScratchDir root;
    // The planet comes first among the files because the vessels of these tests need a body to
    // orbit or stand on. The probe's config names no radios, so it shows what a class has by
    // default.
    ProbeRoot() {
        test::addPlanet(root.path());
        root.write("Config/Probe.cfg", "ClassName = Probe\n");
        root.write("Config/Buoy.cfg", "EnableFocus = FALSE\nEnableXPDR = TRUE\nXPDR = 25\n");
    }
};

// The order of the bases matters. ProbeRoot must have written the files before HostTest is given
// the folder, and on the way out HostTest is destroyed first, while the folder still exists.
class StandardLines : public ProbeRoot, public test::HostTest {
protected:
    StandardLines() : HostTest(root.path()) {}

    /// A probe with three tanks and two thrusters, defined through the host
    /// as a module defines them.
    sim::Vessel& probeWithTanks() {
        // The name is the same on each call, so tests that call this in a loop delete the vessel
        // at the end of each turn.
        sim::Vessel& v = create("Tanker", "Probe");
        const PROPELLANT_HANDLE tank = v.iface->CreatePropellantResource(1000.0);
        v.iface->CreatePropellantResource(500.0);
        // The second number is the mass at the start: this tank holds 200 kg but begins with 50.
        // The other two start full.
        v.iface->CreatePropellantResource(200.0, 50.0);
        v.iface->CreateThruster({0, 0, -1}, {0, 0, 1}, 1000.0, tank, 3000.0);
        v.iface->CreateThruster({0, 0, -1}, {0, 0, 1}, 1000.0, tank, 3000.0);
        return v;
    }

    // Drops the number of decimals that the writer returns; the test about precision calls the
    // writer itself.
    static std::string written(const sim::Vessel& v) {
        std::string out;
        sim::writeStandardLines(v, out);
        return out;
    }

    /// The three tanks' masses and the two thrusters' levels of probeWithTanks.
    static void expectTanksAndLevels(const sim::Vessel& v, const double (&tankKg)[3],
                                     const double (&level)[2], const char* what) {
        for (int i = 0; i < 3; ++i)
            EXPECT_DOUBLE_EQ(v.propellants[i]->mass, tankKg[i]) << what << ", tank " << i;
        for (int i = 0; i < 2; ++i)
            EXPECT_DOUBLE_EQ(v.thrusters[i]->level, level[i]) << what << ", thruster " << i;
    }

    // Version 2 marks the record as one the parser accepts; everything else starts at zero.
    static VESSELSTATUS2 record() {
        VESSELSTATUS2 status{};
        status.version = 2;
        return status;
    }
};

// The texts must match character for character after the round trip, so the input is already in
// the writer's own form: its key order, its number of decimals and the NAVFREQ line it adds for a
// vessel with receivers.
TEST_F(StandardLines, LandedAndFlyingBlocksSurviveALoadAndASave) {
    // A landed vessel stands where its lines put it, height and attitude
    // against the planet included; one in flight as its lines put it in the
    // global frame. A plain vessel has two nav receivers.
    const std::vector<std::string> landed{
        "STATUS Landed Moon", "POS -80.6825000 28.5970000", "HEADING 330.00",
        "ALT 0.996",          "AROT 1.500 -2.250 3.000",    "AFCMODE 7",
        "NAVFREQ 0 0"};
    const std::vector<std::string> flying{"STATUS Orbiting Earth",
                                          "RPOS 6371500.000 1500.250 -42.125",
                                          "RVEL 120.5000 -3.2500 0.0001",
                                          "AROT 10.000 -45.500 179.999",
                                          "VROT 0.5000 0.0000 -1.2500",
                                          "RCSMODE 2",
                                          "AFCMODE 3",
                                          "NAVFREQ 402 94"};
    sim::Scenario scenario;
    scenario.ships = {{"Parked", "Probe", landed, 0}, {"Flyer", "Probe", flying, 0}};
    sim::Status loaded = sim.loadScenario(scenario, "round-trip.scn");
    ASSERT_TRUE(loaded) << loaded.error().text();

    const sim::Vessel& parked = *sim.find("Parked");
    EXPECT_EQ(parked.state.status, 1);
    EXPECT_NEAR(parked.longitude(), -80.6825 * radPerDeg, 1e-12);
    EXPECT_NEAR(parked.latitude(), 28.597 * radPerDeg, 1e-12);
    // The height is derived from distances of planetary size, so its tolerance is wider than that
    // of the angles.
    EXPECT_NEAR(parked.altitudeM(), 0.996, 1e-6);
    EXPECT_NEAR(parked.state.surfHdg, 330.0 * radPerDeg, 1e-12);
    const sim::Vessel& flyer = *sim.find("Flyer");
    EXPECT_EQ(flyer.state.status, 0);
    EXPECT_NEAR(flyer.state.arot().y, -45.5 * radPerDeg, 1e-12);
    // The turning rate is converted like the angles, from degrees to radians a second.
    EXPECT_NEAR(flyer.state.vrot.z, -1.25 * radPerDeg, 1e-12);

    const sim::Scenario saved = sim.saveScenario();
    ASSERT_EQ(saved.ships.size(), 2u);
    EXPECT_EQ(saved.ships[0].lines, landed);
    EXPECT_EQ(saved.ships[1].lines, flying);
}

// The vessel is moved outward along its own direction until its height is zero, and its velocity
// is left alone.
TEST_F(StandardLines, APositionInsideThePlanetIsPushedOutAndNoneAtAllIsMadeUp) {
    // As the simulator's: no position is one along z, no velocity one of
    // 1 m/s along y.
    struct Case {
        std::vector<std::string> lines;
        VECTOR3 direction, rvel;
    };
    // The first position is 5000 km from the centre, below the surface; divided by that length it
    // gives the direction (0, 0.6, -0.8). The second block has neither line, so both values are
    // made up.
    const Case cases[] = {
        {{"RPOS 0 3000000 -4000000", "RVEL 1 2 0"}, {0.0, 0.6, -0.8}, {1.0, 2.0, 0.0}},
        {{}, {0.0, 0.0, 1.0}, {0.0, 1.0, 0.0}},
    };
    for (const Case& c : cases) {
        sim::Vessel& v = create("Mole", "Probe");
        std::vector<std::string> block{"STATUS Orbiting Earth"};
        block.insert(block.end(), c.lines.begin(), c.lines.end());
        sim.loadBlock(v, block);
        EXPECT_NEAR(v.altitudeM(), 0.0, 1e-6);
        // Compares directions only, so the test needs no planet radius.
        EXPECT_NEAR(sim::length(sim::unit(v.state.rpos) - c.direction), 0.0, 1e-12);
        // The velocity must come through bit for bit, with no rounding allowed.
        EXPECT_EQ(std::memcmp(&v.state.rvel, &c.rvel, sizeof(VECTOR3)), 0);
        sim.deleteVessel(&v);
    }
}

TEST_F(StandardLines, AStatusRecordSetsTanksAndThrustersAsItsFlagsSay) {
    // The lists count only under their flags; a record of flag 0 (a store's)
    // leaves the vessel's tanks as its class made them.
    VESSELSTATUS2::FUELSPEC fuel[] = {{1, 0.5}};
    // Both lists name index 1 with a level of 0.5. Tank 1 holds 500 kg, so it must end at 250 kg.
    VESSELSTATUS2::THRUSTSPEC thrust[] = {{1, 0.5}};
    struct Case {
        const char* what;
        DWORD flag;
        double tankKg[3];
        double level[2];
    };
    // A reset empties every tank and stops every thruster. A list changes only the entries it
    // names: tank 0 keeps its 1000 kg and thruster 0 its 0.75.
    const Case cases[] = {
        {"no flags", 0, {1000.0, 500.0, 50.0}, {0.75, 0.0}},
        {"resets", VS_FUELRESET | VS_THRUSTRESET, {0.0, 0.0, 0.0}, {0.0, 0.0}},
        {"lists", VS_FUELLIST | VS_THRUSTLIST, {1000.0, 250.0, 50.0}, {0.75, 0.5}},
    };
    for (const Case& c : cases) {
        sim::Vessel& v = probeWithTanks();
        // Sets a level before the record is applied; otherwise a reset and an untouched thruster
        // would look alike.
        v.iface->SetThrusterLevel(v.thrusters[0].get(), 0.75);
        VESSELSTATUS2 status = record();
        status.flag = c.flag;
        status.rpos = {7e6, 0.0, 0.0};
        status.rvel = {0.0, 7500.0, 0.0};
        // The lists are attached in every case, even where the flags don't mention them. That is
        // how the first case shows that they are then ignored.
        status.nfuel = 1;
        status.fuel = fuel;
        status.nthruster = 1;
        status.thruster = thrust;
        v.applyStatus(status);
        expectTanksAndLevels(v, c.tankKg, c.level, c.what);
        sim.deleteVessel(&v);
    }
}

// Unlike a bare status record, a scenario block resets what it doesn't mention: the tanks lose
// what the class gave them, and the 0.75 set below is lost.
TEST_F(StandardLines, TanksAndThrustersLoadAsTheirListsSayAndTheRestEmptyAndStopped) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        double tankKg[3];
        double level[2];
    };
    // Levels are fractions of a tank's capacity, not of its current mass: FUEL 0.25 fills the
    // third tank to 50 of 200 kg. Levels are limited to 0 to 1, so 1.5 gives a full tank and -2 an
    // empty one, and index 9 is passed over. A repeated list replaces the earlier one as a whole,
    // which leaves tank 0 empty in the last case.
    const Case cases[] = {
        {"no lists", {}, {0.0, 0.0, 0.0}, {0.0, 0.0}},
        {"lists", {"PRPLEVEL 0:0.5 2:1", "THLEVEL 1:0.25"}, {500.0, 0.0, 200.0}, {0.0, 0.25}},
        {"levels beyond 0..1, tanks beyond the list",
         {"PRPLEVEL 0:1.5 1:-2 9:0.5", "THLEVEL 0:7"},
         {1000.0, 0.0, 0.0},
         {1.0, 0.0}},
        {"one level for every tank, the old way", {"FUEL 0.25"}, {250.0, 125.0, 50.0}, {0.0, 0.0}},
        {"the last list counts",
         {"PRPLEVEL 0:1", "PRPLEVEL 1:1", "THLEVEL 0:1", "THLEVEL 1:0.5"},
         {0.0, 500.0, 0.0},
         {0.0, 0.5}},
    };
    for (const Case& c : cases) {
        sim::Vessel& v = probeWithTanks();
        v.iface->SetThrusterLevel(v.thrusters[0].get(), 0.75);
        std::vector<std::string> block{"STATUS Orbiting Earth", "RPOS 7000000 0 0"};
        block.insert(block.end(), c.lines.begin(), c.lines.end());
        sim.loadBlock(v, block);
        expectTanksAndLevels(v, c.tankKg, c.level, c.what);
        sim.deleteVessel(&v);
    }
}

TEST_F(StandardLines, LevelsAreWrittenWithThePrecisionOfTheLineBefore) {
    // The simulator's writer sets no precision for THLEVEL: it has six
    // decimals after a PRPLEVEL line, else those of the line before it; the
    // precision last set stays for the module's own lines.
    struct Case {
        const char* what;
        bool fuel, turning, landed;
        const char* lines;
        int decimalsLeft;
    };
    // Each text spans two lines, so a match also proves that THLEVEL comes directly after the line
    // that sets its decimals. The masses give 0.5 / 1000, 500 / 500 and 50 / 200.
    const Case cases[] = {
        {"after PRPLEVEL", true, true, false,
         "  PRPLEVEL 0:0.000500 1:1.000000 2:0.250000\n  THLEVEL 1:0.250000\n", 6},
        {"after AROT", false, false, false, "  AROT 0.000 0.000 0.000\n  THLEVEL 1:0.250\n", 3},
        {"after VROT", false, true, false, "  VROT 0.0000 0.0000 1.0000\n  THLEVEL 1:0.2500\n", 4},
        {"after a landed AROT", false, false, true, "  AROT 0.000 0.000 0.000\n  THLEVEL 1:0.250\n",
         3},
    };
    for (const Case& c : cases) {
        sim::Vessel& v = probeWithTanks();
        v.iface->SetThrusterLevel(v.thrusters[1].get(), 0.25);
        // Clears the whole state so that the attitude is written as zeros; only the status and the
        // turning rate are then set.
        v.state = {};
        v.state.status = c.landed ? 1 : 0;
        // One degree a second, which is written as 1.0000 and is fast enough to get a VROT line.
        v.state.vrot = {0.0, 0.0, c.turning ? radPerDeg : 0.0};
        // With every tank empty no PRPLEVEL line is written, and the precision comes from the line
        // before.
        for (const auto& p : v.propellants)
            if (!c.fuel) p->mass = 0.0;
        if (c.fuel) v.propellants[0]->mass = 0.5;  // half a kilogram is not none
        std::string out;
        EXPECT_EQ(sim::writeStandardLines(v, out), c.decimalsLeft) << c.what;
        EXPECT_NE(out.find(c.lines), std::string::npos) << c.what << ":\n" << out;
        sim.deleteVessel(&v);
    }
}

TEST_F(StandardLines, UnreadableValuesLeaveTheRecordAndTheVesselAsTheyWere) {
    sim::Vessel& v = probeWithTanks();
    VESSELSTATUS2 status = record();
    // Fills the record with readable values first. Against an empty record, a bad line that reset
    // a field to zero would go unnoticed.
    for (const char* line : {"STATUS Orbiting Earth", "RPOS 7000000 1 2", "RVEL 1 2 3",
                             "AROT 1 2 3", "VROT 4 5 6", "THLEVEL 0:0.5", "PRPLEVEL 1:0.5",
                             "AFCMODE 5", "XPDR 7", "NAVFREQ 1 2", "POS 10 20", "HEADING 30"})
        EXPECT_TRUE(sim::parseStandardLine(v, line, status)) << line;
    const VESSELSTATUS2 before = status;
    const std::string lines = written(v);
    for (const char* bad :
         {"STATUS Flying Earth", "STATUS", "RPOS 1 2", "RPOS 1 two 3", "RVEL nan 0 0", "AROT",
          "VROT 1 2 x", "POS 10", "HEADING north", "ALT high", "PRPLEVEL 0:full", "PRPLEVEL 1",
          "THLEVEL :0.5", "THLEVEL", "FUEL", "AFCMODE seven", "XPDR", "NAVFREQ one"}) {
        // The result says whether the key is a standard one, not whether its value could be read.
        // A bad value is therefore still claimed here and not offered to the module as a line of
        // its own.
        EXPECT_TRUE(sim::parseStandardLine(v, bad, status)) << bad << " is a standard key";
        // Covers a half-read line too: RPOS 1 two 3 must not leave its first number behind. For
        // the lists it means that neither the pointer nor the count may change.
        EXPECT_EQ(std::memcmp(&status, &before, sizeof status), 0) << "after '" << bad << "'";
        EXPECT_EQ(written(v), lines) << "after '" << bad << "'";
    }
}

TEST_F(StandardLines, OtherLinesAreLeftToTheirOwners) {
    sim::Vessel& v = create("Plain", "Probe");
    VESSELSTATUS2 status = record();
    const std::string before = written(v);
    for (const char* other :
         {"GEAR 1 0.3", "LIGHTS 0", "DAMAGE 1", "vspd3 0.80874", "NAVMODE HOLDALT", "", "   "})
        EXPECT_FALSE(sim::parseStandardLine(v, other, status)) << "'" << other << "'";
    // No line at all is treated like an unknown key.
    EXPECT_FALSE(sim::parseStandardLine(v, nullptr, status));
    const VESSELSTATUS2 untouched = record();
    EXPECT_EQ(std::memcmp(&status, &untouched, sizeof status), 0);
    EXPECT_EQ(written(v), before);
}

// The order of the lines counts. The attitude is read before STATUS Landed, which then overwrites
// it with the marker, and the height from ALT replaces the x part of the turning rate while z
// keeps its 180 degrees.
TEST_F(StandardLines, KeysIgnoreCaseAndFillTheStatusRecordInRadians) {
    sim::Vessel& v = create("Plain", "Probe");
    VESSELSTATUS2 status = record();
    for (const char* line :
         {"rpos 1 2 3", "RVel 4 5 6", "arot 90 0 0", "vrot 0 0 180", "status landed earth",
          "Pos 90 -45", "heading 180", "alt 2.5", "xpdr 21"})
        EXPECT_TRUE(sim::parseStandardLine(v, line, status)) << line;
    EXPECT_EQ(status.status, 1);
    EXPECT_EQ(status.rbody, sim.referenceBody());
    // POS gives the longitude first: 90 degrees east and 45 degrees south.
    EXPECT_DOUBLE_EQ(status.surf_lng, std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(status.surf_lat, -std::numbers::pi / 4);
    EXPECT_DOUBLE_EQ(status.surf_hdg, std::numbers::pi);
    EXPECT_DOUBLE_EQ(status.rpos.z, 3.0);
    EXPECT_DOUBLE_EQ(status.rvel.x, 4.0);
    EXPECT_DOUBLE_EQ(status.arot.x, sim::noLandedAttitude)
        << "STATUS Landed marks the attitude as not given";
    EXPECT_DOUBLE_EQ(status.vrot.x, 2.5) << "a landed vessel's height";
    EXPECT_DOUBLE_EQ(status.vrot.z, std::numbers::pi);
    EXPECT_EQ(status.xpdr, 21u);
    EXPECT_EQ(v.state.status, 0) << "the record is applied once the block is read";
    EXPECT_TRUE(sim::parseStandardLine(v, "STATUS Orbiting Earth", status));
    EXPECT_EQ(status.status, 0) << "the last STATUS line counts";
}

TEST_F(StandardLines, TurningTooSlowToCountHasNoVrotLine) {
    // VROT is written when |w|^2 exceeds 1e-8 rad^2/s^2.
    struct Case {
        VECTOR3 vrot;
        const char* line;  // null: none
    };
    // The square of 9e-5 is 8.1e-9 and stays under the limit; that of 1.02e-4 is about 1.04e-8 and
    // passes it. The latter is 0.0058 degrees a second, so four decimals still show it.
    const Case cases[] = {
        {{0.0, 0.0, 0.0}, nullptr},
        {{9e-5, 0.0, 0.0}, nullptr},
        {{0.0, 0.0, -1.02e-4}, "  VROT 0.0000 0.0000 -0.0058\n"},
        {{0.0, 0.01, 0.0}, "  VROT 0.0000 0.5730 0.0000\n"},
    };
    sim::Vessel& v = create("Plain", "Probe");
    for (const Case& c : cases) {
        v.state.vrot = c.vrot;
        const std::string out = written(v);
        if (c.line)
            EXPECT_NE(out.find(c.line), std::string::npos) << out;
        else
            EXPECT_EQ(out.find("VROT"), std::string::npos) << out;
    }
    // Unlike the turning rate, the velocity is written however small it is. Both tiny parts are
    // negative and round to zero at four decimals.
    v.state.rvel = {-1e-9, 2.5, -0.00004};
    EXPECT_NE(written(v).find("  RVEL 0.0000 2.5000 0.0000\n"), std::string::npos)
        << "motion too small to show is written as zero, without a sign";
}

TEST_F(StandardLines, RadiosAreTheClassConfigsAndReadUpToWhatTheVesselHas) {
    sim::Vessel& probe = create("Probe", "Probe");
    // Three frequencies for two receivers: the first two are taken and the third is dropped. The
    // XPDR line is read without effect, since this class has no transponder.
    sim.loadBlock(probe, {"STATUS Orbiting Earth", "RPOS 7000000 0 0", "NAVFREQ 7 8 9", "XPDR 12"});
    const std::string probeLines = written(probe);
    EXPECT_NE(probeLines.find("  NAVFREQ 7 8\n"), std::string::npos) << probeLines;
    EXPECT_EQ(probeLines.find("XPDR"), std::string::npos) << "no transponder";

    sim::Vessel& buoy = create("Buoy", "Buoy");
    // Written before any block is loaded, so the 25 can only come from the class config. The block
    // below then replaces it with 12.
    std::string buoyLines = written(buoy);
    EXPECT_NE(buoyLines.find("  XPDR 25\n"), std::string::npos) << buoyLines;
    sim.loadBlock(buoy, {"STATUS Orbiting Earth", "RPOS 7000000 0 0", "NAVFREQ 7", "XPDR 12"});
    buoyLines = written(buoy);
    EXPECT_NE(buoyLines.find("  XPDR 12\n"), std::string::npos) << buoyLines;
    EXPECT_EQ(buoyLines.find("NAVFREQ"), std::string::npos) << "no receivers";
}

TEST_F(StandardLines, AModuleParsingALineWithoutItsStatusRecordIsAMisuse) {
    sim::Vessel& v = create("Plain", "Probe");
    // A writable array, because the interface takes a plain char pointer, to which a string
    // literal can't be passed.
    char line[] = "RPOS 1 2 3";
    v.iface->ParseScenarioLineEx(line, nullptr);
    // The second kind of misuse: a record is given, but its version isn't 2.
    VESSELSTATUS2 old{};
    old.version = 1;
    v.iface->ParseScenarioLineEx(line, &old);
    ASSERT_EQ(sim.misuses().size(), 2u);
    for (const sim::Misuse& m : sim.misuses()) {
        EXPECT_EQ(m.kind, sim::MisuseKind::StatusVersion) << m.text();
        EXPECT_EQ(m.call, "ParseScenarioLineEx");
    }
    // The reports come in the order of the calls. Without a record there is no version to quote,
    // so the detail is null and not zero.
    EXPECT_TRUE(sim.misuses()[0].details["version"].isNull()) << "no record";
    EXPECT_EQ(sim.misuses()[1].details["version"].integer(), 1);
    // The line itself is well formed, so the zero shows that nothing is written to a record of the
    // wrong version.
    EXPECT_EQ(old.rpos.x, 0.0);
    // Both misuses were intended. Left in place, they would fail the fixture's own check at the
    // end of the test.
    sim.clearMisuses();
}

}  // namespace
