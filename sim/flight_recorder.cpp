/*
 * Follows each vessel of a simulation with a CSV trace and an in-memory list of samples, and keeps
 * one list of events for the whole flight. After a frame, vessels that have gone lose their track
 * first, then the present ones are compared with the state their track remembers, and samples are
 * taken last, if due. Traces grow under temporary names until close(), which the destructor also
 * calls.
 */
#include "flight_recorder.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "sim.h"

namespace sim {

namespace {

constexpr double degPerRad = 180.0 / std::numbers::pi;

// The group's first thruster stands for the main engines in the trace; without one, its two
// columns read 0.
const Thruster* mainThruster(const Vessel& v) {
    const ThrusterGroup* g = v.group(THGROUP_MAIN);
    return g && !g->thrusters.empty() ? g->thrusters.front() : nullptr;
}

/// Without a sign on zero: a trace reads -0.000 as a value that moved.
double unsignedZero(double x) { return x == 0.0 ? 0.0 : x; }

std::string fileSafe(std::string name) {
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '_';
    return name;
}

}  // namespace

FlightRecorder::FlightRecorder(Sim& sim, std::filesystem::path outDir, double rateHz)
    : sim_(sim), outDir_(std::move(outDir)), periodS_(rateHz > 0.0 ? 1.0 / rateHz : 0.0) {
    for (const auto& v : sim_.vessels()) track(*v);
    // The state the flight starts from is the first sample.
    afterFrame();
}

FlightRecorder::~FlightRecorder() { close(); }

// Finds the vessel's track by address or starts one. The returned pointer holds only until another
// track is added, since growing tracks_ may move them all.
FlightRecorder::Track* FlightRecorder::track(const Vessel& v) {
    for (Track& t : tracks_)
        if (t.vessel == &v) return &t;
    // samples_.size() is read before this vessel's entry is appended below, so it is that entry's
    // index.
    Track t{&v, v.name, outDir_ / ("trace-" + fileSafe(v.name) + ".csv"), nullptr,
            v.answerGroundContact(), {}, samples_.size()};
    const std::filesystem::path temp = t.file.string() + ".tmp";
    t.out = std::fopen(temp.string().c_str(), "wb");
    // The track stays in use without its file: samples and events still collect in memory, and
    // close() reports the error.
    if (!t.out) errors_.push_back(temp.string() + ": cannot be written");
    if (t.out) {
        std::fputs("time_s,altitude_m,airspeed_mps,vspeed_mps,pitch_deg,bank_deg,heading_deg,"
                   "aoa_deg,mass_kg,fuel_kg,main_level,main_max_n,contact",
                   t.out);
        for (const auto& a : v.tracedAnimations) std::fprintf(t.out, ",%s", a.name.c_str());
        std::fputc('\n', t.out);
    }
    // Starting from the present states keeps an animation already at 1 from being noted as just
    // arriving there.
    for (const auto& a : v.tracedAnimations)
        t.animationStates.push_back(a.index < v.animations.size() ? v.animations[a.index].state
                                                                  : 0.0);
    samples_.emplace_back(v.name, std::vector<TraceSample>{});
    if (sim_.simTime() > 0.0) note(v.name, "created");
    tracks_.push_back(std::move(t));
    return &tracks_.back();
}

void FlightRecorder::note(const std::string& vessel, std::string what) {
    events_.push_back({sim_.simTime(), vessel, std::move(what)});
}

void FlightRecorder::sample(Track& t) {
    const Vessel& v = *t.vessel;
    const VECTOR3 hv = v.answerHorizonAirspeed();
    const TraceSample s{sim_.simTime(), v.answerAltitude(), v.answerAirspeed(), hv.y};
    samples_[t.samplesIndex].second.push_back(s);
    if (!t.out) return;
    const Thruster* th = mainThruster(v);
    std::fprintf(t.out, "%.4f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.4f,%.1f,%d",
                 s.timeS, unsignedZero(s.altitudeM), unsignedZero(s.airspeedMps),
                 unsignedZero(s.verticalSpeedMps), unsignedZero(v.answerPitch() * degPerRad),
                 unsignedZero(v.answerBank() * degPerRad), v.answerHeading() * degPerRad,
                 unsignedZero(v.answerAoa() * degPerRad), v.answerMass(),
                 v.fuelMass(), th ? th->level : 0.0, th ? th->max0 : 0.0,
                 v.answerGroundContact() ? 1 : 0);
    for (const auto& a : v.tracedAnimations)
        std::fprintf(t.out, ",%.4f",
                     a.index < v.animations.size() ? v.animations[a.index].state : 0.0);
    std::fputc('\n', t.out);
}

void FlightRecorder::afterFrame() {
    // Vessels that are gone: their trace ends.
    for (Track& t : tracks_) {
        if (!t.vessel) continue;
        const bool alive = std::any_of(sim_.vessels().begin(), sim_.vessels().end(),
                                       [&](const auto& v) { return v.get() == t.vessel; });
        if (!alive) {
            note(t.name, "deleted");
            // A later vessel allocated at the same address must not match this track. The file
            // stays open until close().
            t.vessel = nullptr;
        }
    }
    for (const auto& v : sim_.vessels()) {
        Track& t = *track(*v);
        const bool contact = v->answerGroundContact();
        if (contact != t.contact) {
            char what[64];
            std::snprintf(what, sizeof what, contact ? "touchdown at %.1f m/s" : "take-off at %.1f m/s",
                          v->answerAirspeed());
            note(v->name, what);
            t.contact = contact;
        }
        for (std::size_t i = 0; i < v->tracedAnimations.size(); ++i) {
            const auto& a = v->tracedAnimations[i];
            const double now = a.index < v->animations.size() ? v->animations[a.index].state : 0.0;
            const double before = t.animationStates[i];
            // Only the crossing counts: 0.98 to 1.0 is noted, but not the following frames at 1.
            if (now >= 1.0 && before < 1.0) note(v->name, a.name + " reached 1");
            if (now <= 0.0 && before > 0.0) note(v->name, a.name + " reached 0");
            t.animationStates[i] = now;
        }
    }
    // The tolerance lets a frame that rounding puts just short of the due time still count. A rate
    // of zero or less gives period 0 and no samples.
    if (periodS_ <= 0.0 || sim_.simTime() + 1e-9 < nextSampleS_) return;
    nextSampleS_ += periodS_;
    // Samples missed in a long frame are not made up: with a period of 0.1, one due at 0.1 but
    // taken at 0.25 moves the due time to 0.2, already past, so it becomes 0.35.
    if (nextSampleS_ <= sim_.simTime()) nextSampleS_ = sim_.simTime() + periodS_;
    for (Track& t : tracks_)
        if (t.vessel) sample(t);
}

// A repeated call finds no open files, but returns the first error again because errors_ is kept.
Status FlightRecorder::close() {
    for (Track& t : tracks_) {
        if (!t.out) continue;
        const bool written = std::fflush(t.out) == 0;
        std::fclose(t.out);
        t.out = nullptr;
        std::error_code ec;
        const std::filesystem::path temp = t.file.string() + ".tmp";
        // Renamed only after a good flush; otherwise the trace keeps its .tmp name.
        if (written) std::filesystem::rename(temp, t.file, ec);
        if (!written || ec) errors_.push_back(t.file.string() + ": cannot be written");
    }
    if (!errors_.empty()) return Error{"", 0, errors_.front()};
    return Ok{};
}

std::vector<std::filesystem::path> FlightRecorder::files() const {
    std::vector<std::filesystem::path> out;
    for (const Track& t : tracks_) out.push_back(t.file);
    return out;
}

}  // namespace sim
