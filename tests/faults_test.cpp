// Faults the host injects (sim::Faults): a mesh or wave file that is not
// there, the sound add-on missing or too old, a vessel the host refuses to
// create, a module library that does not load or lacks an export. The
// modules cope as their failure handling says; the host names what a user
// must mend in one line, and orbhost ends with status 1 for it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "aircraft_fixture.h"
#include "frames.h"
#include "orbhost_app.h"
#include "orbhost_runner.h"
#include "sound_fixture.h"

namespace {

using test::AircraftBuild;
using ::testing::HasSubstr;

constexpr const char* cockpitMesh = "TXV\\T-Q9B-Vantor-v2-Cpit";
constexpr const char* missileMesh = "P58\\P-Q9-Kessling1";
constexpr const char* afterburnerWave = "Sound\\TXV-Q9B-Vantor-v2\\After.wav";
constexpr int afterburnerSlot = 10;
constexpr int engineSlot = 1;
constexpr std::size_t boostThruster = 1;

/// The host folder, made absolute before any test works in a folder of its own.
const std::filesystem::path root = std::filesystem::absolute(test::hostRoot());

/// An aircraft of each build in a simulation that meets the faults a test
/// gives it, in the air at 1000 m and 150 m/s, with the call log on.
class FaultTest : public ::testing::TestWithParam<AircraftBuild> {
protected:
    sim::Vessel& start(sim::Faults faults) {
        sim::SimOptions options(root);
        options.faults = std::move(faults);
        sim.emplace(std::move(options));
        sim->calls.enabled = true;
        sim::Result<sim::Vessel*> v = sim->createVessel("Q9", GetParam().className);
        if (!v) ADD_FAILURE() << v.error().text();
        sim::Vessel& q9 = **v;
        q9.placeInFlight(0.3, 0.5, 1000.0, 0.0, {0.0, 0.0, 150.0});
        q9.pins.contact = false;
        q9.pins.airspeed = 150.0;
        q9.pins.altitude = 1000.0;
        q9.pins.horizonAirspeed = VECTOR3{0.0, 0.0, 150.0};
        return q9;
    }

    /// A key press and the frames that carry it out.
    /// A key and the frames after it: the one it reaches the module in, the
    /// one that carries it out; a released store becomes a vessel in a third.
    void press(DWORD key, long frames = 2) {
        sim->keyEvent(key, true);
        sim->keyEvent(key, false);
        sim->run(frames);
    }

    /// Engine started and the throttle full: the afterburner engages.
    void fullPower(sim::Vessel& q9) {
        press(OAPI_KEY_E);
        q9.controls.setThrottle(1.0);
        sim->run(240);  // past the start sound, when the running sounds begin
    }

    std::vector<std::string> problemTexts() const {
        std::vector<std::string> out;
        for (const sim::Error& e : sim->problems())
            out.push_back(e.text());
        return out;
    }

    void TearDown() override {
        if (!sim) return;
        EXPECT_TRUE(sim->misuses().empty())
            << "host misuse reports:" << test::joined(sim->misuses());
    }

