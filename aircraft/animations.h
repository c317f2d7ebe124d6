// The aircraft's animation set: moving parts of the airframe and the moving
// instrument parts of the virtual cockpit.
#pragma once

class ShuttlePB;

/// Creates the vessel's 32 animations with their 45 components, stores the
/// animation ids in the vessel and allocates its own nose-wheel rotation.
/// Runs once per vessel object, before the class caps attach animations to
/// control surfaces.
void buildAnimations(ShuttlePB& vessel);
