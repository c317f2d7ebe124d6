// The aircraft's keys, each named with the subsystem function that handles
// it. A key press sets a command, a request or a switch in the state and the
// following post-steps carry it out; only the flap-step, engine, repair and
// drop-tank keys act on the vessel at once. Modifier keys play no part: the
// keyboard state is not examined for buffered keys.
#include "aircraft_state.h"
#include "engine.h"
#include "flaps_lights.h"
#include "gear.h"
#include "key_result.h"
#include "shuttle_pb.h"
#include "stores.h"

namespace {

struct KeyHandler {
    OapiKeyCode key;
    int (*handle)(AircraftState&, ShuttlePB&);
};

// clang-format off
constexpr KeyHandler bufferedKeys[] = {
    {OAPI_KEY_2, repairKey},
    {OAPI_KEY_8, refuelKey},
    {OAPI_KEY_9, speedBrakeKey},
    {OAPI_KEY_0, missileKey},
    {OAPI_KEY_E, engineKey},
    {OAPI_KEY_S, flapsUpKey},
    {OAPI_KEY_D, flapsDownKey},
    {OAPI_KEY_F, flapsTravelKey},
    {OAPI_KEY_G, gearKey},
    {OAPI_KEY_J, dropTanksKey},
    {OAPI_KEY_K, lightsKey},
};
// clang-format on

// The host's wheel brakes, left and right.
constexpr OapiKeyCode brakeKeys[2] = {OAPI_KEY_COMMA, OAPI_KEY_PERIOD};

}  // namespace

int ShuttlePB::clbkConsumeBufferedKey(OapiKeyCode key, bool down, char*) {
    if (!down) return keyPassed;
    for (const KeyHandler& handler : bufferedKeys)
        if (handler.key == key) return handler.handle(aircraftState, *this);
    return keyPassed;
}

// The host's wheel brakes act on these keys as well: the result is always 0.
int ShuttlePB::clbkConsumeDirectKey(char* kstate) {
    for (int side = 0; side < 2; ++side)
        brakeSmoke(aircraftState, *this, KEYDOWN(kstate, brakeKeys[side]), side);
    return keyPassed;
}
