// Reading what the sound stand-in needs of a wave file: its format and length.
#pragma once

#include <filesystem>

#include "error.h"

namespace sound {

struct WaveInfo {
    int channels = 0;
    int sampleRateHz = 0;
    int bitsPerSample = 0;
    double durationS = 0.0;
};

/// The header of a RIFF/WAVE file with PCM samples: the "fmt " chunk and the
/// size of the "data" chunk, which give the wave's duration.
sim::Result<WaveInfo> readWaveInfo(const std::filesystem::path& file);

}  // namespace sound
