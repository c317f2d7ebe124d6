#include "airframe.h"

#include <array>
#include <cstring>
#include <iterator>

#include "aircraft_state.h"
#include "angles.h"
#include "build_profile.h"
#include "flaps_lights.h"
#include "flight_regimes.h"
#include "gear.h"
#include "lift.h"
#include "shuttle_pb.h"
#include "stores.h"

namespace {

// ---- airframe ----
constexpr double size = 8.0;  // m, mean radius
constexpr double wingAspect = 1.7;
constexpr double wingEffectiveness = 3.1;
constexpr VECTOR3 crossSections{5.0, 5.0, 15.0};  // m^2
constexpr VECTOR3 rotDrag{3.5, 3.5, 3.5};
// Only flight models 1 and up scale the aerodynamic moments.
constexpr int firstScaledFlightModel = 1;
constexpr double pitchMomentScale = 0.0001, bankMomentScale = 0.01;
constexpr VECTOR3 pmi{15.5, 22.1, 7.7};  // m^2, principal moments of inertia per unit mass
constexpr double trimScale = 0.05;
constexpr VECTOR3 cameraOffset{0.0, 0.7303072, 4.200835};

// ---- airfoils: reference point, chord (m), area (m^2), aspect ratio ----
constexpr VECTOR3 wingRef{0.0, 0.0, -0.5};
constexpr double wingChord = 20.0, wingArea = 270.0, wingAspectRatio = 2.266;
constexpr VECTOR3 finRef{0.0, 0.0, -4.0};
constexpr double finChord = 20.0, finArea = 50.0, finAspectRatio = 1.5;

// ---- control surfaces, created in this order ----
struct ControlSurfaceSpec {
    AIRCTRL_TYPE type;
    double area;  // m^2
    double dCl;   // lift coefficient change at full deflection
    VECTOR3 ref;
    int axis;
    UINT ShuttlePB::*animation;  // the animation the surface deflects
};
constexpr ControlSurfaceSpec controlSurfaces[] = {
    {AIRCTRL_ELEVATOR, 7.0, 0.7, {0.0, 0.0, -17.0}, AIRCTRL_AXIS_XPOS, &ShuttlePB::animElevator},
    {AIRCTRL_RUDDER, 2.0, 0.5, {0.0, 2.0, -15.0}, AIRCTRL_AXIS_YPOS, &ShuttlePB::animRudder},
    {AIRCTRL_AILERON,
     4.8,
     0.1,
     {17.8, 0.0, -17.8},
     AIRCTRL_AXIS_XPOS,
     &ShuttlePB::animAileronRight},
    {AIRCTRL_AILERON,
     4.8,
     0.1,
     {-17.8, 0.0, -17.8},
     AIRCTRL_AXIS_XNEG,
     &ShuttlePB::animAileronLeft},
    {AIRCTRL_ELEVATORTRIM,
     5.0,
     0.1,
     {0.0, 0.0, -17.0},
     AIRCTRL_AXIS_XPOS,
     &ShuttlePB::animElevator},
    {AIRCTRL_FLAP, 5.0, 5.0, {0.0, 0.0, -1.0}, AIRCTRL_AXIS_XPOS, &ShuttlePB::animFlaps},
};

// ---- the control surfaces' animations ----
UINT rudderGroups[] = {103};
UINT elevatorGroups[] = {113, 124};
UINT leftAileronGroups[] = {110};
UINT rightAileronGroups[] = {112};
UINT pedal1Groups[] = {119, 120, 121, 122, 123, 124};  // cockpit mesh: the pedals follow the rudder
UINT pedal2Groups[] = {125, 126, 127, 128, 129, 130};

constexpr AnimationSpec animations[] = {
    {&ShuttlePB::animRudder, 0.5},
    {&ShuttlePB::animElevator, 0.5},
    {&ShuttlePB::animAileronLeft, 0.5},
    {&ShuttlePB::animAileronRight, 0.5},
};

constexpr TransformKind rot = TransformKind::rotation;

// clang-format off
constexpr AnimationComponentSpec components[] = {
    {&ShuttlePB::animRudder, exteriorMeshIndex, rudderGroups, rot,
     {0, 1.627832, -5.608153}, {0, 1, -0.5}, -12, 0, 1, 0},
    {&ShuttlePB::animRudder, cockpitMeshIndex, pedal1Groups, rot,
     {0, 6, 0}, {1, 0, 0}, 7, 0, 1, 0},
    {&ShuttlePB::animRudder, cockpitMeshIndex, pedal2Groups, rot,
     {0, 6, 0}, {1, 0, 0}, -7, 0, 1, 0},
    {&ShuttlePB::animElevator, exteriorMeshIndex, elevatorGroups, rot,
     {0, 0.4405618, -4.779171}, {1, 0, 0}, 10, 0, 1, 0},
    {&ShuttlePB::animAileronLeft, exteriorMeshIndex, leftAileronGroups, rot,
     {-3.236129, -0.8314497, -1.727878}, {1, 0, 0}, -25, 0, 1, 0},
    {&ShuttlePB::animAileronRight, exteriorMeshIndex, rightAileronGroups, rot,
     {3.236129, -0.8314497, -1.727878}, {1, 0, 0}, 25, 0, 1, 0},
};
// clang-format on

std::array<SharedTransform, std::size(components)> sharedTransforms;

// ---- gear drag, its factor read through gearDragFactor ----
constexpr double gearDragCoeff = 0.8;
constexpr VECTOR3 gearDragRef{0.0, -1.0, 0.0};

// ---- propellant, kg; the internal tank is the host's default resource ----
constexpr double fullTank = -1.0;  // the host's code for a tank created full
// The class's mass with every tank full, which the touchdown points of the
// class definition are sprung for: the tanks come after them, and a
// scenario's vessel is set down on those points.
constexpr double fullMassKg = buildProfile.classEmptyMassKg + internalTankFullKg +
                              (buildProfile.hasDropTanks ? 2.0 * dropTankFullKg : 0.0);
constexpr double tankEfficiency = 1.0;

// ---- thrusters: created without thrust, the engine sections set the maxima ----
constexpr double initialMaxThrust = 0.0;  // N
constexpr double ispRef = 0.0;            // no pressure dependence
constexpr double pRef = 101400.0;         // Pa
constexpr VECTOR3 mainPos{0.0, 0.0, -5.0};
constexpr VECTOR3 forward{0.0, 0.0, 1.0};
constexpr VECTOR3 hoverAftPos{0.0, -1.0, -5.5};
constexpr VECTOR3 hoverForwardPos{0.0, -1.0, 5.5};
constexpr VECTOR3 up{0.0, 1.0, 0.0};
constexpr VECTOR3 retroLeftPos{-1.0, 0.0, 0.0};  // their levels are the tyre smoke's
constexpr VECTOR3 retroRightPos{1.0, 0.0, 0.0};

// ---- afterburner flame ----
constexpr char exhaustTexture[] = "Exhaust";
constexpr double flameLength = 2.4, flameWidth = 0.55;
constexpr VECTOR3 flamePos{0.0, -0.1770326, -5.818468};
constexpr VECTOR3 flameDir{0.0, 0.0, -1.0};

/// The two drop tanks after the internal one; the build without drop tanks
/// has the internal tank alone.
template <class Vessel>
void createDropTanks(Vessel& vessel) {
    if constexpr (buildProfile.hasDropTanks)
        for (PROPELLANT_HANDLE& tank : vessel.phDropTank)
            tank = vessel.CreatePropellantResource(dropTankFullKg, fullTank, tankEfficiency);
}

}  // namespace

