// What the host's sound stand-in shows tests. The OrbiterSound library
// exports these functions beside the add-on's own; a test resolves them by
// name from the handle the host loaded (sim::Sim::soundAddon()).
//
// Times are the host's system time (oapiGetSysTime) in seconds.
#pragma once

extern "C" {

/// One slot of one vessel id, as it stands at the moment of the query.
struct OrbhostSoundSlot {
    char file[260];    // wave file name as the module gave it; empty when none was loaded
    int loaded;        // 1 when the slot holds a wave (the file was found and read)
    int extendedPlay;  // mode given with the load, kept as given
    double durationS;  // length of the wave
    int playing;       // 1 while it plays: looped, or once and its duration not yet over
    int loop;          // 1 looped, 0 once (of the latest play)
    int volume;        // 0..255
    int frequency;     // Hz; 0 the wave's own
    double startedS;   // when the current or latest play started
    int starts;        // plays that started the slot (a play of a playing slot starts nothing)
    int playRequests;  // accepted play requests, including those that only update the slot
};

enum OrbhostSoundEventKind {
    orbhostSoundEventConnect,    // GetVesselSoundID3 handed out `id`
    orbhostSoundEventLoad,       // a load: `file`, `extendedPlay`, `loaded`
    orbhostSoundEventPlay,       // a play that started the slot: `loop`, `volume`, `frequency`
    orbhostSoundEventUpdate,     // a play of a playing slot that changed `loop`, `volume` or
                                 // `frequency`
    orbhostSoundEventStop,       // a stop that ended a playing slot
    orbhostSoundEventOption,     // SoundOption3: `option`, `value`
    orbhostSoundEventFrequency,  // SetFrequency: `frequency`
    orbhostSoundEventReplace,    // ReplaceStockOBSound3: `file`, stock slot in `slot`, `loaded`
};

/// A change the stand-in made, in the order made. Fields a kind does not use are 0.
struct OrbhostSoundEvent {
    double timeS;
    int kind;  // OrbhostSoundEventKind
    int id;
    int slot;
    int loop, volume, frequency;
    int option, value;
    int extendedPlay, loaded;
    char file[96];  // truncated when longer
};

/// Copies a slot into `out`; 0 (and `out` untouched) when id or slot is out of range.
using OrbhostSoundSlotFunc = int (*)(int id, int slot, OrbhostSoundSlot* out);
/// The value an id's option was last set to; -1 when never set or out of range.
using OrbhostSoundOptionFunc = int (*)(int id, int option);
/// The event log: its first entry, with the number held and the number
/// dropped once it was full.
using OrbhostSoundEventsFunc = const OrbhostSoundEvent* (*)(int* count, int* dropped);
/// Calls made to one of the add-on's exports, by its name, accepted or not;
/// -1 for a name that is not an export.
using OrbhostSoundCallsFunc = long (*)(const char* exportName);
/// The id a vessel handle was given, or -1; hands out none.
using OrbhostSoundVesselIdFunc = int (*)(const void* vessel);
}
