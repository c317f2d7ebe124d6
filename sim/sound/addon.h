// What the add-on's export files share: the process's one sound service, the
// host's clock and log, and the count of calls made to each export.
#pragma once

#include "sound_service.h"

namespace sound {

/// The add-on's exports, in the order of the add-on's binding table.
enum class Export {
    loadVesselWave,
    playVesselWave,
    playVesselExclusiveWave,
    stopVesselWave,
    isPlayingVesselWave,
    isPlayingRadioVesselWave,
    soundOption,
    setFrequency,
    getVesselSoundId,
    replaceStockSound,
    getVersion,
};

/// State lives as long as the library is loaded: the host loads it for one
/// simulation, so each simulation starts with a fresh one.
SoundService& service();
/// Counts a call to an export and answers the host's system time, s.
double called(Export which);

}  // namespace sound
