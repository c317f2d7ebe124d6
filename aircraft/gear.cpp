#include "gear.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>

#include "aircraft_state.h"
#include "airframe.h"
#include "build_profile.h"
#include "flight_regimes.h"
#include "key_result.h"
#include "shuttle_pb.h"
#include "sound_cues.h"
#include "sound_link.h"
#include "travel.h"

namespace {

// Touchdown points, nose wheel then left and right main wheel, as the host
// takes them. Gear-up and extended heights are those of a fully compressed
// strut; each unit of strut extension lowers its wheels by strutTravelM.
struct TouchdownSet {
    VECTOR3 nose, left, right;
};
// clang-format off
constexpr TouchdownSet gearUpPoints{{0.0, -2.261324, 2.880787},
                                    {-1.285973, -1.929382, -0.5808983},
                                    {1.285973, -1.929382, -0.5808983}};
constexpr TouchdownSet extendedPoints{{0.0, -2.179134, 3.10011},
                                      {-1.285973, -1.950272, -2.175774},
                                      {1.285973, -1.950272, -2.175774}};
constexpr TouchdownSet collapsedPoints{{0.0, -1.0094451, 3.129205},
                                       {-1.285973, -1.015611, -2.173487},
                                       {1.285973, -1.015611, -2.173487}};
// Lowered by the collapse offsets while a repair runs.
constexpr TouchdownSet repairPoints{{0.0, -1.094451, 3.10011},
                                    {-1.285973, -1.15611, -2.175774},
                                    {1.285973, -1.15611, -2.175774}};
// The class definition's, which differ from the sets above: the intact gear,
// and the collapsed gear lowered by the collapse offsets.
constexpr TouchdownSet classIntactPoints{{0.0, -2.659134, 2.869992},
                                         {-1.211137, -2.310272, -0.5780426},
                                         {1.211137, -2.310272, -0.5780426}};
constexpr TouchdownSet classCollapsedPoints{{0.0, -1.094451, 3.129205},
                                            {-1.285973, -1.15611, -2.173487},
                                            {1.285973, -1.15611, -2.173487}};
// clang-format on
constexpr double strutTravelM = 0.555;
// Each point's spring per kilogram the aircraft weighs, and its damper per
// unit of spring: the simulator's own ratios, so that the gear holds any
// mass with the same sag and rings at the same rate.
constexpr double stiffnessPerKg = 20.0;      // N/m per point
constexpr double dampingPerStiffness = 0.1;  // s

// Tyre smoke, one stream at each main wheel where it stands with the gear up.
// Both streams share it; not const only because the host takes a plain pointer.
PARTICLESTREAMSPEC tyreSmoke{
    .flags = 0,
    .srcsize = 0.01,  // m
    .srcrate = 20.0,  // per s
    .v0 = 1.0,        // m/s
    .srcspread = 0.1,
    .lifetime = 2.2,    // s
    .growthrate = 4.0,  // m/s
    .atmslowdown = 0.5,
    .ltype = PARTICLESTREAMSPEC::DIFFUSE,
    .levelmap = PARTICLESTREAMSPEC::LVL_SQRT,
    .lmin = 0.0,
    .lmax = 1.0,
    .atmsmap = PARTICLESTREAMSPEC::ATM_PLOG,
    .amin = 0.00001,
    .amax = 0.1,
    .tex = nullptr,
};

// Touchdown-smoke counter: 1 in the air, +1.5 per step on the ground up to
// hitCounterEnd. The smoke runs while it lies strictly between 1 and 9.
constexpr double hitCounterAir = 1.0;
constexpr double hitCounterStep = 1.5;
constexpr double hitCounterSmokeEnd = 9.0;
constexpr double hitCounterEnd = 10.0;

// Nose-wheel steering: a couple of two opposite lateral forces, each
// steeringForceN per unit rudder level, steeringArmM ahead of and behind the
// centre of mass; only at rolling speeds and time accelerations up to 10.
constexpr double steeringForceN = 3000000.0;
constexpr double steeringArmM = 3.33;
constexpr double steeringMinSpeedMps = 0.333, steeringMaxSpeedMps = 99.0;
constexpr double steeringMaxTimeAccel = 10.0;

// Struts. Airborne above strutLiftSpeedMps with the gear down they extend
// towards 1. On the ground above strutPitchSpeedMps they follow the pitch;
// below it the low-speed model of taxiing and standing applies.
constexpr double strutLiftSpeedMps = 100.0;
constexpr double strutLiftRate = 0.055;
constexpr double strutPitchSpeedMps = 25.0;
constexpr double strutPitchGain = 15.0, strutPitchBias = 0.24;
constexpr double strutPitchMainMin = 0.05;  // below it the main strut takes the mirrored value
constexpr double strutGroundMax = 0.85;
constexpr double taxiSpeedMps = 5.5, standSpeedMps = 1.0;
constexpr double mainStrutRest = 0.62;  // main strut while taxiing slowly and standing
constexpr double noseStrutBrakeMin = 0.1;

// Repair: the collapse offsets fall by repairRate per step to the build's limits.
constexpr double repairRate = 0.05;

// Warnings: the gear warning sound, looped from a sink of gearWarningSinkMps
// and stopped above gearWarningQuietMps.
constexpr double gearWarningQuietMps = -0.5;
constexpr int waveFrequency = 0;

// Wheels: wheelRoll advances by (1.7 v) / 300 of a turn per step, and by
// 30 / 300 above 30 m/s.
constexpr double wheelRollSpeedMps = 0.25, wheelStopSpeedMps = 0.333;
constexpr double wheelRollCapMps = 30.0;
constexpr double wheelRollGain = 1.7, wheelRollScale = 300.0;
constexpr double wheelSpinGearMax = 0.05;  // wheels shown turning only with the gear down

constexpr double gearRate = 0.01242;  // 81 steps for a full travel
constexpr double gearUpPointsMin = 0.1;

// Damage: a sink of hardLandingSinkMps or more below hardLandingAltitudeM
// with the gear down, or the gear up below bellyLandingAltitudeM.
constexpr double hardLandingAltitudeM = 100.0;
constexpr double hardLandingSinkMps = -9.5;
constexpr double bellyLandingAltitudeM = 5.0;

// Wheel brakes held on the ground while slowing harder than this raise tyre smoke.
constexpr double brakeSmokeAccel = -7.0;
constexpr double brakeSmokeLevel = 0.1;

// ---- animations ----
// clang-format off
UINT noseLegGroups[] = {24, 25, 26, 27, 28, 29, 30};
UINT noseGearGroups[] = {24, 25, 26, 27, 28, 29, 30, 105};  // leg and wheel
UINT noseWheelGroups[] = {105};
UINT noseBayFrontGroups[] = {31, 98};
UINT noseDoorGroups[] = {99};
UINT mainLegGroups[] = {126, 129};
UINT leftMainWheelGroups[] = {106};
UINT rightMainWheelGroups[] = {107};
UINT leftMainGearGroups[] = {106, 126};  // wheel and leg
UINT rightMainGearGroups[] = {107, 129};
UINT leftMainDoorGroups[] = {127};
UINT rightMainDoorGroups[] = {128};
UINT gearLeverGroups[] = {34, 35};  // cockpit mesh

constexpr AnimationSpec animations[] = {
    {&ShuttlePB::animNoseSteer, 0.5},
    {&ShuttlePB::animWheelSpin, 0.0},
    {&ShuttlePB::animNoseStrut, 1.0},
    {&ShuttlePB::animMainStrut, 0.65},
    {&ShuttlePB::animGear, 0.0},
    {&ShuttlePB::animGearLever, 0.0},
};

constexpr TransformKind rot = TransformKind::rotation;
constexpr TransformKind shift = TransformKind::translation;

// Rows are numbered from 1, the numbers the parent column refers to.
constexpr AnimationComponentSpec components[] = {
    /*  1 */ {&ShuttlePB::animMainStrut, exteriorMeshIndex, mainLegGroups, shift,
              {}, {0, -0.4, 0}, 0, 0, 1, 0},
    /*  2 */ {&ShuttlePB::animNoseSteer, exteriorMeshIndex, noseLegGroups, rot,
              {0, -1.177922, 2.866512}, {0, 1, 0}, 90, 0, 1, 0},
    /*  3 */ {&ShuttlePB::animNoseStrut, exteriorMeshIndex, noseLegGroups, shift,
              {}, {0, -0.5, 0}, 0, 0, 1, 2},
    /*  4 */ {&ShuttlePB::animWheelSpin, exteriorMeshIndex, noseWheelGroups, rot,
              {0, -2.533583, 2.871027}, {1, 0, 0}, 360, 0, 1, 3, &ShuttlePB::noseWheelSpin},
    /*  5 */ {&ShuttlePB::animWheelSpin, exteriorMeshIndex, leftMainWheelGroups, rot,
              {0, -2.113647, -0.5766363}, {1, 0, 0}, 360, 0, 1, 1},
    /*  6 */ {&ShuttlePB::animWheelSpin, exteriorMeshIndex, rightMainWheelGroups, rot,
              {0, -2.113647, -0.5766363}, {1, 0, 0}, 360, 0, 1, 1},
    /*  7 */ {&ShuttlePB::animGear, exteriorMeshIndex, noseGearGroups, rot,
              {0, -1.101009, 2.789599}, {1, 0, 0}, -111, 0, 0.5, 0},
    /*  8 */ {&ShuttlePB::animGear, exteriorMeshIndex, leftMainGearGroups, rot,
              {-1.054856, -1.1, -0.5642651}, {0, 1, 0}, 90, 0, 0.25, 0},
    /*  9 */ {&ShuttlePB::animGear, exteriorMeshIndex, rightMainGearGroups, rot,
              {1.054856, -1.1, -0.5642651}, {0, 1, 0}, -90, 0, 0.25, 0},
    /* 10 */ {&ShuttlePB::animGear, exteriorMeshIndex, noseDoorGroups, rot,
              {-0.1539631, -1.04431, 3.33}, {0, 0, 1}, 90, 0.5, 1, 0},
    /* 11 */ {&ShuttlePB::animGear, exteriorMeshIndex, noseBayFrontGroups, rot,
              {0, -1, 2.138365}, {1, 0, 0}, -50, 0, 0.4, 0},
    /* 12 */ {&ShuttlePB::animGear, exteriorMeshIndex, leftMainGearGroups, rot,
              {-1.054856, -1.1, -0.5642651}, {1, 0, 0}, -92.12, 0.25, 0.8, 0},
    /* 13 */ {&ShuttlePB::animGear, exteriorMeshIndex, rightMainGearGroups, rot,
              {1.054856, -1.1, -0.5642651}, {1, 0, 0}, -92.12, 0.25, 0.8, 0},
    /* 14 */ {&ShuttlePB::animGear, exteriorMeshIndex, leftMainDoorGroups, rot,
              {-1.055373, -1.143631, 0.2147234}, {1, 0, 0}, 50, 0.25, 0.5, 0},
    /* 15 */ {&ShuttlePB::animGear, exteriorMeshIndex, rightMainDoorGroups, rot,
              {1.055373, -1.143631, 0.2147234}, {1, 0, 0}, 50, 0.25, 0.5, 0},
    /* 16 */ {&ShuttlePB::animGearLever, cockpitMeshIndex, gearLeverGroups, rot,
              {-2.703886, 0.05462956, 0.941425}, {1, 0, 0}, 65, 0, 1, 0},
};
// clang-format on
constexpr std::size_t noseWheelSpinRow = 3;

std::array<SharedTransform, std::size(components)> sharedTransforms;

/// Sets the three touchdown points, nose wheel then left and right main
/// wheel, each with a spring for an aircraft of `massKg` and the friction in
/// force. Each point's spring is 20 N/m per kilogram of the aircraft's mass,
/// its damper a tenth of that per second: the simulator's three-point rule
/// takes them from the empty mass, which the regimes set every step (down to
/// 10 kg when the gear collapses), and the aircraft with full tanks would
/// sink through the runway.
void setTouchdownPoints(const AircraftState& state, ShuttlePB& vessel, const VECTOR3& nose,
                        const VECTOR3& left, const VECTOR3& right, double massKg) {
    const double stiffness = stiffnessPerKg * massKg;
    const double damping = dampingPerStiffness * stiffness;
    const double mu = state.frictionLat, muLng = state.frictionLng;
    const TOUCHDOWNVTX points[3] = {{nose, stiffness, damping, mu, muLng},
                                    {left, stiffness, damping, mu, muLng},
                                    {right, stiffness, damping, mu, muLng}};
    vessel.SetTouchdownPoints(points, 3);
}

void setLoweredTouchdown(const AircraftState& state, ShuttlePB& vessel, const TouchdownSet& set,
                         double noseDy, double leftDy, double rightDy, double massKg) {
    setTouchdownPoints(state, vessel, _V(set.nose.x, set.nose.y + noseDy, set.nose.z),
                       _V(set.left.x, set.left.y + leftDy, set.left.z),
                       _V(set.right.x, set.right.y + rightDy, set.right.z), massKg);
}

/// Sprung for the aircraft's present mass.
void setTouchdown(const AircraftState& state, ShuttlePB& vessel, const TouchdownSet& set,
                  double noseDy, double leftDy, double rightDy) {
    setLoweredTouchdown(state, vessel, set, noseDy, leftDy, rightDy, vessel.GetMass());
}

void setStrutTouchdown(const AircraftState& state, ShuttlePB& vessel, const TouchdownSet& set) {
    const double mainDy = -strutTravelM * state.mainStrut;
    setTouchdown(state, vessel, set, -strutTravelM * state.noseStrut, mainDy, mainDy);
}

void setCollapseTouchdown(const AircraftState& state, ShuttlePB& vessel, const TouchdownSet& set) {
    setTouchdown(state, vessel, set, state.collapseNose, state.collapseLeft, state.collapseRight);
}

void setTyreSmoke(const AircraftState& state, ShuttlePB& vessel, double level) {
    vessel.SetThrusterLevel(state.thRetro[0], level);
    vessel.SetThrusterLevel(state.thRetro[1], level);
}

/// Ends a smoke run once the counter has passed its end.
void limitTouchdownSmoke(AircraftState& state, ShuttlePB& vessel) {
    if (state.hitCounter >= hitCounterEnd) {
        state.hitCounter = hitCounterEnd;
        setTyreSmoke(state, vessel, 0.0);
    } else if (state.hitCounter > hitCounterSmokeEnd) {
        setTyreSmoke(state, vessel, 0.0);
    }
}

void limitStrut(double& strut, double max) {
    strut = std::clamp(strut, 0.0, max);
}

void setStrutAnimations(const AircraftState& state, ShuttlePB& vessel) {
    vessel.SetAnimation(vessel.animNoseStrut, state.noseStrut);
    vessel.SetAnimation(vessel.animMainStrut, state.mainStrut);
}

/// A motion command and, when the line carries it, the position of the part.
void readCommandAndPosition(ValueReader values, int& cmd, double& pos) {
    setIfRead(cmd, values.integer());
    setIfRead(pos, values.real());
}

/// Strut extension rolling, taxiing and standing, from the airspeed alone.
void lowSpeedStruts(AircraftState& state, double v) {
    const double accel = state.pathAccel;  // NaN when the focus vessel is at rest: no test holds
    if (v > taxiSpeedMps && v <= strutPitchSpeedMps) {
        if (accel <= 0.0) {
            state.noseStrut = v / 25.0;
            state.mainStrut = v / 10.0 + 0.4;
            limitStrut(state.noseStrut, strutGroundMax);
            limitStrut(state.mainStrut, strutGroundMax);
        }
        if (accel >= 1.0) {
            state.mainStrut = v / 25.0 + 0.4;
            limitStrut(state.mainStrut, strutGroundMax);
        }
    } else if (v > standSpeedMps && v <= taxiSpeedMps) {
        if (accel >= 0.0) {
            state.mainStrut += 0.0151;
            if (state.mainStrut > mainStrutRest) state.mainStrut = mainStrutRest;
        }
        if (accel < -1.0) {
            state.noseStrut -= 0.0131;
            if (state.noseStrut < noseStrutBrakeMin) state.noseStrut = noseStrutBrakeMin;
            state.mainStrut += 0.0251;
            if (state.mainStrut > strutGroundMax) state.mainStrut = strutGroundMax;
        }
    } else if (v <= standSpeedMps) {
        state.noseStrut += 0.0351;
        if (state.noseStrut > strutGroundMax) state.noseStrut = strutGroundMax;
        state.mainStrut -= 0.0151;
        if (state.mainStrut < mainStrutRest) state.mainStrut = mainStrutRest;
    }
}

}  // namespace

