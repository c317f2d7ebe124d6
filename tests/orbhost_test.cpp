// orbhost from the command line: options, the run's outputs, and one clear
// line for every file a user must mend.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "call_log.h"
#include "host_fixture.h"
#include "orbhost_app.h"
#include "orbhost_runner.h"
#include "plot.h"

namespace {

using test::ScratchDir;
using ::testing::HasSubstr;

using test::orbhostWith;
using test::Outcome;
using test::readFile;

TEST(OrbhostCommandLine, HelpExplainsEveryOption) {
    // The first element is spelled out as a vector because the type of the whole list is deduced
    // from it; bare braces have no type of their own. The third shows that -h wins even after a
    // complete run command, whose x.scn is never written here.
    for (const auto& args : {std::vector<std::string>{}, {"--help"}, {"run", "x.scn", "-h"}}) {
        const Outcome o = orbhostWith(args);
        EXPECT_EQ(o.status, 0);
        for (const char* option : {"run SCENARIO", "--frames", "--out", "--record", "--root"})
            EXPECT_THAT(o.out, HasSubstr(option));
    }
}

// The scenarios named here are not created, so these errors must come from the arguments alone,
// before any file is opened. The cases compare a fragment of the message, and all of them must
// also point to --help.
TEST(OrbhostCommandLine, BadUsageSaysWhatIsWrongAndExitsWithTwo) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"fly"}, "unknown command \"fly\""},
        {{"run"}, "run needs a scenario file"},
        {{"run", "a.scn", "--frames"}, "--frames needs a value"},
        {{"run", "a.scn", "--frames", "ten"}, "whole number of frames, not \"ten\""},
        {{"run", "a.scn", "--frames", "-4"}, "whole number"},
        {{"run", "a.scn", "--speed", "2"}, "unknown option \"--speed\""},
        {{"run", "a.scn", "b.scn"}, "more than one scenario"},
    };
    for (const Case& c : cases) {
        const Outcome o = orbhostWith(c.args);
        EXPECT_EQ(o.status, 2) << c.message;
        EXPECT_THAT(o.err, HasSubstr(c.message));
        EXPECT_THAT(o.err, HasSubstr("orbhost --help"));
    }
}

TEST(OrbhostRun, FliesTheDemoAndWritesScenarioLogAndCallLog) {
    ScratchDir out;
    const std::filesystem::path record = out.path() / "calls.jsonl";
    const Outcome o =
        orbhostWith({"run", "Demo.scn", "--frames", "30", "--root", test::hostRoot().string(),
                     "--out", out.path().string(), "--record", record.string()});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_THAT(o.out, HasSubstr(test::droptankerClass));
    EXPECT_THAT(o.out, HasSubstr("frames: 30"));

    const std::string final = readFile(out.path() / "final.scn");
    EXPECT_THAT(final, HasSubstr("BEGIN_SHIPS"));
    EXPECT_THAT(final, HasSubstr(std::string(":") + test::droptankerClass));
    EXPECT_THAT(final, HasSubstr("STATUS Landed"));
    EXPECT_THAT(readFile(out.path() / "orbhost.log"), HasSubstr("loaded module"));

    const sim::Result<sim::CallLogFile> log = sim::readCallLog(record);
    ASSERT_TRUE(log) << log.error().text();
    // An empty argument list matches a call with any arguments; otherwise the recorded list must
    // be equal as a whole, in order and length.
    const auto has = [&](sim::CallKind kind, const char* call, const sim::Value::List& args) {
        return std::any_of(log->records.begin(), log->records.end(), [&](const sim::CallRecord& r) {
            return r.kind == kind && r.call == call && (args.empty() || r.args == args);
        });
    };
    EXPECT_TRUE(has(sim::CallKind::Callback, "ovcInit", {"Vantor", 1}));
    EXPECT_TRUE(has(sim::CallKind::Call, "oapiLoadMeshGlobal", {"TXV\\T-Q9B-Vantor-v2"}));
    // The exact count catches a step that is skipped as well as one that is sent twice, which a
    // search for a single record would not.
    const long postSteps =
        std::count_if(log->records.begin(), log->records.end(), [](const sim::CallRecord& r) {
            return r.kind == sim::CallKind::Callback && r.call == "clbkPostStep";
        });
    EXPECT_EQ(postSteps, 30) << "one post-step a frame for the one vessel of a module";
    EXPECT_FALSE(std::filesystem::exists(out.path() / "final.scn.tmp"));
}

