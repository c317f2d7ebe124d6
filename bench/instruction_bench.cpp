// Instructions per unit of work, counted by callgrind: the program is run
// under `valgrind --tool=callgrind` by bench/instructions (make
// bench-instructions), which reads what it dumps and prints the table.
//
//   instruction_bench aircraft|missile|host [--brief]
//
// Every measured region ends in a dump of callgrind's counters labelled
// "ROW KIND UNITS": the row of the table, how its figure is taken and the
// units of work done inside the region. KIND "sum": the figure is the
// instructions of the row's regions over their units; "diff": the row has
// two regions, the same work done over fewer and more units, and the figure
// is the difference of their instructions over that of their units, so that
// what the work costs once (a library loaded, the first use of a table)
// cancels.
//
// aircraft and missile count only inside the vessel's clbkPostStep (the
// runner has callgrind collect inside it alone), all the host calls it makes
// included, in frames flown as the host flies them. host counts what the
// program itself marks as measured (collection is toggled around it). With
// --brief the largest cases (10,000 vessels) are left out.
#include <valgrind/callgrind.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "demo_flight.h"
#include "flight_recorder.h"
#include "hud_snapshots.h"
#include "plot.h"
#include "script.h"
#include "sim.h"

namespace {

/// Whether the program toggles callgrind's collection around what it
/// measures (else the runner names the function to collect in).
bool toggling = false;

/// A measured region: callgrind's counters are zeroed when it starts and
/// dumped under its label when it ends.
class Region {
public:
    Region(const char* row, const char* kind) : row_(row), kind_(kind) { CALLGRIND_ZERO_STATS; }
    ~Region() {
        const std::string label = row_ + " " + kind_ + " " + std::to_string(units);
        CALLGRIND_DUMP_STATS_AT(label.c_str());
    }
    Region(const Region&) = delete;
    Region& operator=(const Region&) = delete;

    /// Runs `work` counted.
    template <class F>
    void measure(F&& work) const {
        if (toggling) CALLGRIND_TOGGLE_COLLECT;
        work();
        if (toggling) CALLGRIND_TOGGLE_COLLECT;
    }

    long units = 0;

private:
    std::string row_, kind_;
};

/// A scratch folder of this run's own, emptied.
std::filesystem::path folder(const char* name) {
    const std::filesystem::path dir =
        bench::scratch(name) /
        std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    std::filesystem::create_directories(dir);
    return dir;
}

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "instruction_bench: %s\n", what.c_str());
    std::exit(1);
}

template <class T>
T take(sim::Result<T> result) {
    if (!result) fail(result.error().text());
    return std::move(*result);
}

// ---- the aircraft's post-step -------------------------------------------------------

constexpr const char* fullTanks = "PRPLEVEL 0:1.000000 1:1.000000 2:1.000000";

/// A situation of the aircraft: its scenario block, where it flies (a landed
/// block stands where it says), and a script whose "log begin" and "log end"
/// bound the windows whose post-steps are counted.
struct Situation {
    const char* row;
    std::vector<std::string> lines;
    double altitudeM = 0.0;
    VECTOR3 airVelocity{0.0, 0.0, 0.0};  // vessel axes; none: landed
    const char* script;
    std::size_t vesselsAtEnd = 1;  // what the script must have made happen
};

const std::vector<std::string> landed = {"STATUS Landed Earth", "POS -80.6825000 28.5970000",
                                         "HEADING 330.00", fullTanks};
const std::vector<std::string> gearUp = {fullTanks, "GEAR 1 1.0", "GEARLEVER 1 1.0", "ENG STAT 1",
                                         "THLEVEL 0:0.6"};
const std::vector<std::string> gearDown = {fullTanks, "GEAR 0 0.0", "GEARLEVER 0 0.0"};

