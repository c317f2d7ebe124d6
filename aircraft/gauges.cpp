#include "gauges.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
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

/// A magnitude to six significant digits: 100000 .. 999999, the first of
/// them standing for 10^exponent.
struct SixDigits {
    std::uint32_t digits;
    int exponent;
};

// Altitudes whose six significant digits plain notation cannot hold (see
// writeAltitudeText) show the nines of the largest plain text, or a tiny
// text. A negative altitude is written as a minus sign before the text of its
// magnitude, these included ("-999999.", "-0."); negative zero is written as
// zero, "0.".
constexpr SixDigits peggedDigits{999999, 5};
constexpr const char* tinyText = "0.";
constexpr const char* nanText = "nan";
constexpr int plainMinExponent = -4;  // 0.0001 ft
constexpr int plainMaxExponent = 5;   // 999999 ft

/// What the altimeter's text holds besides the plain digits.
enum class ShownKind : std::int64_t { nan, zero, tiny, plain };

/// m 10^p / 2^s rounded to the nearest integer, a tie to the even one, for
/// m below 2^53, 10^p below 2^34 and s from 1 to 100: exactly, in a 128-bit
/// product made of 64-bit halves.
std::uint64_t roundedScaled(std::uint64_t m, std::uint64_t tenPower, int s) {
    const std::uint64_t a = (m >> 26) * tenPower, b = (m & ((1ull << 26) - 1)) * tenPower;
    const std::uint64_t lo = (a << 26) + b;
    const std::uint64_t hi = (a >> 38) + (lo < b ? 1 : 0);
    std::uint64_t quotient, restHi, restLo, halfHi, halfLo;
    if (s < 64) {
        quotient = (lo >> s) | (hi << (64 - s));
        restHi = 0;
        restLo = lo & ((1ull << s) - 1);
        halfHi = 0;
        halfLo = 1ull << (s - 1);
    } else {
        quotient = hi >> (s - 64);
        restHi = s == 64 ? 0 : hi & ((1ull << (s - 64)) - 1);
        restLo = lo;
        halfHi = s == 64 ? 0 : 1ull << (s - 65);
        halfLo = s == 64 ? 1ull << 63 : 0;
    }
    const bool above = restHi > halfHi || (restHi == halfHi && restLo > halfLo);
    const bool tie = restHi == halfHi && restLo == halfLo;
    return quotient + ((above || (tie && quotient % 2 == 1)) ? 1 : 0);
}

/// Six significant digits of a magnitude from 1e-5 up to 1e6, rounded as its
/// exact binary value decides, a tie to the even digit (as std::to_chars
/// rounds).
SixDigits sixDigits(double magnitude) {
    static constexpr double tenPowers[] = {1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0,
                                           1e1,  1e2,  1e3,  1e4,  1e5};
    static constexpr std::uint64_t exactTenPowers[] = {
        1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000, 10000000000};
    static constexpr double tenPowerValues[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5,
                                                1e6, 1e7, 1e8, 1e9, 1e10};
    // A positive normal double: its 53-bit significand and its binary exponent.
    const auto bits = std::bit_cast<std::uint64_t>(magnitude);
    const int biased = static_cast<int>(bits >> 52);
    const std::uint64_t m = (bits & ((1ull << 52) - 1)) | (1ull << 52);
    const int s = 1075 - biased;  // magnitude = m / 2^s
    // The power of ten of the first digit: a first guess from the binary
    // exponent (1233 / 4096 is log10(2) near enough), one step up by the
    // rounded powers, then put right by the digits it gives.
    int exponent = std::max(((biased - 1023) * 1233) >> 12, -5);
    if (exponent < 5 && magnitude >= tenPowers[exponent + 6]) ++exponent;
    for (;;) {
        // In double arithmetic first: the product of the magnitude and an
        // exact power of ten (below 1e7) is off the exact one by at most
        // 2^-30, so unless its fraction lies about that close to a half, it
        // rounds to the same integer; near a half the exact product decides.
        const double scaled = magnitude * tenPowerValues[5 - exponent];
        const auto whole = static_cast<std::uint64_t>(scaled);
        const double fraction = scaled - static_cast<double>(whole);
        std::uint64_t digits = whole + (fraction > 0.5 ? 1 : 0);
        if (std::fabs(fraction - 0.5) <= 1e-8) [[unlikely]]
            digits = roundedScaled(m, exactTenPowers[5 - exponent], s);
        if (digits >= 1000000 && exponent < 5) {
            ++exponent;
        } else if (digits < 100000 && exponent > -5) {
            --exponent;
        } else if (digits >= 1000000) {
            return {100000, exponent + 1};
        } else {
            return {static_cast<std::uint32_t>(digits), exponent};
        }
    }
}

