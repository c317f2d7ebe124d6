// SetFrequency, in a file of its own: the tests build a second add-on from
// the other files, which lacks this one export, to show that a module
// refuses an add-on that is too old.
#include <type_traits>

#include "addon.h"
#include "sound_addon.h"

DLLCLBK BOOL SetFrequency(int id, int slot, int frequency) {
    const sound::Call call = sound::called(sound::Export::setFrequency);
    return sound::answered(
        call, static_cast<BOOL>(sound::service().setFrequency(id, slot, frequency, call.nowS)), id,
        slot, frequency);
}

static_assert(std::is_same_v<decltype(&SetFrequency), sound_addon::SetFrequencyFunc>);
