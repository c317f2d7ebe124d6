// orbhost and the user's files: it reads only below the host folder's
// Config/ and Modules/ what a scenario names there, writes only into --out
// and the call log, never corrupts or silently replaces a file, and every
// input it refuses gives one clear line and a non-zero exit.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "call_log.h"
#include "files.h"
#include "host_fixture.h"
#include "orbhost_child.h"
#include "orbhost_runner.h"
#include "output_file.h"
#include "text_file.h"

#if !defined(_WIN32)
#include <sys/mount.h>
#include <sys/resource.h>
#include <csignal>
#endif

namespace {

using test::orbhostWith;
using test::Outcome;
using test::readFile;
using test::ScratchDir;
using ::testing::HasSubstr;

/// The demo scenario from the build's host folder, with these arguments.
std::vector<std::string> demoRun(const std::filesystem::path& out,
                                 std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"run",   "Demo.scn",   "--root",    test::hostRoot().string(),
                                     "--out", out.string(), "--no-sound"};
    // Extra arguments follow the fixed ones, so a test can add options such as --script or
    // --frames, but it always flies the build's Demo.scn without sound. Tests that need another
    // scenario or host folder build their own argument list.
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Looks at the direct entries of the folder and not below them, so a test that writes into two
// nested folders has to ask about both. The iterator throws when the folder does not exist, so
// call this after a run or the test itself has made it.
bool hasTemporaries(const std::filesystem::path& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (sim::isTemporaryName(entry.path())) return true;
    return false;
}

// A host folder of the test's own, with the test vessel module in
// Modules/Tests and a copy of it outside the folder, where a name that
// escaped Modules/ would find it.
class Containment : public ::testing::Test {
protected:
    Containment() {
        const std::filesystem::path module =
            sim::moduleLibraryPath(test::hostRoot(), "Tests\\FlightTestBox");
        for (const std::filesystem::path& copy :
             {sim::moduleLibraryPath(root(), "Tests\\FlightTestBox"),
              sim::moduleLibraryPath(dir.path(), "Outside")}) {
            // copy_file makes no folders, so the parents come first. Both calls throw on failure,
            // so a module that was never built fails the test here instead of leaving the refusals
            // to pass with nothing there to load.
            std::filesystem::create_directories(copy.parent_path());
            std::filesystem::copy_file(module, copy);
        }
        // A run needs Config/Earth.cfg. Without it these scenarios would fail for want of a planet
        // and never get to the name under test.
        test::addPlanet(root());
        // A config outside Config/, where a class name that escaped would find it.
        dir.write("root/outside.cfg", "Module = Tests\\FlightTestBox\n");
        // The two files answer different names. From root/Config, "..\outside" would reach
        // root/outside.cfg, and "../../outside" would reach this one, a folder higher.
        dir.write("outside.cfg", "Module = Tests\\FlightTestBox\n");
    }
    std::filesystem::path root() const { return dir.path() / "root"; }

    /// Flies a scenario of one ship of a class in the test's host folder.
    Outcome fly(const std::string& className, const std::string& name) {
        const std::filesystem::path scn =
            dir.write(name + ".scn", "BEGIN_SHIPS\nS:" + className + "\nEND\nEND_SHIPS\n");
        return orbhostWith({"run", scn.string(), "--root", root().string(), "--out",
                            (dir.path() / "out" / name).string(), "--frames", "2", "--no-sound"});
    }