/// A digit of the altimeter text of `length` characters read as a number: a
/// character that is not a digit, or a position at or beyond the end of the
/// text, reads as 0.
double digitAt(const char* text, std::size_t length, double position) {
    const auto p = static_cast<std::size_t>(position);
    if (p >= length) return 0.0;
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
    // Written only when what it shows changes.
    if (const std::int64_t shown = altitudeShown(feet); shown != s.altTextShows) {
        writeAltitudeText(shown, s.altText);
        s.altTextShows = shown;
    }

    // Every drum reads the text only at or above zero feet.
    if (feet >= 0.0) {
        const std::size_t length = std::strlen(s.altText);
        const auto digit = [&s, length](double position) {
            return drumPerDigit * digitAt(s.altText, length, position);
        };
        s.drumUnits = digit(s.altHas10 + s.altHas100 + s.altHas1000 + s.altHas10000);
        if (feet >= 10.0) {
            s.drumTens = digit(s.altHas100 + s.altHas1000 + s.altHas10000);
            s.altHas10 = 1.0;
        }
        if (feet >= 100.0) {
            s.drumHundreds = digit(s.altHas1000 + s.altHas10000);
            s.altHas100 = 1.0;
        }
        if (feet >= 1000.0) {
            s.drumThousands = digit(s.altHas10000);
            s.altHas1000 = 1.0;
        }
        if (feet >= 10000.0) {
            s.drumTenThousands = digit(0.0);
            s.altHas10000 = 1.0;
        }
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

std::int64_t altitudeShown(double feet) {
    const auto shown = [feet](ShownKind kind, SixDigits d = {0, 0}) {
        const std::int64_t negative =
            kind != ShownKind::nan && kind != ShownKind::zero && feet < 0.0;
        return ((static_cast<std::int64_t>(d.digits) * 16 + (d.exponent - plainMinExponent)) * 8 +
                static_cast<std::int64_t>(kind)) *
                   2 +
               negative;
    };
    if (std::isnan(feet)) return shown(ShownKind::nan);
    const double magnitude = std::fabs(feet);
    if (magnitude == 0.0) return shown(ShownKind::zero);
    // At or beyond 1e6 the digits round to 1000000 or more; below 1e-5 they
    // round to less than 0.0001.
    if (magnitude >= 1e6) return shown(ShownKind::plain, peggedDigits);
    if (magnitude < 1e-5) return shown(ShownKind::tiny);
    const SixDigits d = sixDigits(magnitude);
    if (d.exponent > plainMaxExponent) return shown(ShownKind::plain, peggedDigits);
    if (d.exponent < plainMinExponent) return shown(ShownKind::tiny);
    return shown(ShownKind::plain, d);
}

void writeAltitudeText(std::int64_t shown, char (&text)[36]) {
    // No text is longer than 12 characters, nor is anything written beyond
    // the 14th: none reaches the end of the buffer.
    char* out = text;
    const auto put = [&out](const char* s) {
        while (*s)
            *out++ = *s++;
    };
    const auto key = static_cast<std::uint64_t>(shown);
    const auto kind = static_cast<ShownKind>(key >> 1 & 7);
    if (kind == ShownKind::nan) {
        put(nanText);
    } else {
        if (key & 1) *out++ = '-';
        if (kind == ShownKind::zero || kind == ShownKind::tiny) {
            put(kind == ShownKind::zero ? "0." : tinyText);
        } else {
            const int exponent = static_cast<int>(key >> 4 & 15) + plainMinExponent;
            auto value = static_cast<std::uint32_t>(key >> 8);
            // Two digits at a time, from a table of the pairs 00 .. 99.
            static constexpr auto pairs = [] {
                std::array<char, 200> table{};
                for (int i = 0; i < 100; ++i) {
                    table[2 * i] = static_cast<char>('0' + i / 10);
                    table[2 * i + 1] = static_cast<char>('0' + i % 10);
                }
                return table;
            }();
            // The six digits, and six more to copy whole blocks from.
            char digits[12] = {};
            std::memcpy(digits, &pairs[2 * (value / 10000)], 2);
            std::memcpy(digits + 2, &pairs[2 * (value / 100 % 100)], 2);
            std::memcpy(digits + 4, &pairs[2 * (value % 100)], 2);
            int last = 5;  // the last digit kept: trailing zeros are dropped
            while (last > 0 && digits[last] == '0')
                --last;
            // Blocks of fixed length are copied and the end then set back;
            // none reaches past the 14th character.
            if (exponent >= 0) {
                std::memcpy(out, digits, 6);
                out += exponent + 1;
                *out++ = '.';
                std::memcpy(out, digits + exponent + 1, 6);
                out += std::max(last - exponent, 0);
            } else {
                std::memcpy(out, "0.000", 5);  // "0." and the zeros after the point
                out += 1 - exponent;
                std::memcpy(out, digits, 6);
                out += last + 1;
            }
        }
    }
    *out = '\0';
}

void writeAltitudeText(double feet, char (&text)[36]) {
    writeAltitudeText(altitudeShown(feet), text);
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
