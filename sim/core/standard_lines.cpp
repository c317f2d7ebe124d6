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

#include "frames.h"
#include "sim.h"
#include "text_file.h"

namespace sim {

namespace {

using namespace text;

constexpr double degPerRad = 180.0 / std::numbers::pi;

/// printf's fixed notation, except that a value that rounds to zero has no
/// sign and non-finite values are spelled the way strtod reads them back.
std::string fixed(double value, int decimals) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    const int size = std::snprintf(nullptr, 0, "%.*f", decimals, value);
    std::string out(static_cast<std::size_t>(size), '\0');
    std::snprintf(out.data(), out.size() + 1, "%.*f", decimals, value);
    if (out.front() == '-' && out.find_first_not_of("-0.") == std::string::npos) out.erase(0, 1);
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

/// "i:level" pairs as a status record lists them; unreadable pairs are
/// skipped, and nothing is listed unless one can be read.
template <class Level>
void readLevels(std::string_view value, std::vector<Level>& list, DWORD& count, Level*& first) {
    std::vector<Level> read;
    for (std::string_view word : words(value)) {
        const std::size_t colon = word.find(':');
        if (colon == std::string_view::npos) continue;
        const auto index = toInt(word.substr(0, colon));
        const auto level = toNumber(word.substr(colon + 1));
        if (index && *index >= 0 && level) read.push_back({static_cast<DWORD>(*index), *level});
    }
    if (read.empty()) return;
    list = std::move(read);
    count = static_cast<DWORD>(list.size());
    first = list.data();
}

/// Every number of a line that reads as an integer, up to `most`.
std::vector<int> integers(std::string_view value, std::size_t most) {
    std::vector<int> out;
    for (std::string_view word : words(value))
        if (const auto n = toInt(word); n && out.size() < most) out.push_back(*n);
    return out;
}

}  // namespace

std::string formatScenarioInt(const char* key, int value) {
    return line(key, std::to_string(value));
}

std::string formatScenarioReal(const char* key, double value, int decimals) {
    return line(key, fixed(value, decimals));
}

bool parseStandardLine(Vessel& v, const char* text, VESSELSTATUS2& status) {
    if (!text) return false;
    const std::string_view ln = trim(text);
    VesselState& s = v.state;
    const auto value = [&](std::string_view key) { return afterKey(ln, key); };

    // In the simulator's order of tests: a key matches by its length, so
    // that order settles which of two keys with a common start takes a line.
    if (hasKey(ln, "STATUS")) {
        const auto w = words(value("STATUS"));
        if (!w.empty() && (hasKey(w[0], "Landed") || hasKey(w[0], "Orbiting"))) {
            status.rbody = v.sim.referenceBody();
            if (w.size() > 1) v.body = std::string(w[1]);
            if (hasKey(w[0], "Landed")) {
                status.status = 1;
                status.surf_hdg = 0.0;
                status.arot.x = noLandedAttitude;
            } else {
                status.status = 0;
            }
        }
    } else if (hasKey(ln, "POS")) {
        if (const auto p = numbers<2>(value("POS"))) {
            status.surf_lng = (*p)[0] / degPerRad;
            status.surf_lat = (*p)[1] / degPerRad;
        }
    } else if (hasKey(ln, "HEADING")) {
        if (const auto h = numbers<1>(value("HEADING"))) status.surf_hdg = (*h)[0] / degPerRad;
    } else if (hasKey(ln, "PRPLEVEL")) {
        readLevels(value("PRPLEVEL"), v.statusFuel, status.nfuel, status.fuel);
    } else if (hasKey(ln, "FUEL")) {
        // The old form: one level for every tank.
        if (const auto level = numbers<1>(value("FUEL"))) {
            v.statusFuel = {{allTanks, (*level)[0]}};
            status.nfuel = 1;
            status.fuel = v.statusFuel.data();
        }
    } else if (hasKey(ln, "THLEVEL")) {
        readLevels(value("THLEVEL"), v.statusThrusters, status.nthruster, status.thruster);
    } else if (hasKey(ln, "RPOS")) {
        if (const auto r = vectorValue(value("RPOS"), 1.0)) status.rpos = *r;
    } else if (hasKey(ln, "RVEL")) {
        if (const auto r = vectorValue(value("RVEL"), 1.0)) status.rvel = *r;
    } else if (hasKey(ln, "AROT")) {
        if (const auto r = vectorValue(value("AROT"), 1.0 / degPerRad)) status.arot = *r;
    } else if (hasKey(ln, "VROT")) {
        if (const auto r = vectorValue(value("VROT"), 1.0 / degPerRad)) status.vrot = *r;
    } else if (hasKey(ln, "ALT")) {
        // A landed vessel's height goes where a flying one's spin would: the
        // two lines are never both meant.
        if (const auto a = numbers<1>(value("ALT"))) status.vrot.x = (*a)[0];
    } else if (hasKey(ln, "NAVFREQ")) {
        const std::vector<int> channels = integers(value("NAVFREQ"), v.navChannels.size());
        std::copy(channels.begin(), channels.end(), v.navChannels.begin());
    } else if (hasKey(ln, "XPDR")) {
        if (const auto channel = toInt<DWORD>(value("XPDR"))) status.xpdr = *channel;
    } else if (hasKey(ln, "RCSMODE")) {
        if (const auto mode = toInt(value("RCSMODE"))) s.rcsMode = *mode;
    } else if (hasKey(ln, "AFCMODE")) {
        if (const auto mode = toInt(value("AFCMODE"))) s.afcMode = *mode;
    } else {
        return false;
    }
    return true;
}

int writeStandardLines(const Vessel& v, std::string& out) {
    const VesselState& s = v.state;
    // The simulator's writer keeps the precision last set: the lines that
    // set none (THLEVEL) take it from the line before.
    int decimals = 3;
    append(out, "STATUS", std::string(s.status == 1 ? "Landed " : "Orbiting ") + v.body);
    if (s.status == 1) {
        append(out, "POS", fixed(s.surfLng * degPerRad, 7) + " " + fixed(s.surfLat * degPerRad, 7));
        append(out, "HEADING", fixed(s.surfHdg * degPerRad, 2));
        append(out, "ALT", fixed(s.surfAlt, 3));
        // The attitude against the planet, which turns with it.
        append(out, "AROT", vector(eulerFromRotation(s.surfRot), degPerRad, 3));
    } else {
        append(out, "RPOS", vector(s.rpos, 1.0, 3));
        append(out, "RVEL", vector(s.rvel, 1.0, 4));
        append(out, "AROT", vector(s.arot(), degPerRad, 3));
        if (writesSpin(s.vrot)) {
            decimals = 4;
            append(out, "VROT", vector(s.vrot, degPerRad, decimals));
        }
    }
    if (s.rcsMode != 1) append(out, "RCSMODE", std::to_string(s.rcsMode));
    if (s.afcMode != 0) append(out, "AFCMODE", std::to_string(s.afcMode));
    std::string levels;
    for (std::size_t i = 0; i < v.propellants.size(); ++i) {
        const Propellant& p = *v.propellants[i];
        if (p.mass > 0.0 && p.maxMass > 0.0)
            levels += " " + std::to_string(i) + ":" + fixed(p.mass / p.maxMass, 6);
    }
    if (!levels.empty()) {
        decimals = 6;
        append(out, "PRPLEVEL", levels.substr(1));
    }
    levels.clear();
    for (std::size_t i = 0; i < v.thrusters.size(); ++i)
        if (v.thrusters[i]->level != 0.0)
            levels += " " + std::to_string(i) + ":" + fixed(v.thrusters[i]->level, decimals);
    if (!levels.empty()) append(out, "THLEVEL", levels.substr(1));
    if (!v.navChannels.empty()) {
        std::string channels;
        for (int channel : v.navChannels)
            channels += " " + std::to_string(channel);
        append(out, "NAVFREQ", channels.substr(1));
    }
    if (v.transponderChannel) append(out, "XPDR", std::to_string(*v.transponderChannel));
    return decimals;
}

}  // namespace sim