TEST(OrbhostRun, ScriptedRunWritesTracesPlotAndTheScenariosItSaves) {
    ScratchDir out;
    // "after" counts from the moment the line before it acted, so the stop comes at 0.5 + 0.5 = 1
    // s. At 60 frames a second that is the 60 frames expected below, with no --frames given.
    const std::filesystem::path script =
        out.write("flight.script", "at 0.5 save mid.scn\nafter 0.5 stop\n");
    const Outcome o = orbhostWith({"run", "Demo.scn", "--script", script.string(), "--root",
                                   test::hostRoot().string(), "--out", out.path().string()});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_THAT(o.out, HasSubstr("frames: 60 (1 s simulated)")) << "the script's stop ends the run";
    EXPECT_THAT(readFile(out.path() / "mid.scn"), HasSubstr("BEGIN_SHIPS"));

    const std::string trace = readFile(out.path() / "trace-Vantor.csv");
    // rfind with position 0 can match only at the start, so this checks that the file begins with
    // these columns.
    EXPECT_EQ(trace.rfind("time_s,altitude_m,airspeed_mps,vspeed_mps,", 0), 0u);
    EXPECT_THAT(trace, HasSubstr(",contact,gear,speedbrake,flaps\n"))
        << "the class config names the animations the trace shows";
    // Samples at 0, 0.1 and so on up to 1.0 s make 11 lines, and the header is one more.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 1 + 11)
        << "10 samples a second, from the start to the end";
    // The plot is checked only where plotting is available. A PNG file starts with a byte that is
    // not text and then the letters "PNG", so the comparison begins at index 1. For an empty file
    // substr throws, which fails the test too.
    if (sim::canPlot()) {
        const std::string png = readFile(out.path() / "flight.png");
        EXPECT_EQ(png.substr(1, 3), "PNG");
    }
    for (const auto& entry : std::filesystem::directory_iterator(out.path()))
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
}

/// The frames of a recorded run whose log holds a callback of one name.
std::vector<long> framesWithCallback(const sim::CallLogFile& log, const char* name) {
    // Frames are kept in the order of the log and repeats are not merged. Comparing the result
    // with an exact list therefore also shows that nothing was called twice in a frame or in a
    // frame too many.
    std::vector<long> frames;
    for (const sim::CallRecord& r : log.records)
        if (r.kind == sim::CallKind::Callback && r.call == name) frames.push_back(r.frame);
    return frames;
}

