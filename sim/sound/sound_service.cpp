/*
 * Keeps a table of sound slots and options for each vessel id and logs what callers ask for as
 * timed events. A caller gets its id from connect, fills a slot with load, and then plays, stops
 * and queries that slot. There is no clock here: each call brings its own time, and whether a slot
 * still sounds is worked out from its start and duration. Events go through record, which hands
 * back the new entry for its extra fields, or null once the log is full.
 */
#include "sound_service.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace sound {

namespace {

// Times are frame counts over the frame rate: a once-play that started on one
// frame and ends exactly on a later one must not miss it by a rounding error.
constexpr double timeToleranceS = 1e-6;

// A name that does not fit is cut to N - 1 bytes, which leaves room for the closing zero.
template <std::size_t N>
void copyName(char (&to)[N], std::string_view from) {
    const std::size_t n = std::min(from.size(), N - 1);
    std::memcpy(to, from.data(), n);
    to[n] = '\0';
}

}  // namespace

bool validVolume(int volume) {
    return volume >= 0 && volume <= 255;
}

bool validFrequency(int frequencyHz) {
    return frequencyHz == 0 || (frequencyHz >= 3000 && frequencyHz <= 44100);
}

// A loop has no end time; a once-play ends by time alone, with `playing` still set. A 2 s sound
// started at 10 plays at 11.9 but not at 12, even if the subtraction gives a hair under 2.
bool Slot::playingAt(double nowS) const {
    return playing && (loop || nowS - startedS < durationS - timeToleranceS);
}

SoundService::SoundService() {
    // options_ has no initialiser, so the unset mark must be in place before option() reads it.
    for (auto& id : options_)
        id.fill(-1);
}

int SoundService::connect(const void* vessel, double nowS) {
    if (!vessel) return -1;
    int id = idOf(vessel);
    // A known vessel keeps its id; a new one takes the first null entry. Entries are not given
    // back.
    if (id < 0) {
        const auto free = std::find(vessels_.begin(), vessels_.end(), nullptr);
        if (free == vessels_.end()) return -1;
        id = static_cast<int>(free - vessels_.begin());
        vessels_[id] = vessel;
    }
    slots_[id] = {};
    options_[id].fill(-1);
    record(orbhostSoundEventConnect, id, 0, nowS);
    return id;
}

int SoundService::idOf(const void* vessel) const {
    // Free entries are null, so searching for null would return a free id as if it were taken.
    if (!vessel) return -1;
    const auto it = std::find(vessels_.begin(), vessels_.end(), vessel);
    return it == vessels_.end() ? -1 : static_cast<int>(it - vessels_.begin());
}

// Slots count from 1 and slotAt subtracts 1, so slot 0 must be refused. The -1 of a failed connect
// is refused too.
bool SoundService::validSlot(int id, int slot) const {
    return id >= 0 && id < idCount && slot >= 1 && slot <= slotCount;
}

bool SoundService::load(int id, int slot, const char* file, int extendedPlay, double durationS,
                        double nowS) {
    if (!validSlot(id, slot) || !file) return false;
    Slot& s = slotAt(id, slot);
    // Clearing first stops the slot and restarts its counts, even when the new wave turns out
    // unreadable.
    s = {};
    s.file = file;
    s.extendedPlay = extendedPlay;
    s.loaded = durationS >= 0.0;
    s.durationS = s.loaded ? durationS : 0.0;
    if (OrbhostSoundEvent* e = record(orbhostSoundEventLoad, id, slot, nowS)) {
        e->extendedPlay = extendedPlay;
        e->loaded = s.loaded;
        copyName(e->file, s.file);
    }
    return s.loaded;
}

