/*
 * Turns orbhost's arguments into a flight and an exit status. The command line is parsed into
 * options, then a run goes through four stages: it is prepared, flown, written out and reported,
 * each stage starting only if the one before left no error. The stages share one Run object, whose
 * members are filled during preparation in the order they depend on each other. Errors travel back
 * as values and are printed in one place, with status 1 for a failed run and 2 for bad usage.
 * Paths the run would overwrite are compared with its own files before anything is opened or
 * flown.
 */
#include "orbhost_app.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <limits>
#include <map>
#include <ostream>
#include <system_error>

#include "files.h"
#include "flight_recorder.h"
#include "hud_render.h"
#include "hud_snapshots.h"
#include "output_file.h"
#include "plot.h"
#include "replay_writer.h"
#include "script.h"
#include "sim.h"

namespace orbhost {

namespace {

// The error names no file and no line, because it concerns the command line itself. It comes out
// of parseCommandLine, which main answers with exit status 2.
sim::Error usage(const std::string& message) {
    return sim::Error{"", 0, message + " (see orbhost --help)"};
}

// The path as given wins over one of the same name under the root's Scenarios folder. When neither
// exists the given path comes back unchanged, so the failure to load it is about the path the user
// typed.
std::filesystem::path scenarioPath(const std::filesystem::path& given,
                                   const std::filesystem::path& root) {
    if (std::filesystem::exists(given) || given.is_absolute()) return given;
    const std::filesystem::path underRoot = root / "Scenarios" / given;
    return std::filesystem::exists(underRoot) ? underRoot : given;
}

/// A comma-separated list of simulated times, s.
sim::Status parseTimes(const std::string& list, std::vector<double>& times) {
    // The bound is <= so that a trailing comma is seen: in "1,2," the last item starts at 4, the
    // list's size, and is empty, which the number check refuses. For "5,10" the items start at 0
    // and 2, then start becomes 5 and the loop ends.
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        double t = 0.0;
        auto [end, ec] = std::from_chars(list.data() + start, list.data() + comma, t);
        // The whole item must be a number: "5s" stops short of the comma, and from_chars skips no
        // blanks, so "5, 10" is refused too. Written as !(t >= 0.0), the test also turns away
        // "nan", which from_chars reads and which t < 0.0 would let pass.
        if (ec != std::errc() || end != list.data() + comma || !(t >= 0.0))
            return usage("--hud-at takes simulated times in seconds separated by commas, not \"" +
                         list + "\"");
        times.push_back(t);
        start = comma + 1;
    }
    return sim::Ok{};
}

constexpr long defaultFrames = 600;          // 10 s at 60 frames per second
constexpr double scriptTimeLimitS = 3600.0;  // a script that never stops

/// The first difference a replay met, as the run's error.
sim::Status replayed(const sim::Sim& sim) {
    if (const std::optional<sim::Error>& failure = sim.calls.replayFailure()) return *failure;
    return sim::Ok{};
}

// An explicit --frames holds in any run. Without it, a script or --time leaves the frames
// unlimited, so that only a plain run falls back to the 600 frames.
long frameLimit(const RunOptions& o, bool scripted) {
    return o.frames ? *o.frames : (scripted || o.timeLimitS ? LONG_MAX : defaultFrames);
}

// This limit holds together with the frame limit, and whichever is reached first ends the flight.
// A script run with --frames 100000 therefore still stops at 3600 simulated seconds unless --time
// says otherwise, while a run without script or --time has no limit in time.
double timeLimitS(const RunOptions& o, bool scripted) {
    return o.timeLimitS ? *o.timeLimitS
           : scripted   ? scriptTimeLimitS
                        : std::numeric_limits<double>::infinity();
}

/// The limit a scripted run ended at, for the summary.
std::string limitReached(const sim::Sim& sim, const RunOptions& o) {
    char text[64];
    // Frames are tested first, so they are named when both limits were reached together. With
    // --frames 100 the text is "100 frames"; a script left to its default time ends with "3600 s".
    if (sim.frameCount() >= frameLimit(o, true))
        std::snprintf(text, sizeof text, "%ld frames", sim.frameCount());
    else
        std::snprintf(text, sizeof text, "%g s", timeLimitS(o, true));
    return text;
}

/// What a run reads and writes for its own purposes, which the files it
/// writes on request (the script's saves and pictures, the call log) must
/// not replace.
class RunFiles {
public:
    // Takes the scenario's path as resolved by scenarioPath, not as typed, since that is the file
    // to protect. The call log stays out of own_ because its own path goes through free() as well
    // and would then be found to clash with itself.
    RunFiles(const RunOptions& o, const std::filesystem::path& scenario) : out_(o.outDir) {
        own_ = {{scenario, "the scenario flown"},
                {o.outDir / "orbhost.log", "the log"},
                {o.outDir / "final.scn", "the final scenario"},
                {o.outDir / "flight.png", "the plot"},
                {o.outDir / sim::FolderLock::fileName, "the output folder's lock"}};
        if (o.script) own_.emplace_back(*o.script, "the script");
        if (o.replayFile) own_.emplace_back(*o.replayFile, "the recording replayed");
        if (o.recordFile) record_ = *o.recordFile;
    }

