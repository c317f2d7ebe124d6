// The standard atmosphere: temperature, pressure, density and speed of sound
// by geometric altitude, from the ground to the edge of space.
#pragma once

namespace sim {

struct AtmosphereSample {
    double temperatureK;
    double pressurePa;
    double densityKgM3;
    double speedOfSoundMps;
};

/// The radius from which the layers' geopotential heights are reckoned, m.
inline constexpr double geopotentialRadiusM = 6371010.0;

/// Layers of constant lapse rate up to 86 km, an exponential tail above; zero
/// density far out.
AtmosphereSample standardAtmosphere(double altitudeM);

}  // namespace sim