const AnimationTable controlSurfaceAnimations{animations, components, sharedTransforms};

void defineAirframe(AircraftState& state, ShuttlePB& vessel) {
    vessel.SetSize(size);
    vessel.SetEmptyMass(buildProfile.classEmptyMassKg);
    vessel.SetCW(classDrag.forward, classDrag.backward, classDrag.lateral, classDrag.vertical);
    vessel.SetWingAspect(wingAspect);
    vessel.SetWingEffectiveness(wingEffectiveness);
    vessel.SetCrossSections(crossSections);
    vessel.SetRotDrag(rotDrag);
    if (vessel.GetFlightModel() >= firstScaledFlightModel) {
        vessel.SetPitchMomentScale(pitchMomentScale);
        vessel.SetBankMomentScale(bankMomentScale);
    }
    vessel.SetPMI(pmi);
    vessel.SetTrimScale(trimScale);
    vessel.SetCameraOffset(cameraOffset);

    setClassTouchdownPoints(state, vessel, fullMassKg);

    vessel.CreateAirfoil(LIFT_VERTICAL, wingRef, lift::verticalLiftCoeff<angles>, wingChord,
                         wingArea, wingAspectRatio);
    vessel.CreateAirfoil(LIFT_HORIZONTAL, finRef, lift::horizontalLiftCoeff<angles>, finChord,
                         finArea, finAspectRatio);
    for (const ControlSurfaceSpec& s : controlSurfaces)
        vessel.CreateControlSurface(s.type, s.area, s.dCl, s.ref, s.axis, vessel.*s.animation);
    vessel.CreateVariableDragElement(&state.gearDragFactor, gearDragCoeff, gearDragRef);

    const PROPELLANT_HANDLE internalTank =
        vessel.CreatePropellantResource(internalTankFullKg, fullTank, tankEfficiency);
    createDropTanks(vessel);
    // The Windows SDK takes the name as a char*.
    char textureName[sizeof exhaustTexture];
    std::memcpy(textureName, exhaustTexture, sizeof exhaustTexture);
    const SURFHANDLE flame = oapiRegisterExhaustTexture(textureName);

    const auto thruster = [&](const VECTOR3& pos, const VECTOR3& dir) {
        return vessel.CreateThruster(pos, dir, initialMaxThrust, internalTank, buildProfile.ispMps,
                                     ispRef, pRef);
    };
    state.thMain = thruster(mainPos, forward);
    state.thBoost = thruster(mainPos, forward);
    state.thHover[0] = thruster(hoverAftPos, up);
    state.thHover[1] = thruster(hoverForwardPos, up);
    vessel.CreateThrusterGroup(&state.thMain, 1, THGROUP_MAIN);
    vessel.CreateThrusterGroup(&state.thBoost, 1, THGROUP_USER);
    vessel.CreateThrusterGroup(state.thHover, 2, THGROUP_HOVER);
    vessel.AddExhaust(state.thBoost, flameLength, flameWidth, flamePos, flameDir, flame);

    state.thRetro[0] = thruster(retroLeftPos, forward);
    state.thRetro[1] = thruster(retroRightPos, forward);
    vessel.CreateThrusterGroup(state.thRetro, 2, THGROUP_RETRO);
    addTyreSmoke(state, vessel);

    addBeacons(state, vessel);

    // Mesh indices 0 .. 3: exterior, cockpit, left and right missile.
    vessel.AddMesh(state.meshAircraft);
    vessel.AddMesh(state.meshCockpit, &cockpitMeshOffset);
    vessel.AddMesh(state.meshMissile1, &missileMounts[0]);
    vessel.AddMesh(state.meshMissile2, &missileMounts[1]);
    vessel.SetMeshVisibilityMode(cockpitMeshIndex, MESHVIS_VC);
}
