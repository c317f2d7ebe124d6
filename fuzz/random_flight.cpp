#include "random_flight.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <limits>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <string_view>

#include "files.h"
#include "flight_model.h"
#include "frames.h"
#include "hud.h"
#include "pins.h"
#include "sim.h"
#include "standard_lines.h"

namespace random_flight {

unsigned SeededDecisions::pick(unsigned count) {
    state_ += 0x9e3779b97f4a7c15ULL;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z ^= z >> 31;
    return static_cast<unsigned>(z % count);
}

unsigned InputDecisions::pick(unsigned count) {
    unsigned value = 0;
    for (int i = count > 256 ? 2 : 1; i > 0; --i, ++next_)
        value = value << 8 | (next_ < size_ ? data_[next_] : 0u);
    return value % count;
}

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

constexpr const char* aircraftBuilds[] = {"T-Q9B-Vantor-v2-Droptanker", "T-Q9B-Vantor-ND-v2"};
constexpr const char* missileClasses[] = {"TXV\\T-Q9-Kessling1", "TXV\\T-Q9-Kessling2"};
constexpr const char* tankClass = "TXV\\T-Q9-Droptanks";

/// More vessels than this and the flight creates no more (releases still add some).
constexpr std::size_t vesselLimit = 10;
/// The aircraft writes its HUD lines through one buffer of this size.
constexpr int hudTextBuffer = 256;
constexpr std::size_t recentActions = 12;

// The ends and edges of the ranges the modules test (release height, speed
// and altitude limits, gear warning height, the missile's motor program),
// their neighbours, extremes and the hostile values.
constexpr double values[] = {
    0.0,    -0.0,   1e-300,    0.001,     0.5,        0.99,      1.0,   1.01,  2.0,   5.5,   9.99,
    10.0,   10.01,  100.0,     149.9,     150.0,      255.0,     299.9, 300.0, 699.9, 700.0, 1000.0,
    9999.0, 1e4,    12880.,    17000.0,   1e5,        1e300,     -0.05, -0.5,  -1.0,  -7.5,  -100.0,
    -1e4,   -1e300, 1.5707963, 3.1415927, -3.1415927, 6.2831853, nan,   inf,   -inf};

constexpr double timeAccelerations[] = {0.1,  0.5,   1.0,    1.0, 2.0, 10.0, 10.5, 11.0,
                                        60.0, 100.0, 1000.0, nan, inf, -inf, -1.0, 0.0};
/// What the simulator's time acceleration can be, and so what a pin of it
/// answers: the host keeps it within 0.1 to 100000.
constexpr double reachableTimeAccelerations[] = {0.1,  0.5,  1.0,   2.0,    10.0, 10.5,
                                                 11.0, 60.0, 100.0, 1000.0, 1e5};

constexpr DWORD aircraftKeys[] = {OAPI_KEY_2, OAPI_KEY_8, OAPI_KEY_9, OAPI_KEY_0,
                                  OAPI_KEY_E, OAPI_KEY_S, OAPI_KEY_D, OAPI_KEY_F,
                                  OAPI_KEY_G, OAPI_KEY_J, OAPI_KEY_K};
constexpr DWORD brakeKeys[] = {OAPI_KEY_COMMA, OAPI_KEY_PERIOD};

std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

std::string vectorText(const VECTOR3& v) {
    return "(" + number(v.x) + " " + number(v.y) + " " + number(v.z) + ")";
}

/// Whether a value may carry what a vessel's queries answered: the module
/// sets it from them (gauges and struts as animation states, the cockpit
/// camera from the angle of attack, the touchdown points from the strut
/// model), or the host takes it from them (the height a hold-altitude mode
/// engages at). Everything else must stay finite whatever the pins say.
enum class Source { Queries, Definition };

/// The calls through which the modules hand on what their queries answered
/// (the nose wheel's steering force is the rudder's level scaled, the trim
/// the hold law's answer to the vertical speed).
constexpr std::string_view handingOnCalls[] = {
    "SetAnimation", "SetTouchdownPoints", "SetCameraOffset", "AddForce", "SetControlSurfaceLevel"};

/// Every value the host keeps of a vessel that a module defines or moves, or
/// that the flight model flies: f(name, index, source, value) for each, in a
/// fixed order. The names are for messages; index tells items of a list apart.
template <class F>
void forEachValue(const sim::Vessel& v, F&& f) {
    constexpr Source queries = Source::Queries, definition = Source::Definition;
    const auto vec = [&](const char* name, int index, Source source, const VECTOR3& x) {
        f(name, index * 3, source, x.x);
        f(name, index * 3 + 1, source, x.y);
        f(name, index * 3 + 2, source, x.z);
    };
    f("size", 0, definition, v.definition().size);
    f("empty mass", 0, definition, v.definition().emptyMass);
    for (int i = 0; i < 4; ++i)
        f("drag coefficient", i, definition, v.definition().cw[static_cast<std::size_t>(i)]);
    vec("cross sections", 0, definition, v.definition().crossSections);
    vec("rotational drag", 0, definition, v.definition().rotDrag);
    vec("inertia", 0, definition, v.definition().pmi);
    vec("camera offset", 0, queries, v.definition().cameraOffset);
    vec("touchdown point", 0, queries, v.touchdown.front);
    vec("touchdown point", 1, queries, v.touchdown.left);
    vec("touchdown point", 2, queries, v.touchdown.right);
    f("friction", 0, definition, v.frictionLng);
    f("friction", 1, definition, v.frictionLat);
    int i = 0;
    for (const sim::Animation& a : v.animations)
        f("animation state", i++, queries, a.state);
    i = 0;
    for (const sim::ControlLevel& c : v.controlLevels) {
        f("control surface target", i, definition, c.target);
        f("control surface level", i++, definition, c.level);
    }
    i = 0;
    for (const sim::DragElement& d : v.dragElements)
        if (d.factor) f("drag element factor", i++, definition, *d.factor);
    for (const auto& p : v.propellants) {
        f("propellant mass", p->id, definition, p->mass);
        f("propellant capacity", p->id, definition, p->maxMass);
    }
    for (const auto& t : v.thrusters) {
        f("thruster level", t->id, definition, t->level);
        f("thruster maximum", t->id, definition, t->max0);
    }
    i = 0;
    for (const BEACONLIGHTSPEC* b : v.beacons) {
        if (b->pos) vec("beacon position", i, definition, *b->pos);
        if (b->col) vec("beacon colour", i, definition, *b->col);
        f("beacon size", i++, definition, b->size);
    }
    vec("position", 0, definition, v.state.rpos);
    vec("velocity", 0, definition, v.state.rvel);
    vec("attitude", 0, definition, v.state.arot());
    vec("rotation rate", 0, definition, v.state.vrot);
    // The forces a module adds for the next step: the nose wheel's steering
    // force is the rudder's level scaled.
    vec("pending force", 0, queries, v.pendingForce);
    vec("pending torque", 0, queries, v.pendingTorque);
    vec("last force", 0, definition, v.lastForce);
    f("hold altitude", 0, queries, v.holdAltitudeM);
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

/// Whether a written real shows as zero: "0.0", "-0.000000".
bool showsAsZero(std::string_view value) {
    if (value.starts_with('-')) value.remove_prefix(1);
    return value.size() > 2 && value.starts_with("0.") &&
           value.find_first_not_of('0', 2) == std::string_view::npos;
}

/// Whether two lines say the same but for the last bits of their reals: a
/// spin kept in rad/s and written in deg/s, read back, can come out an ulp
/// apart, which at 1e14 deg/s shows in the decimals.
bool sameButRounding(const std::string& a, const std::string& b) {
    std::istringstream x(a), y(b);
    std::string p, q;
    bool any = false;
    while (x >> p) {
        if (!(y >> q)) return false;
        if (p == q) continue;
        char* pEnd = nullptr;
        char* qEnd = nullptr;
        const double u = std::strtod(p.c_str(), &pEnd), w = std::strtod(q.c_str(), &qEnd);
        if (*pEnd != '\0' || *qEnd != '\0' || !(std::abs(u - w) <= 1e-12 * std::abs(u)))
            return false;
        any = true;
    }
    return any && !(y >> q);
}

/// Whether a line is an RVEL that shows no velocity at all.
bool showsStill(const std::string& line) {
    double x = 1.0, y = 1.0, z = 1.0;
    return std::sscanf(line.c_str(), "  RVEL %lf %lf %lf", &x, &y, &z) == 3 && x == 0.0 &&
           y == 0.0 && z == 0.0;
}

/// Whether a line is a VROT whose values, read back as written, are too
/// small a spin for the next save to write it.
bool spinLostOnReading(const std::string& line) {
    constexpr double radPerDeg = std::numbers::pi / 180.0;
    double x = 0.0, y = 0.0, z = 0.0;
    return std::sscanf(line.c_str(), "  VROT %lf %lf %lf", &x, &y, &z) == 3 &&
           !sim::writesSpin(VECTOR3{x * radPerDeg, y * radPerDeg, z * radPerDeg});
}

/// A position line as loading it leaves it: a position inside the planet is
/// pushed out to the surface (a vessel that fell through the ground saves
/// below it). Every other line stands as written.
std::string onTheSurface(const std::string& line, double radiusM) {
    double x = 0.0, y = 0.0, z = 0.0;
    if (std::sscanf(line.c_str(), "  RPOS %lf %lf %lf", &x, &y, &z) != 3) return line;
    const double r = std::sqrt(x * x + y * y + z * z);
    if (!(r < radiusM) || !(r > 0.0)) return line;
    const double k = radiusM / r;
    char out[128];
    std::snprintf(out, sizeof out, "  RPOS %.3f %.3f %.3f", x * k, y * k, z * k);
    return out;
}

/// A save's lines without the values that are written because they are not
/// 0 but show as 0 in the writers' 6 decimals (a trim of 1e-9, a tank with
/// a gram left): read back they are 0, so the next save leaves them out.
/// These are the aircraft's real lines and the host's tank and thruster
/// levels; every other line stands as written.
std::vector<std::string> withoutValuesShownAsZero(const std::string& text) {
    constexpr std::string_view realKeys[] = {"FLAPS ", "vspd3 ", "vspd6 ", "TRIM "};
    constexpr std::string_view levelKeys[] = {"PRPLEVEL ", "THLEVEL "};
    std::vector<std::string> out;
    for (const std::string& line : lines(text)) {
        const std::string_view trimmed =
            std::string_view(line).substr(std::min(line.find_first_not_of(' '), line.size()));
        const auto keyOf = [&](const auto& keys) -> std::string_view {
            for (std::string_view key : keys)
                if (trimmed.starts_with(key)) return key;
            return {};
        };
        if (const std::string_view key = keyOf(realKeys); !key.empty()) {
            if (!showsAsZero(trimmed.substr(key.size()))) out.push_back(line);
            continue;
        }
        const std::string_view key = keyOf(levelKeys);
        if (key.empty()) {
            out.push_back(line);
            continue;
        }
        std::string kept;
        std::string_view rest = trimmed.substr(key.size());
        while (!rest.empty()) {
            const std::size_t end = std::min(rest.find(' '), rest.size());
            const std::string_view entry = rest.substr(0, end);
            const std::size_t colon = entry.find(':');
            if (colon == std::string_view::npos || !showsAsZero(entry.substr(colon + 1)))
                kept += " " + std::string(entry);
            rest.remove_prefix(std::min(end + 1, rest.size()));
        }
        if (!kept.empty()) out.push_back(std::string(key) + kept.substr(1));
    }
    return out;
}

/// The flight's account of itself: its latest actions, and each failure
/// with the frame and the actions that led there.
class Journal {
public:
    explicit Journal(Report& report) : report_(report) {}

    void note(std::string action) {
        recent_[recentCount_++ % recentActions] =
            "frame " + std::to_string(report_.frames) + ": " + std::move(action);
    }

    void fail(const std::string& what) {
        std::string text =
            "frame " + std::to_string(report_.frames) + ": " + what + "\n  after these actions:";
        const std::size_t first = recentCount_ > recentActions ? recentCount_ - recentActions : 0;
        for (std::size_t i = first; i < recentCount_; ++i)
            text += "\n    " + recent_[i % recentActions];
        report_.failures.push_back(text);
    }

private:
    Report& report_;
    std::array<std::string, recentActions> recent_;
    std::size_t recentCount_ = 0;
};

/// What the simulation must show after every action, frame and load. The
/// checks only read it, but for the log and the misuse reports they have
/// read, which they clear; what they find goes into the journal and the
/// report.
class Checks {
public:
    Checks(Report& report, Contamination& contamination, Journal& journal)
        : report_(report), contamination_(contamination), journal_(journal) {}

    /// The simulation to check from now on: a fresh load replaces it.
    void watch(sim::Sim& sim) { sim_ = &sim; }

    /// The host's problems and misuse reports, and every value it keeps.
    void checkHost(const char* after) {
        if (!report_.failures.empty()) return;
        taintFromPins();
        for (const sim::Error& e : sim_->problems())
            fail("after " + std::string(after) + ": host problem " + e.text());
        checkMisuses(after);
        for (const auto& v : sim_->vessels())
            checkValues(*v, after);
        if (!std::isfinite(sim_->timeAcceleration()) || !(sim_->timeAcceleration() > 0.0))
            fail("the time acceleration is " + number(sim_->timeAcceleration()));
        // A long flight writes many ignored-line notes; nothing here reads them.
        sim_->clearLog();
    }

    /// A drawn HUD's texts, each within the buffer the aircraft writes it through.
    void checkHud(const sim::Vessel& v, const sim::HudFrame& hud) {
        if (hud.drawn) ++report_.hudDrawings;
        for (const sim::DrawOp& op : hud.ops) {
            if (op.kind != sim::DrawOp::Kind::Text) continue;
            if (op.count < 0 || op.count >= hudTextBuffer ||
                op.text.size() > static_cast<std::size_t>(op.count))
                fail(v.name + " drew a text of " + std::to_string(op.count) + " characters (\"" +
                     op.text + "\"), past its " + std::to_string(hudTextBuffer) + "-byte buffer");
        }
    }

    /// A save and the save after loading it back: the same lines.
    void compareSaves(const std::string& first, const std::string& second) {
        if (first == second) return;
        std::vector<std::string> a = withoutValuesShownAsZero(first);
        std::vector<std::string> b = withoutValuesShownAsZero(second);
        for (std::string& line : a)
            line = onTheSurface(line, sim_->planet().radiusM());
        std::erase_if(a, spinLostOnReading);
        // A vessel whose velocity is exactly none loads, as in the simulator,
        // with 1 m/s along y.
        for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            if ((showsStill(a[i]) && b[i] == "  RVEL 0.0000 1.0000 0.0000") ||
                sameButRounding(a[i], b[i]))
                b[i] = a[i];
        if (a == b) return;
        std::size_t i = 0;
        while (i < a.size() && i < b.size() && a[i] == b[i])
            ++i;
        fail("a save loaded back saves differently: line " + std::to_string(i + 1) + " was \"" +
             (i < a.size() ? a[i] : "(none)") + "\", is \"" + (i < b.size() ? b[i] : "(none)") +
             "\"");
    }

private:
    void fail(const std::string& what) { journal_.fail(what); }

    /// What holds the state a vessel's module computes with: the module's
    /// own for the aircraft (module-wide, shared by every vessel of a build
    /// and kept when one is deleted), the vessel's otherwise.
    static std::string holder(const sim::Vessel& v) {
        return v.module ? "module " + v.module->name : "vessel " + v.name;
    }

    /// Whether a vessel's queries or the focus vessel's (the aircraft's
    /// compass and its path acceleration read the focus) answer a
    /// non-finite value now.
    bool answersNonFinite(const sim::Vessel& v) const {
        const sim::Vessel* focus = sim_->answerFocus();
        return v.pins.holdsNonFinite() || (focus && focus->pins.holdsNonFinite());
    }

    /// Marks the holders whose vessel's queries or the focus vessel's answer
    /// a non-finite value now: they took it, or may take it this frame.
    void taintFromPins() {
        for (const auto& v : sim_->vessels())
            if (answersNonFinite(*v)) contamination_.holders.insert(holder(*v));
    }

    /// Whether a vessel may hand on a non-finite value: its holder took one
    /// from a pin, now or earlier (taintFromPins, before every check).
    /// Nothing shows when the module's state is rid of it again, so that
    /// lasts until the module starts afresh.
    bool mayHandOn(const sim::Vessel& v) const {
        return contamination_.holders.count(holder(v)) != 0;
    }

    /// A NaN handed to one of the calls that hand on what the queries
    /// answered is the pin's doing when the vessel may hand on a non-finite
    /// value. Every other report is a failure.
    void checkMisuses(const char* after) {
        for (const sim::Misuse& m : sim_->misuses()) {
            const sim::Vessel* v = m.kind == sim::MisuseKind::NaN && !m.vessel.empty()
                                       ? sim_->find(m.vessel)
                                       : nullptr;
            const bool handing =
                v && std::find(std::begin(handingOnCalls), std::end(handingOnCalls), m.call) !=
                         std::end(handingOnCalls);
            if (handing && mayHandOn(*v)) {
                ++report_.toleratedMisuses;
                continue;
            }
            fail("after " + std::string(after) + ": host misuse report \"" + m.text() + "\"");
        }
        sim_->clearMisuses();
    }

    void checkValues(const sim::Vessel& v, const char* after) {
        forEachValue(v, [&](const char* name, int index, Source source, double x) {
            if (std::isfinite(x)) return;
            if (source == Source::Queries && mayHandOn(v)) return;
            fail("after " + std::string(after) + ": " + v.name + "'s " + name + " " +
                 std::to_string(index) + " is " + number(x));
        });
    }

    sim::Sim* sim_ = nullptr;
    Report& report_;
    Contamination& contamination_;
    Journal& journal_;
};

class Flight {
public:
    Flight(const Options& options, Decisions& decisions)
        : options_(options),
          decisions_(decisions),
          sim_(options.sim),
          contamination_(options.contamination ? *options.contamination : ownContamination_) {}

    Report run() {
        try {
            if (!sim_) {
                own_ = std::make_unique<sim::Sim>(simOptions(true));
                sim_ = own_.get();
            }
            checks_.watch(*sim_);
            start();
            while (flying() && !decisions_.exhausted())
                turn();
        } catch (const std::exception& e) {
            journal_.fail(std::string("an exception escaped: ") + e.what());
        }
        if (options_.sim)
            while (!sim_->vessels().empty())
                sim_->deleteVessel(sim_->vessels().back().get());
        return report_;
    }

private:
    sim::SimOptions simOptions(bool sound) const {
        sim::SimOptions o(options_.root);
        o.sound = sound;
        return o;
    }

    unsigned pick(unsigned count) { return decisions_.pick(count); }
    template <class T, std::size_t N>
    const T& pickOf(const T (&items)[N]) {
        return items[pick(static_cast<unsigned>(N))];
    }

    /// A value for a pin or a control: often one of the edges the modules
    /// test, sometimes any, and with hostile values on, often enough
    /// non-finite.
    double value() {
        constexpr double hostileValues[] = {nan, inf, -inf};
        double x = 0.0;
        if (pick(6) == 0) {
            x = pickOf(hostileValues);
        } else if (pick(4) != 0) {
            x = pickOf(values);
        } else {
            constexpr double scales[] = {1e-4, 0.01, 1.0, 100.0};
            x = (static_cast<double>(pick(20001)) - 10000.0) * pickOf(scales);
        }
        return std::isfinite(x) || options_.hostileValues ? x : 1e300;
    }
    VECTOR3 vector() {
        if (pick(3) == 0) {
            const double x = value();
            return {x, x, x};
        }
        return {value(), value(), value()};
    }

    sim::Vessel* anyVessel() {
        const auto& all = sim_->vessels();
        return all.empty() ? nullptr : all[pick(static_cast<unsigned>(all.size()))].get();
    }

    // ---- the flight ----------------------------------------------------------------

    void start() {
        for (const char* build : aircraftBuilds) {
            // A build that this tree does not (yet) have is flown without.
            if (!sim::readClassConfig(options_.root, build)) continue;
            report_.aircraftClasses.push_back(build);
        }
        if (report_.aircraftClasses.empty())
            journal_.fail("no aircraft build under " + options_.root.string());
        for (const std::string& build : report_.aircraftClasses)
            create(build);
        create(missileClasses[0]);
        checks_.checkHost("the start");
    }

    void create(const std::string& className) {
        const bool aircraft =
            std::find(report_.aircraftClasses.begin(), report_.aircraftClasses.end(), className) !=
            report_.aircraftClasses.end();
        // One aircraft of a build at a time: a build's state is module-wide
        // and shared by all its vessels, so two would act on each other's
        // handles.
        const std::string name = aircraft ? className : "V" + std::to_string(++created_);
        if (aircraft && sim_->find(name)) return;
        journal_.note("create " + name + " of " + className);
        sim::Result<sim::Vessel*> v = sim_->createVessel(name, className);
        if (!v) journal_.fail("creating " + name + ": " + v.error().text());
    }

    void pressKeys() {
        for (unsigned n = 1 + pick(3); n > 0; --n) {
            const DWORD key = pick(8) == 0 ? pick(256) : pickOf(aircraftKeys);
            const bool release = pick(2) == 0;
            journal_.note("key " + std::to_string(key) +
                          (release ? " press and release" : " press"));
            sim_->keyEvent(key, true);
            if (release) sim_->keyEvent(key, false);
        }
    }

    void holdKey() {
        const DWORD key = pick(6) == 0 ? pick(256) : pickOf(brakeKeys);
        const bool held = pick(2) == 0;
        journal_.note("hold key " + std::to_string(key) + (held ? " down" : " up"));
        sim_->holdKey(key, held);
    }

    /// A pin of the host's table, of a vessel or of the simulation, to a
    /// value of its kind.
    void pinQuery() {
        const std::span<const sim::PinEntry> entries = sim::pinEntries();
        sim::PinRequest r;
        r.entry = &entries[pick(static_cast<unsigned>(entries.size()))];
        if (!r.entry->ofTheSimulation()) {
            sim::Vessel* v = pick(3) == 0 ? anyVessel() : sim_->focus();
            if (!v) return;
            r.vessel = v->name;
        }
        r.index = pick(9);
        std::string shown;
        switch (r.entry->member.index()) {
            case 1:
            case 4:
                r.value = pick(2) == 0;
                shown = std::get<bool>(*r.value) ? "1" : "0";
                break;
            case 2:
                r.value = vector();
                shown = vectorText(std::get<VECTOR3>(*r.value));
                break;
            case 6: {
                sim::Vessel* focus = anyVessel();
                if (!focus) return;
                r.value = focus->name;
                shown = focus->name;
                break;
            }
            default:
                r.value = r.entry->name == std::string_view("timeAcceleration")
                              ? pickOf(reachableTimeAccelerations)
                              : value();
                shown = number(std::get<double>(*r.value));
        }
        journal_.note("pin " + (r.vessel.empty() ? "" : r.vessel + " ") + r.entry->name +
                      (r.entry->indexed() ? "[" + std::to_string(r.index) + "]" : "") + " " +
                      shown);
        if (sim::Status s = sim::applyPin(*sim_, r); !s)
            journal_.fail("the pin: " + s.error().text());
    }

    void unpin() {
        sim::Vessel* v = anyVessel();
        if (!v) return;
        journal_.note("unpin " + v->name + " and the simulation's pins");
        v->pins = {};
        sim_->pins = {};
    }

    void timeAcceleration() {
        double warp = pickOf(timeAccelerations);
        if (!std::isfinite(warp) && !options_.hostileValues) warp = 100000.0;
        journal_.note("time acceleration " + number(warp));
        sim_->setTimeAcceleration(warp);
    }

    void focus() {
        sim::Vessel* v = pick(8) == 0 ? nullptr : anyVessel();
        journal_.note("focus " + (v ? v->name : std::string("none")));
        sim_->setFocus(v);
    }

    void view() {
        constexpr int cockpits[] = {COCKPIT_GENERIC, COCKPIT_PANELS, COCKPIT_VIRTUAL,
                                    COCKPIT_VIRTUAL};
        constexpr int huds[] = {HUD_NONE, HUD_ORBIT, HUD_SURFACE, HUD_SURFACE, HUD_DOCKING};
        const bool inside = pick(4) != 0;
        const int cockpit = pickOf(cockpits);
        sim_->hudMode = pickOf(huds);
        if (inside)
            sim_->showCockpit(cockpit);
        else
            sim_->showOutside();
        journal_.note("view: camera " + std::string(inside ? "inside" : "outside") + ", cockpit " +
                      std::to_string(cockpit) + " shown as " + std::to_string(sim_->cockpitMode) +
                      ", HUD " + std::to_string(sim_->hudMode));
        if (sim_->focus() && pick(4) == 0) {
            journal_.note("enter the virtual cockpit of " + sim_->focus()->name +
                          " at another position");
            sim::loadVirtualCockpit(*sim_->focus(), static_cast<int>(pick(3)));
        }
    }

    void controls() {
        sim::Vessel* v = sim_->focus();
        if (!v) return;
        const auto input = static_cast<sim::ControlInput>(pick(sim::controlInputCount));
        const double position = value();
        journal_.note("control " + std::to_string(static_cast<int>(input)) + " of " + v->name +
                      " to " + number(position));
        v->controls.set(input, position);
    }

    void navMode() {
        sim::Vessel* v = anyVessel();
        if (!v) return;
        const int mode = static_cast<int>(pick(9));  // 0 and 8 are no modes
        const bool on = pick(2) == 0;
        journal_.note("nav mode " + std::to_string(mode) + (on ? " on" : " off") + " for " +
                      v->name);
        if (on)
            v->activateNavmode(mode);
        else
            v->deactivateNavmode(mode);
    }

    /// Draws the focus vessel's HUD on a surface of a random size.
    void drawHud() {
        sim::Vessel* v = sim_->focus();
        if (!v) return;
        const int w = 1 + static_cast<int>(pick(1024)), h = 1 + static_cast<int>(pick(1024));
        journal_.note("draw the HUD of " + v->name + " on " + std::to_string(w) + " x " +
                      std::to_string(h));
        checks_.checkHud(*v, sim::drawHud(*v, w, h));
    }

    /// Puts a vessel somewhere: landed at a random place, or in free flight
    /// at a height, speed and attitude of its own.
    void place() {
        sim::Vessel* v = anyVessel();
        if (!v) return;
        const double lng = (static_cast<double>(pick(3601)) - 1800.0) / 10.0;
        const double lat = (static_cast<double>(pick(1801)) - 900.0) / 10.0;
        const double heading = static_cast<double>(pick(3600)) / 10.0;
        if (pick(3) == 0) {
            journal_.note("land " + v->name + " at " + number(lng) + " " + number(lat));
            sim_->loadBlock(*v, {"STATUS Landed Earth", "POS " + number(lng) + " " + number(lat),
                                 "HEADING " + number(heading)});
            return;
        }
        constexpr double heightsM[] = {-5.0,  0.0,    1.0,     3.0,     9.0,     11.0,
                                       100.0, 1000.0, 12000.0, 13000.0, 17500.0, 60000.0};
        constexpr double speedsMps[] = {0.0, 0.5, 5.0, 60.0, 120.0, 256.0, 310.0, 710.0, 3000.0};
        const double heightM = pickOf(heightsM);
        const double speedMps = pickOf(speedsMps);
        const VECTOR3 angles{static_cast<double>(pick(629)) / 100.0,
                             static_cast<double>(pick(629)) / 100.0,
                             static_cast<double>(pick(629)) / 100.0};
        journal_.note("fly " + v->name + " at " + number(heightM) + " m, " + number(speedMps) +
                      " m/s, attitude " + vectorText(angles));
        v->placeInFlight(lng * 0.017453292519943295, lat * 0.017453292519943295, heightM, 0.0);
        v->state.setArot(angles);
        v->state.rvel = sim::mul(v->attitude(), VECTOR3{0.0, 0.0, speedMps}) +
                        sim_->planetFrame().surfaceVelocity(v->state.rpos);
        v->flight = {};
    }

    /// One row of the action table shared by two actions: one turn in four
    /// of these loads a save into a fresh simulation.
    void freshLoadOrNavMode() {
        if (pick(4) == 0)
            freshLoad();
        else
            navMode();
    }

    /// The frames fly with no input.
    void justFly() {}

    void createOrDelete() {
        if (pick(2) == 0 && sim_->vessels().size() > 1) {
            sim::Vessel* v = anyVessel();
            // The modules hold the time acceleration at 10 at most; with none
            // left a frame at 100000 would fly a day in 1/60 s steps.
            const auto modules = std::count_if(sim_->vessels().begin(), sim_->vessels().end(),
                                               [](const auto& w) { return w->module; });
            if (v->module && modules == 1) return;
            journal_.note("delete " + v->name);
            sim_->deleteVessel(v);
            return;
        }
        if (sim_->vessels().size() >= vesselLimit) return;
        switch (pick(3)) {
            case 0:
                create(report_.aircraftClasses[pick(
                    static_cast<unsigned>(report_.aircraftClasses.size()))]);
                break;
            case 1:
                create(pickOf(missileClasses));
                break;
            default:
                create(tankClass);
                break;
        }
    }

    bool flying() const {
        return report_.failures.empty() && report_.frames < options_.frames && !stepsSpent_;
    }

    void frame() {
        const long steps =
            static_cast<long>(sim_->vessels().size()) * sim::physicsStepsOf(sim_->stepLength());
        if (report_.physicsSteps + steps > options_.physicsSteps) {
            stepsSpent_ = true;
            return;
        }
        sim_->frame();
        ++report_.frames;
        report_.physicsSteps += steps;
        bool anyHostile = false;
        for (const auto& v : sim_->vessels())
            anyHostile = anyHostile || v->pins.holdsNonFinite();
        if (anyHostile) ++report_.hostileFrames;
        // The simulator draws the focus vessel's HUD every frame it shows; the
        // host does while the cockpit is shown, and else it is drawn here.
        if (sim::Vessel* v = sim_->focus()) {
            if (const std::optional<sim::HudFrame> hud = sim_->latestHud())
                checks_.checkHud(*v, *hud);
            else
                checks_.checkHud(*v, sim::drawHud(*v, sim::hudSurfacePx, sim::hudSurfacePx));
        }
        checks_.checkHost("the frame");
    }

    // ---- saves and loads ---------------------------------------------------------------

    std::optional<sim::Scenario> save(const char* what) {
        const std::string text = sim::formatScenario(sim_->saveScenario());
        sim::Result<sim::Scenario> parsed = sim::parseScenario(text, what);
        if (!parsed) {
            journal_.fail(std::string("the ") + what +
                          " cannot be read back: " + parsed.error().text());
            return std::nullopt;
        }
        return std::move(*parsed);
    }

    /// Saves, hands each vessel its saved block, and saves again: the same lines.
    void quickLoad() {
        journal_.note("save and load back");
        const std::string first = sim::formatScenario(sim_->saveScenario());
        std::optional<sim::Scenario> saved = save("quick save");
        if (!saved) return;
        for (const sim::ScenarioShip& ship : saved->ships)
            if (sim::Vessel* v = sim_->find(ship.name)) sim_->loadBlock(*v, ship.lines);
        ++report_.quickLoads;
        checks_.checkHost("the load");
        checks_.compareSaves(first, sim::formatScenario(sim_->saveScenario()));
    }

    /// Ends the simulation and loads its save into a fresh one, where the
    /// modules start from their initial state (only in simulations of the
    /// flight's own).
    void freshLoad() {
        if (!own_) return;
        std::optional<sim::Scenario> saved = save("save");
        if (!saved) return;
        const bool sound = pick(3) != 0;
        journal_.note(std::string("load the save into a fresh simulation ") +
                      (sound ? "with" : "without") + " the sound add-on");
        contamination_.holders.clear();
        sim_ = nullptr;
        own_.reset();
        own_ = std::make_unique<sim::Sim>(simOptions(sound));
        sim_ = own_.get();
        checks_.watch(*sim_);
        if (sim::Status s = sim_->loadScenario(*saved, "save"); !s) {
            journal_.fail("the save does not load: " + s.error().text());
            return;
        }
        ++report_.freshLoads;
        checks_.checkHost("the fresh load");
    }

    /// The actions a turn chooses from, each as often as its weight says. A
    /// seed or a fuzzer's input means its flight through this order and these
    /// weights: a change to either flies the stored inputs differently.
    struct Action {
        unsigned weight;
        void (Flight::*act)();
    };
    static constexpr Action actions[] = {{5, &Flight::pressKeys},
                                         {1, &Flight::holdKey},
                                         {3, &Flight::pinQuery},
                                         {1, &Flight::unpin},
                                         {1, &Flight::timeAcceleration},
                                         {1, &Flight::focus},
                                         {1, &Flight::view},
                                         {1, &Flight::controls},
                                         {1, &Flight::drawHud},
                                         {1, &Flight::place},
                                         {1, &Flight::quickLoad},
                                         {1, &Flight::freshLoadOrNavMode},
                                         {1, &Flight::createOrDelete},
                                         {1, &Flight::justFly}};
    static constexpr unsigned actionWeights = [] {
        unsigned sum = 0;
        for (const Action& a : actions)
            sum += a.weight;
        return sum;
    }();

    /// One action, chosen by weight, then a run of frames.
    void turn() {
        unsigned choice = pick(actionWeights);
        const Action* action = std::begin(actions);
        while (choice >= action->weight)
            choice -= (action++)->weight;
        (this->*action->act)();
        checks_.checkHost("the action");
        constexpr long runs[] = {1, 1, 1, 1, 2, 2, 3, 5, 8, 20, 60, 120};
        for (long n = pickOf(runs); n > 0 && flying(); --n)
            frame();
    }

    const Options& options_;
    Decisions& decisions_;
    std::unique_ptr<sim::Sim> own_;
    sim::Sim* sim_;
    Report report_;
    bool stepsSpent_ = false;  // the next frame would take the flight past its physics steps
    int created_ = 0;
    Journal journal_{report_};
    Contamination ownContamination_;
    Contamination& contamination_;
    Checks checks_{report_, contamination_, journal_};
};

}  // namespace

Report fly(const Options& options, Decisions& decisions) {
    return Flight(options, decisions).run();
}

}  // namespace random_flight
