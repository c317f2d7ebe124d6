// The aircraft's set-up at the sound add-on: connection, the twelve wave
// files, and the add-on's options for the vessel.
#include "sound_cues.h"

#include <array>

#include "shuttle_pb.h"
#include "sound_link.h"

namespace {

struct WaveFile {
    int slot;
    const char* file;  // relative to the simulator's folder, passed as written
    int extendedPlay;  // the add-on's mode, passed through
};

constexpr std::array<WaveFile, 12> waveFiles = {{
    {soundSlotEngine, "Sound\\TXV-Q9B-Vantor-v2\\P-Q9B-Vantor-v2-Eng.wav", 3},
    {soundSlotGear, "Sound\\TXV-Q9B-Vantor-v2\\P-Q9B-Vantor-v2-Gear.wav", 2},
    {soundSlotLaunch, "Sound\\TXV-Q9B-Vantor-v2\\P-Q9B-Vantor-v2-Launch.wav", 3},
    {soundSlotEngineStop, "Sound\\TXV-Q9B-Vantor-v2\\EngStop.wav", 2},
    {soundSlotEngineStart, "Sound\\TXV-Q9B-Vantor-v2\\EngStart.wav", 2},
    {soundSlotFlaps, "Sound\\TXV-Q9B-Vantor-v2\\flaps.wav", 2},
    {soundSlotSpeedBrake, "Sound\\TXV-Q9B-Vantor-v2\\brake.wav", 2},
    {soundSlotEngineOutside, "Sound\\TXV-Q9B-Vantor-v2\\EngExt.wav", 2},
    {soundSlotEngineInside, "Sound\\TXV-Q9B-Vantor-v2\\EngInt.wav", 1},
    {soundSlotAfterburner, "Sound\\TXV-Q9B-Vantor-v2\\After.wav", 3},
    {soundSlotDamageWarning, "Sound\\TXV-Q9B-Vantor-v2\\Warning.wav", 1},
    {soundSlotGearWarning, "Sound\\TXV-Q9B-Vantor-v2\\Warning2.wav", 1},
}};

static_assert(
    [] {
        for (std::size_t i = 0; i < waveFiles.size(); ++i)
            if (waveFiles[i].slot != static_cast<int>(i) + 1) return false;
        return true;
    }(),
    "waveFiles is indexed by slot number");

constexpr std::array<int, 12> loadOrder = {1, 4, 5, 8, 9, 7, 6, 10, 2, 3, 11, 12};

struct OptionSetting {
    int option;  // what each number selects is the add-on's
    int value;   // 1 on, 0 off
};

constexpr std::array<OptionSetting, 7> optionSettings = {{
    {5, 0},
    {6, 0},
    {1, 0},
    {13, 0},
    {14, 0},
    {16, 1},
    {17, 0},
}};

}  // namespace

// Only this vessel's id is given options: the add-on hands ids out per
// vessel, so a fixed id would name whichever other vessel holds it.
void soundSetup(ShuttlePB& vessel) {
    vessel.soundId = ConnectToOrbiterSoundDLL3(vessel.GetHandle());
    for (const int slot : loadOrder) {
        const WaveFile& wave = waveFiles[slot - 1];
        soundLoad(vessel.soundId, wave.slot, wave.file, wave.extendedPlay);
    }
    for (const OptionSetting& setting : optionSettings)
        soundOption(vessel.soundId, setting.option, setting.value);
}

void playOnce(const ShuttlePB& vessel, int slot, int volume) {
    soundPlay(vessel.soundId, slot, false, volume, 0);
}
