// What the add-on's export files share: the process's one sound service, the
// host's clock and log, and the count of calls made to each export.
#pragma once

#include "sim.h"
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

/// A call of an export: which, the host that runs it (null outside any
/// simulation) and the host's system time, s.
struct Call {
    Export which;
    sim::Sim* host;
    double nowS;
};
/// Counts a call to an export.
Call called(Export which);
const char* exportName(Export which);

/// The call in the host's call log, as a call of the vessel whose callback
/// makes it: returns its result, which a replayed run takes from the
/// recording.
template <class R, class... A>
R answered(const Call& call, R result, const A&... args) {
    if (call.host && call.host->calls.enabled) [[unlikely]]
        return call.host->calls.answer(call.host->frameCount(), call.host->callerName(),
                                       exportName(call.which), result, args...);
    return result;
}

}  // namespace sound
