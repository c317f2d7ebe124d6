#include "engine.h"

#include <cmath>
#include <limits>

#include "aircraft_state.h"
#include "key_result.h"
#include "orbiter.h"
#include "shuttle_pb.h"
#include "sound_cues.h"
#include "sound_link.h"

namespace {

constexpr double maxTimeAcceleration = 10.0;

// ---- engine key ----
constexpr double engineStartLevel = 0.0015;
constexpr int engineStartCockpitVolume = 220;

// ---- idle floor and afterburner ----
constexpr double idleLevel = 0.005;
// Above it the afterburner engages, below it disengages; exactly at it stays.
constexpr double boostLevel = 0.995;
constexpr double boostMaxThrustN = 300000.0;

// ---- engine sounds, frequencies in Hz, volumes 0 .. 255 ----
constexpr double engineFreqIdleHz = 13000.0;
constexpr double engineFreqPerLevelHz = 6000.0;
constexpr double engineFreqMinHz = 11500.0, engineFreqMaxHz = 22500.0;
constexpr double cockpitEngineFreqDropHz = 800.0;  // slot 1 heard lower in the cockpit
constexpr int afterburnerVolumeInside = 180, afterburnerVolumeOutside = 215;
constexpr int engineVolumeInside = 210, engineVolumeOutside = 255;
constexpr int engineOutsideVolumeInside = 180, engineOutsideVolumeOutside = 255;
constexpr int engineInsideVolume = 180;
constexpr bool looped = true;

/// The sound service takes whole hertz, truncated toward zero.
int wholeHz(double hz) {
    return static_cast<int>(hz);
}

}  // namespace

void capTimeAccelerationAndSampleAirspeed(AircraftState& state, ShuttlePB& vessel) {
    if (oapiGetTimeAcceleration() > maxTimeAcceleration)
        oapiSetTimeAcceleration(maxTimeAcceleration);
    state.stepAirspeedMps = vessel.GetAirspeed();
}

int engineKey(AircraftState& state, ShuttlePB& vessel) {
    if (state.engineOn == 0.0) {
        state.engineOn = 1.0;
        vessel.SetThrusterLevel(state.thMain, engineStartLevel);
        playOnce(vessel, soundSlotEngineStart,
                 oapiCameraInternal() ? engineStartCockpitVolume : soundFullVolume);
        return keyTaken;
    }
    state.engineOn = 0.0;
    vessel.SetThrusterLevel(state.thMain, 0.0);
    soundStop(vessel.soundId, soundSlotEngine);
    soundStop(vessel.soundId, soundSlotEngineOutside);
    soundStop(vessel.soundId, soundSlotEngineInside);
    playOnce(vessel, soundSlotEngineStop);
    return keyPassed;
}

bool loadEngineSoundLine(AircraftState&, ShuttlePB&, ValueReader) {
    return true;
}

SavedLine saveEngineSoundLine(AircraftState& state, ShuttlePB& vessel) {
    if (state.mainLevelSnapshot == 0.0) return std::nullopt;
    return soundIsPlaying(vessel.soundId, soundSlotEngine) ? 1 : 0;
}

// The idle floor holds whether or not the engine is on: engineOn only
// governs the running sounds.
void holdIdleAndSwitchAfterburner(AircraftState& state, ShuttlePB& vessel) {
    if (vessel.GetThrusterLevel(state.thMain) < idleLevel)
        vessel.SetThrusterLevel(state.thMain, idleLevel);
    if (vessel.GetThrusterLevel(state.thMain) > boostLevel) {
        vessel.SetThrusterMax0(state.thBoost, boostMaxThrustN);
        vessel.SetThrusterLevel(state.thBoost, 1.0);
        state.boostOn = 1.0;
    }
    if (vessel.GetThrusterLevel(state.thMain) < boostLevel) {
        vessel.SetThrusterMax0(state.thBoost, 0.0);
        vessel.SetThrusterLevel(state.thBoost, 0.0);
        state.boostOn = 0.0;
    }
}

void playAfterburnerSound(const AircraftState& state, ShuttlePB& vessel) {
    if (state.boostOn == 1.0) {
        const int volume =
            oapiCameraInternal() ? afterburnerVolumeInside : afterburnerVolumeOutside;
        soundPlay(vessel.soundId, soundSlotAfterburner, looped, volume,
                  wholeHz(state.engineSoundFreq));
    } else if (state.boostOn == 0.0) {
        soundStop(vessel.soundId, soundSlotAfterburner);
    }
}

void measurePathAcceleration(AircraftState& state) {
    constexpr double undefined = std::numeric_limits<double>::quiet_NaN();
    // The simulator always has a focus while a vessel steps, but a host may
    // answer null (our host with no focus, or a call log replayed): then
    // there is no motion to describe, and the acceleration is undefined
    // rather than read through a null interface.
    const VESSEL* focus = oapiGetVesselInterface(oapiGetFocusObject());
    if (!focus) {
        state.pathAccel = undefined;
        return;
    }
    VECTOR3 v{};
    focus->GetShipAirspeedVector(v);
    VECTOR3 force{};
    focus->GetForceVector(force);
    const double mass = focus->GetMass();
    const double speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // At rest in the air there is no direction of motion.
    if (speed == 0.0) {
        state.pathAccel = undefined;
        return;
    }
    state.pathAccel = (force.x / mass) * (v.x / speed) + (force.y / mass) * (v.y / speed) +
                      (force.z / mass) * (v.z / speed);
}

void playEngineSounds(AircraftState& state, ShuttlePB& vessel) {
    // The running sounds begin in the first step after the start sound has ended.
    if (soundIsPlaying(vessel.soundId, soundSlotEngineStart) || state.engineOn != 1.0) return;
    const double level = vessel.GetThrusterLevel(state.thMain);
    // Not "<= 0": a level that is not a number must stop here too, before it
    // becomes a frequency converted to an integer.
    if (!(level > 0.0)) return;

    double freq = engineFreqIdleHz + engineFreqPerLevelHz * level;
    if (freq < engineFreqMinHz)
        freq = engineFreqMinHz;
    else if (freq > engineFreqMaxHz)
        freq = engineFreqMaxHz;
    state.engineSoundFreq = freq;

    // Slot 9 is played only inside and left as it is outside: the engine-stop
    // key is what stops it.
    const int id = vessel.soundId;
    if (oapiCameraInternal()) {
        soundPlay(id, soundSlotEngine, looped, engineVolumeInside,
                  wholeHz(freq - cockpitEngineFreqDropHz));
        soundPlay(id, soundSlotEngineOutside, looped, engineOutsideVolumeInside, wholeHz(freq));
        soundPlay(id, soundSlotEngineInside, looped, engineInsideVolume, wholeHz(freq));
    } else {
        soundPlay(id, soundSlotEngine, looped, engineVolumeOutside, wholeHz(freq));
        soundPlay(id, soundSlotEngineOutside, looped, engineOutsideVolumeOutside, wholeHz(freq));
    }
}
