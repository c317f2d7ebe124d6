#include "planet.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>

#include "files.h"
#include "text_file.h"

namespace sim {

namespace {

/// The simulator's constant of gravitation, m^3 / (kg s^2).
constexpr double gravitationalConstant = 6.67259e-11;
/// The epoch from which the simulator counts a planet's turns: J2000.
constexpr double turnsEpochMjd = 51544.5;
constexpr double twoPi = 2.0 * std::numbers::pi;

/// The rotation about y by an angle, as the planet turns about its axis.
MATRIX3 aboutY(double angleRad) {
    const double c = std::cos(angleRad), s = std::sin(angleRad);
    return MATRIX3{c, 0.0, -s, 0.0, 1.0, 0.0, s, 0.0, c};
}

/// The rotation about x by an angle, as an axis tilts by its obliquity.
MATRIX3 aboutX(double angleRad) {
    const double c = std::cos(angleRad), s = std::sin(angleRad);
    return MATRIX3{1.0, 0.0, 0.0, 0.0, c, -s, 0.0, s, c};
}

/// An axis tilted by `tiltRad` from y, its node at `nodeRad`: the frame in
/// which the axis is y, so that its second column is the axis.
MATRIX3 tiltedAxis(double nodeRad, double tiltRad) {
    return product(aboutY(nodeRad), aboutX(tiltRad));
}

}  // namespace

namespace {

/// The angle by which a planet in `frame` turns about its axis in dtS.
double turnIn(const PlanetFrame& frame, double dtS) {
    return -dot(frame.spin, frame.axis) * dtS;
}

}  // namespace

PlanetFrame PlanetFrame::after(double dtS) const {
    PlanetFrame later = *this;
    later.rotation = product(rotation, aboutY(turnIn(*this, dtS)));
    return later;
}

PlanetFrame StepTurn::after(const PlanetFrame& frame, double dtS) {
    const double angleRad = turnIn(frame, dtS);
    if (angleRad != angleRad_) {
        turn_ = aboutY(angleRad);
        angleRad_ = angleRad;
    }
    PlanetFrame later = frame;
    later.rotation = product(frame.rotation, turn_);
    return later;
}

Result<Planet> Planet::read(const std::filesystem::path& root, const std::string& name) {
    const std::filesystem::path file = root / "Config" / (name + ".cfg");
    Result<ClassConfig> config = readConfigFile(file, "planet config");
    if (!config) return config.error();
    const std::string where = file.string();
    // A key that is there must be a number; missing ones take their default.
    Error bad{"", 0, ""};
    const auto number = [&](const char* key, double fallback, const char* unit) {
        const auto text = config->get(key);
        if (!text) return fallback;
        const auto value = text::toNumber(*text);
        if (!value && bad.message.empty())
            bad = Error{where, config->line(key),
                        std::string(key) + " = " + text::inQuotes(*text) +
                            " is not a number; give it in " + unit};
        return value.value_or(fallback);
    };
    Planet p;
    p.name_ = name;
    const double massKg = number("Mass", NAN, "kg");
    p.radiusM_ = number("Size", NAN, "m (the mean radius)");
    const double periodS = number("SidRotPeriod", 0.0, "s");
    p.rotationOffsetRad_ = number("SidRotOffset", 0.0, "rad");
    p.obliquityRad_ = number("Obliquity", 0.0, "rad");
    p.lanRad_ = number("LAN", 0.0, "rad");
    p.lanMjd_ = number("LAN_MJD", turnsEpochMjd, "days (MJD)");
    const double precessionDays = number("PrecessionPeriod", 0.0, "days");
    const double referenceTiltRad = number("PrecessionObliquity", 0.0, "rad");
    const double referenceNodeRad = number("PrecessionLAN", 0.0, "rad");
    if (!bad.message.empty()) return bad;
    for (const auto& [key, value, what] :
         {std::tuple{"Mass", massKg, "the planet's mass in kg"},
          std::tuple{"Size", p.radiusM_, "its mean radius in m"}}) {
        if (!(value > 0.0))
            return Error{where, config->line(key),
                         std::string(std::isnan(value) ? "no " : "a non-positive ") + key +
                             " line; give " + what + " (" + key + " = ...)"};
    }
    p.gmM3s2_ = gravitationalConstant * massKg;
    p.rotationRateRadS_ = periodS != 0.0 ? twoPi / periodS : 0.0;
    p.precessionRadPerDay_ = precessionDays != 0.0 ? twoPi / precessionDays : 0.0;
    p.tiltedReference_ = referenceTiltRad != 0.0;
    if (p.tiltedReference_) p.precessionReference_ = tiltedAxis(referenceNodeRad, referenceTiltRad);
    p.obliquityTilt_ = aboutX(p.obliquityRad_);
    p.cosObliquity_ = std::cos(p.obliquityRad_);
    return p;
}

PlanetFrame Planet::frameAt(double startMjd, double simTimeS) const {
    // The axis precesses about the reference (the ecliptic's pole unless the
    // configuration tilts it): its node moves on at the precession's rate.
    const double mjd = startMjd + simTimeS / 86400.0;
    const double nodeRad = lanRad_ + precessionRadPerDay_ * (mjd - lanMjd_);
    // The turns since the epoch, counted in seconds from the start's date so
    // that a long flight keeps the precision of its own simulated time.
    double turnRad = rotationOffsetRad_ +
                     rotationRateRadS_ * ((startMjd - turnsEpochMjd) * 86400.0 + simTimeS) -
                     (nodeRad - lanRad_) * cosObliquity_;
    const MATRIX3 nodeFrame = product(aboutY(nodeRad), obliquityTilt_);
    PlanetFrame f;
    if (!tiltedReference_) {
        // About the ecliptic's pole the axis frame is the ecliptic frame
        // itself, its node and tilt as given, and nothing trails.
        f.rotation = product(nodeFrame, aboutY(lessWholeTurns(turnRad)));
        f.axis = {nodeFrame.m12, nodeFrame.m22, nodeFrame.m32};
    } else {
        const MATRIX3 axisFrame = product(precessionReference_, nodeFrame);
        const VECTOR3 axis{axisFrame.m12, axisFrame.m22, axisFrame.m32};
        // The same axis as its tilt from the ecliptic's pole and its node
        // there, and the angle by which that frame's x axis trails the axis
        // frame's.
        const double tiltRad = std::acos(std::clamp(axis.y, -1.0, 1.0));
        const double eclipticNodeRad = std::atan2(-axis.x, axis.z);
        const MATRIX3 ecliptic = tiltedAxis(eclipticNodeRad, tiltRad);
        const double cn = std::cos(eclipticNodeRad), sn = std::sin(eclipticNodeRad);
        turnRad += std::atan2(-(cn * axisFrame.m13 + sn * axisFrame.m33),
                              cn * axisFrame.m11 + sn * axisFrame.m31);
        f.rotation = product(ecliptic, aboutY(lessWholeTurns(turnRad)));
        f.axis = axis;
    }
    f.spin = f.axis * -rotationRateRadS_;
    return f;
}

}  // namespace sim
