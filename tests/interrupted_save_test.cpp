// Nothing lost: orbhost writes each output file under a temporary name and
// renames it into place, so a run that dies while saving leaves the file of
// the run before whole. The kill itself is shown natively: orbhost runs as a
// child process, its final save is held up half-way (its temporary is a pipe
// that takes a few kilobytes and is then read no more), and it is killed
// with SIGKILL.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "host_fixture.h"
#include "orbhost_runner.h"
#include "output_file.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

#if !defined(_WIN32)

/// A scenario whose save outgrows the pipe: the aircraft and many missiles
/// standing about the runway.
std::string bigScenario() {
    std::string text = "BEGIN_ENVIRONMENT\n  System Sol\n  Date MJD 51982.5\nEND_ENVIRONMENT\n";
    text += "BEGIN_SHIPS\nVantor:" + std::string(test::droptankerClass) +
            "\n  STATUS Landed Earth\n  POS -80.6825000 28.5970000\n  HEADING 330.00\nEND\n";
    for (int i = 0; i < 60; ++i)
        text += "M" + std::to_string(i) +
                ":TXV\\T-Q9-Kessling1\n  STATUS Landed Earth\n  POS -80.68" +
                std::to_string(10 + i) + "000 28.5990000\n  HEADING 90.00\nEND\n";
    return text + "END_SHIPS\n";
}

/// orbhost as a child process, its output to /dev/null; killed if the test
/// leaves it running.
class Child {
public:
    explicit Child(const std::vector<std::string>& args);
    ~Child() {
        if (pid_ > 0) kill(pid_, SIGKILL);
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0; }
    bool running() { return waitpid(pid_, &status_, WNOHANG) == 0; }
    /// Its exit status once it ends; -1 when a signal ended it.
    int wait() {
        if (waitpid(pid_, &status_, 0) == pid_) pid_ = -1;
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    }
    void kill9() const { kill(pid_, SIGKILL); }

private:
    pid_t pid_ = -1;
    int status_ = 0;
};

Child::Child(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string program = ORBHOST_PROGRAM;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
}

/// A file descriptor, closed at the end.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) close(fd);
    }
};

TEST(InterruptedSave, ARunKilledWhileSavingLeavesTheScenarioBeforeItWhole) {
    const test::ScratchDir dir;
    const std::filesystem::path scenario = dir.write("Many.scn", bigScenario());
    const std::filesystem::path out = dir.path() / "out";
    const std::filesystem::path saved = out / "final.scn";
    const auto run = [&](const char* frames) {
        return std::vector<std::string>{
            "run",       scenario.string(),
            "--root",    std::filesystem::absolute(test::hostRoot()).string(),
            "--out",     out.string(),
            "--frames",  frames,
            "--no-sound"};
    };

    // The run before: a good scenario.
    Child first(run("10"));
    ASSERT_TRUE(first.started()) << "cannot start " << ORBHOST_PROGRAM;
    ASSERT_EQ(first.wait(), 0);
    const std::string before = readFile(saved);
    ASSERT_GT(before.size(), 8192u) << "the save must outgrow the pipe";

    // The next run saves through a pipe that holds one page and is not read:
    // its writer stops there until it is killed.
    const std::filesystem::path temp = sim::temporaryPath(saved);
    ASSERT_EQ(mkfifo(temp.c_str(), 0600), 0);
    const Descriptor pipe{open(temp.c_str(), O_RDONLY | O_NONBLOCK)};
    ASSERT_GE(pipe.fd, 0);
    const int capacity = fcntl(pipe.fd, F_SETPIPE_SZ, 4096);
    ASSERT_GT(capacity, 0);
    ASSERT_LT(static_cast<std::size_t>(capacity), before.size());

    Child second(run("20"));
    ASSERT_TRUE(second.started());
    int held = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (held < capacity && std::chrono::steady_clock::now() < deadline) {
        ASSERT_TRUE(second.running()) << "the run ended before its save";
        ioctl(pipe.fd, FIONREAD, &held);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(held, capacity) << "the run did not start its save within a minute";
    second.kill9();
    EXPECT_EQ(second.wait(), -1);

    std::string partial(static_cast<std::size_t>(held), '\0');
    ASSERT_EQ(read(pipe.fd, partial.data(), partial.size()), held);
    EXPECT_EQ(partial.rfind("BEGIN_ENVIRONMENT", 0), 0u) << "the kill came in the final save";
    EXPECT_NE(before.substr(0, partial.size()), partial) << "the new save differs from the old";
    EXPECT_EQ(readFile(saved), before) << "the scenario of the run before is not whole";
}

#else

TEST(InterruptedSave, ARunKilledWhileSavingLeavesTheScenarioBeforeItWhole) {
    GTEST_SKIP() << "shown natively: the test holds the save up with a POSIX pipe";
}

#endif

}  // namespace
