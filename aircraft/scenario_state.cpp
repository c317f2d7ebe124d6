// The aircraft's lines in its scenario block, each key named with the
// subsystem functions that read and write its line. Saving writes them after
// the host's standard lines, each only when its subsystem gives a value;
// loading offers a line to the readers whose keys it starts with, in their
// order, and hands a line none of them takes to the host's default line
// parser. The two orders differ and interleave the subsystems, so they are
// the tables', not the subsystems'.
#include <algorithm>
#include <cstddef>
#include <string_view>
#include <variant>

#include "aircraft_state.h"
#include "alt_hold.h"
#include "engine.h"
#include "flaps_lights.h"
#include "gear.h"
#include "scenario_lines.h"
#include "shuttle_pb.h"
#include "stores.h"

namespace {

struct LineReader {
    std::string_view key;
    bool (*load)(AircraftState&, ShuttlePB&, ValueReader);  // true: the line is taken
};

// clang-format off
constexpr LineReader lineReaders[] = {
    {"GEAR", loadGearLine},
    {"GEARLEVER", loadGearLeverLine},
    {"ENG STAT2", loadEngineSoundLine},  // before "ENG STAT", which it would pass
    {"ENG STAT", loadEngineStateLine},
    {"FLAPS", loadFlapsLine},
    {"NAVMODEALT", loadHoldLine},
    {"TANKS", loadTanksLine},
    {"vspd3", loadNoseStrutLine},
    {"vspd6", loadMainStrutLine},
    {"TRIM", loadTrimLine},
    {"FIRSTSET", loadFirstSetLine},
    {"HIT", loadHitLine},
};
// clang-format on

struct LineWriter {
    std::string_view key;
    SavedLine (*save)(AircraftState&, ShuttlePB&);
};

// clang-format off
constexpr LineWriter lineWriters[] = {
    {"GEAR", saveGearLine},
    {"GEARLEVER", saveGearLeverLine},
    {"ENG STAT", saveEngineStateLine},
    {"ENG STAT2", saveEngineSoundLine},
    {"FLAPS", saveFlapsLine},
    {"NAVMODEALT", saveHoldLine},
    {"SWITCHED", saveLightsChangedLine},
    {"DAMAGE", saveDamageLine},
    {"LIGHTS", saveLightsLine},
    {"TANKS", saveTanksLine},
    {"vspd3", saveNoseStrutLine},
    {"vspd6", saveMainStrutLine},
    {"TRIM", saveTrimLine},
    {"FIRSTSET", saveFirstSetLine},
    {"HIT", saveHitLine},
};
// clang-format on

// The writers take the key as a char* in the Windows SDK (a const char* in the
// Linux port's), so each key is handed over in a buffer of this size.
constexpr std::size_t keyBufferSize = 16;
static_assert(std::ranges::all_of(lineWriters, [](const LineWriter& w) {
    return w.key.size() < keyBufferSize;
}));

void writeLine(FILEHANDLE scn, std::string_view key, const SavedValue& value) {
    char item[keyBufferSize] = {};
    key.copy(item, key.size());
    if (const int* i = std::get_if<int>(&value))
        oapiWriteScenario_int(scn, item, *i);
    else
        oapiWriteScenario_float(scn, item, std::get<double>(value));
}

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

/// The simulator's key rule: the line starts with the key, compared without
/// regard to case over the key's full length.
bool hasKey(std::string_view line, std::string_view key) {
    if (line.size() < key.size()) return false;
    for (std::size_t i = 0; i < key.size(); ++i)
        if (asciiLower(line[i]) != asciiLower(key[i])) return false;
    return true;
}

/// False leaves the line to the host.
bool readAircraftLine(AircraftState& state, ShuttlePB& vessel, std::string_view line) {
    for (const LineReader& reader : lineReaders)
        if (hasKey(line, reader.key) && reader.load(state, vessel, ValueReader(line, reader.key)))
            return true;
    return false;
}

}  // namespace

void ShuttlePB::clbkSaveState(FILEHANDLE scn) {
    AircraftState& state = aircraftState;
    state.mainLevelSnapshot = GetThrusterLevel(state.thMain);
    VESSEL3::clbkSaveState(scn);
    for (const LineWriter& writer : lineWriters)
        if (const SavedLine value = writer.save(state, *this)) writeLine(scn, writer.key, *value);
}

void ShuttlePB::clbkLoadStateEx(FILEHANDLE scn, void* status) {
    char* line = nullptr;
    while (oapiReadScenario_nextline(scn, line)) {
        const std::string_view text = line ? std::string_view(line) : std::string_view();
        if (!readAircraftLine(aircraftState, *this, text)) ParseScenarioLineEx(line, status);
    }
}