const AnimationTable gearAnimations{animations, components, sharedTransforms};

std::unique_ptr<MGROUP_ROTATE> makeNoseWheelSpin() {
    return makeOwnRotation(components[noseWheelSpinRow]);
}

void setClassTouchdownPoints(const AircraftState& state, ShuttlePB& vessel, double massKg) {
    if (state.gearDamage == 0.0)
        setLoweredTouchdown(state, vessel, classIntactPoints, 0.0, 0.0, 0.0, massKg);
    if (state.gearDamage == 1.0)
        setLoweredTouchdown(state, vessel, classCollapsedPoints, state.collapseNose,
                            state.collapseLeft, state.collapseRight, massKg);
}

void addTyreSmoke(const AircraftState& state, ShuttlePB& vessel) {
    vessel.AddExhaustStream(state.thRetro[0], gearUpPoints.left, &tyreSmoke);
    vessel.AddExhaustStream(state.thRetro[1], gearUpPoints.right, &tyreSmoke);
}

int gearKey(AircraftState& state, ShuttlePB& vessel) {
    state.gearCmd = commandAway(state.gearPos);
    state.gearLeverCmd = commandAway(state.gearLeverPos);
    if (!vessel.GroundContact()) playOnce(vessel, soundSlotGear);
    return keyTaken;
}

