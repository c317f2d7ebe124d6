/*
 * Sets up the missile once from fixed constants, then switches its motor as it flies.
 * clbkSetClassCaps creates the motor with no thrust and stores its handle in thMotor, which
 * clbkPostStep needs on every step. From then on the motor is controlled through its maximum
 * thrust, either zero or motorThrust, while its level is held at full.
 */
#include "missile.h"

#include "lift.h"

namespace {

// This module has always computed its angles with pi to 15 digits.
constexpr double missilePi = 3.14159265358979;
// Passed to the lift functions as a template argument, so it must remain a compile-time constant.
constexpr lift::Constants angles{missilePi, missilePi / 180.0};

// ---- airframe ----
constexpr double size = 3.0;          // m
constexpr double emptyMass = 5000.0;  // kg
// Each coefficient multiplies the cross section of its own axis: 2.0 * 53.0 = 106 m^2 sideways,
// but only 0.3 * 25.9 = 7.77 m^2 forward.
constexpr double cwForward = 0.3, cwBackward = 0.3, cwLateral = 2.0, cwVertical = 1.4;
constexpr VECTOR3 crossSections{53.0, 186.9, 25.9};  // m^2
constexpr VECTOR3 rotDrag{3.5, 3.5, 3.5};
constexpr double pitchMomentScale = 0.00005, bankMomentScale = 0.00005;
constexpr VECTOR3 pmi{15.5, 22.1, 7.7};  // m^2
constexpr double trimScale = 0.05;
constexpr VECTOR3 cameraOffset{0.0, 0.0, 1.33};
constexpr VECTOR3 touchdownFront{0.0, -0.1, 9.0};
constexpr VECTOR3 touchdownLeft{-4.0, -0.1, -5.0};
constexpr VECTOR3 touchdownRight{4.0, -0.1, -5.0};

// ---- airfoils: reference point, chord (m), area (m^2), aspect ratio ----
constexpr VECTOR3 wingRef{0.0, 0.0, -0.5};
constexpr double wingChord = 10.0, wingArea = 50.0, wingAspect = 1.1;
constexpr VECTOR3 finRef{0.0, 0.0, -4.0};
constexpr double finChord = 10.0, finArea = 15.0, finAspect = 0.5;

// ---- motor ----
constexpr double tankMass = 500.3;  // kg
constexpr VECTOR3 motorPos{0.0, 0.0, -1.0};
constexpr VECTOR3 motorDir{0.0, 0.0, 1.0};
// At full thrust this burns 330000 / 50000 = 6.6 kg/s, so the 500.3 kg tank lasts about 76 s.
constexpr double motorIsp = 50000.0;      // m/s
constexpr double motorPRef = 101400.0;    // Pa
constexpr double motorThrust = 330000.0;  // N, below the speed and altitude limits
constexpr VECTOR3 exhaustPos{0.0, 0.0, -0.7};

// Not constexpr like the values above, because AddExhaustStream takes a pointer to a mutable spec.
// Both specs are shared by every missile of the module.
PARTICLESTREAMSPEC exhaustSmoke{0,
                                0.1,
                                22.0,
                                22.0,
                                0.11,
                                1.11,
                                1.1,
                                1.0,
                                PARTICLESTREAMSPEC::DIFFUSE,
                                PARTICLESTREAMSPEC::LVL_PSQRT,
                                0.0,
                                2.0,
                                PARTICLESTREAMSPEC::ATM_PLOG,
                                0.0001,
                                1.0,
                                nullptr};
PARTICLESTREAMSPEC exhaustFlame{0,
                                0.11,
                                22.0,
                                22.0,
                                0.11,
                                0.33,
                                1.9,
                                1.0,
                                PARTICLESTREAMSPEC::EMISSIVE,
                                PARTICLESTREAMSPEC::LVL_SQRT,
                                0.0,
                                1.0,
                                PARTICLESTREAMSPEC::ATM_PLOG,
                                0.00001,
                                0.1,
                                nullptr};

// ---- motor program ----
constexpr double minAltitudeM = 0.5;  // below it the motor keeps what it had
constexpr double speedLimitMps = 255.0;
constexpr double altitudeLimitM = 10000.0;
constexpr double maxTimeAcceleration = 10.0;

constexpr const char* meshName = "P58\\P-Q9-Kessling1";

}  // namespace

void Missile::clbkSetClassCaps(FILEHANDLE) {
    SetSize(size);
    SetEmptyMass(emptyMass);
    SetCW(cwForward, cwBackward, cwLateral, cwVertical);
    SetWingAspect(0.0);
    SetWingEffectiveness(0.0);
    SetCrossSections(crossSections);
    SetRotDrag(rotDrag);
    SetPitchMomentScale(pitchMomentScale);
    SetBankMomentScale(bankMomentScale);
    SetPMI(pmi);
    SetTrimScale(trimScale);
    SetCameraOffset(cameraOffset);
    SetTouchdownPoints(touchdownFront, touchdownLeft, touchdownRight);

    // The table starts at -180 degrees, so an angle of attack of 15 degrees lands on node (15 +
    // 180) / 15 = 13, a lift coefficient of 0.6355.
    CreateAirfoil(LIFT_VERTICAL, wingRef, lift::verticalLiftCoeff<angles>, wingChord, wingArea,
                  wingAspect);
    CreateAirfoil(LIFT_HORIZONTAL, finRef, lift::horizontalLiftCoeff<angles>, finChord, finArea,
                  finAspect);

    const PROPELLANT_HANDLE tank = CreatePropellantResource(tankMass, -1.0, 1.0);
    // The maximum thrust starts at zero, so the full level set below gives no push until
    // clbkPostStep raises it.
    thMotor = CreateThruster(motorPos, motorDir, 0.0, tank, motorIsp, 0.0, motorPRef);
    CreateThrusterGroup(&thMotor, 1, THGROUP_MAIN);
    AddExhaustStream(thMotor, exhaustPos, &exhaustSmoke);
    AddExhaustStream(thMotor, exhaustPos, &exhaustFlame);
    SetThrusterGroupLevel(THGROUP_MAIN, 1.0);

    const UINT mesh = AddMesh(oapiLoadMeshGlobal(meshName));
    SetMeshVisibilityMode(mesh, MESHVIS_EXTERNAL);
}

// Speed and altitude are read once, so all the tests judge the same state. At 200 m/s and 5000 m
// the motor gets 330000 N; at 255 m/s it gets none, and it relights once the speed drops below
// that.
void Missile::clbkPostStep(double, double, double) {
    const double h = GetAltitude();
    const double v = GetAirspeed();
    if (h >= minAltitudeM) {
        SetThrusterGroupLevel(THGROUP_MAIN, 1.0);
        SetThrusterLevel(thMotor, 1.0);
    }
    // This limits the whole simulation, not just this vessel: a setting of 100 drops to 10, while
    // 10 or less is left alone.
    if (oapiGetTimeAcceleration() > maxTimeAcceleration)
        oapiSetTimeAcceleration(maxTimeAcceleration);
    if (v >= speedLimitMps) SetThrusterMax0(thMotor, 0.0);
    // Excludes both cut-off cases, so the order of these three tests does not matter. Below 0.5 m
    // and under the speed limit none applies, and the last maximum stays.
    if (v < speedLimitMps && h < altitudeLimitM && h >= minAltitudeM)
        SetThrusterMax0(thMotor, motorThrust);
    if (h >= altitudeLimitM) SetThrusterMax0(thMotor, 0.0);
}
