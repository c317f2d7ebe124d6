// orbhost, the command-line host: options, the run, the report.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "error.h"
#include "faults.h"

namespace orbhost {

struct RunOptions {
    std::filesystem::path scenario;
    std::filesystem::path root;  // host folder tree; empty: found next to the program
    std::filesystem::path outDir = "out";
    std::optional<std::filesystem::path> recordFile;  // call log, JSON lines
    /// A call log to answer from: the run must make the recorded calls.
    std::optional<std::filesystem::path> replayFile;
    std::optional<std::filesystem::path> script;  // timed inputs
    /// Frames to run at most; without a limit a run without a script flies
    /// 10 s, a scripted run until its "stop" or the time limit.
    std::optional<long> frames;
    std::optional<double> timeLimitS;  // simulated seconds at most
    double traceRateHz = 10.0;         // trace samples per simulated second
    /// A folder for the browser replay of the run: its page and its data.
    std::optional<std::filesystem::path> replayPage;
    double replayRateHz = 30.0;  // replay samples per simulated second
    std::vector<double> hudAtS;  // HUD pictures at these simulated times
    double hudEveryS = 0.0;      // and every so many simulated seconds; 0: none
    bool sound = true;           // load the sound add-on
    /// The cockpit shown from the start (COCKPIT_GENERIC ...); none: the
    /// camera stays outside until the script takes it in.
    std::optional<int> cockpit;
    /// Replace the log and the call log when they exist (otherwise the run
    /// refuses to start rather than replace them).
    bool replace = false;
    sim::Faults faults;  // failures the host meets, for tests; not on the command line
};

struct Command {
    enum class Kind { Help, Run } kind = Kind::Help;
    RunOptions run;
};

/// Parses the arguments after the program name; errors say which argument is wrong.
sim::Result<Command> parseCommandLine(const std::vector<std::string>& args);

std::string helpText();

/// The host folder tree: the option, else ORBHOST_ROOT, else ../root beside the
/// program, else ./root.
std::filesystem::path findRoot(const std::filesystem::path& option,
                               const std::filesystem::path& programPath);

/// Runs a scenario and writes the outputs; returns the exit status.
int run(const RunOptions& options, std::ostream& out, std::ostream& err);

/// The whole program: parse, dispatch, report.
int main(const std::vector<std::string>& args, const std::filesystem::path& programPath,
         std::ostream& out, std::ostream& err);

}  // namespace orbhost
