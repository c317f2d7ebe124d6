/*
 * Turns a vessel's state into scenario lines and such lines back into state. The writer and the
 * parser mirror each other: angles are radians in the state and degrees in the text, and tank
 * levels are fractions of the tank's largest mass. The parser takes one line at a time and picks
 * the field by the key at its start; a standard key with an unreadable value still counts as
 * handled. The formatScenario functions share the writer's line layout.
 */
#include "standard_lines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <numbers>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "text_file.h"

namespace sim {

namespace {

using namespace text;

constexpr double degPerRad = 180.0 / std::numbers::pi;

// The host has one planet; every vessel's reference body is it.

// Nav mode names by mode number, as the NAVMODE line writes them.
constexpr const char* navModeNames[] = {nullptr,      "KILLROT", "HLEVEL",     "PROGRADE",
                                        "RETROGRADE", "NORMAL",  "ANTINORMAL", "HOLDALT"};
// The index is the mode number, so the table and the vessel's flags must have the same length.
// Entry 0 has no name, which is why the loops over modes start at 1.
static_assert(std::size(navModeNames) == std::tuple_size_v<decltype(Vessel::navModes)>);

/// printf's fixed notation, except that a value that rounds to zero has no
/// sign and non-finite values are spelled the way strtod reads them back.
std::string fixed(double value, int decimals) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    // The first call only measures. The second writes the text, with its closing zero landing on
    // the string's own terminator.
    const int size = std::snprintf(nullptr, 0, "%.*f", decimals, value);
    std::string out(static_cast<std::size_t>(size), '\0');
    std::snprintf(out.data(), out.size() + 1, "%.*f", decimals, value);
    // -0.00001 with 4 decimals prints as "-0.0000" and becomes "0.0000"; "-0.0001" has another
    // digit and keeps its sign.
    if (out.front() == '-' && out.find_first_not_of("-0.") == std::string::npos) out.erase(0, 1);
    return out;
}

/// The real writer's notation: 6 decimals, trailing zeros dropped down to one.
std::string real(double value) {
    std::string out = fixed(value, 6);
    // "nan" and "inf" have no point and must not be trimmed.
    if (out.find('.') == std::string::npos) return out;
    // Keeps at least one digit after the point: "1.000000" becomes "1.0", "0.500000" becomes "0.5"
    // and "0.250000" becomes "0.25".
    out.erase(std::max(out.find_last_not_of('0'), out.find('.') + 1) + 1);
    return out;
}

std::string line(std::string_view key, std::string_view value) {
    return "  " + std::string(key) + " " + std::string(value);
}

void append(std::string& out, std::string_view key, std::string_view value) {
    out += line(key, value);
    out += '\n';
}

std::string vector(const VECTOR3& v, double scale, int decimals) {
    return fixed(v.x * scale, decimals) + " " + fixed(v.y * scale, decimals) + " " +
           fixed(v.z * scale, decimals);
}

/// The first n words of a value as numbers; none unless all n are readable.
template <std::size_t n>
std::optional<std::array<double, n>> numbers(std::string_view value) {
    // Extra words are ignored, but one bad word among the first n refuses them all, so callers
    // never see a half-read vector.
    const auto w = words(value);
    if (w.size() < n) return std::nullopt;
    std::array<double, n> out{};
    for (std::size_t i = 0; i < n; ++i) {
        const auto number = toNumber(w[i]);
        if (!number) return std::nullopt;
        out[i] = *number;
    }
    return out;
}

std::optional<VECTOR3> vectorValue(std::string_view value, double scale) {
    const auto v = numbers<3>(value);
    if (!v) return std::nullopt;
    return VECTOR3{(*v)[0] * scale, (*v)[1] * scale, (*v)[2] * scale};
}

/// "i:level" pairs, levels limited to 0..1; unreadable pairs are skipped.
std::vector<std::pair<std::size_t, double>> levelList(std::string_view value) {
    // "0:0.5 x 2:1.7" gives (0, 0.5) and (2, 1.0). A negative index is skipped like any other
    // unreadable pair.
    std::vector<std::pair<std::size_t, double>> out;
    for (std::string_view word : words(value)) {
        const std::size_t colon = word.find(':');
        if (colon == std::string_view::npos) continue;
        const auto index = toInt(word.substr(0, colon));
        const auto level = toNumber(word.substr(colon + 1));
        if (index && *index >= 0 && level)
            out.emplace_back(static_cast<std::size_t>(*index), std::clamp(*level, 0.0, 1.0));
    }
    return out;
}

/// Sets the listed items of a list (tanks, thrusters) and clears the others,
/// since a writer lists only the non-zero ones. Nothing changes when no pair
/// can be read.
template <class Items, class Set>
void applyLevels(std::string_view value, const Items& items, Set set) {
    // The whole list is read before anything is cleared. "1:0.25" with three thrusters then sets
    // 0, 0.25 and 0. An index past the end is ignored, and of two pairs with the same index the
    // later wins.
    const auto levels = levelList(value);
    if (levels.empty()) return;
    for (const auto& item : items)
        set(*item, 0.0);
    for (const auto& [index, level] : levels)
        if (index < items.size()) set(*items[index], level);
}

}  // namespace