    std::optional<sim::Sim> sim;
};

INSTANTIATE_TEST_SUITE_P(Builds, FaultTest, test::eachBuild(), test::ParamName());

/// The arguments of each call of one name the host noted.
std::vector<std::vector<sim::Value>> callArgs(const sim::Sim& sim, const char* call) {
    std::vector<std::vector<sim::Value>> out;
    for (const sim::CallRecord* r : sim.calls.named(call))
        out.push_back(r->args);
    return out;
}

using test::Outcome;

/// orbhost on a shipped scenario, meeting the faults, with an optional script.
Outcome orbhost(const sim::Faults& faults, const char* scenario, const std::string& script = {},
                long frames = 30) {
    test::ScratchDir dir;
    orbhost::RunOptions options;
    options.root = root;
    options.scenario = root / "Scenarios" / scenario;
    options.outDir = dir.path() / "out";
    options.frames = frames;
    options.faults = faults;
    if (!script.empty()) options.script = dir.write("faults.script", script);
    return test::orbhostRun(options);
}

long lines(const std::string& text) {
    return std::count(text.begin(), text.end(), '\n');
}

/// Whether a message names a line of a file: "...NAME:LINE: ".
bool namesLineOf(const std::string& message, const std::string& file) {
    const std::size_t at = message.find(file + ":");
    if (at == std::string::npos) return false;
    std::size_t end = at + file.size() + 1;
    const std::size_t digits = end;
    while (end < message.size() && std::isdigit(static_cast<unsigned char>(message[end])))
        ++end;
    return end > digits && message.compare(end, 2, ": ") == 0;
}

// ---- meshes ----------------------------------------------------------------------------

TEST_P(FaultTest, MeshesThatFailToLoadArePassedOnAsNullHandlesAndNamedOnceEach) {
    sim::Faults faults;
    faults.meshes = {cockpitMesh, missileMesh};
    sim::Vessel& q9 = start(faults);
    ASSERT_EQ(q9.meshes.size(), 4u);
    EXPECT_NE(q9.meshes[0].mesh, nullptr);
    EXPECT_EQ(q9.meshes[1].mesh, nullptr) << "the cockpit";
    EXPECT_TRUE(q9.meshes[1].used) << "added all the same";
    EXPECT_EQ(q9.meshes[2].mesh, nullptr) << "the left missile";
    EXPECT_NE(q9.meshes[3].mesh, nullptr);
    const auto added = callArgs(*sim, "AddMesh");
    ASSERT_EQ(added.size(), 4u);
    EXPECT_TRUE(added[1].at(0).isNull()) << "the host was handed the null";

    // Lights on and off swap the cockpit mesh for the lit one and back: the
    // null goes back in.
    press(OAPI_KEY_K);
    EXPECT_NE(q9.meshes[1].mesh, nullptr) << "the lit cockpit loaded";
    press(OAPI_KEY_K);
    EXPECT_EQ(q9.meshes[1].mesh, nullptr);
    EXPECT_TRUE(q9.meshes[1].used);

    // The missile loads the same mesh for itself and flies without it.
    press(OAPI_KEY_0, 3);
    const sim::Vessel* missile = sim->find("T-Q9-Kessling1");
    ASSERT_NE(missile, nullptr);
    ASSERT_EQ(missile->meshes.size(), 1u);
    EXPECT_EQ(missile->meshes[0].mesh, nullptr);
    sim->run(60);

    const std::vector<std::string> problems = problemTexts();
    ASSERT_EQ(problems.size(), 2u) << test::joined(problems);
    EXPECT_THAT(problems[0], HasSubstr("T-Q9B-Vantor-v2-Cpit.msh: no such mesh file"));
    EXPECT_THAT(problems[1], HasSubstr("P-Q9-Kessling1.msh: no such mesh file"));
}

TEST(FaultsInOrbhost, MeshMissingAtLoadIsOneLineAndStatusOne) {
    sim::Faults faults;
    faults.meshes = {cockpitMesh};
    const Outcome o = orbhost(faults, "Demo.scn");
    EXPECT_EQ(o.status, 1);
    EXPECT_THAT(o.err, HasSubstr("T-Q9B-Vantor-v2-Cpit.msh: no such mesh file"));
    EXPECT_EQ(lines(o.err), 1) << o.err;
}

// ---- vessels the host refuses ------------------------------------------------------------

TEST_P(FaultTest, StoresTheHostRefusesLeaveTheAircraftAllTheSame) {
    sim::Faults faults;
    faults.refusedClasses = {"TXV\\T-Q9-Kessling1", "TXV\\T-Q9-Kessling2", "TXV\\T-Q9-Droptanks"};
    sim::Vessel& q9 = start(faults);
    press(OAPI_KEY_0, 3);
    EXPECT_FALSE(q9.meshes.at(2).used) << "the left missile is gone from its pylon";
    press(OAPI_KEY_0, 3);
    EXPECT_FALSE(q9.meshes.at(3).used) << "and the right one";
    if (GetParam().hasDropTanks) {
        press(OAPI_KEY_J, 3);
        EXPECT_EQ(q9.propellants.size(), 1u) << "the drop tanks' fuel is gone";
        EXPECT_EQ(q9.animations.at(test::anim::dropTanks).state, 1.0) << "and the tanks hidden";
    }
    EXPECT_EQ(sim->vessels().size(), 1u) << "no store became a vessel";
    const auto created = callArgs(*sim, "oapiCreateVesselEx");
    EXPECT_EQ(created.size(), GetParam().hasDropTanks ? 3u : 2u) << "each store was asked for";
    for (const sim::CallRecord* r : sim->calls.named("oapiCreateVesselEx"))
        EXPECT_TRUE(r->result.isNull()) << "no vessel was made";
    // The host's choice, not the user's: nothing to mend.
    EXPECT_TRUE(sim->problems().empty()) << test::joined(problemTexts());
    sim->run(60);
}

// ---- sound -------------------------------------------------------------------------------

TEST_P(FaultTest, MissingWaveLeavesItsSlotSilentTheOthersPlayingAndIsNamed) {
    sim::Faults faults;
    faults.waves = {afterburnerWave};
    sim::Vessel& q9 = start(faults);
    fullPower(q9);
    EXPECT_EQ(q9.thrusters.at(boostThruster)->level, 1.0) << "the afterburner runs";
    const test::SoundAddon sound(sim->soundAddon());
    const int id = sound.idOf(static_cast<OBJHANDLE>(&q9));
    const OrbhostSoundSlot afterburner = sound.slot(id, afterburnerSlot);
    EXPECT_FALSE(afterburner.loaded);
    EXPECT_FALSE(afterburner.playing);
    EXPECT_EQ(afterburner.playRequests, 0);
    EXPECT_TRUE(sound.slot(id, engineSlot).playing) << "the engine sounds as ever";

    const std::vector<std::string> problems = problemTexts();
    ASSERT_EQ(problems.size(), 1u) << test::joined(problems);
    EXPECT_THAT(problems[0], HasSubstr("After.wav: no such wave file"));
}

/// Where no add-on is.
std::filesystem::path noSoundAddon(const std::filesystem::path& root) {
    return root / "Modules" / "Plugin" / "none";
}

struct SoundAddonCase {
    const char* name;
    std::filesystem::path library;
    const char* connectionLog;  // what the aircraft's one log entry names
};

TEST_P(FaultTest, WithoutAUsableSoundAddonTheAircraftIsSilentAndFliesAsEver) {
    const SoundAddonCase cases[] = {
        {"absent", noSoundAddon(root), "is not loaded"},
        {"too old", std::filesystem::absolute(test::soundAddonWithoutSetFrequencyFile()),
         "SetFrequency"},
    };
    for (const SoundAddonCase& c : cases) {
        SCOPED_TRACE(c.name);
        const test::ScratchWorkingDirectory cwd;
        sim::Faults faults;
        faults.soundAddon = c.library;
        sim::Vessel& q9 = start(faults);
        fullPower(q9);
        press(OAPI_KEY_G, 100);
        EXPECT_EQ(q9.thrusters.at(boostThruster)->level, 1.0) << "the afterburner runs";
        EXPECT_EQ(q9.animations.at(test::anim::gear).state, 1.0) << "the gear came up";

        const std::vector<std::string> log = test::fileLines(test::soundConnectLog);
        ASSERT_EQ(log.size(), 1u) << test::joined(log);
        EXPECT_THAT(log[0], HasSubstr(c.connectionLog));
        if (sim->soundAddon()) {
            const test::SoundAddon sound(sim->soundAddon());
            for (const char* call :
                 {"GetVesselSoundID3", "LoadVesselWaveOBSound3", "PlayVesselWaveOBSound3"})
                EXPECT_EQ(sound.calls(call), 0) << call;
        }
        // The add-on is optional: nothing for the user to mend.
        EXPECT_TRUE(sim->problems().empty()) << test::joined(problemTexts());
        sim.reset();
    }
}

TEST(FaultsInOrbhost, MissingWaveIsOneLineAndStatusOneButNoAddonIsNone) {
    sim::Faults faults;
    faults.waves = {afterburnerWave};
    const Outcome missing = orbhost(faults, "Demo.scn");
    EXPECT_EQ(missing.status, 1);
    EXPECT_THAT(missing.err, HasSubstr("After.wav: no such wave file"));
    EXPECT_EQ(lines(missing.err), 1) << missing.err;

    sim::Faults noAddon;
    noAddon.soundAddon = noSoundAddon(root);
    const test::ScratchWorkingDirectory cwd;  // for the aircraft's log of the failed connection
    const Outcome none = orbhost(noAddon, "Demo.scn");
    EXPECT_EQ(none.status, 0) << none.err;
    EXPECT_EQ(none.err, "");
}

// ---- module libraries ----------------------------------------------------------------------

sim::Faults unloadable(const char* module) {
    sim::Faults f;
    f.unloadableModules = {module};
    return f;
}

sim::Faults lacking(const char* module, const char* exported) {
    sim::Faults f;
    f.missingExports = {{module, exported}};
    return f;
}

struct LibraryCase {
    const char* name;
    sim::Faults faults;
    const char* problem;  // what the one line says after the config's file and line
};

const LibraryCase missileLibraryCases[] = {
    {"does not load", unloadable("Kess1"), "module \"Kess1\" could not be loaded"},
    {"lacks ovcExit", lacking("Kess1", "ovcExit"),
     "lacks the export ovcExit; it is not a vessel module"},
};

TEST_P(FaultTest, MissileLibraryThatFailsLeavesAPlainStoreAndTheConfigsLineNamed) {
    for (const LibraryCase& c : missileLibraryCases) {
        SCOPED_TRACE(c.name);
        sim::Vessel& q9 = start(c.faults);
        press(OAPI_KEY_0, 3);
        EXPECT_FALSE(q9.meshes.at(2).used) << "the missile left its pylon";
        const sim::Vessel* missile = sim->find("T-Q9-Kessling1");
        ASSERT_NE(missile, nullptr);
        EXPECT_EQ(missile->module, nullptr) << "it falls as a plain vessel";
        sim->run(60);
        const std::vector<std::string> problems = problemTexts();
        ASSERT_EQ(problems.size(), 1u) << test::joined(problems);
        EXPECT_TRUE(namesLineOf(problems[0], "T-Q9-Kessling1.cfg")) << problems[0];
        EXPECT_THAT(problems[0], HasSubstr(c.problem));
        sim.reset();
    }
}

TEST(FaultsInOrbhost, ModuleLibraryFailingAtLoadOrInFlightIsOneLineEachAndStatusOne) {
    const Outcome atLoad = orbhost(lacking(test::droptankerClass, "ovcInit"), "Demo.scn");
    EXPECT_EQ(atLoad.status, 1);
    EXPECT_TRUE(namesLineOf(atLoad.err, "T-Q9B-Vantor-v2-Droptanker.cfg")) << atLoad.err;
    EXPECT_THAT(atLoad.err, HasSubstr("lacks the export ovcInit"));
    EXPECT_EQ(lines(atLoad.err), 1) << atLoad.err;

    // A missile fired in flight: the run flies on and writes its outputs,
    // then names the missile's config for each class that needed the library.
    const Outcome inFlight = orbhost(unloadable("Kess1"), "AltitudeHold.scn",
                                     "at 0.2 key 0\nafter 0.2 key 0\nafter 0.5 stop\n", 200);
    EXPECT_EQ(inFlight.status, 1);
    EXPECT_THAT(inFlight.out, HasSubstr("final scenario:"));
    EXPECT_TRUE(namesLineOf(inFlight.err, "T-Q9-Kessling1.cfg")) << inFlight.err;
    EXPECT_TRUE(namesLineOf(inFlight.err, "T-Q9-Kessling2.cfg")) << inFlight.err;
    EXPECT_EQ(lines(inFlight.err), 2) << inFlight.err;
}

}  // namespace