int repairKey(AircraftState& state, ShuttlePB& vessel) {
    if (state.gearDamage == 0.0) return keyTaken;
    enterRegime(state, vessel, FlightRegime::repair);
    state.repairReq = 1.0;
    return keyTaken;
}

void brakeSmoke(const AircraftState& state, ShuttlePB& vessel, bool brakeHeld, int side) {
    if (vessel.GroundContact() && brakeHeld && state.pathAccel < brakeSmokeAccel)
        vessel.SetThrusterLevel(state.thRetro[side], brakeSmokeLevel);
}

// A "GEARLEVER" line passes the "GEAR" key too, but its integer cannot be
// read from "LEVER...", and it goes on to its own key; a genuine "GEAR" line
// matches no later key and also goes to the host.
bool loadGearLine(AircraftState& state, ShuttlePB&, ValueReader values) {
    readCommandAndPosition(values, state.gearCmd, state.gearPos);
    return false;
}

bool loadGearLeverLine(AircraftState& state, ShuttlePB&, ValueReader values) {
    readCommandAndPosition(values, state.gearLeverCmd, state.gearLeverPos);
    return true;
}

void setSurfaceFriction(AircraftState& state, ShuttlePB& vessel, double lng, double lat) {
    vessel.SetSurfaceFrictionCoeff(lng, lat);
    state.frictionLng = lng;
    state.frictionLat = lat;
}

