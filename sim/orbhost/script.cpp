/*
 * Turns a script's text into checked lines and plays them against a running simulation in the
 * order they stand in the file. parseScript cuts each line into words, takes an optional trigger
 * off the front and has checkCommand vet the rest, so a malformed line is reported with its file
 * and line number before anything runs. ScriptRunner then keeps a cursor into those lines:
 * beforeFrame fires from it until a line has to wait, and execute carries out each one. execute
 * reads the words again and uses the lookups without testing them, so a Script must have passed
 * parseScript. What depends on the state of the run, such as the focus, a named vessel or a hook,
 * is tested only when the line is reached.
 */
#include "script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

#include "pins.h"
#include "sim.h"
#include "text_file.h"

namespace sim {

namespace {

std::string upper(std::string s) {
    // std::toupper is undefined for negative values other than EOF, and a plain char above 127 may
    // be negative, hence the cast to unsigned char.
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Accepts a word only if the number fills it: "1.5" passes, while "1.5s" stops at the s, so ptr is
// not end. std::from_chars ignores the locale and takes no leading plus, so "+5" is refused too.
// It does read "inf" and "nan", which the isfinite test turns away.
std::optional<double> number(const std::string& word) {
    double v = 0.0;
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, v);
    if (ec != std::errc() || ptr != end || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Splits at white space, a run of blanks counting as one; a blank line gives an empty list. There
// is no quoting, so a name with a blank in it cannot be one argument.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// Key names to key codes, built on the first call and shared after that. The names are stored in
// capitals because keyCode looks them up that way.
const std::map<std::string, DWORD>& keyTable() {
    static const std::map<std::string, DWORD> table = [] {
        std::map<std::string, DWORD> t;
        const char* rows[] = {"1234567890", "QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
        const DWORD firsts[] = {0x02, 0x10, 0x1E, 0x2C};
        // Codes run on without gaps along a keyboard row, so the first code of each row is enough:
        // E is at index 2 of the row starting at 0x10 and gets 0x12. The digit row ends with 0,
        // which gets 0x0B.
        for (int r = 0; r < 4; ++r)
            for (int i = 0; rows[r][i]; ++i)
                t[std::string(1, rows[r][i])] = firsts[r] + i;
        const std::pair<const char*, DWORD> named[] = {
            {"ESCAPE", 0x01},    {"MINUS", 0x0C},     {"EQUALS", 0x0D},     {"BACK", 0x0E},
            {"TAB", 0x0F},       {"LBRACKET", 0x1A},  {"RBRACKET", 0x1B},   {"RETURN", 0x1C},
            {"LCONTROL", 0x1D},  {"SEMICOLON", 0x27}, {"APOSTROPHE", 0x28}, {"LSHIFT", 0x2A},
            {"BACKSLASH", 0x2B}, {"COMMA", 0x33},     {"PERIOD", 0x34},     {"SLASH", 0x35},
            {"RSHIFT", 0x36},    {"SPACE", 0x39},     {"NUMPAD7", 0x47},    {"NUMPAD8", 0x48},
            {"NUMPAD9", 0x49},   {"SUBTRACT", 0x4A},  {"NUMPAD4", 0x4B},    {"NUMPAD5", 0x4C},
            {"NUMPAD6", 0x4D},   {"ADD", 0x4E},       {"NUMPAD1", 0x4F},    {"NUMPAD2", 0x50},
            {"NUMPAD3", 0x51},   {"NUMPAD0", 0x52},   {"DECIMAL", 0x53},
        };
        for (const auto& [name, code] : named)
            t[name] = code;
        // F1 to F10 become 0x3B to 0x44.
        for (int f = 1; f <= 10; ++f)
            t["F" + std::to_string(f)] = 0x3B + f - 1;
        return t;
    }();
    return table;
}

// These names, like those of hudTable, are matched exactly, in lower case. execute reads both
// tables with at(), which throws on an unknown name, so checkCommand has to refuse such names
// first.
const std::map<std::string, int>& cockpitTable() {
    static const std::map<std::string, int> table = {
        {"generic", COCKPIT_GENERIC}, {"panels", COCKPIT_PANELS}, {"virtual", COCKPIT_VIRTUAL}};
    return table;
}

const std::map<std::string, int>& hudTable() {
    static const std::map<std::string, int> table = {{"none", HUD_NONE},
                                                     {"orbit", HUD_ORBIT},
                                                     {"surface", HUD_SURFACE},
                                                     {"docking", HUD_DOCKING}};
    return table;
}

/// What each command takes: its arguments' count and a check of their form.
std::optional<std::string> checkCommand(const std::vector<std::string>& c) {
    // There must be at least one word: parseScript skips empty lines and demands a command after a
    // trigger. The result is the text of the problem, or nothing when the command is well formed.
    const std::string& name = c[0];
    const std::size_t n = c.size() - 1;
    // Has to be asked before the other helpers, which index c without looking at its size.
    const auto needs = [&](std::size_t count, const char* form) -> std::optional<std::string> {
        if (n != count) return "\"" + name + "\" takes " + form;
        return std::nullopt;
    };
    const auto numeric = [&](std::size_t i) -> std::optional<std::string> {
        if (!number(c[i])) return "\"" + c[i] + "\" is not a number";
        return std::nullopt;
    };
    // Generic in the table, as the cockpit and HUD tables are only asked whether they hold the
    // word.
    const auto oneOf = [&](std::size_t i, const auto& table,
                           const char* what) -> std::optional<std::string> {
        if (!table.count(c[i])) return "unknown " + std::string(what) + " \"" + c[i] + "\"";
        return std::nullopt;
    };
    const auto onOff = [&](std::size_t i) -> std::optional<std::string> {
        if (c[i] != "on" && c[i] != "off") return "\"" + c[i] + "\" is neither on nor off";
        return std::nullopt;
    };
    if (name == "key") {
        if (auto e = needs(1, "a key name")) return e;
        if (!keyCode(c[1])) return "unknown key \"" + c[1] + "\"";
    } else if (name == "hold") {
        if (auto e = needs(2, "a key name and on or off")) return e;
        if (!keyCode(c[1])) return "unknown key \"" + c[1] + "\"";
        return onOff(2);
    } else if (name == "throttle" || name == "elevator" || name == "aileron" || name == "rudder" ||
               name == "trim" || name == "warp") {
        if (auto e = needs(1, "a number")) return e;
        return numeric(1);
    } else if (name == "navmode") {
        if (auto e = needs(2, "a mode name (KILLROT ... HOLDALT) and on or off")) return e;
        if (!navModeNumber(c[1])) return "unknown nav mode \"" + c[1] + "\"";
        return onOff(2);
    } else if (name == "camera") {
        if (auto e = needs(1, "inside or outside")) return e;
        if (c[1] != "inside" && c[1] != "outside")
            return "\"" + c[1] + "\" is neither inside nor outside";
    } else if (name == "cockpit") {
        if (auto e = needs(1, "generic, panels or virtual")) return e;
        return oneOf(1, cockpitTable(), "cockpit mode");
    } else if (name == "hud") {
        if (auto e = needs(1, "none, orbit, surface or docking")) return e;
        return oneOf(1, hudTable(), "HUD mode");
    } else if (name == "focus" || name == "save" || name == "snapshot") {
        // Whether the vessel exists is left to execute, since that may change before the line
        // fires.
        return needs(1, name == "focus" ? "a vessel name" : "a file name");
    } else if (name == "pin" || name == "unpin") {
        // Parsed here only for its error; execute parses the same words again to get the request.
        // subspan(1) drops the command's name and is an empty span when no arguments follow.
        const Result<PinRequest> pin = parsePin(std::span(c).subspan(1), name == "unpin");
        if (!pin) return pin.error().message;
    } else if (name == "log") {
        if (n == 0) return std::string("\"log\" takes a text");
    } else if (name == "stop") {
        return needs(0, "nothing");
    } else {
        return "unknown command \"" + name + "\"";
    }
    return std::nullopt;
}

}  // namespace

// There is no test for equality, so a yes or no quantity is compared with a threshold, as in
// contact > 0.
std::optional<Comparison::Op> Comparison::parseOp(const std::string& op) {
    if (op == "<") return Op::Less;
    if (op == "<=") return Op::LessEqual;
    if (op == ">") return Op::Greater;
    if (op == ">=") return Op::GreaterEqual;
    return std::nullopt;
}

// A NaN makes all four comparisons false, so a line waiting on such a value goes on waiting.
bool Comparison::holds(double x) const {
    switch (op) {
        case Op::Less:
            return x < value;
        case Op::LessEqual:
            return x <= value;
        case Op::Greater:
            return x > value;
        case Op::GreaterEqual:
            return x >= value;
    }
    return false;
}

// Case does not matter here, so "g" and "G" give the same code. checkCommand uses it to test a
// name and execute to get the code.
std::optional<DWORD> keyCode(const std::string& name) {
    const auto& t = keyTable();
    auto it = t.find(upper(name));
    if (it == t.end()) return std::nullopt;
    return it->second;
}

std::optional<Quantity> quantityNamed(const std::string& name) {
    static const std::map<std::string, Quantity> table = {{"altitude", Quantity::Altitude},
                                                          {"airspeed", Quantity::Airspeed},
                                                          {"vspeed", Quantity::VerticalSpeed},
                                                          {"pitch", Quantity::Pitch},
                                                          {"bank", Quantity::Bank},
                                                          {"heading", Quantity::Heading},
                                                          {"aoa", Quantity::Aoa},
                                                          {"mass", Quantity::Mass},
                                                          {"emptymass", Quantity::EmptyMass},
                                                          {"fuel", Quantity::Fuel},
                                                          {"contact", Quantity::Contact}};
    const auto it = table.find(name);
    if (it == table.end()) return std::nullopt;
    return it->second;
}

// The current value of a quantity, read anew each time a waiting condition is tested.
double vesselQuantity(const Vessel& v, Quantity q) {
    switch (q) {
        case Quantity::Altitude:
            return v.answerAltitude();
        case Quantity::Airspeed:
            return v.answerAirspeed();
        case Quantity::VerticalSpeed:
            // The vertical part of the airspeed in the horizon frame, whose y axis points up.
            return v.answerHorizonAirspeed().y;
        case Quantity::Pitch:
            return v.answerPitch();
        case Quantity::Bank:
            return v.answerBank();
        case Quantity::Heading:
            return v.answerHeading();
        case Quantity::Aoa:
            return v.answerAoa();
        case Quantity::Mass:
            return v.answerMass();
        case Quantity::EmptyMass:
            return v.definition().emptyMass;
        case Quantity::Fuel:
            return v.fuelMass();
        case Quantity::Contact:
            // Contact as a number, so that it fits the same comparisons as the rest: contact > 0
            // holds on the ground, contact < 1 off it.
            return v.answerGroundContact() ? 1.0 : 0.0;
    }
    return 0.0;
}

// Stops at the first bad line and returns its error, so a Script is handed out only when every
// line in it passed.
Result<Script> parseScript(const std::string& text, const std::string& file) {
    Script script;
    script.file = file;
    const Result<std::vector<std::string_view>> lines = text::splitLines(text, file);
    if (!lines) return lines.error();
    int lineNo = 0;
    for (const std::string_view rawLine : *lines) {
        // Counted before blank and comment lines are skipped, so that errors give the line as an
        // editor shows it.
        ++lineNo;
        const std::string raw(rawLine);
        // Either sign starts a comment wherever it stands, even inside a log text. Without one the
        // position is npos, and substr then takes the whole line.
        const std::size_t comment = raw.find_first_of("#;");
        std::vector<std::string> w = words(raw.substr(0, comment));
        if (w.empty()) continue;
        const auto fail = [&](const std::string& message) { return Error{file, lineNo, message}; };
        ScriptLine line;
        line.line = lineNo;
        // Index of the command's first word. A line that names no trigger leaves it at 0 and keeps
        // the trigger a new ScriptLine has.
        std::size_t at = 0;
        if (w[0] == "at" || w[0] == "after") {
            // Three words are the least: the trigger, the time and a command. This also ensures
            // that the command cut out below has a first word.
            if (w.size() < 3) return fail("\"" + w[0] + "\" needs a time in seconds and a command");
            const auto t = number(w[1]);
            if (!t || *t < 0.0) return fail("\"" + w[1] + "\" is not a time in seconds");
            line.trigger = w[0] == "at" ? ScriptLine::Trigger::At : ScriptLine::Trigger::After;
            line.time = *t;
            at = 2;
        } else if (w[0] == "when") {
            // In "when Vantor altitude > 300 key G" words 1 to 4 are vessel, quantity, operator
            // and value, and the command starts at 5; six words are therefore the least.
            if (w.size() < 6)
                return fail(
                    "\"when\" needs VESSEL QUANTITY OP VALUE and a command, "
                    "e.g. when Vantor altitude > 300 key G");
            const auto quantity = quantityNamed(w[2]);
            const auto op = Comparison::parseOp(w[3]);
            const auto value = number(w[4]);
            if (!quantity) return fail("unknown quantity \"" + w[2] + "\"; use " + quantityNames);
            if (!op) return fail("\"" + w[3] + "\" is not one of <, <=, >, >=");
            if (!value) return fail("\"" + w[4] + "\" is not a number");
            line.trigger = ScriptLine::Trigger::When;
            // The vessel's name is stored as written; beforeFrame looks it up once the line's turn
            // comes.
            line.condition = ScriptCondition{w[1], *quantity, {*op, *value}};
            at = 5;
        }
        line.command.assign(w.begin() + static_cast<std::ptrdiff_t>(at), w.end());
        if (line.command[0] == "log" && line.command.size() > 2) {
            // A log line's text is one argument, its words joined by blanks.
            std::string text;
            // The words were split at white space, so a run of blanks in the text comes out as
            // one.
            for (std::size_t i = 1; i < line.command.size(); ++i)
                text += (i > 1 ? " " : "") + line.command[i];
            line.command = {"log", text};
        }
        if (auto problem = checkCommand(line.command)) return fail(*problem);
        script.lines.push_back(std::move(line));
    }
    return script;
}

Result<Script> readScript(const std::filesystem::path& file) {
    const Result<std::string> text = text::readFile(file, "script");
    if (!text) return text.error();
    return parseScript(*text, file.string());
}

ScriptRunner::ScriptRunner(Script script, ScriptHooks hooks)
    : script_(std::move(script)), hooks_(std::move(hooks)) {}

// For a When line the caller must pass the watched vessel, not null, as beforeFrame does; the
// other triggers ignore it.
bool ScriptRunner::triggered(const Sim& sim, const ScriptLine& line, const Vessel* watched) const {
    switch (line.trigger) {
        case ScriptLine::Trigger::Now:
            return true;
        case ScriptLine::Trigger::At:
            // The tolerance allows for rounding: ten steps of 0.1 add up to slightly less than 1.0
            // in a double, and "at 1" would otherwise fire a frame late.
            return sim.simTime() >= line.time - 1e-9;
        case ScriptLine::Trigger::After:
            // Counts from when the line before really fired, not from when it was due: if that was
            // at 12.02 s, "after 5" is due at 17.02 s.
            return sim.simTime() >= lastFiredS + line.time - 1e-9;
        case ScriptLine::Trigger::When: {
            const ScriptCondition& c = *line.condition;
            // Tested only while the line is next, so a condition that came true and passed while
            // an earlier line waited is not noticed.
            return c.comparison.holds(vesselQuantity(*watched, c.quantity));
        }
    }
    return false;
}

// Fires as many lines as are due in one call and leaves the rest for a later frame. After a stop
// or the last line it does nothing and returns success. On an error the cursor stays on the
// failing line.
Status ScriptRunner::beforeFrame(Sim& sim) {
    while (!stopped_ && next_ < script_.lines.size()) {
        const ScriptLine& line = script_.lines[next_];
        // The line waits for a vessel that is there: one of the scenario or
        // one released before the line was reached.
        const Vessel* const watched = line.condition ? sim.find(line.condition->vessel) : nullptr;
        // Looked up on each call, so a vessel that vanishes while the line waits ends in an error
        // here rather than in a null pointer in triggered.
        if (line.condition && !watched) {
            char when[64];
            std::snprintf(when, sizeof when, "%.2f s", sim.simTime());
            return Error{script_.file, line.line,
                         "the condition's vessel \"" + line.condition->vessel +
                             "\" does not exist at " + when +
                             ", while the line waits; name a vessel of the scenario or one "
                             "released before this line"};
        }
        // Later lines are not tried, which keeps the file's order: with "at 20" above "at 10",
        // both fire at 20 s.
        if (!triggered(sim, line, watched)) break;
        if (Status s = execute(sim, line); !s) return s;
        // Set before the next line is tested, so an "after 0" line fires in the same call.
        lastFiredS = sim.simTime();
        ++next_;
    }
    return Ok{};
}

Status ScriptRunner::execute(Sim& sim, const ScriptLine& line) {
    const std::vector<std::string>& c = line.command;
    const auto fail = [&](const std::string& message) {
        return Error{script_.file, line.line, message};
    };
    const auto focusVessel = [&]() -> Vessel* { return sim.focus(); };
    const std::string& name = c[0];
    if (name == "key") {
        // Dereferenced untested, as checkCommand has already found the key; the same goes for the
        // numbers and nav modes below.
        const DWORD code = *keyCode(c[1]);
        // Press and release come in the same call, making one stroke. A key that must stay down
        // needs hold, with a second line to let it go.
        sim.keyEvent(code, true);
        sim.keyEvent(code, false);
    } else if (name == "hold") {
        sim.holdKey(*keyCode(c[1]), c[2] == "on");
    } else if (name == "throttle" || name == "elevator" || name == "aileron" || name == "rudder" ||
               name == "trim") {
        Vessel* v = focusVessel();
        if (!v) return fail("no vessel has the focus for \"" + name + "\"");
        // The pilot's controls: the host hands a move to the vessel in the
        // next frame, and a module's own setting stands until the next move.
        const ControlInput input = name == "throttle"   ? ControlInput::Throttle
                                   : name == "elevator" ? ControlInput::Elevator
                                   : name == "aileron"  ? ControlInput::Aileron
                                   : name == "rudder"   ? ControlInput::Rudder
                                                        : ControlInput::ElevatorTrim;
        v->controls.set(input, *number(c[1]));
    } else if (name == "navmode") {
        Vessel* v = focusVessel();
        if (!v) return fail("no vessel has the focus for \"navmode\"");
        const int mode = *navModeNumber(c[1]);
        if (c[2] == "on")
            v->activateNavmode(mode);
        else
            v->deactivateNavmode(mode);
    } else if (name == "camera") {
        // Goes back to the cockpit mode chosen last, which a cockpit command may have set while
        // the camera was outside.
        if (c[1] == "inside")
            sim.showCockpit(sim.cockpitMode);
        else
            sim.showOutside();
    } else if (name == "cockpit") {
        // Outside, the mode is the one the camera will find inside.
        const int mode = cockpitTable().at(c[1]);
        if (sim.cockpitShown())
            sim.showCockpit(mode);
        else
            sim.cockpitMode = mode;
    } else if (name == "hud") {
        sim.hudMode = hudTable().at(c[1]);
    } else if (name == "focus") {
        Vessel* v = sim.find(c[1]);
        if (!v) return fail("no vessel named \"" + c[1] + "\" to give the focus to");
        sim.setFocus(v);
    } else if (name == "warp") {
        sim.setTimeAcceleration(*number(c[1]));
    } else if (name == "save" || name == "snapshot") {
        const auto& hook = name == "save" ? hooks_.save : hooks_.snapshot;
        // A run may leave out these hooks, and a script that asks for one then fails; a missing
        // log hook is passed over silently instead.
        if (!hook) return fail("\"" + name + "\" is not available in this run");
        // The hook's own error is wrapped, so that the report points to the script line that asked
        // for the file.
        if (Status s = hook(c[1]); !s) return fail(s.error().text());
    } else if (name == "pin" || name == "unpin") {
        const Result<PinRequest> pin = parsePin(std::span(c).subspan(1), name == "unpin");
        if (Status s = applyPin(sim, *pin); !s) return fail(s.error().message);
    } else if (name == "log") {
        if (hooks_.log) hooks_.log(c.size() > 1 ? c[1] : "");
    } else if (name == "stop") {
        // Ends the loop in beforeFrame at once, so lines after this one do not fire, even those
        // already due.
        stopped_ = true;
    }
    return Ok{};
}

}  // namespace sim
