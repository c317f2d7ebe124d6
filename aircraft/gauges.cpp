#include "gauges.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>

#include "aircraft_state.h"
#include "airframe.h"
#include "build_profile.h"
#include "shuttle_pb.h"
#include "stores.h"

namespace {

// Altimeter: it shows the height in feet of a point altimeterDatumM below the
// centre of mass; the needle turns once per 100 ft.
constexpr double feetPerMetre = 3.28083;
constexpr double needleTurnsPerFoot = 0.01;
constexpr double drumPerDigit = 0.1;

// Airspeed indicator: full scale 600 knots, state 1 at rest and 0 at full scale.
constexpr double knotsPerMps = 1.9438445;
constexpr double airspeedFullScaleKnots = 600.0;

// Compass: heading (rad) / compassTurn + compassOffset.
constexpr double compassTurn = 6.25;
constexpr double compassOffset = 0.001;

// Bank and pitch indicators: -attitudeRange .. +attitudeRange rad over the state's 0 .. 1.
constexpr double attitudeRange = 3.0;

// Clock, advanced per post-step rather than per second: the fastest hand turns
// by clockSecondsPerStep times the time acceleration each step, and each full
// turn of a hand moves the next slower one on by clockHandStep.
constexpr double clockSecondsPerStep = 0.00084;
constexpr double clockHandStep = 0.016666666;

// Fuel gauges: the scale spans gaugeScaleTanks tanks, so a full tank reads 0
// and an empty one a third; with the drop tanks gone their gauges rest at
// dropTanksGoneGauge.
constexpr double gaugeScaleTanks = 3.0;
constexpr double dropTanksGoneGauge = 0.325;

// Cockpit camera: it sinks from its neutral place by cameraAoaGain x the angle
// of attack (rad), within +-cameraShiftLimitM; at rest it stays there.
constexpr double cameraAoaGain = 1.2;
constexpr double cameraShiftLimitM = 0.333;
constexpr double cameraRestAirspeedMps = 1.0;

// ---- animations, all of the cockpit mesh ----
UINT altNeedleGroups[] = {9};
UINT altTenThousandsGroups[] = {91, 92, 93, 94, 95, 96, 97, 98, 99, 100};
UINT altThousandsGroups[] = {101, 102, 103, 104, 105, 106, 107, 108, 109, 110};
UINT altHundredsGroups[] = {61, 62, 63, 64, 65, 66, 67, 68, 69, 70};
UINT altTensGroups[] = {71, 72, 73, 74, 75, 76, 77, 78, 79, 80};
UINT altUnitsGroups[] = {81, 82, 83, 84, 85, 86, 87, 88, 89, 90};
UINT aoaNeedleGroups[] = {8};
UINT compassGroups[] = {112};
UINT airspeedGroups[] = {136, 137};
UINT bankGroups[] = {12, 13, 14, 15, 16, 17};
UINT pitchGroups[] = {10, 11};
UINT clockSecondsGroups[] = {135};
UINT clockMinutesGroups[] = {118};
UINT clockHoursGroups[] = {39};
UINT fuelInternalGroups[] = {33};
UINT fuelDropTank1Groups[] = {189};
UINT fuelDropTank2Groups[] = {192};
UINT throttleGroups[] = {138, 139};

constexpr AnimationSpec animations[] = {
    {&ShuttlePB::animAltNeedle, 0.0},     {&ShuttlePB::animAltTenThousands, 0.0},
    {&ShuttlePB::animAltThousands, 0.0},  {&ShuttlePB::animAltHundreds, 0.0},
    {&ShuttlePB::animAltTens, 0.0},       {&ShuttlePB::animAltUnits, 0.0},
    {&ShuttlePB::animAoaNeedle, 0.0},     {&ShuttlePB::animCompass, 0.0},
    {&ShuttlePB::animAirspeed, 0.0},      {&ShuttlePB::animBank, 0.5},
    {&ShuttlePB::animPitch, 0.5},         {&ShuttlePB::animClockSeconds, 0.0},
    {&ShuttlePB::animClockMinutes, 0.0},  {&ShuttlePB::animClockHours, 0.0},
    {&ShuttlePB::animFuelInternal, 0.0},  {&ShuttlePB::animFuelDropTank1, 0.0},
    {&ShuttlePB::animFuelDropTank2, 0.0}, {&ShuttlePB::animThrottle, 0.0},
};

constexpr TransformKind rot = TransformKind::rotation;
constexpr UINT mesh = cockpitMeshIndex;

// clang-format off
constexpr AnimationComponentSpec components[] = {
    {&ShuttlePB::animAltNeedle, mesh, altNeedleGroups, rot,
     {2.198399, 0.8050652, 0}, {0, 0, 1}, -360, 0, 1, 0},
    {&ShuttlePB::animAltTenThousands, mesh, altTenThousandsGroups, rot,
     {2.09806, 0.8853637, 0.9829654}, {1, 0, 0}, 360, 0, 1, 0},
    {&ShuttlePB::animAltThousands, mesh, altThousandsGroups, rot,
     {2.151497, 0.8853637, 0.9829654}, {1, 0, 0}, 360, 0, 1, 0},
    {&ShuttlePB::animAltHundreds, mesh, altHundredsGroups, rot,
     {2.229133, 0.8853637, 0.9655629}, {1, 0, 0}, 360, 0, 1, 0},
    {&ShuttlePB::animAltTens, mesh, altTensGroups, rot,
     {2.26795, 0.8853637, 0.9655629}, {1, 0, 0}, 360, 0, 1, 0},
    {&ShuttlePB::animAltUnits, mesh, altUnitsGroups, rot,
     {2.308106, 0.8853637, 0.9655629}, {1, 0, 0}, 360, 0, 1, 0},
    {&ShuttlePB::animAoaNeedle, mesh, aoaNeedleGroups, rot,
     {-0.8078052, 1.639777, 0}, {0, 0, 1}, 311, 0, 1, 0},
    {&ShuttlePB::animCompass, mesh, compassGroups, rot,
     {1.167454, 0.7741457, 0}, {0, 0, 1}, 360, 0, 1, 0},
    {&ShuttlePB::animAirspeed, mesh, airspeedGroups, rot,
     {-1.805371, 0.7860929, 0}, {0, 0, 1}, 360, 0, 1, 0},
    {&ShuttlePB::animBank, mesh, bankGroups, rot,
     {-0.5705161, 0.8231472, 0.8567644}, {0, 0, 1}, 360, 0, 1, 0},
    {&ShuttlePB::animPitch, mesh, pitchGroups, rot,
     {-0.5705161, 0.8244182, 0.8707544}, {1, 0, 0}, -360, 0, 1, 0},
    {&ShuttlePB::animClockSeconds, mesh, clockSecondsGroups, rot,
     {1.270212, 1.632548, 0}, {0, 0, 1}, -360, 0, 1, 0},
    {&ShuttlePB::animClockMinutes, mesh, clockMinutesGroups, rot,
     {1.270212, 1.632548, 0}, {0, 0, 1}, -360, 0, 1, 0},
    {&ShuttlePB::animClockHours, mesh, clockHoursGroups, rot,
     {1.270212, 1.632548, 0}, {0, 0, 1}, -360, 0, 1, 0},
    {&ShuttlePB::animFuelInternal, mesh, fuelInternalGroups, rot,
     {0.150243, -0.04182188, 0.8521835}, {0, 0, 1}, -380, 0, 1, 0},
    {&ShuttlePB::animFuelDropTank1, mesh, fuelDropTank1Groups, rot,
     {-0.1241261, -0.7069438, 0.8963299}, {0, 0, 1}, -380, 0, 1, 0},
    {&ShuttlePB::animFuelDropTank2, mesh, fuelDropTank2Groups, rot,
     {0.4376055, -0.7022955, 0.8963299}, {0, 0, 1}, -380, 0, 1, 0},
    {&ShuttlePB::animThrottle, mesh, throttleGroups, TransformKind::translation,
     {}, {0, 0, 1}, 0, 0, 1, 0},
};
// clang-format on

std::array<SharedTransform, std::size(components)> sharedTransforms;

// Texts for altitudes whose six significant digits plain notation cannot
// hold (see writeAltitudeText). A negative altitude is written as a minus
// sign before the text of its magnitude, these included ("-999999.", "-0.");
// negative zero is written as zero, "0.".
constexpr const char* peggedText = "999999.";
constexpr const char* tinyText = "0.";
constexpr const char* nanText = "nan";
constexpr int plainMinExponent = -4;  // 0.0001 ft
constexpr int plainMaxExponent = 5;   // 999999 ft

/// Appends to a fixed text buffer; never writes past it.
class TextWriter {
public:
    TextWriter(char* text, std::size_t size) : text_(text), size_(size) { text_[0] = '\0'; }
    void put(char c) {
        if (length_ + 1 >= size_) return;
        text_[length_++] = c;
        text_[length_] = '\0';
    }
    void put(const char* s) {
        while (*s)
            put(*s++);
    }

private:
    char* text_;
    std::size_t size_;
    std::size_t length_ = 0;
};

/// A digit of the altimeter text read as a number: a character that is not a
/// digit, or a position at or beyond the end of the text, reads as 0.
double digitAt(const char* text, double position) {
    const auto p = static_cast<std::size_t>(position);
    if (p >= std::strlen(text)) return 0.0;
    const char c = text[p];
    return c >= '0' && c <= '9' ? c - '0' : 0.0;
}

/// A hand past a full turn restarts at 0, dropping the part beyond the turn,
/// and moves the next slower hand (if any) on by one step.
double wrapHand(double hand, double* slowerHand) {
    if (hand < 0.0) return 0.0;
    if (hand >= 1.0) {
        if (slowerHand) *slowerHand += clockHandStep;
        return 0.0;
    }
    return hand;
}

double tankGauge(double massKg, double fullKg) {
    return std::clamp((fullKg - massKg) / fullKg / gaugeScaleTanks, 0.0, 1.0);
}

// The digit drums read the text at positions given by the digit-position
// flags of the previous step, so in the step where the altitude first crosses
// a power of ten one drum or more shows a neighbouring digit.
void altimeter(AircraftState& s, ShuttlePB& vessel) {
    const double feet = (vessel.GetAltitude() - altimeterDatumM) * feetPerMetre;
    writeAltitudeText(feet, s.altText);

    if (feet >= 0.0)
        s.drumUnits = drumPerDigit *
                      digitAt(s.altText, s.altHas10 + s.altHas100 + s.altHas1000 + s.altHas10000);
    if (feet >= 10.0) {
        s.drumTens = drumPerDigit * digitAt(s.altText, s.altHas100 + s.altHas1000 + s.altHas10000);
        s.altHas10 = 1.0;
    }
    if (feet >= 100.0) {
        s.drumHundreds = drumPerDigit * digitAt(s.altText, s.altHas1000 + s.altHas10000);
        s.altHas100 = 1.0;
    }
    if (feet >= 1000.0) {
        s.drumThousands = drumPerDigit * digitAt(s.altText, s.altHas10000);
        s.altHas1000 = 1.0;
    }
    if (feet >= 10000.0) {
        s.drumTenThousands = drumPerDigit * digitAt(s.altText, 0.0);
        s.altHas10000 = 1.0;
    }

    // Below zero the units drum keeps its last digit.
    if (feet < 10.0) s.altHas10 = s.drumTens = 0.0;
    if (feet < 100.0) s.altHas100 = s.drumHundreds = 0.0;
    if (feet < 1000.0) s.altHas1000 = s.drumThousands = 0.0;
    if (feet < 10000.0) s.altHas10000 = s.drumTenThousands = 0.0;

    // The counter winds on by one hundred per step, so after a fast climb or
    // descent the needle state lies outside 0 .. 1 until it has caught up.
    const double needle = needleTurnsPerFoot * feet - s.altHundredsCount;
    if (needle >= 1.0) {
        s.altHundredsCount += 1.0;
    } else if (needle <= 0.0) {
        s.altHundredsCount = std::max(s.altHundredsCount - 1.0, 0.0);
    }

    vessel.SetAnimation(vessel.animAltNeedle, needle);
    vessel.SetAnimation(vessel.animAltUnits, s.drumUnits);
    vessel.SetAnimation(vessel.animAltTens, s.drumTens);
    vessel.SetAnimation(vessel.animAltHundreds, s.drumHundreds);
    vessel.SetAnimation(vessel.animAltThousands, s.drumThousands);
    vessel.SetAnimation(vessel.animAltTenThousands, s.drumTenThousands);
}

void clock(AircraftState& s, ShuttlePB& vessel) {
    s.clockSeconds =
        wrapHand(s.clockSeconds + oapiGetTimeAcceleration() * clockSecondsPerStep, &s.clockMinutes);
    vessel.SetAnimation(vessel.animClockSeconds, s.clockSeconds);
    s.clockMinutes = wrapHand(s.clockMinutes, &s.clockHours);
    vessel.SetAnimation(vessel.animClockMinutes, s.clockMinutes);
    s.clockHours = wrapHand(s.clockHours, nullptr);
    vessel.SetAnimation(vessel.animClockHours, s.clockHours);
}

/// The drop-tank gauges rest at dropTanksGoneGauge without the tanks: once
/// the release has deleted both resources, and always in the build without
/// drop tanks, which asks the host nothing for them. A template over the
/// vessel type, whose handles that build lacks, so that it never compiles
/// the branch that reads them.
template <class Vessel>
void driveDropTankGauges(Vessel& vessel) {
    if constexpr (buildProfile.hasDropTanks) {
        if (vessel.GetPropellantCount() >= 2) {
            vessel.SetAnimation(
                vessel.animFuelDropTank1,
                tankGauge(vessel.GetPropellantMass(vessel.phDropTank[0]), dropTankFullKg));
            vessel.SetAnimation(
                vessel.animFuelDropTank2,
                tankGauge(vessel.GetPropellantMass(vessel.phDropTank[1]), dropTankFullKg));
            return;
        }
    }
    vessel.SetAnimation(vessel.animFuelDropTank1, dropTanksGoneGauge);
    vessel.SetAnimation(vessel.animFuelDropTank2, dropTanksGoneGauge);
}

}  // namespace

