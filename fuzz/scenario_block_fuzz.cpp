// Fuzz target: arbitrary scenario blocks handed to the aircraft's scenario
// reader through the host, as loading a scenario would.
//
// The input is the block's text, '\n' ending each line; any byte may occur,
// and a NUL ends the line as the module sees it. One aircraft of each class
// below, created once, takes every block in turn, so a block also meets
// whatever state the earlier ones left. Besides the sanitizers, each block is checked
// against what the reader promises, as far as the aircraft's saved lines
// show it:
// - an aircraft line that the block gave no line with its key is saved as
//   before the block, its value the same to the decimals of the coarser of
//   the two lines (the writer's precision follows the host's lines before
//   it, which the block may change);
// - every value in the aircraft's saved lines is a finite number;
// - the host saw no misuse.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "sim.h"
#include "text_file.h"

namespace {

constexpr const char* aircraftClasses[] = {"T-Q9B-Vantor-v2-Droptanker", "T-Q9B-Vantor-ND-v2"};

/// The aircraft's saved keys, each with the key of the lines that may change
/// it; none for the lines that are never read. "NAVMODEALT" and "ENG STAT2"
/// are left out: they follow host state (nav modes, thruster levels) that the
/// host's own lines set.
struct SavedKey {
    const char* key;
    const char* readBy;
};
constexpr SavedKey savedKeys[] = {
    {"GEAR", "GEAR"},    {"GEARLEVER", "GEARLEVER"}, {"ENG STAT", "ENG STAT"},
    {"FLAPS", "FLAPS"},  {"SWITCHED", nullptr},      {"DAMAGE", nullptr},
    {"LIGHTS", nullptr}, {"TANKS", "TANKS"},         {"vspd3", "vspd3"},
    {"vspd6", "vspd6"},  {"TRIM", "TRIM"},           {"FIRSTSET", "FIRSTSET"},
    {"HIT", "HIT"},
};

[[noreturn]] void fail(const std::string& what) {
    fuzz::fail("scenario_block_fuzz", what);
}

std::filesystem::path hostRoot() {
    return fuzz::hostRoot("scenario_block_fuzz");
}

struct Fixture {
    sim::Sim sim{sim::SimOptions(hostRoot())};
    std::vector<sim::Vessel*> aircraft;

    Fixture() {
        for (const char* className : aircraftClasses) {
            auto v = sim.createVessel(std::string("Q9-") + className, className);
            if (!v) fail(v.error().text());
            aircraft.push_back(*v);
        }
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

/// The aircraft's lines of a saved block, by key.
std::map<std::string, std::string> aircraftLines(sim::Sim& s, sim::Vessel& v) {
    std::map<std::string, std::string> out;
    const std::string text = s.vesselBlock(v);
    for (std::string_view rest = text; !rest.empty();) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = sim::text::trim(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        for (const SavedKey& k : savedKeys) {
            const std::string_view key = k.key;
            if (line.starts_with(key) && line.size() > key.size() && line[key.size()] == ' ')
                out.emplace(key, line);
        }
    }
    return out;
}

bool blockHasKey(const std::vector<std::string>& lines, std::string_view key) {
    for (const std::string& line : lines)
        // The module sees the trimmed line up to its first NUL.
        if (sim::text::hasKey(sim::text::trim(line.c_str()), key)) return true;
    return false;
}

void checkValuesAreFinite(const std::map<std::string, std::string>& lines) {
    for (const auto& [key, line] : lines)
        if (!sim::text::toNumber(sim::text::afterKey(line, key)))
            fail("saved line \"" + line + "\" does not hold a finite number");
}

/// Whether two saved lines of a key hold the same value, to the decimals of
/// the coarser one.
bool sameValue(std::string_view key, std::string_view was, std::string_view is) {
    if (was == is) return true;
    const std::string_view a = sim::text::afterKey(was, key), b = sim::text::afterKey(is, key);
    const auto x = sim::text::toNumber(a), y = sim::text::toNumber(b);
    if (!x || !y) return false;
    const auto decimals = [](std::string_view value) {
        const std::size_t point = value.find('.');
        return point == std::string_view::npos ? 0 : static_cast<int>(value.size() - point - 1);
    };
    return std::abs(*x - *y) <= 0.5000001 * std::pow(10.0, -std::min(decimals(a), decimals(b)));
}

std::vector<std::string> blockLines(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> lines;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        lines.emplace_back(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    return lines;
}

}  // namespace

// Loads the modules before the fuzzer starts, so their coverage counts from
// the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fixture& f = fixture();
    const std::vector<std::string> lines = blockLines(data, size);
    for (sim::Vessel* v : f.aircraft) {
        const auto before = aircraftLines(f.sim, *v);
        f.sim.loadBlock(*v, lines);
        const auto after = aircraftLines(f.sim, *v);
        checkValuesAreFinite(after);
        for (const SavedKey& k : savedKeys) {
            if (k.readBy && blockHasKey(lines, k.readBy)) continue;
            const auto was = before.find(k.key), is = after.find(k.key);
            const std::string wasText = was == before.end() ? "(none)" : was->second;
            const std::string isText = is == after.end() ? "(none)" : is->second;
            if (!sameValue(k.key, wasText, isText))
                fail(v->className + ": a block without a \"" + k.key +
                     "\" line changed the saved line from " + wasText + " to " + isText);
        }
    }
    if (!f.sim.misuses().empty()) fail("host misuse: " + f.sim.misuses().front().text());
    // The host logs each line it ignores; the fuzzer runs millions of blocks.
    f.sim.clearLog();
    return 0;
}