    /// Whether `file`, written as `what`, leaves every file of the run alone.
    sim::Status free(const std::filesystem::path& file, const std::string& what,
                     bool callLogToo = false) const {
        // Both sides are brought to a normal form, so that two spellings of one path, such as
        // out/final.scn and out/x/../final.scn, count as the same file.
        const std::filesystem::path f = normal(file);
        for (const auto& [own, name] : own_)
            if (f == normal(own)) return taken(file, what, name);
        if (callLogToo && record_ && f == normal(*record_))
            return taken(file, what, "the call log");
        // The traces' names depend on vessels not loaded yet, so the whole pattern is reserved,
        // but only directly in the output folder: out/trace-a.csv is refused and
        // out/sub/trace-a.csv is not.
        const std::string leaf = f.filename().string();
        if (f.parent_path() == normal(out_) && leaf.starts_with("trace-") && leaf.ends_with(".csv"))
            return taken(file, what, "a vessel's trace");
        return sim::Ok{};
    }

    /// The replay's folder: not the output folder itself, nor a file of the
    /// run, nor the folder the built page is copied from.
    sim::Status replayFolder(const std::filesystem::path& dir,
                             const std::filesystem::path& page) const {
        // Only the very same folder is refused here. One inside the output folder passes, as the
        // help text promises, provided it is not the path of one of the run's files or of the call
        // log.
        const std::string what = "the replay folder (--replay-page)";
        if (normal(dir) == normal(out_))
            return sim::Error{"", 0,
                              what + " is the output folder itself (" + dir.string() +
                                  "); give it a folder of its own, such as " +
                                  (out_ / "replay").string()};
        if (normal(dir) == normal(page))
            return sim::Error{"", 0,
                              what + " is where the built page is kept (" + dir.string() +
                                  "); give it a folder of its own"};
        return free(dir, what, true);
    }

    /// The script's saves and pictures: inside --out, replacing no file of the run.
    sim::Status checkWrites(const sim::Script& script) const {
        // Needs every save and snapshot line to hold a file name as its second word, which is read
        // here without a check.
        for (const sim::ScriptLine& line : script.lines) {
            const std::string& command = line.command[0];
            if (command != "save" && command != "snapshot") continue;
            const std::string& name = line.command[1];
            // The name must prove to stay inside before it is joined to the output folder, and
            // only then is it compared with the run's files.
            sim::Status s = sim::staysInside(name, "the file name", "the output folder (--out)");
            if (s) s = free(out_ / name, command + " " + name, true);
            // The checks know nothing of the script, so their message is wrapped anew with the
            // script's file and the line that asked for the write.
            if (!s) return sim::Error{script.file, line.line, s.error().message};
        }
        return sim::Ok{};
    }

private:
    // Works for files that do not exist yet, as most outputs do not: weakly_canonical resolves
    // links in the part that exists and tidies the rest as text. If the file system gives an
    // error, the path is compared by its text alone rather than failing the check.
    static std::filesystem::path normal(const std::filesystem::path& p) {
        std::error_code ec;
        const std::filesystem::path n = std::filesystem::weakly_canonical(p, ec);
        return ec ? p.lexically_normal() : n;
    }
    static sim::Status taken(const std::filesystem::path& file, const std::string& what,
                             const std::string& own) {
        return sim::Error{
            "", 0,
            what + " would replace " + own + " (" + file.string() + "); choose another name"};
    }

    std::filesystem::path out_;
    // Each path with the words that name it in a message, so that a refusal says what would have
    // been replaced.
    std::vector<std::pair<std::filesystem::path, std::string>> own_;
    // Apart from own_, and compared only when free() is asked for the call log too.
    std::optional<std::filesystem::path> record_;
};

}  // namespace

