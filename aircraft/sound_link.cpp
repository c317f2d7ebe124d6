#include "sound_link.h"

#include <array>
#include <cstdio>
#include <initializer_list>

#include "loaded_library.h"
#include "sound_addon.h"

namespace {

constexpr const char* connectLogFile = "OrbiterSound_Log.txt";

// The add-on's exports, in the order they are looked up.
enum Export {
    exportLoad,
    exportPlay,
    exportPlayExclusive,
    exportStop,
    exportIsPlaying,
    exportIsPlayingRadio,
    exportOption,
    exportSetFrequency,
    exportGetVesselId,
    exportReplaceStock,
    exportGetVersion,
    exportCount
};

struct ExportEntry {
    const char* name;
    bool required;  // a connection fails without it, even where the aircraft never calls it
};

// Rows must stay in the order of Export: addresses are stored by row and fetched by enumerator, so
// a swapped pair would call one function through another's signature.
constexpr std::array<ExportEntry, exportCount> exportTable = {{
    {"LoadVesselWaveOBSound3", true},
    {"PlayVesselWaveOBSound3", true},
    {"PlayVesselExclusiveWaveOBSound3", true},
    {"StopVesselWave3", true},
    {"IsPlayingVesselWave3", true},
    {"IsPlayingRadioVesselWave", true},
    {"SoundOption3", true},
    {"SetFrequency", true},
    {"GetVesselSoundID3", true},
    {"ReplaceStockOBSound3", true},
    {"GetVersionOBSound3", false},
}};

constexpr int idCount = 60;     // ids 0..59
constexpr int slotLast = 60;    // slots 1..60
constexpr int optionLast = 17;  // options 1..17

// Module-wide: one add-on per process. Each connection overwrites it all and
// nothing clears it; a vessel whose connection failed holds id -1, which
// keeps its operations inert whatever addresses are kept here.
struct SoundLink {
    void* addon = nullptr;
    std::array<loaded_library::Function, exportCount> exports{};
} soundLink;

template <class F>
F addonFunction(Export which) {
    const loaded_library::Function proc = soundLink.exports[which];
    // Through the generic function type, which converts to and from any other.
    return proc ? reinterpret_cast<F>(proc) : nullptr;
}

bool validId(int id) {
    // The cast folds both bounds into one test: -1 becomes the largest unsigned value and fails,
    // as 60 does, while 59 passes.
    return static_cast<unsigned>(id) < static_cast<unsigned>(idCount);
}
bool validSlot(int slot) {
    return slot >= 1 && slot <= slotLast;
}

bool lacks(std::size_t i) {
    // The vessel-id export has an entry of its own.
    return !soundLink.exports[i] && exportTable[i].required &&
           i != static_cast<std::size_t>(exportGetVesselId);
}

/// Appends one line to the add-on's log naming the failing step, its parts
/// written one after the other, and then, when asked, the required exports
/// the add-on lacks; a log that cannot be written loses it. Nothing is
/// allocated: a connection never throws out of the module.
int failConnection(std::initializer_list<const char*> step, bool listLacking = false) {
    if (std::FILE* log = std::fopen(connectLogFile, "a")) {
        std::fputs("ConnectToOrbiterSoundDLL3: ", log);
        for (const char* part : step)
            std::fputs(part, log);
        const char* separator = "";
        for (std::size_t i = 0; listLacking && i < exportTable.size(); ++i) {
            if (!lacks(i)) continue;
            std::fputs(separator, log);
            std::fputs(exportTable[i].name, log);
            separator = ", ";
        }
        std::fputc('\n', log);
        std::fclose(log);
    }
    return -1;
}

}  // namespace

int ConnectToOrbiterSoundDLL3(OBJHANDLE vessel) {
    if (!vessel) return failConnection({"no vessel handle given; no sound for this vessel"});
    soundLink.addon = loaded_library::find(sound_addon::libraryName);
    if (!soundLink.addon)
        return failConnection(
            {sound_addon::libraryName, " is not loaded; the vessel runs without sound"});
    bool lacking = false;
    for (std::size_t i = 0; i < exportTable.size(); ++i) {
        soundLink.exports[i] = loaded_library::exported(soundLink.addon, exportTable[i].name);
        lacking = lacking || lacks(i);
    }
    if (!soundLink.exports[exportGetVesselId])
        return failConnection({sound_addon::libraryName, " lacks ",
                               exportTable[exportGetVesselId].name,
                               ": no sound id for the vessel"});
    if (lacking) return failConnection({sound_addon::libraryName, " is too old: it lacks "}, true);
    return addonFunction<sound_addon::GetVesselSoundIdFunc>(exportGetVesselId)(vessel);
}

int soundLoad(int id, int slot, const char* file, int extendedPlay) {
    const auto load = addonFunction<sound_addon::LoadVesselWaveFunc>(exportLoad);
    if (!load || !validId(id) || !validSlot(slot)) return 0;
    return load(id, slot, file, extendedPlay);
}

int soundPlay(int id, int slot, bool loop, int volume, int frequency) {
    const auto play = addonFunction<sound_addon::PlayVesselWaveFunc>(exportPlay);
    if (!play || !validId(id) || !validSlot(slot)) return 0;
    return play(id, slot, loop ? 1 : 0, volume, frequency);
}

int soundStop(int id, int slot) {
    const auto stop = addonFunction<sound_addon::StopVesselWaveFunc>(exportStop);
    if (!stop || !validId(id) || !validSlot(slot)) return 0;
    return stop(id, slot);
}

bool soundIsPlaying(int id, int slot) {
    const auto isPlaying = addonFunction<sound_addon::IsPlayingVesselWaveFunc>(exportIsPlaying);
    if (!isPlaying || !validId(id) || !validSlot(slot)) return false;
    // False covers both a silent slot and a refused query, so a caller cannot tell them apart.
    return isPlaying(id, slot) != 0;
}

int soundOption(int id, int option, int value) {
    const auto setOption = addonFunction<sound_addon::SoundOptionFunc>(exportOption);
    // Options have their own range: 1 and 17 pass, 0 and 18 are refused. The value goes through
    // unchecked.
    if (!setOption || !validId(id) || option < 1 || option > optionLast) return 0;
    return setOption(id, option, value);
}
