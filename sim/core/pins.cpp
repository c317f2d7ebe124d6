#include "pins.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <map>
#include <type_traits>

#include "sim.h"

namespace sim {

namespace {

// The type of the member pointer picks the variant alternative by itself, so a row for a member of
// an existing type needs nothing more to be parsed and applied. A new type also needs a case in
// value() and a look at the index numbers in PinEntry.
const PinEntry entries[] = {
    {"airspeed", "GetAirspeed", &Pins::airspeed},
    {"altitude", "GetAltitude", &Pins::altitude},
    {"vspeed", "GetHorizonAirspeedVector", &Pins::vspeed},
    {"aoa", "GetAOA", &Pins::aoa},
    {"bank", "GetBank", &Pins::bank},
    {"pitch", "GetPitch", &Pins::pitch},
    {"heading", "GetYaw", &Pins::heading},
    {"mass", "GetMass", &Pins::mass},
    {"mach", "GetMachNumber", &Pins::mach},
    {"fuelMass", "GetFuelMass", &Pins::fuelMass},
    {"contact", "GroundContact", &Pins::contact},
    {"shipAirspeed", "GetShipAirspeedVector", &Pins::shipAirspeed},
    {"horizonAirspeed", "GetHorizonAirspeedVector", &Pins::horizonAirspeed},
    {"force", "GetForceVector", &Pins::force},
    {"thrusterLevel", "GetThrusterLevel", &Pins::thrusterLevel},
    {"propellantMass", "GetPropellantMass", &Pins::propellantMass},
    {"controlSurfaceLevel", "GetControlSurfaceLevel", &Pins::controlSurfaceLevel},
    {"navmode", "GetNavmodeState", &Pins::navmode},
    {"timeAcceleration", "oapiGetTimeAcceleration", &SimPins::timeAcceleration},
    {"focus", "oapiGetFocusObject", &SimPins::focus},
};

/// Indices past this are no thruster, tank, surface type or mode of any vessel.
constexpr std::size_t indexLimit = 256;

// An unset pin counts as finite, since it answers nothing.
bool finite(const std::optional<double>& v) {
    return !v || std::isfinite(*v);
}

bool finite(const std::optional<VECTOR3>& v) {
    return !v || (std::isfinite(v->x) && std::isfinite(v->y) && std::isfinite(v->z));
}

// The cast to unsigned char is needed because tolower is undefined for negative values, which a
// plain char may hold.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Returns the first row that matches, so two names that differ only in case would hide the later
// one. The caller cuts off any "[i]" first.
const PinEntry* entryNamed(std::string_view name) {
    const std::string wanted = lower(name);
    for (const PinEntry& s : entries)
        if (lower(s.name) == wanted) return &s;
    return nullptr;
}

std::string allNames() {
    std::string out;
    for (const PinEntry& s : entries)
        out += (out.empty() ? "" : ", ") + std::string(s.name) + (s.indexed() ? "[i]" : "");
    return out;
}

// The whole word must be consumed: "12m", "" and "+5" are refused, and so is a number too large
// for a double. "nan" and "inf" pass.
std::optional<double> number(const std::string& word) {
    double v = 0.0;
    const char* end = word.data() + word.size();
    const auto [ptr, ec] = std::from_chars(word.data(), end, v);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return v;
}

// A nav mode is tried as a name first and as digits after that. The limit matters because
// IndexedPins grows its list up to the index it is given; "255" passes, while "256", "-1" and ""
// are errors.
Result<std::size_t> index(const PinEntry& entry, std::string_view text) {
    if (entry.member.index() == 4)  // the nav modes, by number or by name
        if (std::optional<int> mode = navModeNumber(std::string(text)))
            return static_cast<std::size_t>(*mode);
    std::size_t i = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), i);
    if (ec != std::errc() || ptr != text.data() + text.size() || i >= indexLimit)
        return Error{"", 0,
                     "\"" + std::string(text) + "\" is no index of " + entry.name + " (0 to " +
                         std::to_string(indexLimit - 1) +
                         (entry.member.index() == 4 ? ", or a mode's name)" : ")")};
    return i;
}

