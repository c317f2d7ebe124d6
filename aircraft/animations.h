// The aircraft's animation set: moving parts of the airframe and the moving
// instrument parts of the virtual cockpit.
#pragma once

#include <memory>

#include "orbiter.h"

class ShuttlePB;

/// The nose-wheel rotation, the one transform each vessel object owns. The
/// object allocates it before its first host call, so that a failed
/// allocation leaves the host's vessel as it was.
std::unique_ptr<MGROUP_ROTATE> makeNoseWheelSpin();

/// Creates the vessel's 32 animations with their 45 components and stores
/// the animation ids in the vessel, the nose wheel's turning through the
/// vessel's own rotation. Runs once per vessel object, before the class caps
/// attach animations to control surfaces.
void buildAnimations(ShuttlePB& vessel);