const AnimationTable instrumentAnimations{animations, components, sharedTransforms};

void writeAltitudeText(double feet, char (&text)[36]) {
    TextWriter out(text, sizeof text);
    if (std::isnan(feet)) {
        out.put(nanText);
        return;
    }
    if (feet < 0.0) out.put('-');
    const double magnitude = std::fabs(feet);
    if (magnitude == 0.0) {
        out.put("0.");
        return;
    }
    if (std::isinf(magnitude)) {
        out.put(peggedText);
        return;
    }

    // Six significant digits, correctly rounded: "d.ddddde+XX" or "d.ddddde-XX".
    char scientific[32];
    const auto [end, error] = std::to_chars(scientific, scientific + sizeof scientific, magnitude,
                                            std::chars_format::scientific, 5);
    const char* exponentAt = std::find(scientific, end, 'e');
    int exponent = 0;
    if (error != std::errc{} || end - exponentAt < 3 ||
        std::from_chars(exponentAt + (exponentAt[1] == '+' ? 2 : 1), end, exponent).ec !=
            std::errc{}) {
        out.put(nanText);  // not a number we can write
        return;
    }
    if (exponent > plainMaxExponent) {
        out.put(peggedText);
        return;
    }
    if (exponent < plainMinExponent) {
        out.put(tinyText);
        return;
    }

    const char digits[6] = {scientific[0], scientific[2], scientific[3],
                            scientific[4], scientific[5], scientific[6]};
    int last = 5;  // the last digit kept: trailing zeros are dropped
    while (last > 0 && digits[last] == '0')
        --last;
    if (exponent >= 0) {
        for (int i = 0; i <= exponent; ++i)
            out.put(digits[i]);
        out.put('.');
        for (int i = exponent + 1; i <= last; ++i)
            out.put(digits[i]);
    } else {
        out.put("0.");
        for (int i = -1; i > exponent; --i)
            out.put('0');
        for (int i = 0; i <= last; ++i)
            out.put(digits[i]);
    }
}