// The defaults are spelled out by hand in this text. A change to defaultFrames, scriptTimeLimitS
// or the list of options in parseCommandLine needs one here as well.
std::string helpText() {
    return R"(orbhost: the headless host for Orbiter vessel modules.

usage:
  orbhost run SCENARIO [options]   load SCENARIO, fly it headless, write the results
  orbhost --help                   show this text

SCENARIO is a scenario file; a relative name not found from the current folder
is looked up under the host folder's Scenarios/.

options of run:
  --script FILE   apply the timed and conditional inputs of FILE (keys,
                  throttle, stick, nav modes, camera, HUD, focus, time
                  acceleration, saves, pins); see the demo's Demo.script
  --frames N      frames to run at most, at 60 frames per second (default:
                  600 without a script; with one, until its "stop")
  --time S        simulated seconds to run at most (a scripted run stops
                  after an hour unless told otherwise)
  --trace-rate HZ trace samples per simulated second (default 10; 0: none)
  --out DIR       folder for the outputs (default ./out): a trace per vessel
                  (trace-NAME.csv), a plot of the flight (flight.png), the
                  final scenario (final.scn), the scenarios the script saves
                  and the host's log (orbhost.log)
  --record FILE   write every host call the modules make, and every callback
                  the host makes into them, to FILE, one JSON object a line:
                  frame, vessel, kind, call, arguments, result (README: the
                  call log); written as the run goes, so a killed run keeps
                  what it recorded; an existing FILE is replaced only with
                  --replace
  --replay-page DIR
                  write a replay of the run for the browser into DIR (inside
                  --out or a folder of its own): DIR/index.html opens from
                  the folder with no server and shows the vessels flying,
                  their animations, the events and the focus vessel's HUD
                  text; its data grow as the run goes (README: the replay in
                  the browser)
  --replay-rate HZ  replay samples per simulated second (default 30)
  --replay FILE   answer every query from the call log FILE (one --record
                  wrote) and check that the run makes the same calls in the
                  same order with the same arguments; the first call that
                  differs stops the run with its line in FILE (exit status 1)
  --root DIR      the host folder with Config/, Meshes/, Modules/, Sound/
                  (default: $ORBHOST_ROOT, else ../root beside the program)
  --hud-at T,T..  write a picture of the focus vessel's HUD into the output
                  folder at each simulated time T (s), named by the time
                  (hud-0012.50s.png); the script's "snapshot FILE" writes one
  --hud-every S   a HUD picture every S simulated seconds, from the start
  --no-sound      run without the sound add-on (Modules/Plugin/OrbiterSound):
                  the vessels find no add-on and play nothing
  --replace       replace the log and the call log of an earlier run (without
                  it a run stops at once rather than replace them); the other
                  outputs are always replaced, each in one step
  --cockpit MODE  show the focus vessel's cockpit from the start, MODE
                  generic, panels or virtual: in the virtual cockpit the
                  vessel's clbkLoadVC registers its displays; the HUD is
                  drawn every frame (the script's "camera inside" does the
                  same later)

orbhost reads the scenario, the script, the file --replay names and the host
folder (--root): the class configs under its Config/, the modules under its
Modules/, the meshes and sounds under Meshes/ and Sound/; names that would
lead out of these folders are refused. It writes only into the --out folder,
the folder --replay-page names and the file --record names. A run holds the
lock of each folder it writes (orbhost.lock) while it writes there: a second
run into the same folder stops at once.

exit status: 0 on success, 1 when the scenario or a file it needs is missing
or malformed (one line file:line: problem on standard error), 2 on bad usage.
)";
}

