#include "atmosphere.h"

#include <cmath>
#include <iterator>

namespace sim {

namespace {

struct Layer {
    double baseM;       // geopotential altitude of the layer's base
    double baseK;       // temperature at the base
    double lapseKPerM;  // temperature gradient
    double basePa;      // pressure at the base
};

constexpr double g0 = 9.80665;
constexpr double gasConstant = 287.05287;  // J/(kg K), dry air
constexpr double heatRatio = 1.4;

constexpr Layer layers[] = {
    {0.0, 288.15, -0.0065, 101325.0},    {11000.0, 216.65, 0.0, 22632.06},
    {20000.0, 216.65, 0.001, 5474.889},  {32000.0, 228.65, 0.0028, 868.0187},
    {47000.0, 270.65, 0.0, 110.9063},    {51000.0, 270.65, -0.0028, 66.93887},
    {71000.0, 214.65, -0.002, 3.956420}, {84852.0, 186.946, 0.0, 0.3733836},
};

}  // namespace

AtmosphereSample standardAtmosphere(double altitudeM) {
    const double h = altitudeM < 0.0 ? 0.0 : altitudeM;
    const double geopotential = geopotentialRadiusM * h / (geopotentialRadiusM + h);
    // The layers stand in the order of their bases: the last one whose base
    // is below.
    const Layer* layer = &layers[0];
    while (layer + 1 != std::end(layers) && geopotential >= layer[1].baseM)
        ++layer;
    const double dh = geopotential - layer->baseM;
    const double t = layer->baseK + layer->lapseKPerM * dh;
    double p;
    if (layer->lapseKPerM == 0.0) {
        p = layer->basePa * std::exp(-g0 * dh / (gasConstant * layer->baseK));
    } else {
        p = layer->basePa * std::pow(t / layer->baseK, -g0 / (gasConstant * layer->lapseKPerM));
    }
    return {t, p, p / (gasConstant * t), std::sqrt(heatRatio * gasConstant * t)};
}

}  // namespace sim