    ScratchDir dir;
};

// A bad name can come in by two ways: the Module line of a class config, or the class of a ship in
// the scenario. The error must point at the line that holds the name, be the whole of stderr, and
// come before any module is loaded.
TEST_F(Containment, ModulesAndClassesThatLeaveTheirFoldersAreRefusedBeforeAnythingLoads) {
    struct Case {
        const char* what;
        const char* module;  // the class config's Module line; null: the class itself
        const char* className;
        const char* message;  // after "file:line: "
    };
    // The table keeps a pointer into this string, so it must live as long as the cases do.
    const std::string absolute = (dir.path() / "Outside").string();
    // Both separators are tried on every platform. The second case goes down into Tests and then
    // up three times, which ends two folders above Modules, so looking for ".." at the start of
    // the name would not catch it.
    const Case cases[] = {
        {"a module up two folders", "../../Outside", "Escape",
         "module '../../Outside' has a '..' part, which leaves Modules; name a file inside "
         "Modules"},
        {"up from a subfolder, Windows notation", "Tests\\..\\..\\..\\Outside", "Escape",
         "module 'Tests\\..\\..\\..\\Outside' has a '..' part, which leaves Modules; name a file "
         "inside Modules"},
        {"an absolute module", absolute.c_str(), "Escape", nullptr},
        {"a module on a drive", "C:\\Outside", "Escape",
         "module 'C:\\Outside' names a drive or a stream, outside Modules; name a file inside "
         "Modules"},
        {"a class up two folders", nullptr, "../../outside",
         "vessel class '../../outside' has a '..' part, which leaves Config; name a file inside "
         "Config"},
        {"a class up one folder", nullptr, "..\\outside",
         "vessel class '..\\outside' has a '..' part, which leaves Config; name a file inside "
         "Config"},
        {"an absolute class", nullptr, "\\outside",
         "vessel class '\\outside' is an absolute name, outside Config; name a file inside Config"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string expected;
        if (c.module) {
            const std::filesystem::path cfg = root() / "Config" / "Escape.cfg";
            dir.write("root/Config/Escape.cfg", std::string("Module = ") + c.module + "\n");
            // An absolute name begins with a drive on Windows, with '/' elsewhere.
#if defined(_WIN32)
            const char* absoluteIs = " names a drive or a stream, outside Modules";
#else
            const char* absoluteIs = " is an absolute name, outside Modules";
#endif
            // Only the absolute module leaves its message null: that text holds the path of this
            // run's scratch folder, so it is put together here.
            expected = cfg.string() + ":1: " +
                       (c.message ? c.message
                                  : "module " + sim::text::inQuotes(c.module) + absoluteIs +
                                        "; name a file inside Modules");
        } else {
            expected = (dir.path() / "case.scn").string() + ":2: " + c.message;
        }
        const Outcome o = fly(c.className, "case");
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.err, expected + "\n");
        // readFile gives an empty string for a file that is not there, so this holds whether or
        // not the run got as far as opening its log.
        EXPECT_THAT(readFile(dir.path() / "out" / "case" / "orbhost.log"),
                    ::testing::Not(HasSubstr("loaded module")));
        // The next case uses the same output folder, and a log left in it would be refused as
        // already existing, which would hide the message under test.
        std::filesystem::remove_all(dir.path() / "out");
    }
}

// From root/Meshes the name leads to the outside.msh written here, so the refusal cannot be
// explained by a missing file. Unlike the module and class messages, this one has no file and line
// in front.
TEST_F(Containment, MeshesThatLeaveTheirFolderAreRefused) {
    dir.write("outside.msh", "MSHX1\nGROUPS 0\n");
    dir.write("root/Config/Escape.cfg", "MeshName = ..\\..\\outside\n");
    const Outcome o = fly("Escape", "mesh");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err,
              "mesh '..\\..\\outside' has a '..' part, which leaves Meshes; name a file inside "
              "Meshes\n");
}

// The counterpart of the refusals: a subfolder and a "." part do not leave the folder and must
// still load. The run prints both names as they were written, with the "." kept.
TEST_F(Containment, NestedNamesThatStayInsideLoad) {
    dir.write("root/Config/Sub/Nested.cfg", "Module = Tests\\.\\FlightTestBox\n");
    const Outcome o = fly("Sub\\Nested", "nested");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_THAT(o.out, HasSubstr("S (Sub\\Nested, module Tests\\.\\FlightTestBox)"));
}

