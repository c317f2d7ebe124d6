// The aircraft's sound slots at the add-on and their set-up after creation.
#pragma once

class ShuttlePB;

/// Slot numbers of the aircraft's waves; every vessel loads all twelve.
enum SoundSlot : int {
    soundSlotEngine = 1,          // engine running, looped with slots 8 and 9
    soundSlotGear = 2,            // gear key in flight
    soundSlotLaunch = 3,          // missile fired, drop tanks released
    soundSlotEngineStop = 4,      // engine-stop key
    soundSlotEngineStart = 5,     // engine-start key; the running sounds wait for it
    soundSlotFlaps = 6,           // flap keys
    soundSlotSpeedBrake = 7,      // speed-brake key
    soundSlotEngineOutside = 8,   // engine as heard outside, looped
    soundSlotEngineInside = 9,    // engine as heard in the cockpit, looped
    soundSlotAfterburner = 10,    // looped while the afterburner is engaged
    soundSlotDamageWarning = 11,  // requested every step while the gear is damaged
    soundSlotGearWarning = 12,    // gear up low and sinking, looped
};

inline constexpr int soundFullVolume = 255;

/// Plays the slot's wave once, at its own frequency.
void playOnce(const ShuttlePB& vessel, int slot, int volume = soundFullVolume);

/// Connects the vessel to the add-on, stores its id in soundId, loads the
/// slots and sets the vessel's options. Called once from clbkPostCreation.
void soundSetup(ShuttlePB& vessel);
