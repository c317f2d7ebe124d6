/*
 * Turns a command line into one headless flight: the arguments become options, the options a
 * loaded simulation, and the simulation a set of files and a printed summary. main parses, settles
 * the host folder and hands over to run, which sets up recording and replay, loads the scenario,
 * flies it through fly and then writes the outputs. Problems travel up as sim::Status or
 * sim::Result values and become text and an exit status only in run and main: 2 for bad usage, 1
 * for a failed run. The order inside run matters, because the call log must cover everything from
 * the scenario's loading to the final save.
 */
#include "orbhost_app.h"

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
#include "script.h"
#include "sim.h"

namespace orbhost {

namespace {

sim::Error usage(const std::string& message) {
    return sim::Error{"", 0, message + " (see orbhost --help)"};
}

// A path that exists from the current folder wins over one of the same name under the root. For
// example, Demo.scn missing here but present in the host folder becomes root/Scenarios/Demo.scn.
// When neither exists the path comes back as the user typed it, and the failure is left to the
// loading.
std::filesystem::path scenarioPath(const std::filesystem::path& given,
                                   const std::filesystem::path& root) {
    if (std::filesystem::exists(given) || given.is_absolute()) return given;
    const std::filesystem::path underRoot = root / "Scenarios" / given;
    return std::filesystem::exists(underRoot) ? underRoot : given;
}

/// A comma-separated list of simulated times, s.
sim::Status parseTimes(const std::string& list, std::vector<double>& times) {
    // The bound is <= so that an empty piece at the end is still parsed, and refused: "1," gives
    // start 2 with size 2, and an empty range is no number. In "1,2.5" the last piece ends at 5,
    // start becomes 6 and the loop ends. An empty list fails the same way.
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        double t = 0.0;
        auto [end, ec] = std::from_chars(list.data() + start, list.data() + comma, t);
        // The whole piece must be consumed, so "3s" is refused. Written as !(t >= 0.0), the test
        // also turns away NaN, which t < 0.0 would let through.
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
    // Asked on every run, replaying or not; with no difference held the answer is Ok.
    if (const std::optional<sim::Error>& failure = sim.calls.replayFailure()) return *failure;
    return sim::Ok{};
}

/// Flies frame by frame until the limits, the script's stop or a replay's
/// first difference.
sim::Status fly(sim::Sim& sim, const RunOptions& o, sim::ScriptRunner* script,
                sim::FlightRecorder& recorder, sim::HudSnapshots& snapshots) {
    // A script or a time limit lifts the default frame count. With neither, the flight ends after
    // 600 frames; with --time 20 alone only the 20 s count; with a script alone only the 3600 s;
    // with a script and --frames 100 whichever of 100 frames and 3600 s comes first.
    const bool open = script || o.timeLimitS;
    const long frameLimit = o.frames ? *o.frames : (open ? LONG_MAX : defaultFrames);
    const double timeLimitS = o.timeLimitS ? *o.timeLimitS
                              : script     ? scriptTimeLimitS
                                           : std::numeric_limits<double>::infinity();
    // Simulated time is built up from frame steps, so it can land a rounding error below the
    // limit. The 1e-9 s counts that as reached; without it one frame too many would be flown.
    while (sim.frameCount() < frameLimit && sim.simTime() < timeLimitS - 1e-9) {
        if (script) {
            // The script's inputs go in before the picture and the frame, so both see them. A
            // script that has run out of lines does not end the flight: only its stop does, or one
            // of the limits.
            if (sim::Status s = script->beforeFrame(sim); !s) return s;
            if (script->stopped()) break;
        }
        if (sim::Status s = snapshots.due(sim); !s) return s;
        sim.frame();
        recorder.afterFrame();
        // Checked after the recorder has taken the frame, so the frame in which a replay first
        // differs is still in the traces.
        if (sim::Status s = replayed(sim); !s) return s;
    }
    // The loop asks for due pictures before each frame, so the time reached by the last frame, or
    // at a stop, needs this one more call.
    return snapshots.due(sim);
}

}  // namespace

// The defaults quoted in the text (600 frames, an hour for a script) repeat defaultFrames and
// scriptTimeLimitS and have to be changed together with them.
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
                  call log)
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
  --cockpit MODE  show the focus vessel's cockpit from the start, MODE
                  generic, panels or virtual: in the virtual cockpit the
                  vessel's clbkLoadVC registers its displays; the HUD is
                  drawn every frame (the script's "camera inside" does the
                  same later)

