// The aircraft's per-step routine, clbkPostStep, called as the host calls it,
// against the same call on the test vessel FlightTestBox, whose post-step
// makes no host call, in one simulation and one run. Each iteration times a
// batch of 100 calls of each (Time: the aircraft's batch); per call:
//
//   aircraft_ns     the aircraft's post-step
//   baseline_ns     the test vessel's
//   ratio           the one over the other
//   own_ns          the difference: what the aircraft's routine costs itself,
//                   its host calls included
//   host_calls      calls per step in the call log (those of the host and of
//                   the sound add-on), counted over a hundred steps before
//                   the timing; host_calls_spread is the most minus the
//                   fewest (0: the same number every step)
//
// in four situations of the aircraft: cruising, on the afterburner, parked
// on the runway, and on the altitude hold; and cruising once more with every
// query pinned to what it answered, so that the host answers from the pins
// instead of working the answers out of the vessel's state: what remains is
// the module's own work and the host's bookkeeping of each call.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench_support.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int callsPerBatch = 100;
constexpr int countedSteps = 100;

struct Situation {
    const char* name;
    std::vector<std::string> lines;  // the aircraft's scenario block, its tanks full
    double altitudeM, airspeedMps;   // level flight; a landed block puts it on the runway
    bool holding = false;            // on the hold-altitude mode
    bool pinned = false;             // every query pinned to its answer
};

constexpr const char* fullTanks = "PRPLEVEL 0:1.000000 1:1.000000 2:1.000000";
const Situation situations[] = {
    {"cruise",
     {fullTanks, "GEAR 1 1.0", "GEARLEVER 1 1.0", "ENG STAT 1", "THLEVEL 0:0.6"},
     1000.0,
     150.0},
    {"afterburner",
     {fullTanks, "GEAR 1 1.0", "GEARLEVER 1 1.0", "ENG STAT 1", "THLEVEL 0:1.0"},
     3000.0,
     250.0},
    {"parked",
     {"STATUS Landed Earth", "POS -80.6825000 28.5970000", "HEADING 330.00", fullTanks},
     0.0,
     0.0},
    {"altitude_hold",
     {fullTanks, "GEAR 1 1.0", "GEARLEVER 1 1.0", "ENG STAT 1", "THLEVEL 0:0.6"},
     3200.0,
     160.0,
     true},
    {"cruise_pinned",
     {fullTanks, "GEAR 1 1.0", "GEARLEVER 1 1.0", "ENG STAT 1", "THLEVEL 0:0.6"},
     1000.0,
     150.0,
     false,
     true},
};

void pinEveryQuery(sim::Sim& sim, sim::Vessel& v) {
    sim.pins.timeAcceleration = sim.answerTimeAcceleration();
    sim.pins.focus = sim.answerFocus();
    sim::Pins& p = v.pins;
    p.fuelMass = v.answerFuelMass();
    for (const auto& t : v.thrusters)
        p.thrusterLevel[static_cast<std::size_t>(t->id)] = v.answerThrusterLevel(*t);
    for (const auto& tank : v.propellants)
        p.propellantMass[static_cast<std::size_t>(tank->id)] = v.answerPropellantMass(*tank);
    for (int type = AIRCTRL_ELEVATOR; type <= AIRCTRL_RUDDERTRIM; ++type)
        p.controlSurfaceLevel[static_cast<std::size_t>(type)] =
            v.answerControlSurfaceLevel(static_cast<AIRCTRL_TYPE>(type));
    for (int mode = NAVMODE_KILLROT; mode <= NAVMODE_HOLDALT; ++mode)
        p.navmode[static_cast<std::size_t>(mode)] = v.answerNavmode(mode);
    p.airspeed = v.answerAirspeed();
    p.altitude = v.answerAltitude();
    p.aoa = v.answerAoa();
    p.bank = v.answerBank();
    p.pitch = v.answerPitch();
    p.heading = v.answerHeading();
    p.mass = v.answerMass();
    p.mach = v.answerMach();
    p.contact = v.answerGroundContact();
    p.shipAirspeed = v.answerShipAirspeed();
    p.horizonAirspeed = v.answerHorizonAirspeed();
    p.force = v.answerForce();
}

/// Host calls the vessel's module makes in each of a number of post-steps:
/// the fewest and the most.
std::pair<long, long> hostCallsPerStep(sim::Sim& sim, VESSEL2& vessel) {
    long fewest = 0, most = 0;
    sim.calls.enabled = true;
    for (int i = 0; i < countedSteps; ++i) {
        sim.calls.clear();
        vessel.clbkPostStep(sim.simTime(), sim.stepLength(), sim.mjd());
        const long n = static_cast<long>(sim.calls.records().size());
        fewest = i == 0 ? n : std::min(fewest, n);
        most = std::max(most, n);
    }
    sim.calls.enabled = false;
    sim.calls.clear();
    return {fewest, most};
}

void AircraftPostStep(benchmark::State& state, const Situation& situation) {
    const bench::RootWithTestVessel root;
    sim::Sim sim(sim::SimOptions(root.path()));
    sim::Result<sim::Vessel*> aircraft = sim.createVessel("Q9", "T-Q9B-Vantor-v2-Droptanker");
    sim::Result<sim::Vessel*> box = sim.createVessel("Box", "FlightTestBox");
    if (!aircraft || !box) {
        state.SkipWithError((aircraft ? box : aircraft).error().text().c_str());
        return;
    }
    sim::Vessel& q9 = **aircraft;
    // The block first: a block without a position puts the vessel anywhere.
    sim.loadBlock(q9, situation.lines);
    if (situation.airspeedMps > 0.0)
        bench::placeInFlight(q9, situation.altitudeM, situation.airspeedMps);
    if (situation.holding) q9.activateNavmode(NAVMODE_HOLDALT);
    bench::placeInFlight(**box, 1000.0, 150.0, 0.5);
    sim.run(10);  // past the first steps, which settle the gauges and the struts
    if (situation.pinned) pinEveryQuery(sim, q9);

    auto& subject = *static_cast<VESSEL2*>(q9.iface);
    auto& baseline = *static_cast<VESSEL2*>((*box)->iface);
    const auto [fewest, most] = hostCallsPerStep(sim, subject);
    const double simt = sim.simTime(), dt = sim.stepLength(), mjd = sim.mjd();
    double subjectS = 0.0, baselineS = 0.0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < callsPerBatch; ++i)
            subject.clbkPostStep(simt, dt, mjd);
        const auto t1 = Clock::now();
        for (int i = 0; i < callsPerBatch; ++i)
            baseline.clbkPostStep(simt, dt, mjd);
        const auto t2 = Clock::now();
        const double s = std::chrono::duration<double>(t1 - t0).count();
        subjectS += s;
        baselineS += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(s);
    }
    const double n = static_cast<double>(state.iterations()) * callsPerBatch;
    state.counters["aircraft_ns"] = subjectS / n * 1e9;
    state.counters["baseline_ns"] = baselineS / n * 1e9;
    state.counters["ratio"] = subjectS / baselineS;
    state.counters["own_ns"] = (subjectS - baselineS) / n * 1e9;
    state.counters["host_calls"] = static_cast<double>(most);
    state.counters["host_calls_spread"] = static_cast<double>(most - fewest);
}

[[maybe_unused]] const bool registered = [] {
    for (const Situation& s : situations)
        benchmark::RegisterBenchmark((std::string("AircraftPostStep/") + s.name).c_str(),
                                     AircraftPostStep, s)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
    return true;
}();

}  // namespace