// In the cockpit, from the start or when the script takes the camera in, the
// aircraft registers its displays and its HUD is drawn every frame.
TEST(OrbhostRun, CockpitOptionAndScriptShowTheVirtualCockpitAndItsHudEveryFrame) {
    struct Case {
        const char* what;
        std::vector<std::string> options;
        const char* script;
        long vcFrame;  // the frame count when the virtual cockpit was entered
        std::vector<long> hudFrames;
    };
    // With the option the cockpit is entered at frame 0 and the HUD is drawn in all four frames.
    // In the script 0.05 s is 3 frames: inside at 3, outside at 6, stop at 9. So the HUD belongs
    // to frames 4, 5 and 6, and drawing it in 7 to 9 would be an error.
    const Case cases[] = {
        {"--cockpit virtual", {"--cockpit", "virtual", "--frames", "4"}, nullptr, 0, {1, 2, 3, 4}},
        {"the script",
         {},
         "at 0.05 camera inside\nafter 0.05 camera outside\nafter 0.05 stop\n",
         3,
         {4, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir out;
        const std::filesystem::path record = out.path() / "calls.jsonl";
        std::vector<std::string> args = {
            "run",   "Demo.scn",          "--root",   test::hostRoot().string(),
            "--out", out.path().string(), "--record", record.string()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        if (c.script) {
            args.push_back("--script");
            args.push_back(out.write("view.script", c.script).string());
        }
        const Outcome o = orbhostWith(args);
        ASSERT_EQ(o.status, 0) << o.err;
        const sim::Result<sim::CallLogFile> log = sim::readCallLog(record);
        ASSERT_TRUE(log) << log.error().text();
        EXPECT_EQ(framesWithCallback(*log, "clbkLoadVC"), std::vector<long>{c.vcFrame});
        EXPECT_EQ(framesWithCallback(*log, "clbkDrawHUD"), c.hudFrames);
        const auto hud =
            std::find_if(log->records.begin(), log->records.end(),
                         [](const sim::CallRecord& r) { return r.call == "oapiVCRegisterHUD"; });
        // This must stop the test if nothing was registered, because the lines below read through
        // the iterator. The first argument is a structure whose fields are looked up by name.
        ASSERT_NE(hud, log->records.end());
        EXPECT_EQ(hud->args.at(0)["ngroup"], sim::Value(188));
        EXPECT_EQ(hud->args.at(0)["hudcnt"], sim::Value(VECTOR3{0.0, 3.8, 0.0}));
    }
}

// No host or output folder is given: the mode must be refused while the options are read, with the
// status 2 of a bad command line.
TEST(OrbhostCommandLine, CockpitTakesOneOfTheThreeModes) {
    const Outcome o = orbhostWith({"run", "Demo.scn", "--cockpit", "glass"});
    EXPECT_EQ(o.status, 2);
    EXPECT_THAT(o.err, HasSubstr("--cockpit takes generic, panels or virtual, not \"glass\""));
}

TEST(OrbhostRun, ScriptErrorsNameTheScriptLine) {
    ScratchDir out;
    const std::filesystem::path script = out.write("bad.script", "key G\nat 1 jump\n");
    const Outcome o = orbhostWith({"run", "Demo.scn", "--script", script.string(), "--root",
                                   test::hostRoot().string(), "--out", out.path().string()});
    EXPECT_EQ(o.status, 1);
    EXPECT_THAT(o.err, HasSubstr("bad.script:2: unknown command \"jump\""));
}

TEST(OrbhostRun, EveryBrokenInputGivesOneFileLineMessageAndExitOne) {
    ScratchDir dir;
    dir.write("Config/Plain.cfg", "Size = 2\n");
    dir.write("Config/NoModule.cfg", "Size = 2\nModule = Missing\n");
    dir.write("Config/BadMesh.cfg", "MeshName = Broken\n");
    // GEOM announces 3 rows of one kind, but a single row follows before the file ends.
    dir.write("Meshes/Broken.msh", "MSHX1\nGROUPS 1\nGEOM 3 1\n0 0 0\n");
    struct Case {
        const char* name;
        const char* scenario;
        const char* expected;
        const char* planet = nullptr;  // Config/Earth.cfg; null: the build's, "": none
    };
    constexpr const char* plainShip = "BEGIN_SHIPS\nP:Plain\nEND\nEND_SHIPS\n";
    const Case cases[] = {
        {"unterminated ship", "BEGIN_SHIPS\nP:Plain\nSTATUS Landed Earth\n", ".scn:"},
        {"unknown class", "BEGIN_SHIPS\nP:Nowhere\nEND\nEND_SHIPS\n", "Nowhere"},
        {"missing module", "BEGIN_SHIPS\nP:NoModule\nEND\nEND_SHIPS\n", "NoModule.cfg:2:"},
        {"malformed mesh", "BEGIN_SHIPS\nP:BadMesh\nEND\nEND_SHIPS\n", "Broken.msh:"},
        {"no planet", plainShip, "Earth.cfg: no such planet config file", ""},
        {"planet's mass no number", plainShip, "Earth.cfg:2: Mass = 'heavy' is not a number",
         "Size = 6.4e6\nMass = heavy\n"},
        {"planet without a size", plainShip, "Earth.cfg: no Size line", "Mass = 6e24\n"},
    };
    for (const Case& c : cases) {
        // An earlier case may have removed or overwritten Earth.cfg, so the planet is written
        // afresh before the case makes its own change. An empty string removes the file, any other
        // text replaces it, and null leaves it alone.
        test::addPlanet(dir.path());
        if (c.planet && !*c.planet) std::filesystem::remove(dir.path() / "Config" / "Earth.cfg");
        if (c.planet && *c.planet) dir.write("Config/Earth.cfg", c.planet);
        const std::filesystem::path scn = dir.write(std::string(c.name) + ".scn", c.scenario);
        const Outcome o = orbhostWith({"run", scn.string(), "--root", dir.path().string(), "--out",
                                       (dir.path() / "out" / c.name).string(), "--frames", "1"});
        EXPECT_EQ(o.status, 1) << c.name;
        EXPECT_THAT(o.err, HasSubstr(c.expected)) << c.name;
        // One newline means one line of error: a broken input must not set off further messages
        // about what depends on it.
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << c.name << ": " << o.err;
    }
    // This scenario file is never written, so the run must name the missing file itself.
    const Outcome missing =
        orbhostWith({"run", (dir.path() / "none.scn").string(), "--root", dir.path().string(),
                     "--out", (dir.path() / "out").string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_THAT(missing.err, HasSubstr("none.scn"));
}

}  // namespace
