// orbhost scripts: a timed and conditional sequence of inputs to a flight.
//
// One command a line, `#` or `;` starts a comment. Each line waits for its
// trigger, counted from the moment the line before it fired:
//
//   at 12.5 key G                   at simulated time 12.5 s
//   after 2 throttle 1              2 s after the line before
//   when Vantor altitude > 300 key G    as soon as the condition holds
//   key G                           together with the line before
//
// Commands: key NAME (a press and release), hold NAME on|off (the direct key
// state), throttle X, elevator X, aileron X, rudder X, trim X, navmode NAME
// on|off, camera inside|outside (inside: the focus vessel's cockpit is shown,
// its virtual cockpit entered, its HUD drawn every frame), cockpit
// generic|panels|virtual, hud none|orbit|surface|docking, focus VESSEL, warp
// X, save FILE, snapshot FILE, pin [VESSEL] PIN VALUE... and unpin [VESSEL]
// PIN (the pins of pins.h, by their names there), log TEXT, stop.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "error.h"
#include "orbiter_types.h"

namespace sim {

class Sim;
class Vessel;

/// What the scripts' conditions and the recorder's events read off a vessel,
/// from what its queries answer (pins included): altitude (m), airspeed
/// (m/s), vspeed (m/s, up), pitch, bank, heading, aoa (rad), mass, emptymass,
/// fuel (kg), contact (1 on the ground, else 0).
enum class Quantity {
    Altitude,
    Airspeed,
    VerticalSpeed,
    Pitch,
    Bank,
    Heading,
    Aoa,
    Mass,
    EmptyMass,
    Fuel,
    Contact
};
std::optional<Quantity> quantityNamed(const std::string& name);
/// The names quantityNamed knows, for messages.
inline constexpr const char* quantityNames =
    "altitude, airspeed, vspeed, pitch, bank, heading, aoa, mass, emptymass, fuel or contact";
double vesselQuantity(const Vessel& vessel, Quantity quantity);

/// A test of a value against a threshold: "< 3", ">= 100".
struct Comparison {
    enum class Op { Less, LessEqual, Greater, GreaterEqual } op;
    double value;

    static std::optional<Op> parseOp(const std::string& op);
    bool holds(double x) const;
};

struct ScriptCondition {
    std::string vessel;
    Quantity quantity;
    Comparison comparison;
};

struct ScriptLine {
    int line;  // in the script file, for messages
    enum class Trigger { Now, At, After, When } trigger = Trigger::Now;
    double time = 0.0;  // At: absolute s; After: s after the line before
    std::optional<ScriptCondition> condition;
    std::vector<std::string> command;  // the command word and its arguments
};

struct Script {
    std::string file;
    std::vector<ScriptLine> lines;
};

/// Parses a script; every error names the script's file and line.
Result<Script> parseScript(const std::string& text, const std::string& file);
Result<Script> readScript(const std::filesystem::path& file);

/// What the commands that reach outside the simulation do.
struct ScriptHooks {
    std::function<Status(const std::string& file)> save;
    std::function<Status(const std::string& file)> snapshot;
    std::function<void(const std::string& text)> log;
};

/// Runs a script against a simulation, one frame at a time.
class ScriptRunner {
public:
    ScriptRunner(Script script, ScriptHooks hooks);

    /// Fires every line whose trigger holds now, in order; call once before
    /// each frame. An error names the script line.
    Status beforeFrame(Sim& sim);
    bool finished() const { return next_ >= script_.lines.size(); }
    /// The lines not reached, from the one the script waits at.
    std::span<const ScriptLine> linesLeft() const {
        return std::span(script_.lines).subspan(stopped_ ? script_.lines.size() : next_);
    }
    bool stopped() const { return stopped_; }

private:
    Status execute(Sim& sim, const ScriptLine& line);
    /// Whether the line's time has come or its condition holds, for the
    /// vessel its condition watches (there when it has one).
    bool triggered(const Sim& sim, const ScriptLine& line, const Vessel* watched) const;

    Script script_;
    ScriptHooks hooks_;
    std::size_t next_ = 0;
    double lastFiredS = 0.0;  // simulated time at which the line before fired
    bool stopped_ = false;
};

/// The scan code of a key name ("G", "0", "COMMA", "PERIOD", "F1" ...), if known.
std::optional<DWORD> keyCode(const std::string& name);

}  // namespace sim