std::string formatScenarioInt(const char* key, int value) {
    return line(key, std::to_string(value));
}

std::string formatScenarioReal(const char* key, double value) {
    return line(key, real(value));
}

// Keys match as prefixes with no blank required, so "ALT5" reads as 5, and "ALTITUDE 5" is handled
// as an ALT line that changes nothing. No key here is a prefix of another, so the order of the
// tests does not matter; a new key must keep that true or be tested first.
bool parseStandardLine(Vessel& v, const char* text, VESSELSTATUS2* status) {
    if (!text) return false;
    const std::string_view ln = trim(text);
    VesselState& s = v.state;
    const auto value = [&](std::string_view key) { return afterKey(ln, key); };

    if (hasKey(ln, "STATUS")) {
        const auto w = words(value("STATUS"));
        // Other status words leave everything as it was. A missing body name keeps the old body.
        if (!w.empty() && (hasKey(w[0], "Landed") || hasKey(w[0], "Orbiting"))) {
            s.status = hasKey(w[0], "Landed") ? 1 : 0;
            if (w.size() > 1) s.body = std::string(w[1]);
            if (status) status->status = s.status;
        }
    } else if (hasKey(ln, "POS")) {
        if (const auto p = numbers<2>(value("POS"))) {
            // Longitude comes first: "90 45" gives a surfLng of about 1.571 and a surfLat of about
            // 0.785.
            s.surfLng = (*p)[0] / degPerRad;
            s.surfLat = (*p)[1] / degPerRad;
            if (status) {
                status->surf_lng = s.surfLng;
                status->surf_lat = s.surfLat;
            }
        }
    } else if (hasKey(ln, "HEADING")) {
        if (const auto h = numbers<1>(value("HEADING"))) {
            s.surfHdg = (*h)[0] / degPerRad;
            if (status) status->surf_hdg = s.surfHdg;
        }
    } else if (hasKey(ln, "ALT")) {
        // The height goes to the vessel's state only, not to the status record.
        if (const auto a = numbers<1>(value("ALT"))) s.surfAlt = (*a)[0];
    } else if (hasKey(ln, "RPOS")) {
        if (const auto r = vectorValue(value("RPOS"), 1.0)) {
            s.rpos = *r;
            if (status) status->rpos = *r;
        }
    } else if (hasKey(ln, "RVEL")) {
        if (const auto r = vectorValue(value("RVEL"), 1.0)) {
            s.rvel = *r;
            if (status) status->rvel = *r;
        }
    } else if (hasKey(ln, "AROT")) {
        if (const auto r = vectorValue(value("AROT"), 1.0 / degPerRad)) {
            s.arot = *r;
            if (status) status->arot = *r;
        }
    } else if (hasKey(ln, "VROT")) {
        if (const auto r = vectorValue(value("VROT"), 1.0 / degPerRad)) {
            s.vrot = *r;
            if (status) status->vrot = *r;
        }
    } else if (hasKey(ln, "PRPLEVEL")) {
        // The level is a share of maxMass, so the tanks and their sizes must exist before this
        // line is read.
        applyLevels(value("PRPLEVEL"), v.propellants,
                    [](Propellant& p, double level) { p.mass = level * p.maxMass; });
    } else if (hasKey(ln, "THLEVEL")) {
        applyLevels(value("THLEVEL"), v.thrusters,
                    [](Thruster& t, double level) { t.level = level; });
    } else if (hasKey(ln, "AFCMODE")) {
        if (const auto mode = toInt(value("AFCMODE"))) s.afcMode = *mode;
    } else if (hasKey(ln, "NAVMODE")) {
        // Listed modes are switched on and unknown words ignored. Unlike the level lists, modes
        // that are not listed keep their setting.
        for (std::string_view word : words(value("NAVMODE")))
            for (std::size_t mode = 1; mode < std::size(navModeNames); ++mode)
                if (iequals(word, navModeNames[mode])) v.navModes[mode] = true;
    } else if (hasKey(ln, "NAVFREQ")) {
        if (!value("NAVFREQ").empty()) s.navFreq = value("NAVFREQ");
    } else if (hasKey(ln, "XPDR")) {
        if (!value("XPDR").empty()) {
            s.xpdr = value("XPDR");
            // The text is kept even when it is no number; the status record gets a channel only if
            // the text fits a DWORD.
            const auto channel = toInt<DWORD>(s.xpdr);
            if (status && channel) status->xpdr = *channel;
        }
    } else {
        return false;
    }
    return true;
}