// The script's saves and pictures go into --out and replace none of the
// files the run reads or writes for itself; each is refused at load.
TEST(OrbhostWrites, ScriptSavesStayInTheOutputFolderAndReplaceNoFileOfTheRun) {
    ScratchDir dir;
    const std::filesystem::path out = dir.path() / "out";
    // The scenario is flown from inside the output folder. Anywhere else, a script line "save
    // Flown.scn" could not hit it, and the clash would go untested.
    const std::filesystem::path flown =
        dir.write("out/Flown.scn", readFile(test::hostRoot() / "Scenarios" / "Demo.scn"));
    const std::filesystem::path record = out / "calls.jsonl";
    struct Case {
        const char* line;
        std::string message;
    };
    // The tail starts with the closing quote, so a case supplies the text up to the end of the
    // name and nothing after it.
    const std::string leaves =
        "' has a '..' part, which leaves the output folder (--out); name a "
        "file inside the output folder (--out)";
    const Case cases[] = {
        {"save ../up.scn", "the file name '../up.scn" + leaves},
        {"snapshot sub\\..\\..\\up.png", "the file name 'sub\\..\\..\\up.png" + leaves},
        {"save /tmp/abs.scn",
         "the file name '/tmp/abs.scn' is an absolute name, outside the output folder (--out); "
         "name a file inside the output folder (--out)"},
        {"save Flown.scn", "save Flown.scn would replace the scenario flown (" +
                               (out / "Flown.scn").string() + "); choose another name"},
        {"save orbhost.log", "save orbhost.log would replace the log (" +
                                 (out / "orbhost.log").string() + "); choose another name"},
        {"save calls.jsonl", "save calls.jsonl would replace the call log (" + record.string() +
                                 "); choose another name"},
        {"snapshot trace-Vantor.csv", "snapshot trace-Vantor.csv would replace a vessel's trace (" +
                                          (out / "trace-Vantor.csv").string() +
                                          "); choose another name"},
        {"save final.scn", "save final.scn would replace the final scenario (" +
                               (out / "final.scn").string() + "); choose another name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::filesystem::path script =
            dir.write("writes.script", std::string("at 0.1 key G\n") + c.line + "\nstop\n");
        // With --replace given, the refusal cannot come from an output that exists already. It
        // also shows that --replace does not lift the rule for a script's own saves.
        const Outcome o = orbhostWith({"run", flown.string(), "--root", test::hostRoot().string(),
                                       "--out", out.string(), "--no-sound", "--script",
                                       script.string(), "--record", record.string(), "--replace"});
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.err, script.string() + ":2: " + c.message + "\n");
        EXPECT_FALSE(std::filesystem::exists(out / "final.scn")) << "it flew";
    }
}