// The case numbers are positions in PinEntry's variant: 0, 3 and 5 are numbers, 1 and 4 truths, 2
// a vector, 6 the focus. The alternative returned here must be the type the pin holds, because
// applyPin takes it out with std::get, which throws on any other.
Result<PinValue> value(const PinEntry& entry, std::span<const std::string> words) {
    const auto takes = [&](const char* what) {
        return Error{"", 0, std::string(entry.name) + " takes " + what};
    };
    switch (entry.member.index()) {
        case 0:
        case 3:
        case 5: {
            if (words.size() != 1) return takes("a number");
            if (std::optional<double> v = number(words[0])) return PinValue(*v);
            return Error{"", 0, "\"" + words[0] + "\" is not a number"};
        }
        case 1:
        case 4:
            if (words.size() == 1 && (words[0] == "1" || words[0] == "true")) return PinValue(true);
            if (words.size() == 1 && (words[0] == "0" || words[0] == "false"))
                return PinValue(false);
            return takes("1 or 0 (true or false)");
        case 2: {
            if (words.size() != 3) return takes("three numbers");
            VECTOR3 v{};
            double* parts[] = {&v.x, &v.y, &v.z};
            for (std::size_t i = 0; i < 3; ++i) {
                std::optional<double> n = number(words[i]);
                if (!n) return Error{"", 0, "\"" + words[i] + "\" is not a number"};
                *parts[i] = *n;
            }
            return PinValue(v);
        }
        // The focus: only the name is kept, to be looked up when the pin is applied.
        default:
            if (words.size() != 1) return takes("a vessel's name");
            return PinValue(words[0]);
    }
}

}  // namespace

std::span<const PinEntry> pinEntries() {
    return entries;
}

std::optional<int> navModeNumber(const std::string& name) {
    // The keys must be lower case, because the name is lowered before the lookup.
    static const std::map<std::string, int> table = {
        {"killrot", NAVMODE_KILLROT},   {"hlevel", NAVMODE_HLEVEL},
        {"prograde", NAVMODE_PROGRADE}, {"retrograde", NAVMODE_RETROGRADE},
        {"normal", NAVMODE_NORMAL},     {"antinormal", NAVMODE_ANTINORMAL},
        {"holdalt", NAVMODE_HOLDALT},
    };
    const auto it = table.find(lower(name));
    if (it == table.end()) return std::nullopt;
    return it->second;
}

// The members are listed by hand, so a new number or vector pin has to be added here as well. The
// truths are left out, as they cannot be non-finite.
bool Pins::holdsNonFinite() const {
    for (const auto* v :
         {&airspeed, &altitude, &vspeed, &aoa, &bank, &pitch, &heading, &mass, &mach, &fuelMass})
        if (!finite(*v)) return true;
    for (const auto* v : {&shipAirspeed, &horizonAirspeed, &force})
        if (!finite(*v)) return true;
    for (const auto* list : {&thrusterLevel, &propellantMass, &controlSurfaceLevel})
        if (!std::all_of(list->all().begin(), list->all().end(),
                         [](const std::optional<double>& v) { return finite(v); }))
            return true;
    return false;
}

