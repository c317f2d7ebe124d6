// The aircraft's link to the OrbiterSound add-on. The module never loads the
// add-on: it binds by name to the library the host has already loaded, and
// without it every operation does nothing. The link's state (the add-on's
// module handle and export addresses) is module-wide, one add-on per process.
//
// Ids are the vessels' ids at the add-on (0..59, -1 when not connected),
// slots 1..60, volumes 0..255, frequencies in Hz (0: the wave's own).
#pragma once

#include "orbiter.h"

/// Binds to the add-on and returns the vessel's id there, or -1 on any
/// failure, which is appended to "OrbiterSound_Log.txt" in the working folder.
int ConnectToOrbiterSoundDLL3(OBJHANDLE vessel);

// Each operation returns the add-on's result, or 0 without calling it when
// its export was not found or an argument is out of range; an unconnected
// vessel's id -1 makes every one of them do nothing.
int soundLoad(int id, int slot, const char* file, int extendedPlay);
int soundPlay(int id, int slot, bool loop, int volume, int frequency);
int soundStop(int id, int slot);
bool soundIsPlaying(int id, int slot);
int soundOption(int id, int option, int value);
