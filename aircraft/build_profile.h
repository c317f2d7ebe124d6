// The values in which the aircraft's two builds differ. One source tree gives
// both modules: the build without drop tanks is compiled with
// ORBHOST_AIRCRAFT_NO_DROP_TANKS defined, and every place that differs reads
// `buildProfile` (structural differences as `if constexpr` on it).
#pragma once

struct BuildProfile {
    bool hasDropTanks;                 // two drop tanks with their resources, key and release
    double classEmptyMassKg;           // set by the class definition and the repair key
    double ispMps;                     // vacuum specific impulse of every thruster
    double speedLimitMps;              // at or above it: no main thrust, prohibitive drag
    double altitudeLimitM;             // the same for the altitude
    bool normalRegimeNeedsIntactGear;  // below both limits, restore only while gearDamage is 0
    double repairLimitNose;            // m, collapseNose at which a repair stops
    double repairLimitMain;            // m, the same for collapseLeft and collapseRight
    bool smokeRunEndsInAir;        // the touchdown-smoke counter also reaches its end in the air
    bool hardLandingKeepsOffsets;  // hard-landing points lowered by the repair offsets
    double aoaGaugeFactor;         // state of the angle-of-attack needle per radian
};

inline constexpr BuildProfile dropTankBuild{
    .hasDropTanks = true,
    .classEmptyMassKg = 4750.0,
    .ispMps = 500000.0,
    .speedLimitMps = 300.0,
    .altitudeLimitM = 12880.0,
    .normalRegimeNeedsIntactGear = true,
    .repairLimitNose = -1.084683,
    .repairLimitMain = -1.138262,
    .smokeRunEndsInAir = false,
    .hardLandingKeepsOffsets = false,
    .aoaGaugeFactor = 6.0,
};

inline constexpr BuildProfile noDropTankBuild{
    .hasDropTanks = false,
    .classEmptyMassKg = 12000.0,
    .ispMps = 100000.0,
    .speedLimitMps = 700.0,
    .altitudeLimitM = 17000.0,
    .normalRegimeNeedsIntactGear = false,
    .repairLimitNose = -1.893423,
    .repairLimitMain = -0.981637,
    .smokeRunEndsInAir = true,
    .hardLandingKeepsOffsets = true,
    .aoaGaugeFactor = 1.0,
};

#ifdef ORBHOST_AIRCRAFT_NO_DROP_TANKS
inline constexpr const BuildProfile& buildProfile = noDropTankBuild;
#else
inline constexpr const BuildProfile& buildProfile = dropTankBuild;
#endif
