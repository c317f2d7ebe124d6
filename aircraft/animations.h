// The aircraft's animation set: moving parts of the airframe and the moving
// instrument parts of the virtual cockpit, each defined by its subsystem.
#pragma once

class ShuttlePB;

/// Creates the vessel's animations with their components in the set's order
/// and stores the animation ids in the vessel. Runs once per vessel object,
/// before the class caps attach animations to control surfaces.
void buildAnimations(ShuttlePB& vessel);
