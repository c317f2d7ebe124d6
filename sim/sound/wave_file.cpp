/*
 * Works out a wave's format and duration from its chunk headers, without reading any samples.
 * After the RIFF/WAVE check it walks the chunks in file order: the format chunk supplies the byte
 * rate, and the data chunk's size divided by that rate gives the duration and ends the walk.
 * Chunks of other kinds are skipped. Each failure comes back as an error that names the file.
 */
#include "wave_file.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>

#include "text_file.h"

namespace sound {

namespace {

// Built byte by byte, so the host's byte order does not matter: 44 AC 00 00 (hex) gives 44100.
// Each byte is widened to unsigned first, since a top byte of 80 or more shifted by 24 would not
// fit an int.
std::uint32_t le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

constexpr std::uint16_t pcmFormat = 1;

}  // namespace

sim::Result<WaveInfo> readWaveInfo(const std::filesystem::path& file) {
    const auto error = [&file](const std::string& what) {
        return sim::Error{file.string(), 0, what};
    };
    std::ifstream in(file, std::ios::binary);
    if (!in) return sim::text::missingFile(file, "wave");

    std::array<unsigned char, 12> riff{};
    // Bytes 4 to 7, the overall size, are not compared with anything.
    if (!in.read(reinterpret_cast<char*>(riff.data()), riff.size()) ||
        std::memcmp(riff.data(), "RIFF", 4) != 0 || std::memcmp(riff.data() + 8, "WAVE", 4) != 0)
        return error("not a wave file (no RIFF/WAVE header)");

    WaveInfo info;
    // Zero also means that no format chunk has been seen, as a format with a zero byte rate is
    // refused.
    std::uint32_t bytesPerSecond = 0;
    // Chunks follow one another, each an id, a size and its bytes padded to
    // an even length; the format chunk comes before the data.
    std::array<unsigned char, 8> header{};
    while (in.read(reinterpret_cast<char*>(header.data()), header.size())) {
        const std::uint32_t size = le32(header.data() + 4);
        if (std::memcmp(header.data(), "fmt ", 4) == 0) {
            std::array<unsigned char, 16> fmt{};
            if (size < fmt.size() || !in.read(reinterpret_cast<char*>(fmt.data()), fmt.size()))
                return error("wave format chunk too short");
            if (le16(fmt.data()) != pcmFormat)
                return error("wave samples are not PCM (format " +
                             std::to_string(le16(fmt.data())) + ")");
            info.channels = le16(fmt.data() + 2);
            const std::uint32_t sampleRateHz = le32(fmt.data() + 4);
            // Checked before the cast, which could otherwise turn the rate negative.
            if (sampleRateHz > static_cast<std::uint32_t>(std::numeric_limits<int>::max()))
                return error("wave sample rate of " + std::to_string(sampleRateHz) +
                             " Hz is out of range");
            info.sampleRateHz = static_cast<int>(sampleRateHz);
            bytesPerSecond = le32(fmt.data() + 8);
            info.bitsPerSample = le16(fmt.data() + 14);
            if (info.channels == 0 || info.sampleRateHz == 0 || bytesPerSecond == 0)
                return error("wave format gives no channels, sample rate or byte rate");
            // Skips what follows the 16 bytes read, plus the padding: 2 bytes for a size of 18 or
            // 17. The size check above keeps the subtraction from wrapping.
            in.seekg(static_cast<std::streamoff>(size - fmt.size() + (size & 1)), std::ios::cur);
        } else if (std::memcmp(header.data(), "data", 4) == 0) {
            if (bytesPerSecond == 0) return error("wave data chunk before its format chunk");
            // Divided as doubles to keep the fraction: 441000 bytes at 176400 per second last 2.5
            // s.
            info.durationS = static_cast<double>(size) / bytesPerSecond;
            return info;
        } else {
            in.seekg(static_cast<std::streamoff>(size + (size & 1)), std::ios::cur);
        }
    }
    // Reached when fewer than 8 bytes remain for a header, or when a skip led past the end.
    return error("wave file without a data chunk");
}

}  // namespace sound