// Reads from left to right and stops at the first mistake, so a bad option before --help is
// reported and one after it is not. An option given twice keeps its last value, except --hud-at,
// whose times add up. Only the form of the values is judged here; whether files and folders exist
// is left to the run.
sim::Result<Command> parseCommandLine(const std::vector<std::string>& args) {
    Command cmd;
    // The command goes back as it was constructed; it becomes a run only below, once the first
    // word has proved to be "run".
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") return cmd;
    if (args[0] != "run") return usage("unknown command \"" + args[0] + "\"");
    cmd.kind = Command::Kind::Run;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            cmd.kind = Command::Kind::Help;
            return cmd;
        }
        // An option with a value must appear both in this list and in the chain of branches below.
        // The chain's last branch is --root without a test of its own, so an option listed here
        // but given no branch would set the host folder.
        const bool takesValue = a == "--frames" || a == "--out" || a == "--record" ||
                                a == "--replay" || a == "--root" || a == "--script" ||
                                a == "--time" || a == "--trace-rate" || a == "--hud-at" ||
                                a == "--hud-every" || a == "--cockpit" || a == "--replay-page" ||
                                a == "--replay-rate";
        if (takesValue) {
            if (i + 1 >= args.size()) return usage("option " + a + " needs a value");
            // The next argument is the value whatever it looks like: in "--out --replace" the
            // folder is named --replace.
            const std::string& value = args[++i];
            // An empty path means "not given" further on: findRoot would pass over an empty root
            // and look elsewhere without a word.
            if (value.empty())
                return usage("option " + a + " was given an empty value; give it a " +
                             (a == "--out" || a == "--root" ? "folder" : "value"));
            if (a == "--frames") {
                long n = 0;
                auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
                // The three tests refuse a number too large for a long, trailing characters such
                // as in "10x", and negative counts. Zero is allowed: the scenario is loaded and
                // written out again without a frame flown.
                if (ec != std::errc() || end != value.data() + value.size() || n < 0)
                    return usage("--frames takes a whole number of frames, not \"" + value + "\"");
                cmd.run.frames = n;
            } else if (a == "--time" || a == "--trace-rate") {
                double x = 0.0;
                auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), x);
                // Zero is a valid value for both: no simulated time, or no trace samples. The
                // negated test keeps out "nan" as well.
                if (ec != std::errc() || end != value.data() + value.size() || !(x >= 0.0))
                    return usage(a + " takes a number of " +
                                 (a == "--time" ? "seconds" : "samples per second") + ", not \"" +
                                 value + "\"");
                if (a == "--time")
                    cmd.run.timeLimitS = x;
                else
                    cmd.run.traceRateHz = x;
            } else if (a == "--hud-at") {
                if (sim::Status s = parseTimes(value, cmd.run.hudAtS); !s) return s.error();
            } else if (a == "--replay-rate") {
                double x = 0.0;
                auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), x);
                // Zero is refused, unlike for --trace-rate: leaving out --replay-page is the way
                // to have no replay. The negated comparison also catches "nan", for which x <= 0.0
                // would be false.
                if (ec != std::errc() || end != value.data() + value.size() || !(x > 0.0) ||
                    x > 1000.0)
                    return usage(
                        "--replay-rate takes samples per second above 0 and at most "
                        "1000, not \"" +
                        value + "\"");
                cmd.run.replayRateHz = x;
            } else if (a == "--replay-page") {
                cmd.run.replayPage = value;
            } else if (a == "--hud-every") {
                double x = 0.0;
                auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), x);
                if (ec != std::errc() || end != value.data() + value.size() || !(x > 0.0))
                    return usage("--hud-every takes a number of seconds above 0, not \"" + value +
                                 "\"");
                cmd.run.hudEveryS = x;
            } else if (a == "--cockpit") {
                static const std::map<std::string, int> modes = {{"generic", COCKPIT_GENERIC},
                                                                 {"panels", COCKPIT_PANELS},
                                                                 {"virtual", COCKPIT_VIRTUAL}};
                const auto mode = modes.find(value);
                if (mode == modes.end())
                    return usage("--cockpit takes generic, panels or virtual, not \"" + value +
                                 "\"");
                cmd.run.cockpit = mode->second;
            } else if (a == "--script") {
                cmd.run.script = value;
            } else if (a == "--out") {
                cmd.run.outDir = value;
            } else if (a == "--record") {
                cmd.run.recordFile = value;
            } else if (a == "--replay") {
                cmd.run.replayFile = value;
            } else {
                cmd.run.root = value;
            }
        } else if (a == "--no-sound") {
            cmd.run.sound = false;
        } else if (a == "--replace") {
            cmd.run.replace = true;
        } else if (!a.empty() && a[0] == '-') {
            // Whatever else begins with a dash is taken for a mistyped option, so a scenario with
            // such a name has to be given as ./-name.scn. An empty argument goes on to the next
            // branch and leaves the scenario empty, which the check after the loop reports.
            return usage("unknown option \"" + a + "\"");
        } else if (cmd.run.scenario.empty()) {
            cmd.run.scenario = a;
        } else {
            return usage("more than one scenario given (\"" + a + "\")");
        }
    }
    if (cmd.run.scenario.empty()) return usage("run needs a scenario file");
    return cmd;
}

