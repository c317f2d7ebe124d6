#include "stores.h"

#include <array>
#include <iterator>

#include "aircraft_state.h"
#include "airframe.h"
#include "build_profile.h"
#include "key_result.h"
#include "shuttle_pb.h"
#include "sound_cues.h"
#include "sound_link.h"

namespace {

// A released store starts turning slowly about its x axis (its lateral axis:
// a pitch), away from the aircraft.
constexpr double releasePitchRateRadS = -0.02;

struct Store {
    VECTOR3 releasePoint;  // aircraft frame, m
    const char* vesselName;
    const char* className;
};

constexpr Store dropTanks{{0.0, 0.0, 0.0}, "T-Q9-Droptanks", "TXV\\T-Q9-Droptanks"};
constexpr Store missiles[2] = {
    {missileMounts[0], "T-Q9-Kessling1", "TXV\\T-Q9-Kessling1"},
    {missileMounts[1], "T-Q9-Kessling2", "TXV\\T-Q9-Kessling2"},
};

// The drop tanks shrink to nothing once dropped.
UINT dropTankGroups[] = {10, 11, 12, 13, 14, 15, 16, 17};
constexpr AnimationSpec animations[] = {{&ShuttlePB::animDropTanks, 0.0}};
constexpr AnimationComponentSpec components[] = {
    {&ShuttlePB::animDropTanks,
     exteriorMeshIndex,
     dropTankGroups,
     TransformKind::scale,
     {0, 0, 0},
     {0, 0, 0},
     0,
     0,
     1,
     0},
};
std::array<SharedTransform, std::size(components)> sharedTransforms;

constexpr double refuelMaxAirspeedMps = 1.0;
constexpr double releaseMinAltitudeM = 10.0;  // missiles and drop tanks
constexpr double missileCount = 2.0;

/// Asks the host for a vessel in the aircraft's place: its status, with the
/// position moved to the release point, free flight, and a slow pitch. The
/// record is built anew for every release; its lists stay empty (flags 0).
void release(const ShuttlePB& vessel, const Store& store) {
    VESSELSTATUS2 status{};
    status.version = 2;
    vessel.GetStatusEx(&status);
    vessel.Local2Rel(store.releasePoint, status.rpos);
    status.status = 0;
    status.vrot.x = releasePitchRateRadS;
    oapiCreateVesselEx(store.vesselName, store.className, &status);
}

// The vessel of the build without drop tanks has no tank handles: the code
// that names them is a template over the vessel type, so that this build
// never compiles it. Nor does that build read or write tanksDropped or
// tankDropReq.

/// Once the tanks are gone their resources stay deleted; the build without
/// drop tanks hides the tanks of the exterior mesh in every step.
template <class Vessel>
void keepDropTanksGone(const AircraftState& state, Vessel& vessel) {
    if constexpr (buildProfile.hasDropTanks) {
        if (!(state.tanksDropped > 0.0)) return;
        for (PROPELLANT_HANDLE& tank : vessel.phDropTank)
            if (tank) vessel.DelPropellantResource(tank);
    }
    vessel.SetAnimation(vessel.animDropTanks, 1.0);
}

template <class Vessel>
int emptyDropTanks(AircraftState& state, Vessel& vessel) {
    if constexpr (!buildProfile.hasDropTanks) {
        return keyPassed;
    } else {
        if (!(state.tanksDropped == 0.0 && vessel.GetAltitude() > releaseMinAltitudeM))
            return keyTaken;
        state.tankDropReq = 1.0;
        vessel.DelPropellantResource(vessel.phDropTank[0]);
        vessel.DelPropellantResource(vessel.phDropTank[1]);
        return keyTaken;
    }
}

template <class Vessel>
void refillDropTanks(Vessel& vessel) {
    if constexpr (buildProfile.hasDropTanks)
        for (PROPELLANT_HANDLE tank : vessel.phDropTank)
            if (tank) vessel.SetPropellantMass(tank, dropTankFullKg);
}

}  // namespace

const AnimationTable dropTankAnimations{animations, components, sharedTransforms};

int missileKey(AircraftState& state, ShuttlePB& vessel) {
    if (!(vessel.GetAltitude() > releaseMinAltitudeM && state.missilesFired < missileCount))
        return keyTaken;
    state.missileLaunchReq = 1.0;
    state.missilesFired += 1.0;
    playOnce(vessel, soundSlotLaunch);
    return keyTaken;
}

int dropTanksKey(AircraftState& state, ShuttlePB& vessel) {
    return emptyDropTanks(state, vessel);
}

int refuelKey(AircraftState& state, ShuttlePB& vessel) {
    if (state.refuelReq == 0.0 && vessel.GetAirspeed() < refuelMaxAirspeedMps)
        state.refuelReq = 1.0;
    return keyTaken;
}

void dropTanksGone(AircraftState& state, ShuttlePB& vessel) {
    keepDropTanksGone(state, vessel);
}

void refuel(AircraftState& state, ShuttlePB& vessel) {
    if (state.refuelReq != 1.0) return;
    vessel.SetFuelMass(internalTankFullKg);
    refillDropTanks(vessel);
    state.refuelReq = 0.0;
}

void releaseDropTanks(AircraftState& state, ShuttlePB& vessel) {
    if constexpr (buildProfile.hasDropTanks) {
        if (state.tankDropReq != 1.0 || state.tanksDropped != 0.0) return;
        vessel.SetAnimation(vessel.animDropTanks, 1.0);
        soundPlay(vessel.soundId, soundSlotLaunch, false, 255, 0);
        state.tanksToCreate = 1.0;
        state.tankDropReq += 1.0;
        state.tanksDropped = 1.0;
    }
}

void releaseMissile(AircraftState& state, ShuttlePB& vessel) {
    if (!(state.missilesFired > 0.0) || state.missileLaunchReq != 1.0) return;
    state.missileLaunchReq = 0.0;
    for (int i = 0; i < 2; ++i) {
        if (state.missilesFired != i + 1) continue;
        vessel.DelMesh(missileMeshIndex[i], false);
        state.missilesToCreate[i] = 1.0;
    }
}

void createReleasedStores(AircraftState& state, ShuttlePB& vessel) {
    if (state.tanksToCreate == 1.0) release(vessel, dropTanks);
    state.tanksToCreate = 0.0;
    for (int i = 0; i < 2; ++i) {
        if (state.missilesToCreate[i] == 1.0) release(vessel, missiles[i]);
        state.missilesToCreate[i] = 0.0;
    }
}

bool loadTanksLine(AircraftState& state, ShuttlePB&, ValueReader values) {
    if constexpr (!buildProfile.hasDropTanks) return false;
    setIfRead(state.tanksDropped, values.integer());
    return true;
}

SavedLine saveTanksLine(AircraftState& state, ShuttlePB&) {
    if constexpr (!buildProfile.hasDropTanks) return std::nullopt;
    return truncatedUnlessZero(state.tanksDropped);
}
