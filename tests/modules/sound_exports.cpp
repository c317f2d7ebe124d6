// A sound add-on that has every export of the real one but one, which the
// build names (ORBHOST_OMITTED_EXPORT, the export's position in the list
// below, from 0): for the tests of which exports a module requires. Every
// export does nothing; the vessel id is always 0.
#include "orbiter.h"

#ifndef ORBHOST_OMITTED_EXPORT
#error "the build names the export this add-on lacks (ORBHOST_OMITTED_EXPORT)"
#endif
#define ORBHOST_HAS_EXPORT(n) (ORBHOST_OMITTED_EXPORT != (n))

#if ORBHOST_HAS_EXPORT(0)
DLLCLBK BOOL LoadVesselWaveOBSound3(int, int, const char*, int) {
    return 0;
}
#endif
#if ORBHOST_HAS_EXPORT(1)
DLLCLBK BOOL PlayVesselWaveOBSound3(int, int, int, int, int) {
    return 0;
}
#endif
#if ORBHOST_HAS_EXPORT(2)
DLLCLBK BOOL PlayVesselExclusiveWaveOBSound3(int, int, int, int, int) {
    return 0;
}
#endif
#if ORBHOST_HAS_EXPORT(3)
DLLCLBK BOOL StopVesselWave3(int, int) {
    return 0;
}
#endif
#if ORBHOST_HAS_EXPORT(4)
DLLCLBK BOOL IsPlayingVesselWave3(int, int) {
    return 0;
}
#endif
#if ORBHOST_HAS_EXPORT(5)
DLLCLBK BOOL IsPlayingRadioVesselWave(int) {
    return 0;
}
#endif
#if ORBHOST_HAS_EXPORT(6)
DLLCLBK BOOL SoundOption3(int, int, int) {
    return 0;
}
#endif
#if ORBHOST_HAS_EXPORT(7)
DLLCLBK BOOL SetFrequency(int, int, int) {
    return 0;
}
#endif
#if ORBHOST_HAS_EXPORT(8)
DLLCLBK int GetVesselSoundID3(OBJHANDLE) {
    return 0;
}
#endif
#if ORBHOST_HAS_EXPORT(9)
DLLCLBK BOOL ReplaceStockOBSound3(int, const char*, int) {
    return 0;
}
#endif
#if ORBHOST_HAS_EXPORT(10)
DLLCLBK float GetVersionOBSound3() {
    return 3.5f;
}
#endif
