// The sound add-on's exports, as a module binds to them by name.
#pragma once

#include "orbiter.h"

namespace sound_addon {

inline constexpr const char* libraryName = "OrbiterSound.dll";

// Function types of the exports. Ids are the vessels' ids at the add-on,
// slots 1..60, volumes 0..255, frequencies 0 (the wave's own) or 3000..44100 Hz.
// Results are Windows BOOLs, ints: non-zero for success.
using LoadVesselWaveFunc = int (*)(int id, int slot, const char* file, int extendedPlay);
using PlayVesselWaveFunc = int (*)(int id, int slot, int loop, int volume, int frequency);
using PlayVesselExclusiveWaveFunc = int (*)(int id, int slot, int loop, int volume, int frequency);
using StopVesselWaveFunc = int (*)(int id, int slot);
using IsPlayingVesselWaveFunc = int (*)(int id, int slot);
using IsPlayingRadioVesselWaveFunc = int (*)(int id);
using SoundOptionFunc = int (*)(int id, int option, int value);
using SetFrequencyFunc = int (*)(int id, int slot, int frequency);
using GetVesselSoundIdFunc = int (*)(OBJHANDLE vessel);
using ReplaceStockSoundFunc = int (*)(int id, const char* file, int stockSlot);
using GetVersionFunc = float (*)();

}  // namespace sound_addon