bool SoundService::play(int id, int slot, bool loop, int volume, int frequency, double nowS) {
    if (!validSlot(id, slot) || !validVolume(volume) || !validFrequency(frequency)) return false;
    Slot& s = slotAt(id, slot);
    if (!s.loaded) return false;
    // Counted before the comparison below, so repeats show here while `starts` counts real starts.
    ++s.playRequests;
    OrbhostSoundEventKind kind = orbhostSoundEventPlay;
    if (s.playingAt(nowS)) {
        // Asking again with the same settings logs nothing, so a call on each frame does not fill
        // the log.
        if (s.loop == loop && s.volume == volume && s.frequency == frequency) return true;
        // Moves the start to that of the current pass. A 4 s loop started at 10 and played once at
        // 19 has done 2 passes, so its start becomes 18 and it ends at 22; with the old start it
        // would be over at once.
        if (s.loop && !loop && s.durationS > 0.0)
            s.startedS += std::floor((nowS - s.startedS) / s.durationS) * s.durationS;
        kind = orbhostSoundEventUpdate;
    } else {
        s.playing = true;
        s.startedS = nowS;
        ++s.starts;
    }
    s.loop = loop;
    s.volume = volume;
    s.frequency = frequency;
    if (OrbhostSoundEvent* e = record(kind, id, slot, nowS)) {
        e->loop = loop;
        e->volume = volume;
        e->frequency = frequency;
    }
    return true;
}

bool SoundService::stop(int id, int slot, double nowS) {
    if (!validSlot(id, slot)) return false;
    Slot& s = slotAt(id, slot);
    // Must be tested before the flag is cleared. A once-play that has run out logs no stop.
    if (s.playingAt(nowS)) record(orbhostSoundEventStop, id, slot, nowS);
    s.playing = false;
    return true;
}

bool SoundService::isPlaying(int id, int slot, double nowS) const {
    return validSlot(id, slot) && slotAt(id, slot).playingAt(nowS);
}

bool SoundService::radioPlaying(int id, double nowS) const {
    constexpr int radioMode = 8;
    if (id < 0 || id >= idCount) return false;
    return std::any_of(slots_[id].begin(), slots_[id].end(), [nowS](const Slot& s) {
        return s.extendedPlay == radioMode && s.playingAt(nowS);
    });
}

bool SoundService::setFrequency(int id, int slot, int frequency, double nowS) {
    if (!validSlot(id, slot) || !validFrequency(frequency)) return false;
    // The next play compares against this value: after a change from 0 to 22050, a repeated play
    // with 0 logs an update and sets it back.
    slotAt(id, slot).frequency = frequency;
    if (OrbhostSoundEvent* e = record(orbhostSoundEventFrequency, id, slot, nowS))
        e->frequency = frequency;
    return true;
}

bool SoundService::setOption(int id, int option, int value, double nowS) {
    if (id < 0 || id >= idCount || option < 1 || option > optionCount) return false;
    options_[id][option] = value;
    if (OrbhostSoundEvent* e = record(orbhostSoundEventOption, id, 0, nowS)) {
        e->option = option;
        e->value = value;
    }
    return true;
}

void SoundService::noteReplace(int id, const char* file, int stockSlot, bool found, double nowS) {
    if (OrbhostSoundEvent* e = record(orbhostSoundEventReplace, id, stockSlot, nowS)) {
        e->loaded = found;
        copyName(e->file, file ? std::string_view(file) : std::string_view());
    }
}

bool SoundService::copySlot(int id, int slot, double nowS, OrbhostSoundSlot& out) const {
    if (!validSlot(id, slot)) return false;
    const Slot& s = slotAt(id, slot);
    out = {};
    copyName(out.file, s.file);
    out.loaded = s.loaded;
    out.extendedPlay = s.extendedPlay;
    out.durationS = s.durationS;
    // Worked out for nowS, since the stored flag outlives a once-play.
    out.playing = s.playingAt(nowS);
    out.loop = s.loop;
    out.volume = s.volume;
    out.frequency = s.frequency;
    out.startedS = s.startedS;
    out.starts = s.starts;
    out.playRequests = s.playRequests;
    return true;
}

int SoundService::option(int id, int option) const {
    if (id < 0 || id >= idCount || option < 1 || option > optionCount) return -1;
    return options_[id][option];
}

const OrbhostSoundEvent* SoundService::events(int& count, int& dropped) const {
    count = eventCount_;
    dropped = eventsDropped_;
    return events_.data();
}

OrbhostSoundEvent* SoundService::record(OrbhostSoundEventKind kind, int id, int slot, double nowS) {
    // The earliest events are kept and later ones only counted, so callers must expect null.
    if (eventCount_ == eventCapacity) {
        ++eventsDropped_;
        return nullptr;
    }
    OrbhostSoundEvent& e = events_[eventCount_++];
    e = {};
    e.timeS = nowS;
    e.kind = kind;
    e.id = id;
    e.slot = slot;
    return &e;
}

}  // namespace sound