void crashRegimeAndTouchdownSmoke(AircraftState& state, ShuttlePB& vessel) {
    if (vessel.GroundContact() && state.gearDamage == 1.0) {
        state.hitCounter = hitCounterAir;
        vessel.SetThrusterLevel(state.thMain, 0.0);
        enterRegime(state, vessel, FlightRegime::crash);
        setTyreSmoke(state, vessel, 1.0);
    }
    if (vessel.GroundContact()) {
        if (state.hitCounter > hitCounterAir && state.hitCounter < hitCounterSmokeEnd)
            setTyreSmoke(state, vessel, 1.0);
        state.hitCounter += hitCounterStep;
        if constexpr (!buildProfile.smokeRunEndsInAir) limitTouchdownSmoke(state, vessel);
    }
    if constexpr (buildProfile.smokeRunEndsInAir) limitTouchdownSmoke(state, vessel);
    if (!vessel.GroundContact()) state.hitCounter = hitCounterAir;
}

void noseWheelSteeringForce(const AircraftState& state, ShuttlePB& vessel) {
    const double v = state.stepAirspeedMps;
    if (!(v > steeringMinSpeedMps && v < steeringMaxSpeedMps && vessel.GroundContact())) return;
    const double force = steeringForceN * vessel.GetControlSurfaceLevel(AIRCTRL_RUDDER);
    if (oapiGetTimeAcceleration() > steeringMaxTimeAccel) return;
    vessel.AddForce(_V(force, 0.0, 0.0), _V(0.0, 0.0, steeringArmM));
    vessel.AddForce(_V(-force, 0.0, 0.0), _V(0.0, 0.0, -steeringArmM));
}

