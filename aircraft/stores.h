// Stores release and refuelling: the drop tanks and the two missiles leave
// the aircraft as vessels of their own, requested by a key and carried out in
// the next post-step, which removes them from the aircraft; the vessels are
// created at the start of the frame after, in the pre-step.
#pragma once

#include "animation_table.h"
#include "orbiter.h"
#include "scenario_lines.h"

struct AircraftState;
class ShuttlePB;

/// The drop tanks' animation, which scales them away once dropped.
extern const AnimationTable dropTankAnimations;

// Tank sizes, kg: the class definition creates the tanks full, a refuel fills
// them again.
inline constexpr double internalTankFullKg = 20000.0;
inline constexpr double dropTankFullKg = 1400.0;

/// Where the missiles hang, left then right, in the aircraft's frame (m):
/// their meshes' offsets, and the points they are released from.
inline constexpr VECTOR3 missileMounts[2] = {{-2.860632, -1.121, -0.818909},
                                             {2.860632, -1.121, -0.818909}};

/// The missile key: fires the next missile, once high enough.
int missileKey(AircraftState& state, ShuttlePB& vessel);

/// The drop-tank key: empties the drop tanks at once, once high enough; the
/// release of the tank vessel follows. The build without drop tanks leaves
/// the key to the host.
int dropTanksKey(AircraftState& state, ShuttlePB& vessel);

/// The refuel key: asks for a refill, standing still.
int refuelKey(AircraftState& state, ShuttlePB& vessel);

// The line "TANKS", whether the drop tanks are gone; the build without drop
// tanks neither reads nor writes it.
bool loadTanksLine(AircraftState& state, ShuttlePB& vessel, ValueReader values);
SavedLine saveTanksLine(AircraftState& state, ShuttlePB& vessel);

/// Keeps the drop tanks' resources deleted and the tanks hidden once they are
/// gone; in the build without drop tanks, hides them in every step.
void dropTanksGone(AircraftState& state, ShuttlePB& vessel);

/// Fills every tank the aircraft still has, when asked.
void refuel(AircraftState& state, ShuttlePB& vessel);

/// Releases the drop tanks as one vessel, when asked; the build without drop
/// tanks has no release.
void releaseDropTanks(AircraftState& state, ShuttlePB& vessel);

/// Releases the missile the latest missile key asked for.
void releaseMissile(AircraftState& state, ShuttlePB& vessel);

/// Creates the vessels of the stores the last post-step released, from the
/// aircraft's state at the start of this frame. A vessel created during the
/// state update (in a post-step) would be placed one step of the aircraft's
/// motion back, hundreds of metres, and lose its attitude and spin; created
/// in the pre-step it starts exactly at its release point.
void createReleasedStores(AircraftState& state, ShuttlePB& vessel);