// The first source that answers wins: the option, the environment, the folder beside the program,
// then "root" in the current folder. Only the third is checked for existence here; prepare() tests
// whichever folder was chosen.
std::filesystem::path findRoot(const std::filesystem::path& option,
                               const std::filesystem::path& programPath) {
    if (!option.empty()) return option;
    if (std::optional<std::filesystem::path> env = sim::rootFromEnvironment()) return *env;
    std::error_code ec;
    // Links are resolved first, so a link to the program leads to where it is really installed.
    // For /opt/orb/bin/orbhost the two parents give /opt/orb, and the folder tried is
    // /opt/orb/root.
    const std::filesystem::path beside =
        std::filesystem::weakly_canonical(programPath, ec).parent_path().parent_path() / "root";
    // Asking for Config inside keeps an unrelated folder that happens to be called root from being
    // chosen.
    if (!ec && std::filesystem::is_directory(beside / "Config")) return beside;
    return "root";
}

namespace {

/// What a run holds from its start to its report, in the order it needs
/// them: each holds on to those before it, and they end in reverse.
struct Run {
    explicit Run(const RunOptions& o)
        : options(o),
          logFile(o.outDir / "orbhost.log"),
          plotFile(o.outDir / "flight.png"),
          finalScenario(o.outDir / "final.scn") {}

