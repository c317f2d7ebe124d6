// The planet the vessels fly about, as its configuration file describes it in
// the simulator's format (Config/<name>.cfg): its size and mass, the tilt and
// precession of its axis and its turning about it; and where it stands in
// the global frame at a moment of the simulation.
#pragma once

#include <cmath>
#include <filesystem>
#include <string>

#include "error.h"
#include "frames.h"

namespace sim {

/// The planet at one moment: planet-local to global, its axis and its spin.
struct PlanetFrame {
    MATRIX3 rotation{1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0};  // planet-local to global
    VECTOR3 axis{0.0, 1.0, 0.0};  // the spin axis, global, towards the north pole
    VECTOR3 spin{0.0, 0.0, 0.0};  // rad/s, global: a point fixed to the planet at r moves at
                                  // cross(spin, r)

    VECTOR3 toLocal(const VECTOR3& global) const { return tmul(rotation, global); }
    VECTOR3 toGlobal(const VECTOR3& local) const { return mul(rotation, local); }
    /// The velocity of the ground, and of the air that turns with it, at r.
    VECTOR3 surfaceVelocity(const VECTOR3& r) const { return cross(spin, r); }
    /// The planet dtS seconds later: turned about its axis, which itself moves
    /// far too slowly to tell within a frame.
    PlanetFrame after(double dtS) const;
};

/// PlanetFrame::after for the first step of each frame: the planet turns by
/// the same angle in every frame of the same length, and the turn of the
/// frame before (a sine and a cosine) is kept for it. The same frames, bit
/// for bit.
class StepTurn {
public:
    PlanetFrame after(const PlanetFrame& frame, double dtS);

private:
    double angleRad_ = NAN;  // none yet
    MATRIX3 turn_{};
};

class Planet {
public:
    /// Config/<name>.cfg under the host folder: Mass (kg) and Size (the mean
    /// radius, m) must be there; the rotation's keys default as the
    /// simulator's do (no rotation, no tilt, no precession).
    static Result<Planet> read(const std::filesystem::path& root, const std::string& name);

    const std::string& name() const { return name_; }
    double radiusM() const { return radiusM_; }
    /// The gravitational parameter, the simulator's constant of gravitation
    /// times the mass.
    double gmM3s2() const { return gmM3s2_; }
    double rotationRateRadS() const { return rotationRateRadS_; }
    /// Where the planet stands simTimeS seconds after a start at startMjd.
    PlanetFrame frameAt(double startMjd, double simTimeS) const;

private:
    std::string name_;
    double radiusM_ = 0.0, gmM3s2_ = 0.0;
    double rotationRateRadS_ = 0.0;
    double rotationOffsetRad_ = 0.0;  // the turn at MJD 51544.5
    double obliquityRad_ = 0.0;       // of the axis against the precession's reference
    double lanRad_ = 0.0, lanMjd_ = 51544.5;
    double precessionRadPerDay_ = 0.0;
    MATRIX3 precessionReference_{1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0};
    bool tiltedReference_ = false;  // the precession's reference is not the ecliptic's pole
    // Of the obliquity, which does not change: the tilt about x and its cosine.
    MATRIX3 obliquityTilt_{1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0};
    double cosObliquity_ = 1.0;
};

}  // namespace sim
