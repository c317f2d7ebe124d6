#include "flight_recorder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <sstream>

#include "frames.h"
#include "output_file.h"
#include "sim.h"
#include "text_file.h"

namespace sim {

namespace {

constexpr double degPerRad = 180.0 / std::numbers::pi;

/// How long a vessel must stay off the ground for a take-off.
constexpr double contactSettleS = 0.5;
/// Samples per vessel the plot keeps at most: twice its width in pixels.
constexpr std::size_t plotSamples = 2400;

const Thruster* mainThruster(const Vessel& v) {
    const ThrusterGroup* g = v.group(THGROUP_MAIN);
    return g && !g->thrusters.empty() ? g->thrusters.front() : nullptr;
}

/// Without a sign on zero: a summary reads -0.0 as a value that moved.
double unsignedZero(double x) {
    return x == 0.0 ? 0.0 : x;
}

std::string fileSafe(std::string name) {
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '_';
    return name;
}

}  // namespace

double FlightRecorder::watched(const Vessel& v, const Watch& w) {
    if (w.quantity) return vesselQuantity(v, *w.quantity);
    return w.animation < v.animations.size() ? v.animations[w.animation].state : 0.0;
}

FlightRecorder::FlightRecorder(Sim& sim, std::filesystem::path outDir, double rateHz)
    : sim_(sim), outDir_(std::move(outDir)), periodS_(rateHz > 0.0 ? 1.0 / rateHz : 0.0) {
    for (const auto& v : sim_.vessels())
        track(*v);
    // The state the flight starts from is the first sample.
    afterFrame();
}

FlightRecorder::~FlightRecorder() {
    close();
}

std::vector<FlightRecorder::Watch> FlightRecorder::watches(const Vessel& v) {
    std::vector<Watch> out;
    Result<ClassConfig> config = readClassConfig(sim_.options().root, v.className);
    if (!config) return out;  // the simulation has said what is wrong with it
    const std::optional<std::string> list = config->get("TraceEvents");
    if (!list) return out;
    const auto fail = [&](const std::string& item, const std::string& problem) {
        problems_.push_back(
            Error{config->file.string(), 0, "TraceEvents item \"" + item + "\": " + problem});
    };
    std::istringstream items(*list);
    for (std::string item; std::getline(items, item, ',');) {
        const std::size_t colon = item.find(':');
        std::istringstream condition(colon == std::string::npos ? "" : item.substr(colon + 1));
        std::string quantity, op, value, rest;
        condition >> quantity >> op >> value >> rest;
        Watch w;
        w.event = item.substr(0, colon);
        w.event.erase(0, w.event.find_first_not_of(' '));
        w.event.erase(w.event.find_last_not_of(' ') + 1);
        const std::optional<Comparison::Op> parsedOp = Comparison::parseOp(op);
        char* end = nullptr;
        w.comparison = {parsedOp.value_or(Comparison::Op::Less), std::strtod(value.c_str(), &end)};
        if (colon == std::string::npos || w.event.empty() || !parsedOp || value.empty() || *end ||
            !rest.empty()) {
            fail(item, "not NAME: QUANTITY OP VALUE (say, gear up: gear >= 1)");
            continue;
        }
        w.quantity = quantityNamed(quantity);
        const auto traced =
            std::find_if(v.tracedAnimations.begin(), v.tracedAnimations.end(),
                         [&](const Vessel::TracedAnimation& a) { return a.name == quantity; });
        if (!w.quantity && traced == v.tracedAnimations.end()) {
            fail(item,
                 "\"" + quantity + "\" is neither a traced animation nor one of " + quantityNames);
            continue;
        }
        if (!w.quantity) w.animation = traced->index;
        out.push_back(std::move(w));
    }
    return out;
}

std::filesystem::path FlightRecorder::traceFile(const std::string& vesselName) {
    // Names that differ only in what a file name cannot hold, or in case
    // (which a Windows folder ignores), get files of their own.
    const std::string base = "trace-" + fileSafe(vesselName);
    std::string name = base;
    for (int n = 2; !fileNames_.insert(text::lowered(name)).second; ++n)
        name = base + "-" + std::to_string(n);
    return outDir_ / (name + ".csv");
}

FlightRecorder::Track* FlightRecorder::track(const Vessel& v) {
    if (const auto it = trackOf_.find(&v); it != trackOf_.end()) return &tracks_[it->second];
    const bool contact = v.answerGroundContact();
    Track t{&v,
            v.name,
            traceFile(v.name),
            {},
            Contact{contact, contact},
            watches(v),
            sim_.frameCount() + 1,
            samples_.size(),
            std::vector<FixedText>(14 + v.tracedAnimations.size())};
    // The trace grows under a temporary of its own and takes its name at close.
    if (Result<Temporary> temp = createTemporary(t.file); temp) {
        int error = 0;
        t.temporary = temp->path;
        if (!finish(std::move(temp->stream), error) && !writeError_)
            writeError_ = unwritable(t.file, error);
    } else if (!writeError_) {
        writeError_ = temp.error();
    }
    std::string header =
        "time_s,altitude_m,airspeed_mps,vspeed_mps,pitch_deg,bank_deg,heading_deg,"
        "longitude_deg,latitude_deg,aoa_deg,mass_kg,fuel_kg,main_level,main_max_n,contact";
    for (const auto& a : v.tracedAnimations)
        header += "," + a.name;
    header += '\n';
    // Every column's text is copied into a row as 32 characters after its
    // comma, and the row's end takes one more.
    t.rowRoom = 32 * (15 + v.tracedAnimations.size()) + 1;
    // Lines go to the file in blocks of some hundred samples.
    t.pending.resize(std::max({std::size_t{1} << 14, 4 * t.rowRoom, header.size() + t.rowRoom}));
    std::memcpy(t.pending.data(), header.data(), header.size());
    t.pendingSize = header.size();
    samples_.emplace_back(v.name, std::vector<TraceSample>{});
    samples_.back().second.reserve(plotSamples);
    if (sim_.simTime() > 0.0) {
        // A vessel that appears inside another one during the flight was
        // released by it (the host creates vessels only at a module's request).
        const Track* from = nullptr;
        double nearestM = 0.0;
        for (const Track& other : tracks_) {
            if (!other.vessel) continue;
            const double d = length(other.vessel->state.rpos - v.state.rpos);
            if (d <= other.vessel->definition().size + v.definition().size &&
                (!from || d < nearestM)) {
                from = &other;
                nearestM = d;
            }
        }
        if (from)
            note(sim_.simTime(), from->name, "released " + v.name);
        else
            note(sim_.simTime(), v.name, "created");
    }
    trackOf_.emplace(&v, tracks_.size());
    tracks_.push_back(std::move(t));
    return &tracks_.back();
}

void FlightRecorder::note(double timeS, const std::string& vessel, std::string what) {
    // Take-offs and watched conditions are noted late, at the time they began.
    const auto at = std::upper_bound(events_.begin(), events_.end(), timeS,
                                     [](double t, const FlightEvent& e) { return t < e.timeS; });
    events_.insert(at, FlightEvent{timeS, vessel, std::move(what)});
}

void FlightRecorder::watchContact(Track& t, bool ending) {
    Contact& c = t.contact;
    if (!ending) {
        const Vessel& v = *t.vessel;
        const bool now = v.answerGroundContact();
        if (now != c.now) {
            // Speeds as the vessel's module saw them in the frame of the
            // change, which is what its own landing logic judges.
            c.now = now;
            c.sinceS = sim_.simTime();
            c.speedMps = v.answerAirspeed();
            c.sinkMps = -v.answerHorizonAirspeed().y;
        }
    }
    // A touchdown counts at once, a take-off once the vessel has stayed in
    // the air: wheels that skip over the runway make neither.
    const bool settled = c.now || ending || sim_.simTime() - c.sinceS >= contactSettleS - 1e-9;
    if (c.now == c.settled || !settled) return;
    c.settled = c.now;
    char what[96];
    if (c.now)
        std::snprintf(what, sizeof what, "touchdown at %.1f m/s, sinking at %.1f m/s", c.speedMps,
                      unsignedZero(c.sinkMps));
    else
        std::snprintf(what, sizeof what, "take-off at %.1f m/s", c.speedMps);
    note(c.sinceS, t.name, what);
}

void FlightRecorder::sample(Track& t, const FixedText& time) {
    const Vessel& v = *t.vessel;
    const VECTOR3 hv = v.answerHorizonAirspeed();
    const TraceSample s{sim_.simTime(), v.answerAltitude(), v.answerAirspeed(), hv.y};
    // The plot keeps a bounded number of samples: when they are full, every
    // other one goes and from then on only every other one is kept.
    std::vector<TraceSample>& kept = samples_[t.samplesIndex].second;
    if (t.sampleCount++ % t.plotStride == 0) {
        if (kept.size() == plotSamples) {
            for (std::size_t i = 0; i < plotSamples / 2; ++i)
                kept[i] = kept[2 * i];
            kept.resize(plotSamples / 2);
            t.plotStride *= 2;
        }
        kept.push_back(s);
    }
    if (t.temporary.empty()) return;
    if (t.pendingSize + t.rowRoom > t.pending.size()) write(t);
    char* const start = t.pending.data() + t.pendingSize;
    std::memcpy(start, time.block(), sizeof time.block());
    char* at = start + time.size();
    FixedText* cell = t.cells.data();
    const auto put = [&](double value, int decimals) {
        cell->set(value, decimals);
        *at++ = ',';
        std::memcpy(at, cell->block(), sizeof cell->block());
        at += (cell++)->size();
    };
    put(s.altitudeM, 3);
    put(s.airspeedMps, 3);
    put(s.verticalSpeedMps, 3);
    put(v.answerPitch() * degPerRad, 3);
    put(v.answerBank() * degPerRad, 3);
    put(v.answerHeading() * degPerRad, 3);
    put(v.longitude() * degPerRad, 7);
    put(v.latitude() * degPerRad, 7);
    put(v.answerAoa() * degPerRad, 3);
    put(v.answerMass(), 3);
    put(v.fuelMass(), 3);
    const Thruster* th = mainThruster(v);
    put(th ? th->level : 0.0, 4);
    put(th ? th->max0 : 0.0, 1);
    put(t.contact.now ? 1.0 : 0.0, 0);  // as asked in this frame's watch
    for (const auto& a : v.tracedAnimations)
        put(a.index < v.animations.size() ? v.animations[a.index].state : 0.0, 4);
    *at++ = '\n';
    t.pendingSize = static_cast<std::size_t>(at - t.pending.data());
}

void FlightRecorder::write(Track& t) {
    int error = 0;
    if (!t.temporary.empty() && t.pendingSize > 0 &&
        !appendToOwnFile(t.temporary, {t.pending.data(), t.pendingSize}, error)) {
        if (!writeError_) writeError_ = unwritable(t.file, error);
        std::error_code ignored;
        std::filesystem::remove(t.temporary, ignored);
        t.temporary.clear();
    }
    t.pendingSize = 0;
}

void FlightRecorder::afterFrame() {
    const auto& vessels = sim_.vessels();
    // Most frames fly the vessels of the frame before, in their order.
    bool same = vessels.size() == trackAt_.size();
    for (std::size_t i = 0; same && i < vessels.size(); ++i)
        same = tracks_[trackAt_[i]].vessel == vessels[i].get();
    if (!same) {
        // Vessels that are gone: their trace ends.
        const long stamp = ++stamp_;
        for (const auto& v : vessels)
            if (const auto it = trackOf_.find(v.get()); it != trackOf_.end())
                tracks_[it->second].seen = stamp;
        for (Track& t : tracks_) {
            if (!t.vessel || t.seen == stamp) continue;
            watchContact(t, true);
            note(sim_.simTime(), t.name, "deleted");
            trackOf_.erase(t.vessel);
            t.vessel = nullptr;
        }
        trackAt_.resize(vessels.size());
    }
    for (std::size_t i = 0; i < vessels.size(); ++i) {
        const Vessel* const v = vessels[i].get();
        if (!same) trackAt_[i] = static_cast<std::size_t>(track(*v) - tracks_.data());
        Track& t = tracks_[trackAt_[i]];
        watchContact(t, false);
        // A condition changes once it has changed for two frames running:
        // what a key sets between frames and the vessel's next step undoes
        // is no event.
        for (Watch& w : t.watches) {
            const bool holds = w.comparison.holds(watched(*v, w));
            if (sim_.frameCount() <= t.watchedFrom) {
                w.held = holds;
            } else if (holds == w.held) {
                w.pending = false;
            } else if (!w.pending) {
                w.pending = true;
                w.sinceS = sim_.simTime();
            } else {
                w.held = holds;
                w.pending = false;
                if (holds) note(w.sinceS, t.name, w.event);
            }
        }
    }
    if (periodS_ <= 0.0 || sim_.simTime() + 1e-9 < nextSampleS_) return;
    nextSampleS_ += periodS_;
    if (nextSampleS_ <= sim_.simTime()) nextSampleS_ = sim_.simTime() + periodS_;
    // The time is the same in every track's row.
    FixedText time;
    time.set(sim_.simTime(), 4);
    for (Track& t : tracks_)
        if (t.vessel) sample(t, time);
}

Status FlightRecorder::close() {
    for (Track& t : tracks_) {
        if (t.vessel) watchContact(t, true);
        write(t);
        if (t.temporary.empty()) continue;
        if (Status s = moveIntoPlace(t.temporary, t.file); !s && !writeError_)
            writeError_ = s.error();
        t.temporary.clear();
    }
    if (writeError_) return *writeError_;
    return Ok{};
}

std::vector<std::filesystem::path> FlightRecorder::files() const {
    std::vector<std::filesystem::path> out;
    for (const Track& t : tracks_)
        out.push_back(t.file);
    return out;
}

}  // namespace sim