// Decides first whether the words begin with a vessel. "pin Vantor altitude 1000" has no pin name
// in front, so the vessel is the first word and the pin the second (at = 1); "pin focus Vantor"
// has the length of a simulation pin, so the pin is the first word (at = 0).
Result<PinRequest> parsePin(std::span<const std::string> words, bool unpin) {
    const char* command = unpin ? "unpin" : "pin";
    PinRequest r;
    // The simulation's own pins name no vessel: "pin focus Vantor".
    const std::size_t ownWords = unpin ? 1 : 2;
    const auto pinName = [](const std::string& word) {
        return entryNamed(std::string_view(word).substr(0, word.find('[')));
    };
    const PinEntry* first = words.empty() ? nullptr : pinName(words[0]);
    std::size_t at = 1;
    // The exact length is part of the test so that a vessel may share a simulation pin's name:
    // "pin focus altitude 100" has three words and goes on to pin the altitude of a vessel called
    // focus.
    if (first && first->ofTheSimulation() && words.size() == ownWords) {
        at = 0;
    } else if (first && !first->ofTheSimulation() && (words.size() < 2 || !pinName(words[1]))) {
        // Catches "pin altitude 1000", where the vessel was left out and the next word is no pin.
        return Error{"", 0,
                     std::string("\"") + command + " " + words[0] + "\" needs a vessel: " +
                         command + " VESSEL " + words[0] + (unpin ? "" : " VALUE")};
    } else {
        if (words.size() < 2)
            return Error{"", 0,
                         std::string("\"") + command + "\" takes a vessel and a pin" +
                             (unpin ? "" : " and its value")};
        r.vessel = words[0];
    }
    const std::string& name = words[at];
    const std::size_t bracket = name.find('[');
    r.entry = entryNamed(std::string_view(name).substr(0, bracket));
    if (!r.entry) return Error{"", 0, "\"" + name + "\" cannot be pinned; pins are " + allNames()};
    // An empty vessel stands for the simulation, so the two must agree; "pin Vantor focus X" fails
    // here.
    if (r.entry->ofTheSimulation() != r.vessel.empty())
        return Error{"", 0,
                     r.entry->ofTheSimulation()
                         ? std::string(r.entry->name) + " is the simulation's own: " + command +
                               " " + r.entry->name + (unpin ? "" : " VALUE")
                         : std::string("\"") + command + " " + name + "\" needs a vessel"};
    // Brackets must be there exactly when the pin takes an index, and must close at the last
    // character. That also keeps the length below from wrapping: "thrusterLevel[" is stopped here,
    // while "thrusterLevel[12]" has 17 characters and its bracket at 13, so 17 - 13 - 2 = 2
    // characters are read.
    if (r.entry->indexed() != (bracket != std::string::npos) ||
        (bracket != std::string::npos && name.back() != ']'))
        return Error{"", 0,
                     r.entry->indexed()
                         ? std::string(r.entry->name) + " takes an index: " + r.entry->name + "[0]"
                         : std::string(r.entry->name) + " takes no index"};
    if (r.entry->indexed()) {
        Result<std::size_t> i =
            index(*r.entry, std::string_view(name).substr(bracket + 1, name.size() - bracket - 2));
        if (!i) return i.error();
        r.index = *i;
    }
    const std::span<const std::string> values = words.subspan(at + 1);
    if (unpin) {
        if (!values.empty()) return Error{"", 0, "\"unpin\" takes no value"};
        return r;
    }
    Result<PinValue> v = value(*r.entry, values);
    if (!v) return v.error();
    r.value = std::move(*v);
    return r;
}

// Expects a request as parsePin builds it: an entry that is not null, and a vessel name for each
// pin that is not the simulation's own, since the vessel is dereferenced without a further check.
Status applyPin(Sim& sim, const PinRequest& r) {
    Vessel* vessel = r.vessel.empty() ? nullptr : sim.find(r.vessel);
    if (!r.vessel.empty() && !vessel)
        return Error{"", 0, "no vessel named \"" + r.vessel + "\" to pin"};
    // Works for each optional whose value type is an alternative of PinValue; no value means
    // unpin.
    const auto set = [&](auto& pin) {
        using T = typename std::decay_t<decltype(pin)>::value_type;
        if (r.value)
            pin = std::get<T>(*r.value);
        else
            pin.reset();
    };
    return std::visit(
        [&](auto member) -> Status {
            using Member = decltype(member);
            // The focus cannot go through set(), because the request holds a name and the pin a
            // pointer. The pointer is not owned; Sim::deleteVessel clears the pin when that vessel
            // goes.
            if constexpr (std::is_same_v<Member, std::optional<Vessel*> SimPins::*>) {
                if (!r.value) {
                    sim.pins.*member = std::nullopt;
                    return Ok{};
                }
                Vessel* focus = sim.find(std::get<std::string>(*r.value));
                if (!focus)
                    return Error{"", 0,
                                 "no vessel named \"" + std::get<std::string>(*r.value) +
                                     "\" to pin the focus to"};
                sim.pins.*member = focus;
            } else if constexpr (std::is_same_v<Member, std::optional<double> SimPins::*>) {
                set(sim.pins.*member);
            } else if constexpr (std::is_same_v<Member, IndexedPins<double> Pins::*> ||
                                 std::is_same_v<Member, IndexedPins<bool> Pins::*>) {
                set((vessel->pins.*member)[r.index]);
            } else {
                set(vessel->pins.*member);
            }
            return Ok{};
        },
        r.entry->member);
}

}  // namespace sim