exit status: 0 on success, 1 when the scenario or a file it needs is missing
or malformed (one line file:line: problem on standard error), 2 on bad usage.
)";
}

// Reads the arguments from left to right and returns at the first bad one. A repeated option
// overwrites its earlier value, except --hud-at, whose times add up. It touches neither files nor
// the environment, so whether a named file exists shows only in run.
sim::Result<Command> parseCommandLine(const std::vector<std::string>& args) {
    Command cmd;
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") return cmd;
    if (args[0] != "run") return usage("unknown command \"" + args[0] + "\"");
    cmd.kind = Command::Kind::Run;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Help wins over whatever was read before it, but not over an earlier error, which has
        // already returned.
        if (a == "--help" || a == "-h") {
            cmd.kind = Command::Kind::Help;
            return cmd;
        }
        // An option that takes a value must be named here and also have a branch below. One named
        // only here would fall into the last else and be stored as the root.
        const bool takesValue = a == "--frames" || a == "--out" || a == "--record" ||
                                a == "--replay" || a == "--root" || a == "--script" ||
                                a == "--time" || a == "--trace-rate" || a == "--hud-at" ||
                                a == "--hud-every" || a == "--cockpit";
        if (takesValue) {
            if (i + 1 >= args.size()) return usage("option " + a + " needs a value");
            // The next argument is taken whatever it looks like, so "--out --help" names a folder
            // called --help.
            const std::string& value = args[++i];
            if (a == "--frames") {
                long n = 0;
                auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
                // Comparing end with the end of the text refuses trailing characters: "1e3" stops
                // at the e and fails. Zero passes, and the run then writes its outputs without
                // flying a frame.
                if (ec != std::errc() || end != value.data() + value.size() || n < 0)
                    return usage("--frames takes a whole number of frames, not \"" + value + "\"");
                cmd.run.frames = n;
            } else if (a == "--time" || a == "--trace-rate") {
                double x = 0.0;
                auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), x);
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
            } else if (a == "--hud-every") {
                double x = 0.0;
                auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), x);
                // Unlike --time, zero is refused here, as an interval of 0 s would never move on
                // to a next picture time.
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
        } else if (!a.empty() && a[0] == '-') {
            // Any word with a leading dash ends up here, so a scenario file named that way has to
            // be given with a folder, as in ./-name.
            return usage("unknown option \"" + a + "\"");
        } else if (cmd.run.scenario.empty()) {
            cmd.run.scenario = a;
        } else {
            return usage("more than one scenario given (\"" + a + "\")");
        }
    }
    // Also catches an empty argument given as the scenario, since that leaves the path empty.
    if (cmd.run.scenario.empty()) return usage("run needs a scenario file");
    return cmd;
}

// The first source that answers wins: the option, the environment, then the folder beside the
// program. The first two are returned unchecked, so a wrong one shows up later instead of being
// passed over silently.
std::filesystem::path findRoot(const std::filesystem::path& option,
                               const std::filesystem::path& programPath) {
    if (!option.empty()) return option;
    if (std::optional<std::filesystem::path> env = sim::rootFromEnvironment()) return *env;
    std::error_code ec;
    // Two steps up from the program: /x/bin/orbhost gives /x/root. The path is made canonical
    // first, so a program started through a symbolic link finds the folder beside its real place.
    // The Config folder tells a host folder from another one called root.
    const std::filesystem::path beside =
        std::filesystem::weakly_canonical(programPath, ec).parent_path().parent_path() / "root";
    if (!ec && std::filesystem::is_directory(beside / "Config")) return beside;
    return "root";
}

