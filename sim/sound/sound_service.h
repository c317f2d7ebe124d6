// The sound stand-in's bookkeeping: vessel ids, their slots and options, and
// the event log. It plays nothing audible; it keeps what a mixer would play
// and when, against the time each call passes in.
#pragma once

#include <array>
#include <string>

#include "sound_probes.h"

namespace sound {

inline constexpr int idCount = 60;      // ids 0..59
inline constexpr int slotCount = 60;    // slots 1..60
inline constexpr int optionCount = 17;  // options 1..17

struct Slot {
    std::string file;  // as the module named it
    bool loaded = false;
    int extendedPlay = 0;
    double durationS = 0.0;
    bool playing = false;  // as of the latest call; a once-play may have ended since
    bool loop = false;
    int volume = 0;
    int frequency = 0;
    double startedS = 0.0;
    int starts = 0;
    int playRequests = 0;

    bool playingAt(double nowS) const;
};

class SoundService {
public:
    SoundService();

    /// The vessel's id, handed out on its first call; -1 when all are taken.
    /// Each call starts the vessel afresh (slots emptied, options unset): a
    /// handle seen again after its vessel was deleted is a new vessel.
    int connect(const void* vessel, double nowS);
    int idOf(const void* vessel) const;

    bool validSlot(int id, int slot) const;
    /// A load replaces what the slot held and stops it; `durationS` < 0 means
    /// the wave could not be read, which leaves the slot empty.
    bool load(int id, int slot, const char* file, int extendedPlay, double durationS, double nowS);
    /// Starts a slot that is not playing; a slot that plays keeps playing from
    /// where it is, with the new loop flag, volume and frequency. A looped
    /// slot played once ends with its current pass.
    bool play(int id, int slot, bool loop, int volume, int frequency, double nowS);
    bool stop(int id, int slot, double nowS);
    bool isPlaying(int id, int slot, double nowS) const;
    bool radioPlaying(int id, double nowS) const;
    bool setFrequency(int id, int slot, int frequency, double nowS);
    bool setOption(int id, int option, int value, double nowS);
    void noteReplace(int id, const char* file, int stockSlot, bool found, double nowS);

    // ---- inspection ----
    bool copySlot(int id, int slot, double nowS, OrbhostSoundSlot& out) const;
    int option(int id, int option) const;
    const OrbhostSoundEvent* events(int& count, int& dropped) const;

private:
    Slot& slotAt(int id, int slot) { return slots_[id][slot - 1]; }
    const Slot& slotAt(int id, int slot) const { return slots_[id][slot - 1]; }
    OrbhostSoundEvent* record(OrbhostSoundEventKind kind, int id, int slot, double nowS);

    std::array<const void*, idCount> vessels_{};
    std::array<std::array<Slot, slotCount>, idCount> slots_;
    std::array<std::array<int, optionCount + 1>, idCount> options_;
    // Bounded, so that a long run never allocates: once full, events are counted, not kept.
    static constexpr int eventCapacity = 8192;
    std::array<OrbhostSoundEvent, eventCapacity> events_{};
    int eventCount_ = 0;
    int eventsDropped_ = 0;
};

/// Volume 0..255; frequency 0 (the wave's own) or 3000..44100 Hz.
bool validVolume(int volume);
bool validFrequency(int frequencyHz);

}  // namespace sound