    // A reference, so the options must outlive the run.
    const RunOptions& options;
    const std::filesystem::path logFile;
    const std::filesystem::path plotFile;
    const std::filesystem::path finalScenario;
    // First of the resources and so released last, after the streams are closed and the recorder's
    // destructor has finished its traces. Moved further down, it would let another run into the
    // folder while this one still writes there.
    std::unique_ptr<sim::FolderLock> lock;
    std::filesystem::path scenario;
    std::optional<RunFiles> files;
    // Both streams stand before the simulation, which is given bare pointers to them and must be
    // destroyed while they are still open.
    sim::OutputStream log;
    sim::OutputStream callLog;  // null without --record
    std::optional<sim::Sim> sim;
    std::optional<sim::HudSnapshots> snapshots;
    std::optional<sim::ScriptRunner> script;
    // Keeps a reference to the simulation and asks it for times when it closes its traces, also
    // from its destructor, so it must come after sim.
    std::optional<sim::FlightRecorder> recorder;
    std::unique_ptr<sim::ReplayWriter> replay;  // null without --replay-page
    /// The script's lines the run ended before, for the log and the summary.
    std::string unreached;
};

/// What ends a run with exit status 1, each a line for standard error.
using Failures = std::vector<sim::Error>;

// Brings a stage that can report one error to the form of prepare(), which can report several. An
// empty list means success.
Failures failures(const sim::Status& s) {
    if (s) return {};
    return {s.error()};
}

/// The call log's lines so far; an error names its file.
sim::Status recorded(Run& r) {
    // Without a call log there is nothing to flush, which counts as success. Otherwise the
    // simulation must exist already, and recordFile has a value, since the stream is opened only
    // for that option.
    if (!r.callLog || r.sim->calls.flush()) return sim::Ok{};
    return sim::unwritable(*r.options.recordFile, r.sim->calls.streamError());
}

/// The script's runner, its saves and pictures hooked to the run's outputs.
sim::Status prepareScript(Run& r, const std::filesystem::path& file) {
    sim::Result<sim::Script> parsed = sim::readScript(file);
    if (!parsed) return parsed.error();
    // Every name the script will write is checked now, so that a bad one on a late line does not
    // cost the whole flight before it.
    if (sim::Status s = r.files->checkWrites(*parsed); !s) return s;
    // The hooks keep a reference to the run, which therefore must not move or end while the
    // script's runner lives. They use the simulation and the snapshots when they are called, not
    // now.
    sim::ScriptHooks hooks;
    hooks.save = [&r](const std::string& name) {
        return sim::writeTextFile(r.options.outDir / name,
                                  sim::formatScenario(r.sim->saveScenario()));
    };
    hooks.log = [&r](const std::string& text) { r.sim->log("script: " + text); };
    hooks.snapshot = [&r](const std::string& name) -> sim::Status {
        // One script serves every build: where pictures cannot be drawn
        // the snapshot is noted and the flight goes on.
        if (!sim::hudRenderingAvailable()) {
            r.sim->log("script: no HUD picture " + name + " (this build cannot draw pictures)");
            return sim::Ok{};
        }
        // Takes the picture at once and leaves the schedule of --hud-at and --hud-every as it was.
        return r.snapshots->take(*r.sim, r.options.outDir / name);
    };
    r.script.emplace(std::move(*parsed), std::move(hooks));
    return sim::Ok{};
}

/// Takes the output folder, opens the log and the call log, loads the
/// scenario and readies the script, the pictures and the traces: everything
/// that can stop a run before its first frame.
Failures prepare(Run& r) {
    // The order matters: the output folder must exist to be locked, the lock must be held before
    // any log is opened, and the path checks must pass before a file is replaced. An empty list at
    // the end means the run is ready to fly.
    const RunOptions& options = r.options;
    std::error_code ec;
    if (!std::filesystem::is_directory(options.root, ec))
        return {sim::Error{options.root.string(), 0,
                           "the host folder does not exist; give --root the folder that "
                           "holds Config/, Meshes/ and Modules/"}};
    std::filesystem::create_directories(options.outDir, ec);
    // The error code is what tells failure: create_directories also returns false when the folder
    // was already there.
    if (ec)
        return {sim::Error{options.outDir.string(), 0,
                           "cannot create the output folder: " + ec.message()}};
    sim::Result<std::unique_ptr<sim::FolderLock>> lock = sim::FolderLock::take(options.outDir);
    if (!lock) return {lock.error()};
    r.lock = std::move(*lock);

    r.scenario = scenarioPath(options.scenario, options.root);
    r.files.emplace(options, r.scenario);
    // Checked before the file is opened, because opening it with --replace gives up its old
    // contents. With the same file for --record and --replay, the recording would be gone before
    // it was read.
    if (options.recordFile)
        if (sim::Status s = r.files->free(*options.recordFile, "the call log (--record)"); !s)
            return {s.error()};
    const std::filesystem::path page = sim::ReplayWriter::pageFolder(options.root);
    if (options.replayPage) {
        if (sim::Status s = r.files->replayFolder(*options.replayPage, page); !s)
            return {s.error()};
        // The page is checked before anything flies.
        for (const char* file : sim::ReplayWriter::pageFiles)
            if (!std::filesystem::is_regular_file(page / file, ec))
                return {sim::ReplayWriter::notBuilt(page / file)};
    }
    // Without --replace, a log left by an earlier run ends this one here, before a module is
    // loaded.
    sim::Result<sim::OutputStream> log = sim::openGrowingFile(r.logFile, options.replace);
    if (!log) return {log.error()};
    r.log = std::move(*log);
    if (options.recordFile) {
        sim::Result<sim::OutputStream> opened =
            sim::openGrowingFile(*options.recordFile, options.replace);
        if (!opened) return {opened.error()};
        r.callLog = std::move(*opened);
    }

    sim::SimOptions simOptions(options.root, r.log.get());
    simOptions.sound = options.sound;
    simOptions.faults = options.faults;
    sim::Sim& sim = r.sim.emplace(simOptions);
    // Recording and replay are both set up before the scenario is loaded, since the modules
    // already make calls while it loads. Set up later, a recording would lack those calls and a
    // replay would begin out of step with its file.
    if (r.callLog) {
        sim.calls.enabled = true;
        sim.calls.streamTo(r.callLog.get());
    }
    if (options.replayFile) {
        sim::Result<sim::CallLogFile> recording = sim::readCallLog(*options.replayFile);
        if (!recording) return {recording.error()};
        if (recording->cutShort)
            sim.log(options.replayFile->string() +
                    ": the last line is cut short, as a killed run "
                    "leaves it; replaying the " +
                    std::to_string(recording->records.size()) + " records before it");
        sim.calls.replay(std::move(*recording));
    }

    if (sim::Status loaded = sim.loadScenario(r.scenario); !loaded) return {loaded.error()};
    // An empty scenario is reported as such only when nothing else went wrong. If there are
    // problems, they are returned further down, as they may be the reason that no vessel is there.
    if (sim.vessels().empty() && sim.problems().empty())
        return {sim::Error{r.scenario.string(), 0,
                           "holds no vessels; add a ship between BEGIN_SHIPS and END_SHIPS"}};
    // A difference from the recording is reported ahead of the simulation's own problems, and
    // alone.
    if (sim::Status s = replayed(sim); !s) return {s.error()};
    if (!sim.problems().empty()) return sim.problems();
    // Only now is there a focus vessel whose cockpit can be shown.
    if (options.cockpit) sim.showCockpit(*options.cockpit);

    r.snapshots.emplace(options.outDir, options.hudAtS, options.hudEveryS);
    // Errors of a run are printed without the program's name, and this one has no file to begin
    // with, so the name is put in front here.
    if (sim::Status s = r.snapshots->usable(); !s)
        return {sim::Error{"", 0, "orbhost: " + s.error().text()}};
    // Comes after the snapshots are made, because the script's snapshot hook takes its pictures
    // through them.
    if (options.script)
        if (sim::Status s = prepareScript(r, *options.script); !s) return {s.error()};
    if (options.replayPage) {
        auto replay = sim::ReplayWriter::open(sim, *options.replayPage, page, options.replayRateHz);
        if (!replay) return {replay.error()};
        r.replay = std::move(*replay);
    }
    // Made last, because its constructor already takes the first sample: it must see the state
    // from which the flight starts, with everything above in place.
    r.recorder.emplace(sim, options.outDir, options.traceRateHz);
    // A class config whose events cannot be watched stops the run before it
    // flies; one of a vessel released in flight, once the flight is over.
    if (!r.recorder->problems().empty()) return {r.recorder->problems().front()};
    return {};
}

/// Flies frame by frame until the limits, the script's stop, a replay's
/// first difference or a call log that cannot be written; the call log's
/// lines go to its file after every frame.
sim::Status flyFrames(Run& r) {
    sim::Sim& sim = *r.sim;
    // Null without a script. The same test chooses the defaults for both limits.
    sim::ScriptRunner* script = r.script ? &*r.script : nullptr;
    const long frames = frameLimit(r.options, script != nullptr);
    const double limitS = timeLimitS(r.options, script != nullptr);
    // The small margin absorbs rounding in the simulated time. At a limit of 10 s, a clock
    // standing at 9.9999999999 after 600 frames would otherwise let a further frame fly. An
    // infinite limit is not changed by it.
    while (sim.frameCount() < frames && sim.simTime() < limitS - 1e-9) {
        if (script) {
            // The script acts first, so its inputs are in force for the frame about to fly. A stop
            // leaves the loop before that frame but still reaches the pictures due after it.
            if (sim::Status s = script->beforeFrame(sim); !s) return s;
            if (script->stopped()) break;
        }
        // Asked before the first frame, this takes the picture for time 0. In later rounds it
        // serves the frame flown in the round before.
        if (sim::Status s = r.snapshots->due(sim); !s) return s;
        sim.frame();
        // The recorder goes before the replay, which is handed the recorder's events and would
        // otherwise lack those of this frame.
        r.recorder->afterFrame();
        if (r.replay)
            if (sim::Status s = r.replay->afterFrame(r.recorder->events()); !s) return s;
        if (sim::Status s = replayed(sim); !s) return s;
        if (sim::Status s = recorded(r); !s) return s;
    }
    // The last frame has no further round of the loop to take its pictures, so they are taken
    // here.
    return r.snapshots->due(sim);
}

/// The flight, then its traces closed and its plot drawn.
sim::Status fly(Run& r) {
    sim::Status flown = flyFrames(r);
    // The traces are closed even after a flight that failed, so that what was flown up to then can
    // be read. The first error is the one kept: a failure to close is reported only if the flight
    // itself went well.
    if (sim::Status closed = r.recorder->close(); flown && !closed) flown = closed;
    if (r.replay)
        if (sim::Status closed = r.replay->close(r.recorder->events()); flown && !closed)
            flown = closed;
    // Looked at again after the flight, since a vessel that appeared on the way can have added
    // problems that prepare() could not see.
    if (flown && !r.recorder->problems().empty()) flown = r.recorder->problems().front();
    // The plot is drawn only for a flight without errors, and a build that cannot draw one does
    // not count as a failure.
    if (flown && sim::canPlot()) flown = sim::writeFlightPlot(*r.recorder, r.plotFile);
    return flown;
}

/// The final scenario, the call log's end and the log's last lines.
sim::Status write(Run& r) {
    sim::Sim& sim = *r.sim;
    if (sim::Status s =
            sim::writeTextFile(r.finalScenario, sim::formatScenario(sim.saveScenario()));
        !s)
        return s;
    // The final save is the last the recording holds.
    sim.calls.finishReplay();
    // Asked once more, because the final save and the end of the replay come after the last check
    // in the flight loop.
    if (sim::Status s = replayed(sim); !s) return s;
    if (sim::Status s = recorded(r); !s) return s;
    if (r.callLog) {
        int error = 0;
        // Buffered data can still fail to reach the disk when the file is closed, so the result of
        // closing is checked too and not only the flush before it.
        if (!sim::finish(std::move(r.callLog), error))
            return sim::unwritable(*r.options.recordFile, error);
    }
    if (r.script && !r.script->linesLeft().empty()) {
        const auto left = r.script->linesLeft();
        r.unreached = std::to_string(left.size()) + " line" + (left.size() == 1 ? "" : "s") +
                      " never reached, from line " + std::to_string(left.front().line) +
                      ": the run ended at its limit of " + limitReached(sim, r.options) + " first";
        sim.log("script: " + r.unreached);
    }
    // Comes after the last line is logged, so that it covers the whole file. The stream remembers
    // an error from any earlier write, by now perhaps with errno at zero; EIO then serves as the
    // reason.
    if (std::fflush(r.log.get()) != 0 || std::ferror(r.log.get()))
        return sim::unwritable(r.logFile, errno ? errno : EIO);
    return sim::Ok{};
}

/// The summary on standard output: what flew, what happened, where the
/// outputs are.
void report(const Run& r, std::ostream& out) {
    // Called only after all stages succeeded, so the simulation, the snapshots and the recorder
    // are there to be read without a test.
    const RunOptions& options = r.options;
    const sim::Sim& sim = *r.sim;
    out << "orbhost: " << r.scenario.string() << "\n";
    out << "  vessels: " << sim.vessels().size() << "\n";
    for (const auto& v : sim.vessels())
        out << "    " << v->name << " (" << v->className << ", "
            << (v->module ? "module " + v->module->name : std::string("plain vessel")) << ")\n";
    out << "  modules: " << sim.modules().size() << "\n";
    for (const auto& m : sim.modules())
        out << "    " << m->name << ": " << m->path.string() << "\n";
    out << "  frames: " << sim.frameCount() << " (" << sim.simTime() << " s simulated)\n";
    if (!r.unreached.empty()) out << "  script: " << r.unreached << "\n";
    out << "  misuse reports: " << sim.misuses().size() << "\n";
    out << "  events:" << (r.recorder->events().empty() ? " none" : "") << "\n";
    for (const sim::FlightEvent& e : r.recorder->events()) {
        char time[32];
        // The width lines the times up: 12.5 is written as "12.50" after four blanks. Longer
        // times, from 1000000 s on, only push the column out.
        std::snprintf(time, sizeof time, "%9.2f s", e.timeS);
        out << "    " << time << "  " << e.vessel << ": " << e.what << "\n";
    }
    // Includes the traces of vessels deleted during the flight, so there can be more of them than
    // vessels listed above.
    for (const auto& file : r.recorder->files())
        out << "  trace: " << file.string() << "\n";
    if (!r.snapshots->files().empty())
        out << "  HUD pictures: " << r.snapshots->files().size() << " in "
            << options.outDir.string() << "\n";
    out << "  plot: "
        << (sim::canPlot() ? r.plotFile.string() : "not drawn (no cairo in this build)") << "\n";
    out << "  final scenario: " << r.finalScenario.string() << "\n";
    if (options.replayPage)
        out << "  replay: " << (*options.replayPage / "index.html").string() << "\n";
    out << "  log: " << r.logFile.string() << "\n";
    if (options.recordFile) out << "  call log: " << options.recordFile->string() << "\n";
    // The claim holds because any difference from the recording would have ended the run before
    // its report.
    if (options.replayFile)
        out << "  replayed: " << options.replayFile->string() << ", every call as recorded\n";
}

}  // namespace