void retractedGearTouchdown(const AircraftState& state, ShuttlePB& vessel) {
    if (state.gearPos > gearUpPointsMin) setStrutTouchdown(state, vessel, gearUpPoints);
}

void strutsAndExtendedGear(AircraftState& state, ShuttlePB& vessel) {
    const double v = state.stepAirspeedMps;
    if (!vessel.GroundContact() && v >= strutLiftSpeedMps && state.gearPos == 0.0) {
        state.noseStrut += strutLiftRate;
        state.mainStrut += strutLiftRate;
        limitStrut(state.noseStrut, 1.0);
        limitStrut(state.mainStrut, 1.0);
        setStrutAnimations(state, vessel);
    }
    if (vessel.GroundContact() && v > strutPitchSpeedMps) {
        const double x = strutPitchGain * vessel.GetPitch() + strutPitchBias;
        state.noseStrut = x;
        state.mainStrut = x >= strutPitchMainMin ? x : -x;
        limitStrut(state.noseStrut, strutGroundMax);
        limitStrut(state.mainStrut, strutGroundMax);
    }
    // Without a horizon airspeed the last one sampled stands.
    VECTOR3 horizonAirspeed{0.0, 0.0, 0.0};
    if (vessel.GetHorizonAirspeedVector(horizonAirspeed))
        state.stepVerticalSpeedMps = horizonAirspeed.y;
    lowSpeedStruts(state, v);
    setStrutAnimations(state, vessel);
    if (state.gearPos == 0.0 && state.gearDamage == 0.0)
        setStrutTouchdown(state, vessel, extendedPoints);
}