// Exit status 2 stands for a command line that cannot be used, here the empty --out. Status 1
// stands for well-formed options that lead to a bad file, folder or script. The whole of stderr is
// compared, so a second line or a changed word fails the case.
TEST(OrbhostRun, HostileInputsGiveOneClearLineAndAFailingExit) {
    ScratchDir dir;
    const std::filesystem::path out = dir.path() / "out";
    const std::filesystem::path missingRoot = dir.path() / "no-such-root";
    const std::filesystem::path empty = dir.write("Empty.scn", "BEGIN_SHIPS\nEND_SHIPS\n");
    const std::filesystem::path binary = dir.write("binary.script",
                                                   "at 1 key G\n\x7f"
                                                   "ELF\x01\x01");
    // This folder serves twice: as the script to read, and as the place for the call log.
    const std::filesystem::path folder = dir.path() / "folder.script";
    std::filesystem::create_directories(folder);
    const auto script = [&](const std::string& name, const std::string& text) {
        return dir.write(name, text).string();
    };
    const std::filesystem::path demo = test::hostRoot() / "Scenarios" / "Demo.scn";
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    // Number parsers such as strtod accept "nan" and "inf", so a script reader has to refuse them
    // by a check of its own. A time of nan would be neither before nor after any moment, since
    // comparisons of order with nan are false.
    const std::string at1 = script("nan.script", "at nan key G\n");
    const std::string inf = script("inf.script", "after 1 throttle inf\n");
    const std::string minusInf = script("when-inf.script", "when Vantor altitude > -inf key G\n");
    const std::string ghost =
        script("ghost.script", "at 0.5 key G\nwhen Ghost altitude > 1 key G\n");
    // The call log aimed at a folder is given --replace, so what is refused there is the kind of
    // target and not the fact that it exists.
    const Case cases[] = {
        {"--out empty",
         {"run", "Demo.scn", "--out", ""},
         2,
         "orbhost: option --out was given an empty value; give it a folder (see orbhost --help)\n"},
        {"--root missing",
         {"run", "Demo.scn", "--root", missingRoot.string(), "--out", out.string()},
         1,
         missingRoot.string() +
             ": the host folder does not exist; give --root the folder that holds Config/, "
             "Meshes/ and Modules/\n"},
        {"a binary script", demoRun(out, {"--script", binary.string()}), 1,
         binary.string() + ":2: binary data (byte 0x7f in column 1); this is not a text file\n"},
        {"a script that is a folder", demoRun(out, {"--script", folder.string()}), 1,
         folder.string() + ": is a folder, not a script file\n"},
        {"nan for a time", demoRun(out, {"--script", at1}), 1,
         at1 + ":1: \"nan\" is not a time in seconds\n"},
        {"inf for a number", demoRun(out, {"--script", inf}), 1,
         inf + ":1: \"inf\" is not a number\n"},
        {"-inf in a condition", demoRun(out, {"--script", minusInf}), 1,
         minusInf + ":1: \"-inf\" is not a number\n"},
        {"a condition on a vessel that is not there", demoRun(out, {"--script", ghost}), 1,
         ghost + ":2: the condition's vessel \"Ghost\" does not exist at 0.50 s, while the line "
                 "waits; name a vessel of the scenario or one released before this line\n"},
        {"a scenario without vessels",
         {"run", empty.string(), "--root", test::hostRoot().string(), "--out", out.string()},
         1,
         empty.string() + ": holds no vessels; add a ship between BEGIN_SHIPS and END_SHIPS\n"},
        {"a call log over the scenario", demoRun(out, {"--record", demo.string()}), 1,
         "the call log (--record) would replace the scenario flown (" + demo.string() +
             "); choose another name\n"},
        {"a call log replacing a folder", demoRun(out, {"--record", folder.string(), "--replace"}),
         1,
         folder.string() +
             ": is not a file but a folder, a device or a pipe, which a run never replaces; "
             "choose the name of a file\n"},
        {"a call log over the log", demoRun(out, {"--record", (out / "orbhost.log").string()}), 1,
         "the call log (--record) would replace the log (" + (out / "orbhost.log").string() +
             "); choose another name\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A final.scn or log from an earlier case would spoil the checks of this one. remove_all
        // does not mind a folder that is not there, as on the first pass.
        std::filesystem::remove_all(out);
        const Outcome o = orbhostWith(c.args);
        EXPECT_EQ(o.status, c.status);
        EXPECT_EQ(o.err, c.err);
        EXPECT_FALSE(std::filesystem::exists(out / "final.scn")) << "it flew";
    }
}

TEST(OrbhostRun, AScriptCutShortByTheTimeLimitSaysWhichLinesWereNeverReached) {
    ScratchDir dir;
    const std::filesystem::path script =
        dir.write("long.script", "at 0.5 key G\nat 100 key G\nstop\n");
    const Outcome o =
        orbhostWith(demoRun(dir.path() / "out", {"--script", script.string(), "--time", "1"}));
    ASSERT_EQ(o.status, 0) << o.err;
    const std::string said =
        "script: 2 lines never reached, from line 2: the run ended at its limit of 1 s first";
    EXPECT_THAT(o.out, HasSubstr("  " + said + "\n"));
    EXPECT_THAT(readFile(dir.path() / "out" / "orbhost.log"), HasSubstr(said + "\n"));
}

// The log and the call log of an earlier run stay unless the run is told
// to replace them; the outputs written whole are replaced in one step.
TEST(OrbhostWrites, TheLogAndCallLogAreReplacedOnlyWhenAsked) {
    ScratchDir dir;
    const std::filesystem::path out = dir.path() / "out";
    const std::filesystem::path record = dir.path() / "calls.jsonl";
    const std::vector<std::string> args = demoRun(out, {"--frames", "2"});
    // This run makes the log that the next one, with the same arguments, must refuse to touch.
    // Comparing the log's content afterwards shows that it was not even emptied or added to.
    ASSERT_EQ(orbhostWith(args).status, 0);
    const std::string log = readFile(out / "orbhost.log");
    const Outcome again = orbhostWith(args);
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err, (out / "orbhost.log").string() +
                             ": exists already, and a run never replaces it unasked; remove it, "
                             "choose another name or folder, or give --replace\n");
    EXPECT_EQ(readFile(out / "orbhost.log"), log);

    // The call log's place is taken by a file orbhost did not write. Finding a recorded call in it
    // later proves that --replace put the new log there.
    dir.write("calls.jsonl", "a file of the user's\n");
    std::vector<std::string> recorded = args;
    recorded.insert(recorded.end(), {"--record", record.string(), "--replace"});
    ASSERT_EQ(orbhostWith(recorded).status, 0);
    EXPECT_THAT(readFile(record), HasSubstr("\"ovcInit\""));
    // The call log lies beside the output folder and not in it, and hasTemporaries does not look
    // into subfolders, so both folders are checked.
    EXPECT_FALSE(hasTemporaries(out));
    EXPECT_FALSE(hasTemporaries(dir.path()));
}