void driveFlightInstruments(AircraftState& state, ShuttlePB& vessel) {
    altimeter(state, vessel);

    vessel.SetAnimation(vessel.animAoaNeedle, vessel.GetAOA() * buildProfile.aoaGaugeFactor);

    double heading = 0.0;  // the host leaves it alone when nothing has the focus
    oapiGetFocusHeading(&heading);
    vessel.SetAnimation(vessel.animCompass, heading / compassTurn + compassOffset);

    const double knots =
        std::clamp(vessel.GetAirspeed() * knotsPerMps, 0.0, airspeedFullScaleKnots);
    vessel.SetAnimation(
        vessel.animAirspeed,
        std::clamp((airspeedFullScaleKnots - knots) / airspeedFullScaleKnots, 0.0, 1.0));

    vessel.SetAnimation(
        vessel.animBank,
        std::clamp((vessel.GetBank() + attitudeRange) / (2.0 * attitudeRange), 0.0, 1.0));
    vessel.SetAnimation(
        vessel.animPitch,
        std::clamp((vessel.GetPitch() + attitudeRange) / (2.0 * attitudeRange), 0.0, 1.0));

    clock(state, vessel);
}

void driveFuelGauges(ShuttlePB& vessel) {
    vessel.SetAnimation(vessel.animFuelInternal,
                        tankGauge(vessel.GetFuelMass(), internalTankFullKg));
    driveDropTankGauges(vessel);
}

void driveThrottleGauge(AircraftState& state, ShuttlePB& vessel) {
    state.mainLevelSnapshot = vessel.GetThrusterLevel(state.thMain);
    vessel.SetAnimation(vessel.animThrottle, state.mainLevelSnapshot);
}

void moveCockpitCamera(const AircraftState& state, ShuttlePB& vessel) {
    double sink =
        std::clamp(cameraAoaGain * vessel.GetAOA(), -cameraShiftLimitM, cameraShiftLimitM);
    if (state.stepAirspeedMps < cameraRestAirspeedMps) sink = 0.0;
    vessel.SetCameraOffset(
        {cockpitCameraNeutral.x, cockpitCameraNeutral.y - sink, cockpitCameraNeutral.z});
}