int run(const RunOptions& options, std::ostream& out, std::ostream& err) {
    // Lives until the function returns, so the streams are closed and the lock is given up only
    // after the errors have been printed.
    Run r(options);
    Failures failed = prepare(r);
    if (failed.empty()) failed = failures(fly(r));
    if (failed.empty()) failed = failures(write(r));
    if (failed.empty()) {
        report(r, out);
        // What a vessel created in flight could not load (a released store's
        // module, mesh or sounds): the flight went on without it, the user
        // must mend the installation.
        failed = r.sim->problems();
    }
    // Printed as they are, without the program's name, so that a line begins with the file and
    // line it concerns.
    for (const sim::Error& e : failed)
        err << e.text() << "\n";
    return failed.empty() ? 0 : 1;
}

// The arguments come without the program's own name, which is passed apart and serves only to find
// the host folder beside it.
int main(const std::vector<std::string>& args, const std::filesystem::path& programPath,
         std::ostream& out, std::ostream& err) {
    sim::Result<Command> cmd = parseCommandLine(args);
    if (!cmd) {
        err << "orbhost: " << cmd.error().text() << "\n";
        return 2;
    }
    if (cmd->kind == Command::Kind::Help) {
        out << helpText();
        return 0;
    }
    // A copy, because the root is filled in next. It stays alive throughout the call, as the run
    // keeps a reference to it.
    RunOptions options = cmd->run;
    options.root = findRoot(options.root, programPath);
    return run(options, out, err);
}

}  // namespace orbhost