// Two runs into one folder: the second stops at once and names the lock and
// the run that holds it; once that run is gone the folder is free.
TEST(OrbhostWrites, ASecondRunIntoTheSameFolderFailsAtOnce) {
    ScratchDir dir;
    const std::filesystem::path out = dir.path() / "out";
    // The first run is a child process because orbhostWith runs orbhost inside the test and
    // returns only when it is done. The long time limit keeps the child flying while the second
    // run tries the folder.
    test::Child first(demoRun(out, {"--time", "100000", "--trace-rate", "0"}));
    ASSERT_TRUE(first.started());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The log's appearance is taken as the sign that the first run holds the folder, so the test
    // relies on the lock being taken by then. Checking that the child still runs reports an early
    // end at once instead of after 60 seconds.
    while (!std::filesystem::exists(out / "orbhost.log")) {
        ASSERT_TRUE(first.running()) << "the first run ended before it began to fly";
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The first run's log is already there, so without --replace the second could be refused for
    // that reason instead of for the lock.
    const Outcome second = orbhostWith(demoRun(out, {"--frames", "2", "--replace"}));
    EXPECT_TRUE(first.running());
    EXPECT_EQ(second.status, 1);
    // The process number is not known here, so the message is matched in two parts, before and
    // after it.
    EXPECT_THAT(second.err, HasSubstr((out / "orbhost.lock").string() +
                                      ": the output folder is in use by another run (orbhost "
                                      "process "));
    EXPECT_THAT(second.err, HasSubstr("); wait for it to end or choose another --out\n"));
    // The lock must not outlive its holder, even one that was killed. The killed run's log does
    // stay behind, which is why the third run needs --replace too.
    ASSERT_TRUE(first.kill());
    const Outcome third = orbhostWith(demoRun(out, {"--frames", "2", "--replace"}));
    EXPECT_EQ(third.status, 0) << third.err;
}

// A run killed while it records leaves the calls recorded until then, each
// line whole.
TEST(OrbhostWrites, AKilledRecordingKeepsWholeLines) {
    ScratchDir dir;
    const std::filesystem::path record = dir.path() / "calls.jsonl";
    test::Child run(demoRun(dir.path() / "out", {"--time", "100000", "--trace-rate", "0",
                                                 "--record", record.string()}));
    ASSERT_TRUE(run.started());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::error_code ec;
    // While the file is missing, file_size returns the largest value of its type and sets ec, so
    // the size test alone would end the loop at once. The "|| ec" keeps it waiting. The size is
    // read first, because that call also clears ec on success. The goal is 1,048,576 bytes.
    while (std::filesystem::file_size(record, ec) < (1u << 20) || ec) {
        ASSERT_TRUE(run.running()) << "the run ended before it recorded a megabyte";
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(run.kill());
    // The system may stop a write of the run's part way, so the last line
    // can be cut short; every line before it is whole.
    const std::string text = readFile(record);
    // A cut last line has no newline, so counting newlines counts whole lines: "a\nb\nc" gives
    // two. The reader must return exactly that many records and report the remainder through
    // cutShort. The loop above waited for a megabyte, so text is not empty when back() is called.
    const std::size_t wholeLines =
        static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    const sim::Result<sim::CallLogFile> log = sim::readCallLog(record);
    ASSERT_TRUE(log) << log.error().text();
    EXPECT_GT(log->records.size(), 1000u);
    EXPECT_EQ(log->records.size(), wholeLines);
    EXPECT_EQ(log->cutShort, text.back() != '\n');
}

#if defined(_WIN32)

// The three tests skipped here bear the same names as those in the other branch, so a Windows
// report shows them as skipped with a reason instead of lacking them.
TEST(OrbhostWrites, LinksPlantedInTheOutputFolderAreNeverFollowed) {
    GTEST_SKIP() << "symbolic links need privileges on Windows";
}

TEST(OrbhostWrites, AFullDiskLeavesThePreviousFilesAndNoTemporaries) {
    GTEST_SKIP() << "Windows has no file-size limit to set or tmpfs to mount";
}

TEST(OrbhostWrites, TracesOfMoreVesselsThanOpenFilesAndOfNamesThatCollide) {
    GTEST_SKIP() << "Windows has no limit of open files to lower";
}

#else

// Four names the run writes are links to a file of the user's. Writing through a link would change
// that file, so --replace has to put a new file in the link's place. The victim is read after both
// runs and so covers the refused one as well.
TEST(OrbhostWrites, LinksPlantedInTheOutputFolderAreNeverFollowed) {
    ScratchDir dir;
    const std::filesystem::path out = dir.path() / "out";
    const std::filesystem::path victim = dir.write("victim.txt", "the user's file\n");
    std::filesystem::create_directories(out);
    for (const char* name : {"final.scn", "trace-Vantor.csv", "flight.png", "orbhost.log"})
        std::filesystem::create_symlink(victim, out / name);
    const std::vector<std::string> args = demoRun(out, {"--frames", "2"});
    const Outcome refused = orbhostWith(args);
    EXPECT_EQ(refused.status, 1);
    EXPECT_THAT(refused.err, HasSubstr("orbhost.log: exists already"));
    const Outcome replaced = orbhostWith(demoRun(out, {"--frames", "2", "--replace"}));
    ASSERT_EQ(replaced.status, 0) << replaced.err;
    EXPECT_EQ(readFile(victim), "the user's file\n");
    for (const char* name : {"final.scn", "trace-Vantor.csv", "flight.png", "orbhost.log"})
        EXPECT_FALSE(std::filesystem::is_symlink(out / name)) << name;
    // is_symlink is also false for a name that does not exist, so reading the log shows that a
    // real file took the link's place.
    EXPECT_THAT(readFile(out / "orbhost.log"), HasSubstr("loaded module"));
}

/// Sets a resource limit for the life of the object, and back.
class Limit {
public:
    Limit(int resource, rlim_t soft) : resource_(resource) {
        // The old limits are kept and only the soft one is changed. A process may raise its soft
        // limit again up to the hard one, but without privileges it could not undo a lowered hard
        // limit.
        getrlimit(resource_, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = soft;
        setrlimit(resource_, &lowered);
    }
    ~Limit() { setrlimit(resource_, &saved_); }
    // A copy would put the old limit back when it died, while the first object was still meant to
    // hold it down.
    Limit(const Limit&) = delete;
    Limit& operator=(const Limit&) = delete;

private:
    int resource_;
    rlimit saved_{};
};

/// A run that fills its disk: the trace cannot be written. The run fails
/// naming the trace and the reason; the final scenario of the run before is
/// as it was and no temporary is left.
void expectFullDiskFailure(const std::filesystem::path& out, const char* reason,
                           const std::function<Outcome()>& run) {
    // The run comes in as a function so that a limit set inside it is gone before the checks read
    // files. The caller must first have written final.scn with the text compared below.
    const Outcome o = run();
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, (out / "trace-Vantor.csv").string() + ": cannot be written: " + reason +
                         "; free some space or choose another --out\n");
    EXPECT_EQ(readFile(out / "final.scn"), "the scenario of the run before\n");
    EXPECT_FALSE(hasTemporaries(out));
    EXPECT_FALSE(std::filesystem::exists(out / "trace-Vantor.csv"));
}

TEST(OrbhostWrites, AFullDiskLeavesThePreviousFilesAndNoTemporaries) {
    // The demo flies 60 frames a second, so 3000 frames are 50 s, and 60 samples a second make
    // about 3000 trace lines. Within 64 KiB that would leave less than 22 bytes a line, too few
    // for the trace's columns.
    const std::vector<std::string> more = {"--frames", "3000", "--trace-rate", "60", "--replace"};
    {
        SCOPED_TRACE("a file-size limit");
        ScratchDir dir;
        const std::filesystem::path out = dir.path() / "out";
        dir.write("out/final.scn", "the scenario of the run before\n");
        // As orbhost's own main does: a write past the limit fails, no signal.
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        expectFullDiskFailure(out, "File too large", [&] {
            // The limit holds for the whole test process, since orbhostWith runs orbhost in it. It
            // ends with this lambda, after the outcome is made.
            const Limit limit(RLIMIT_FSIZE, 64 * 1024);
            return orbhostWith(demoRun(out, more));
        });
        std::signal(SIGXFSZ, previous);
    }
    ScratchDir dir;
    const std::filesystem::path out = dir.path() / "out";
    std::filesystem::create_directories(out);
    // Mounting needs privileges that many test machines do not give. A skip here does not undo the
    // first half, whose failures would still count.
    if (mount("tmpfs", out.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "a small tmpfs cannot be mounted here (" << std::strerror(errno)
                     << "); the file-size limit stood in for a full disk";
    SCOPED_TRACE("a full tmpfs");
    // Written after the mount, because a mounted file system hides what the folder held before.
    dir.write("out/final.scn", "the scenario of the run before\n");
    expectFullDiskFailure(out, "No space left on device",
                          [&] { return orbhostWith(demoRun(out, more)); });
    // The mount must go before dir is destroyed, since a folder in use as a mount point cannot be
    // removed. The checks before it are EXPECTs, so a failed one still gets here.
    umount(out.c_str());
}

TEST(OrbhostWrites, TracesOfMoreVesselsThanOpenFilesAndOfNamesThatCollide) {
    ScratchDir dir;
    test::addPlanet(dir.path());
    dir.write("Config/Plain.cfg", "Size = 2\n");
    // These three names differ but give the same trace name, A_1, so the second and third files
    // get -2 and -3 in the order of the scenario.
    std::string ships = "A.1:Plain\nEND\nA_1:Plain\nEND\nA,1:Plain\nEND\n";
    constexpr int vessels = 120;
    for (int i = 0; i < vessels; ++i)
        ships += "P" + std::to_string(i) + ":Plain\nEND\n";
    const std::filesystem::path scn =
        dir.write("Many.scn", "BEGIN_SHIPS\n" + ships + "END_SHIPS\n");
    const std::filesystem::path out = dir.path() / "out";
    Outcome o;
    {
        // There are 123 vessels and at most 48 files may be open, so the run cannot keep a trace
        // open for each. The limit is lifted at the end of the block, before the test opens files
        // itself.
        const Limit limit(RLIMIT_NOFILE, 48);
        o = orbhostWith({"run", scn.string(), "--root", dir.path().string(), "--out", out.string(),
                         "--frames", "30", "--trace-rate", "60", "--no-sound"});
    }
    ASSERT_EQ(o.status, 0) << o.err;
    for (const char* file : {"trace-A_1.csv", "trace-A_1-2.csv", "trace-A_1-3.csv", "trace-P0.csv",
                             "trace-P119.csv"}) {
        const std::string trace = readFile(out / file);
        // 30 frames are half a second, which at 60 samples a second gives 30 samples and one for
        // the start. With the header line that makes 32.
        EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 1 + 31) << file;
        EXPECT_THAT(o.out, HasSubstr("  trace: " + (out / file).string() + "\n"));
    }
    EXPECT_FALSE(hasTemporaries(out));
}

#endif

}  // namespace