// A key pressed before a frame is handed to the aircraft at its end; the
// post-step of the frame after it acts on it.
const Situation situations[] = {
    {"aircraft_parked", landed, 0.0, {}, "at 1 log begin\nafter 1 log end\n"},
    {"aircraft_takeoff_roll",
     landed,
     0.0,
     {},
     "at 0.5 key E\nafter 0.5 throttle 1\nafter 3 log begin\nafter 2 log end\n"},
    {"aircraft_cruise", gearUp, 1000.0, {0.0, 0.0, 150.0}, "at 0.5 log begin\nafter 1 log end\n"},
    {"aircraft_afterburner",
     gearUp,
     3000.0,
     {0.0, 0.0, 250.0},
     "throttle 1\nat 0.5 log begin\nafter 1 log end\n"},
    {"aircraft_altitude_hold",
     gearUp,
     3200.0,
     {0.0, 0.0, 160.0},
     "navmode HOLDALT on\nat 0.5 log begin\nafter 1 log end\n"},
    {"aircraft_gear_transit",
     gearUp,
     1000.0,
     {0.0, 0.0, 150.0},
     "at 0.5 key G\nafter 0.1 log begin\nafter 1 log end\n"},
    {"aircraft_releases",
     gearUp,
     1000.0,
     {0.0, 0.0, 150.0},
     "at 0.5 key 0\nafter 0.01 log begin\nafter 0.01 log end\n"
     "after 1 key 0\nafter 0.01 log begin\nafter 0.01 log end\n"
     "after 1 key J\nafter 0.01 log begin\nafter 0.01 log end\n",
     4},
    // Dropped onto the runway far too fast for the gear.
    {"aircraft_crash", gearDown, 5.0, {0.0, -12.0, 60.0}, "at 2 log begin\nafter 1 log end\n"},
    {"aircraft_repair",
     gearDown,
     5.0,
     {0.0, -12.0, 60.0},
     "at 3 key 2\nafter 0.01 log begin\nafter 0.2 log end\n"},
};

void aircraftPostSteps() {
    for (const Situation& s : situations) {
        sim::Sim sim(sim::SimOptions(bench::hostRoot()));
        sim::Vessel& q9 = *take(sim.createVessel("Q9", "T-Q9B-Vantor-v2-Droptanker"));
        sim.loadBlock(q9, s.lines);
        if (s.altitudeM > 0.0) {
            q9.placeInFlight(0.4, 0.3, s.altitudeM, 0.7, s.airVelocity);
            q9.flight = {};
        }
        std::optional<Region> window;
        sim::ScriptHooks hooks;
        hooks.log = [&](const std::string& text) {
            if (text == "begin") window.emplace(s.row, "sum");
            if (text == "end") window.reset();
        };
        sim::ScriptRunner script(take(sim::parseScript(s.script, s.row)), std::move(hooks));
        while (!script.finished()) {
            if (sim::Status st = script.beforeFrame(sim); !st) fail(st.error().text());
            sim.frame();
            if (window) ++window->units;
        }
        if (sim.vessels().size() != s.vesselsAtEnd)
            fail(std::string(s.row) + ": the script did not make the aircraft release its stores");
    }
}

// ---- the missile's post-step ---------------------------------------------------------

void missilePostSteps() {
    sim::Sim sim(sim::SimOptions(bench::hostRoot()));
    const std::vector<sim::Vessel*> missiles = take(bench::makeMissiles(sim, 2));
    bench::placeMissiles(missiles);
    sim.run(10);
    Region region("missile_post_step", "sum");
    for (int i = 0; i < 60; ++i) {
        sim.frame();
        region.units += static_cast<long>(missiles.size());
    }
}

// ---- the host ------------------------------------------------------------------------

/// The demo as orbhost flies it: each frame (the script's lines, the frame,
/// the recorder) while the aircraft flies alone, until its first release;
/// then, the flight flown to its end, the plot.
void demo() {
    const std::filesystem::path out = folder("orbhost-instructions-demo");
    bench::DemoFlight flight(out);
    {
        Region region("demo_frame", "sum");
        bool flown = true;
        while (flown && flight.vesselCount() == 1) {
            region.measure([&] { flown = flight.frame(); });
            ++region.units;
        }
    }
    flight.flyToEnd();
    if (flight.failed()) fail(flight.problem());
    // The demo takes its HUD pictures before it draws the plot, and the first
    // picture sets up the fonts (fontconfig reads its configuration then):
    // the plot is measured after one, as the demo draws it.
    sim::HudSnapshots hud(out, {}, 0.0);
    if (sim::Status s = hud.take(flight.sim(), out / "hud-final.png"); !s) fail(s.error().text());
    Region region("plot", "sum");
    region.units = 1;
    region.measure([&] {
        if (sim::Status s = sim::writeFlightPlot(flight.recorder(), out / "flight.png"); !s)
            fail(s.error().text());
    });
    std::filesystem::remove_all(out);
}

/// What each missile adds to a frame: `frames` frames with so many missiles
/// in flight and as many with twice as many, each fleet in a simulation of
/// its own, the recorder writing their traces or not; what a frame costs
/// whatever the number of vessels cancels.
void framesWithMissiles(int count, long frames, bool traced) {
    const std::string row =
        std::string(traced ? "frame_traced/" : "frame/") + std::to_string(count);
    for (int n : {count, 2 * count}) {
        const std::filesystem::path out = folder("orbhost-instructions-frames");
        {
            sim::Sim sim(sim::SimOptions(bench::hostRoot()));
            const std::vector<sim::Vessel*> missiles = take(bench::makeMissiles(sim, n));
            bench::placeMissiles(missiles);
            std::optional<sim::FlightRecorder> recorder;
            if (traced) recorder.emplace(sim, out, bench::demoTraceRateHz);
            Region region(row.c_str(), "diff");
            region.units = frames * n;
            region.measure([&] {
                for (long i = 0; i < frames; ++i) {
                    sim.frame();
                    if (recorder) recorder->afterFrame();
                }
            });
        }
        std::filesystem::remove_all(out);
    }
}