int run(const RunOptions& options, std::ostream& out, std::ostream& err) {
    std::error_code ec;
    // Comes first because the log lies in this folder. An existing folder is no error: the call
    // then returns false but leaves ec clear, which is why ec is tested.
    std::filesystem::create_directories(options.outDir, ec);
    if (ec) {
        err << options.outDir.string() << ": cannot create the output folder: " << ec.message()
            << "\n";
        return 1;
    }
    const std::filesystem::path logFile = options.outDir / "orbhost.log";
    sim::SimOptions simOptions(options.root, logFile);
    simOptions.sound = options.sound;
    // parseCommandLine has no option for this; it takes effect for a caller that fills RunOptions
    // itself.
    simOptions.faults = options.faults;
    sim::Sim sim(simOptions);
    // Recording and replay are both set up before the scenario loads, since loading already makes
    // calls that belong in the log.
    sim.calls.enabled = options.recordFile.has_value();
    if (options.replayFile) {
        sim::Result<sim::CallLogFile> recording = sim::readCallLog(*options.replayFile);
        if (!recording) {
            err << recording.error().text() << "\n";
            return 1;
        }
        sim.calls.replay(std::move(*recording));
    }

    const std::filesystem::path scenario = scenarioPath(options.scenario, options.root);
    if (sim::Status loaded = sim.loadScenario(scenario); !loaded) {
        err << loaded.error().text() << "\n";
        return 1;
    }
    // A difference met while loading ends the run here, before the first frame.
    if (sim::Status s = replayed(sim); !s) {
        err << s.error().text() << "\n";
        return 1;
    }
    for (const sim::Error& e : sim.problems())
        err << e.text() << "\n";
    if (!sim.problems().empty()) return 1;
    // Tests whether the option was given, not its value. The scenario must be loaded by now, as
    // the cockpit shown is the focus vessel's.
    if (options.cockpit) sim.showCockpit(*options.cockpit);

    sim::HudSnapshots snapshots(options.outDir, options.hudAtS, options.hudEveryS);
    if (sim::Status s = snapshots.usable(); !s) {
        err << "orbhost: " << s.error().text() << "\n";
        return 1;
    }
    std::optional<sim::ScriptRunner> script;
    if (options.script) {
        sim::Result<sim::Script> parsed = sim::readScript(*options.script);
        if (!parsed) {
            err << parsed.error().text() << "\n";
            return 1;
        }
        sim::ScriptHooks hooks;
        // The hooks hold references to options, sim and snapshots. All three outlive the script
        // runner, which is declared after them and so destroyed before them.
        hooks.save = [&](const std::string& name) {
            return sim::writeTextFile(options.outDir / name,
                                      sim::formatScenario(sim.saveScenario()));
        };
        hooks.log = [&](const std::string& text) { sim.log("script: " + text); };
        hooks.snapshot = [&](const std::string& name) -> sim::Status {
            // One script serves every build: where pictures cannot be drawn
            // the snapshot is noted and the flight goes on.
            if (!sim::hudRenderingAvailable()) {
                sim.log("script: no HUD picture " + name + " (this build cannot draw pictures)");
                return sim::Ok{};
            }
            return snapshots.take(sim, options.outDir / name);
        };
        script.emplace(std::move(*parsed), std::move(hooks));
    }
    sim::FlightRecorder recorder(sim, options.outDir, options.traceRateHz);
    // A class config whose events cannot be watched stops the run before it
    // flies; one of a vessel released in flight, once the flight is over.
    if (!recorder.problems().empty()) {
        err << recorder.problems().front().text() << "\n";
        return 1;
    }
    sim::Status flown = fly(sim, options, script ? &*script : nullptr, recorder, snapshots);
    // The recorder is closed even after a failed flight, so the traces up to the failure are
    // finished. The closing error counts only if the flight itself went well, and the same holds
    // for the steps below: the first failure is the one reported.
    if (sim::Status closed = recorder.close(); flown && !closed) flown = closed;
    if (flown && !recorder.problems().empty()) flown = recorder.problems().front();
    const std::filesystem::path plotFile = options.outDir / "flight.png";
    if (flown && sim::canPlot()) flown = sim::writeFlightPlot(recorder, plotFile);
    if (!flown) {
        err << flown.error().text() << "\n";
        return 1;
    }

    const std::filesystem::path finalScenario = options.outDir / "final.scn";
    // This save must come before the call log is written, so that the calls it makes are part of
    // the recording.
    if (sim::Status s = sim::writeTextFile(finalScenario, sim::formatScenario(sim.saveScenario()));
        !s) {
        err << s.error().text() << "\n";
        return 1;
    }
    // The final save is the last the recording holds.
    sim.calls.finishReplay();
    // The final save made its calls after the last check in the flight loop, so a difference there
    // is found only now.
    if (sim::Status s = replayed(sim); !s) {
        err << s.error().text() << "\n";
        return 1;
    }
    // Reached only by a run that has succeeded so far; each earlier return leaves the record file
    // unwritten.
    if (options.recordFile) {
        std::string text;
        for (const sim::CallRecord& r : sim.calls.records())
            text += sim::jsonLine(r) + "\n";
        if (sim::Status s = sim::writeTextFile(*options.recordFile, text); !s) {
            err << s.error().text() << "\n";
            return 1;
        }
    }

    std::map<std::string, int> classes;
    for (const auto& v : sim.vessels())
        ++classes[v->className];
    out << "orbhost: " << scenario.string() << "\n";
    out << "  vessels: " << sim.vessels().size() << "\n";
    for (const auto& v : sim.vessels())
        out << "    " << v->name << " (" << v->className << ", "
            << (v->module ? "module " + v->module->name : std::string("plain vessel")) << ")\n";
    out << "  modules: " << sim.modules().size() << "\n";
    for (const auto& m : sim.modules())
        out << "    " << m->name << ": " << m->path.string() << "\n";
    out << "  frames: " << sim.frameCount() << " (" << sim.simTime() << " s simulated)\n";
    out << "  misuse reports: " << sim.misuses().size() << "\n";
    out << "  events:" << (recorder.events().empty() ? " none" : "") << "\n";
    for (const sim::FlightEvent& e : recorder.events()) {
        char time[32];
        // The fixed width lines up the times: 12.5 prints as 12.50 with four blanks before it.
        // snprintf cuts a time too long for the buffer instead of writing past it.
        std::snprintf(time, sizeof time, "%9.2f s", e.timeS);
        out << "    " << time << "  " << e.vessel << ": " << e.what << "\n";
    }
    for (const auto& file : recorder.files())
        out << "  trace: " << file.string() << "\n";
    if (!snapshots.files().empty())
        out << "  HUD pictures: " << snapshots.files().size() << " in " << options.outDir.string()
            << "\n";
    // The same test decided above whether the plot was drawn, so the path is printed only when the
    // file was written.
    out << "  plot: " << (sim::canPlot() ? plotFile.string() : "not drawn (no cairo in this build)")
        << "\n";
    out << "  final scenario: " << finalScenario.string() << "\n";
    out << "  log: " << logFile.string() << "\n";
    if (options.recordFile) out << "  call log: " << options.recordFile->string() << "\n";
    // The wording holds because any difference has already ended the run with status 1.
    if (options.replayFile)
        out << "  replayed: " << options.replayFile->string() << ", every call as recorded\n";
    // What a vessel created in flight could not load (a released store's
    // module, mesh or sounds): the flight went on without it, the user must
    // mend the installation.
    for (const sim::Error& e : sim.problems())
        err << e.text() << "\n";
    // Problems from loading returned long before, so these arose in flight. The status is 1
    // although every output has been written and the summary printed.
    return sim.problems().empty() ? 0 : 1;
}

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
    RunOptions options = cmd->run;
    // The root is settled here and not while parsing, because it depends on the environment and
    // the program's own place.
    options.root = findRoot(options.root, programPath);
    return run(options, out, err);
}

}  // namespace orbhost