void gearRepair(AircraftState& state, ShuttlePB& vessel) {
    if (!(state.repairReq == 1.0 && vessel.GroundContact())) return;
    state.collapseNose -= repairRate;
    if (state.collapseNose < buildProfile.repairLimitNose)
        state.collapseNose = buildProfile.repairLimitNose;
    state.collapseLeft -= repairRate;
    if (state.collapseLeft < buildProfile.repairLimitMain)
        state.collapseLeft = buildProfile.repairLimitMain;
    state.collapseRight -= repairRate;
    // The right main wheel is the last to reach its limit: the repair ends with it.
    if (state.collapseRight < buildProfile.repairLimitMain) {
        state.collapseRight = buildProfile.repairLimitMain;
        state.gearDamage = 0.0;
        state.repairReq = 0.0;
        state.hitCounter = 0.0;
    }
    setCollapseTouchdown(state, vessel, repairPoints);
}

void gearWarnings(const AircraftState& state, ShuttlePB& vessel) {
    const double w = state.stepVerticalSpeedMps;
    // Between the two thresholds a play is followed by a stop in the same step.
    if (vessel.GetAltitude() < gearWarningAltitudeM && state.gearPos == 1.0 &&
        w <= gearWarningSinkMps)
        soundPlay(vessel.soundId, soundSlotGearWarning, true, soundFullVolume, waveFrequency);
    if (vessel.GetAltitude() < gearWarningAltitudeM && state.gearPos == 1.0 &&
        w > gearWarningQuietMps)
        soundStop(vessel.soundId, soundSlotGearWarning);
    if (vessel.GetAltitude() < gearWarningAltitudeM && state.gearPos == 0.0)
        soundStop(vessel.soundId, soundSlotGearWarning);
    if (state.gearDamage == 1.0)
        soundPlay(vessel.soundId, soundSlotDamageWarning, false, soundFullVolume, waveFrequency);
    if (state.gearDamage == 0.0) soundStop(vessel.soundId, soundSlotDamageWarning);
}