void writeStandardLines(const Vessel& v, std::string& out) {
    const VesselState& s = v.state;
    append(out, "STATUS", std::string(s.status == 1 ? "Landed " : "Orbiting ") + s.body);
    // The status picks the set of lines: surface coordinates when landed, otherwise position,
    // velocity and rotation vectors.
    if (s.status == 1) {
        // The seventh decimal of a degree is about a centimetre on the ground.
        append(out, "POS", fixed(s.surfLng * degPerRad, 7) + " " + fixed(s.surfLat * degPerRad, 7));
        append(out, "HEADING", fixed(s.surfHdg * degPerRad, 2));
        // The height a load of these lines places the vessel at: its points
        // may have moved since the last step placed it.
        append(out, "ALT", fixed(restingAltitudeM(v), 3));
    } else {
        append(out, "RPOS", vector(s.rpos, 1.0, 3));
        append(out, "RVEL", vector(s.rvel, 1.0, 4));
        append(out, "AROT", vector(s.arot, degPerRad, 3));
        // Written only when the vessel turns at a rate the line can show.
        const std::string vrot = vector(s.vrot, degPerRad, 4);
        // This text comparison relies on fixed() dropping the sign of a rounded zero; a "-0.0000"
        // would not match.
        if (vrot != "0.0000 0.0000 0.0000") append(out, "VROT", vrot);
    }
    std::string levels;
    for (std::size_t i = 0; i < v.propellants.size(); ++i) {
        const Propellant& p = *v.propellants[i];
        // Empty tanks are left out because the reader clears those not listed; the maxMass test
        // also prevents a division by zero. The index is the tank's place in the list, so 6 of 12
        // in the first tank gives "0:0.500000".
        if (p.mass > 0.0 && p.maxMass > 0.0)
            levels += " " + std::to_string(i) + ":" + fixed(p.mass / p.maxMass, 6);
    }
    // Each entry begins with a blank, so the first one is cut off here.
    if (!levels.empty()) append(out, "PRPLEVEL", levels.substr(1));
    levels.clear();
    for (std::size_t i = 0; i < v.thrusters.size(); ++i)
        if (v.thrusters[i]->level != 0.0)
            levels += " " + std::to_string(i) + ":" + fixed(v.thrusters[i]->level, 6);
    if (!levels.empty()) append(out, "THLEVEL", levels.substr(1));
    if (s.afcMode != 0) append(out, "AFCMODE", std::to_string(s.afcMode));
    std::string modes;
    for (std::size_t mode = 1; mode < std::size(navModeNames); ++mode)
        if (v.navModes[mode]) modes += std::string(" ") + navModeNames[mode];
    if (!modes.empty()) append(out, "NAVMODE", modes.substr(1));
    if (!s.navFreq.empty()) append(out, "NAVFREQ", s.navFreq);
    if (!s.xpdr.empty()) append(out, "XPDR", s.xpdr);
}

}  // namespace sim