std::string landedShip(long i) {
    static constexpr const char* classes[] = {"TXV\\T-Q9-Kessling1", "TXV\\T-Q9-Kessling2",
                                              "TXV\\T-Q9-Droptanks"};
    char position[64];
    std::snprintf(position, sizeof position, "%.7f %.7f",
                  -80.68 + 1e-5 * static_cast<double>(i % 1000),
                  28.59 + 1e-5 * static_cast<double>(i / 1000));
    return "S" + std::to_string(i) + ":" + classes[i % 3] + "\n  STATUS Landed Earth\n  POS " +
           position + "\n  HEADING 330.00\nEND\n";
}

/// Scenarios of so many and of twice as many ships, the stores of the
/// aircraft in turn (both missiles and the drop tanks), each loaded into a
/// new simulation.
void scenarioLoads(long count) {
    const std::filesystem::path dir = folder("orbhost-instructions-load");
    const std::string row = "load/" + std::to_string(count);
    for (long n : {count, 2 * count}) {
        const std::filesystem::path file = dir / "Ships.scn";
        {
            std::ofstream scn(file);
            scn << "BEGIN_ENVIRONMENT\n  System Sol\n  Date MJD 51982.5\nEND_ENVIRONMENT\n"
                   "BEGIN_FOCUS\n  Ship S0\nEND_FOCUS\nBEGIN_SHIPS\n";
            for (long i = 0; i < n; ++i)
                scn << landedShip(i);
            scn << "END_SHIPS\n";
        }
        sim::Sim sim(sim::SimOptions(bench::hostRoot()));
        Region region(row.c_str(), "diff");
        region.units = n;
        region.measure([&] {
            if (sim::Status s = sim.loadScenario(file); !s) fail(s.error().text());
        });
    }
    std::filesystem::remove_all(dir);
}

/// One trace row: a recorder that samples every vessel in every frame
/// against one that never samples, both after the same frames.
void traceRows() {
    constexpr int count = 100;
    constexpr long frames = 12;
    const std::filesystem::path out = folder("orbhost-instructions-trace");
    {
        sim::Sim sim(sim::SimOptions(bench::hostRoot()));
        const std::vector<sim::Vessel*> missiles = take(bench::makeMissiles(sim, count));
        bench::placeMissiles(missiles);
        std::filesystem::create_directories(out / "sampling");
        std::filesystem::create_directories(out / "idle");
        sim::FlightRecorder sampling(sim, out / "sampling", 1000.0);
        sim::FlightRecorder idle(sim, out / "idle", 0.0);
        for (sim::FlightRecorder* measured : {&sampling, &idle}) {
            Region region("trace_row", "diff");
            region.units = measured == &sampling ? frames * count : 0;
            for (long i = 0; i < frames; ++i) {
                sim.frame();
                for (sim::FlightRecorder* r : {&sampling, &idle}) {
                    if (r == measured)
                        region.measure([&] { r->afterFrame(); });
                    else
                        r->afterFrame();
                }
            }
        }
    }
    std::filesystem::remove_all(out);
}

void host(bool brief) {
    demo();
    traceRows();
    // Frames in sixes: each holds as many trace samples at orbhost's rate.
    const std::pair<int, long> framed[] = {{1, 60}, {10, 60}, {100, 30}, {1000, 6}, {10000, 6}};
    for (bool traced : {false, true})
        for (const auto& [count, frames] : framed)
            if (!brief || count < 10000) framesWithMissiles(count, frames, traced);
    for (long count : {100L, 10000L})
        scenarioLoads(brief ? count / 10 : count);
}

}  // namespace

int main(int argc, char** argv) {
    const bool brief = argc > 2 && std::strcmp(argv[2], "--brief") == 0;
    const std::string group = argc > 1 ? argv[1] : "";
    if (group == "aircraft") {
        aircraftPostSteps();
    } else if (group == "missile") {
        missilePostSteps();
    } else if (group == "host") {
        toggling = true;
        host(brief);
    } else {
        std::fprintf(stderr, "usage: instruction_bench aircraft|missile|host [--brief]\n");
        return 2;
    }
    return 0;
}
