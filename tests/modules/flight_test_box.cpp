// FlightTestBox: a vessel of known, simple definitions, so that the host's
// flight model can be tested apart from the aircraft. A 1 t box with a
// 500 kg tank, standing on three points 1.5 m below its centre of mass;
// a main engine along the nose and a hover engine along its top, both on
// that tank; one wing with a linear lift curve at the centre of mass; an
// elevator and an elevator trim. It does nothing per step. Its saved block
// has one real line, MARK 0.123456, before the standard lines and one after.

#include <cmath>
#include <new>

#include "module_glue.h"
#include "orbiter.h"

const char moduleInterfaceDate[] = "Apr 25 2006";

namespace {

constexpr double emptyMassKg = 1000.0;
constexpr double tankMassKg = 500.0;
constexpr VECTOR3 pmi{2.0, 2.5, 1.5};            // m^2
constexpr VECTOR3 crossSections{3.0, 4.0, 2.0};  // m^2
constexpr VECTOR3 rotDrag{0.5, 0.5, 0.5};
// Nose 2 m ahead, mains 1 m behind: each point carries a third of the weight.
constexpr VECTOR3 touchdownFront{0.0, -1.5, 2.0};
constexpr VECTOR3 touchdownLeft{-1.5, -1.5, -1.0};
constexpr VECTOR3 touchdownRight{1.5, -1.5, -1.0};

constexpr double engineThrustN = 20000.0;
constexpr double engineIspMps = 3000.0;

constexpr double wingChordM = 1.5, wingAreaM2 = 10.0, wingAspect = 5.0;
constexpr double elevatorAreaM2 = 1.0, elevatorDCl = 0.5;
constexpr VECTOR3 elevatorRef{0.0, 0.0, -3.0};

/// Linear lift up to a stall at 0.3 rad, none beyond; a small pitching moment
/// and a drag polar.
void wingCoeff(double aoa, double, double, double* cl, double* cm, double* cd) {
    *cl = std::fabs(aoa) <= 0.3 ? 0.1 + 4.0 * aoa : 0.0;
    *cm = -0.05 * aoa;
    *cd = 0.02 + 0.05 * aoa * aoa;
}

class FlightTestBox : public VESSEL2 {
public:
    using VESSEL2::VESSEL2;

    void clbkSetClassCaps(FILEHANDLE) override {
        SetSize(2.0);
        SetEmptyMass(emptyMassKg);
        SetCW(0.5, 0.6, 0.8, 0.9);
        SetCrossSections(crossSections);
        SetRotDrag(rotDrag);
        SetPMI(pmi);
        SetTouchdownPoints(touchdownFront, touchdownLeft, touchdownRight);
        CreateAirfoil(LIFT_VERTICAL, {0.0, 0.0, 0.0}, wingCoeff, wingChordM, wingAreaM2,
                      wingAspect);
        CreateControlSurface(AIRCTRL_ELEVATOR, elevatorAreaM2, elevatorDCl, elevatorRef);
        CreateControlSurface(AIRCTRL_ELEVATORTRIM, elevatorAreaM2, elevatorDCl, elevatorRef);
        const PROPELLANT_HANDLE tank = CreatePropellantResource(tankMassKg);
        THRUSTER_HANDLE main =
            CreateThruster({0.0, 0.0, -2.0}, {0.0, 0.0, 1.0}, engineThrustN, tank, engineIspMps);
        THRUSTER_HANDLE hover =
            CreateThruster({0.0, -1.0, 0.0}, {0.0, 1.0, 0.0}, engineThrustN, tank, engineIspMps);
        CreateThrusterGroup(&main, 1, THGROUP_MAIN);
        CreateThrusterGroup(&hover, 1, THGROUP_HOVER);
    }

    void clbkSaveState(FILEHANDLE scn) override {
        oapiWriteScenario_float(scn, const_cast<char*>("MARK"), markValue);
        VESSEL2::clbkSaveState(scn);
        oapiWriteScenario_float(scn, const_cast<char*>("MARK"), markValue);
    }

private:
    static constexpr double markValue = 0.123456;
};

}  // namespace

DLLCLBK VESSEL* ovcInit(OBJHANDLE hvessel, int flightmodel) {
    return new (std::nothrow) FlightTestBox(hvessel, flightmodel);
}

DLLCLBK void ovcExit(VESSEL* vessel) {
    delete static_cast<FlightTestBox*>(vessel);
}