void wheelsAndGearTravel(AircraftState& state, ShuttlePB& vessel) {
    const double v = state.stepAirspeedMps;
    if (state.wheelRoll > 1.0) state.wheelRoll = 0.0;
    if (v > wheelRollSpeedMps) {
        state.wheelRoll += v > wheelRollCapMps ? wheelRollCapMps / wheelRollScale
                                               : (wheelRollGain * v) / wheelRollScale;
        if (v <= wheelStopSpeedMps) state.wheelRoll = 0.0;
        if (vessel.GroundContact() && state.gearPos < wheelSpinGearMax)
            vessel.SetAnimation(vessel.animWheelSpin, state.wheelRoll);
    }

    if (!vessel.GroundContact() && state.gearPos < 1.0)
        vessel.SetAnimation(vessel.animNoseSteer, 0.5);
    if (vessel.GroundContact())
        vessel.SetAnimation(vessel.animNoseSteer,
                            (vessel.GetControlSurfaceLevel(AIRCTRL_RUDDER) + 1.0) * 0.5);

    // Gear and lever move only in the air; a command given on the ground waits.
    if (state.gearCmd != 0 && !vessel.GroundContact()) {
        travelStep(state.gearCmd, state.gearPos, gearRate);
        vessel.SetAnimation(vessel.animGear, state.gearPos);
        state.gearDragFactor = 1.0 - state.gearPos;
    }
    if (state.gearLeverCmd != 0 && !vessel.GroundContact()) {
        travelStep(state.gearLeverCmd, state.gearLeverPos, gearRate);
        vessel.SetAnimation(vessel.animGearLever, state.gearLeverPos);
    }
}

void landingDamage(AircraftState& state, ShuttlePB& vessel) {
    if (vessel.GetAltitude() < hardLandingAltitudeM && state.gearPos == 0.0 &&
        state.stepVerticalSpeedMps <= hardLandingSinkMps) {
        // Armed in the air, kept once the wheels touch.
        state.gearDamage = 1.0;
        if constexpr (buildProfile.hardLandingKeepsOffsets)
            setCollapseTouchdown(state, vessel, collapsedPoints);
        else
            setTouchdown(state, vessel, collapsedPoints, 0.0, 0.0, 0.0);
    } else {
        if (!vessel.GroundContact()) state.gearDamage = 0.0;
        if (state.gearDamage == 0.0 && state.gearPos == 0.0)
            setStrutTouchdown(state, vessel, extendedPoints);
    }
    if (state.gearPos == 1.0 && vessel.GetAltitude() < bellyLandingAltitudeM) {
        setTouchdown(state, vessel, collapsedPoints, 0.0, 0.0, 0.0);
        state.gearDamage = 1.0;
    }
}
