// Nothing lost: orbhost writes each output file under a temporary name and
// renames it into place, so a run that dies while saving leaves the file of
// the save before whole, and the temporary it leaves is removed by the next
// run into the folder. The kill is real, natively and on Windows alike: orbhost runs as
// a child process that saves one scenario over and over, and is killed
// outright (SIGKILL, TerminateProcess) the moment its temporary shows that a
// save is under way.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "files.h"
#include "host_fixture.h"
#include "orbhost_child.h"
#include "orbhost_runner.h"
#include "output_file.h"

namespace {

using test::Child;
using test::orbhostProgram;
using test::readFile;

/// A temporary of `file` in its folder, if one is there.
std::optional<std::filesystem::path> temporaryOf(const std::filesystem::path& file) {
    std::error_code ec;
    const std::string prefix = file.filename().string() + ".";
    for (std::filesystem::directory_iterator it(file.parent_path(), ec), end; !ec && it != end;
         it.increment(ec))
        if (sim::isTemporaryName(it->path()) && it->path().filename().string().starts_with(prefix))
            return it->path();
    return std::nullopt;
}

/// The aircraft and some missiles standing about the runway: a save of many
/// lines.
std::string bigScenario(int missiles) {
    std::string text = "BEGIN_ENVIRONMENT\n  System Sol\n  Date MJD 51982.5\nEND_ENVIRONMENT\n";
    text += "BEGIN_SHIPS\nVantor:" + std::string(test::droptankerClass) +
            "\n  STATUS Landed Earth\n  POS -80.6825000 28.5970000\n  HEADING 330.00\nEND\n";
    for (int i = 0; i < missiles; ++i)
        text += "M" + std::to_string(i) +
                ":TXV\\T-Q9-Kessling1\n  STATUS Landed Earth\n  POS -80.68" +
                std::to_string(100 + i) + "00 28.5990000\n  HEADING 90.00\nEND\n";
    return text + "END_SHIPS\n";
}

/// Whether a saved scenario is whole: it reads as a scenario, holds every
/// vessel and ends where a save ends.
::testing::AssertionResult isWholeSave(const std::filesystem::path& file, std::size_t vessels) {
    const std::string text = readFile(file);
    if (text.empty()) return ::testing::AssertionFailure() << file << " is missing or empty";
    sim::Result<sim::Scenario> scenario = sim::parseScenario(text, file.string());
    if (!scenario) return ::testing::AssertionFailure() << scenario.error().text();
    if (scenario->ships.size() != vessels)
        return ::testing::AssertionFailure()
               << file << " holds " << scenario->ships.size() << " of " << vessels << " vessels";
    if (!text.ends_with("\nEND_SHIPS\n"))
        return ::testing::AssertionFailure() << file << " does not end with END_SHIPS";
    return ::testing::AssertionSuccess();
}

TEST(InterruptedSave, ARunKilledWhileSavingLeavesTheScenarioBeforeItWhole) {
    const test::ScratchDir dir;
    constexpr int missiles = 60;
    const std::filesystem::path scenario = dir.write("Many.scn", bigScenario(missiles));
    // Saves back to back, more than a run makes before it is killed.
    std::string saves;
    for (int i = 0; i < 2000; ++i)
        saves += "save snap.scn\n";
    const std::filesystem::path script = dir.write("saves.script", saves);
    const std::filesystem::path out = dir.path() / "out";
    const std::filesystem::path saved = out / "snap.scn";
    // A run killed before left its temporary (of a process id no run here
    // has): the next run into the folder removes it.
    const std::filesystem::path stale = dir.write("out/snap.scn.1-1.tmp", bigScenario(5));
    const std::vector<std::string> args{
        "run",        scenario.string(),
        "--script",   script.string(),
        "--root",     std::filesystem::absolute(test::hostRoot()).string(),
        "--out",      out.string(),
        "--frames",   "1",
        "--no-sound", "--replace"};

    // A run killed the moment its temporary shows is stopped mid-save most
    // times: nearly always natively, more than four times in ten on one busy
    // core, less often under wine. Fresh runs are killed until a few were
    // stopped mid-save; thirty leave the chance of none natively below one in
    // a million.
    constexpr int wanted = 5, attempts = 30;
    std::minstd_rand random(2024);
    int midSave = 0, kills = 0;
    for (; kills < attempts && midSave < wanted; ++kills) {
        std::filesystem::remove(saved);
        Child child(args);
        ASSERT_TRUE(child.started()) << "cannot start " << orbhostProgram();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!std::filesystem::exists(saved)) {
            ASSERT_TRUE(child.running()) << "orbhost ended before its first save";
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no save within a minute";
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A varied number of saves later, the first moment one is under way
        // (or, should none show within the watch, whatever the moment).
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 10000));
        const auto watchEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        while (!temporaryOf(saved) && std::chrono::steady_clock::now() < watchEnd) {
            // A tight watch: a save keeps its temporary for only part of its time.
        }
        ASSERT_TRUE(child.kill()) << "orbhost finished its saves before it was killed";
        // A temporary of this run's own shows that a save was under way.
        if (temporaryOf(saved)) ++midSave;
        ASSERT_TRUE(isWholeSave(saved, 1 + missiles)) << "after kill " << kills + 1;
        EXPECT_FALSE(std::filesystem::exists(stale)) << "a killed run's temporary is left";
    }
#ifdef _WIN32
    // Under wine a kill takes long enough that a busy machine may finish the
    // save it caught every time; every kill above still left a whole file.
    if (midSave == 0)
        GTEST_SKIP() << "none of " << kills << " kills came while a save was under way";
#endif
    EXPECT_GE(midSave, 1) << "none of " << kills << " kills came while a save was under way";
}

}  // namespace
