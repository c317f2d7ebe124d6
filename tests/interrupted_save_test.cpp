// Nothing lost: orbhost writes each output file under a temporary name and
// renames it into place, so a run that dies while saving leaves the file of
// the save before whole, and the temporary it leaves is replaced by the next
// run's save. The kill is real, natively and on Windows alike: orbhost runs as
// a child process that saves one scenario over and over, and is killed
// outright (SIGKILL, TerminateProcess) the moment its temporary shows that a
// save is under way.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "files.h"
#include "host_fixture.h"
#include "orbhost_runner.h"
#include "output_file.h"

#if defined(_WIN32)
#include "platform.h"  // windows.h, as the host interface has it
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;
#endif

namespace {

using test::readFile;

TEST(OutputFile, AWriteThatFailsLeavesTheOldFileAsItWas) {
    const test::ScratchDir dir;
    const std::filesystem::path file = dir.write("final.scn", "the old scenario\n");
    // A folder where the temporary would go: it cannot be written.
    std::filesystem::create_directory(sim::temporaryPath(file));
    const sim::Status s = sim::writeTextFile(file, "the new scenario\n");
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().file, sim::temporaryPath(file).string()) << s.error().text();
    EXPECT_EQ(readFile(file), "the old scenario\n");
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

/// orbhost as a child process, its output to the null device; killed if the
/// test leaves it running.
class Child {
public:
    explicit Child(const std::vector<std::string>& args);
    ~Child() { kill(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const;
    bool running();
    /// Ends it at once, as a crash would, with no chance to finish a write;
    /// true when it was still running until then.
    bool kill();

private:
#if defined(_WIN32)
    // The status TerminateProcess gives it, none of orbhost's own.
    static constexpr UINT killedStatus = 137;
    HANDLE process_ = nullptr;
#else
    pid_t pid_ = -1;
#endif
};

/// orbhost itself. The cross build names it without a drive; under wine the
/// current drive is the one that holds the Unix tree, as for every path the
/// tests are given.
std::filesystem::path orbhostProgram() {
    return std::filesystem::absolute(ORBHOST_PROGRAM);
}

#if defined(_WIN32)

/// An argument as the C runtime's command-line parser reads it back.
std::wstring quoted(const std::wstring& arg) {
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled and the quote escaped.
        if (c == L'"') backslashes = 2 * backslashes + 1;
        out.append(backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(2 * backslashes, L'\\');
    return out + L"\"";
}

Child::Child(const std::vector<std::string>& args) {
    const std::wstring program = orbhostProgram().wstring();
    std::wstring commandLine = quoted(program);
    for (const std::string& a : args)
        commandLine += L" " + quoted(std::filesystem::path(a).wstring());
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE null =
        CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inherited, OPEN_EXISTING, 0, nullptr);
    if (null == INVALID_HANDLE_VALUE) return;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = null;
    PROCESS_INFORMATION info{};
    if (CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                       nullptr, &startup, &info)) {
        CloseHandle(info.hThread);
        process_ = info.hProcess;
    }
    CloseHandle(null);
}

bool Child::started() const {
    return process_ != nullptr;
}

bool Child::running() {
    return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
}

bool Child::kill() {
    if (!process_) return false;
    TerminateProcess(process_, killedStatus);
    WaitForSingleObject(process_, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process_, &status);
    CloseHandle(process_);
    process_ = nullptr;
    return status == killedStatus;
}

#else

Child::Child(const std::vector<std::string>& args) {
    std::string program = orbhostProgram().string();
    std::vector<std::string> copies = args;
    std::vector<char*> argv{program.data()};
    for (std::string& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
}

bool Child::started() const {
    return pid_ > 0;
}

bool Child::running() {
    if (pid_ <= 0) return false;
    if (waitpid(pid_, nullptr, WNOHANG) == 0) return true;
    pid_ = -1;  // reaped: the id may belong to another process now
    return false;
}

bool Child::kill() {
    if (pid_ <= 0) return false;
    ::kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

#endif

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
    const std::filesystem::path temp = sim::temporaryPath(saved);
    // A run killed before, with more vessels, left its temporary: the first
    // save here replaces it and keeps nothing of it, not even its tail.
    const std::string larger = bigScenario(5 * missiles);
    const std::string stale = larger.substr(0, larger.size() * 3 / 4);
    dir.write("out/snap.scn.tmp", stale);
    const std::vector<std::string> args{
        "run",       scenario.string(),
        "--script",  script.string(),
        "--root",    std::filesystem::absolute(test::hostRoot()).string(),
        "--out",     out.string(),
        "--frames",  "1",
        "--no-sound"};

    // A run killed the moment its temporary shows is stopped mid-save most
    // times: nearly always natively and under wine, more than four times in
    // ten on one busy core. Fresh runs are killed until a few were stopped
    // mid-save; thirty leave the chance of none below one in a million.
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
        while (!std::filesystem::exists(temp) && std::chrono::steady_clock::now() < watchEnd) {
            // A tight watch: a save keeps its temporary for only part of its time.
        }
        ASSERT_TRUE(child.kill()) << "orbhost finished its saves before it was killed";
        // A temporary of this run's own shows that a save was under way.
        if (std::filesystem::exists(temp) && readFile(temp) != stale) ++midSave;
        ASSERT_TRUE(isWholeSave(saved, 1 + missiles)) << "after kill " << kills + 1;
    }
    ASSERT_GT(stale.size(), readFile(saved).size()) << "the stale temporary must outgrow a save";
    EXPECT_GE(midSave, 1) << "none of " << kills << " kills came while a save was under way";
}

}  // namespace
