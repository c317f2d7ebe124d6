// Fuzz target: every file reader of the host, on arbitrary bytes.
//
// The first byte picks the reader, the rest is the file: 0 a scenario, 1 a
// class config, 2 a mesh, 3 a wave, 4 a script (the byte modulo 5). Each
// reads the file as orbhost reads it from disk. Besides the sanitizers, each
// is checked against what a reader promises:
// - a refused file gives an error that names the file and says what is
//   wrong, at a line the file has (0 for the whole file);
// - a scenario that reads is written back as one that reads again, with the
//   same ships, and is then written back unchanged (the writer is a fixed
//   point of reading and writing);
// - a config's keys are lower-cased and each has its line;
// - a wave's format and duration are finite and not negative.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "files.h"
#include "fuzz_support.h"
#include "mesh.h"
#include "script.h"
#include "sim/sound/wave_file.h"

namespace {

[[noreturn]] void fail(const std::string& what) {
    fuzz::fail("host_files_fuzz", what);
}

/// Where the input is put for the reader: a file of this process's own, so
/// that fuzzing jobs side by side keep apart; removed when the process ends.
const std::filesystem::path& inputFile() {
    static const struct Input {
        std::filesystem::path file =
            std::filesystem::temp_directory_path() /
            ("orbhost-host-files-fuzz-" + std::to_string(std::random_device{}()) + ".txt");
        ~Input() {
            std::error_code ignored;
            std::filesystem::remove(file, ignored);
        }
    } input;
    return input.file;
}

/// A refused file: the error names the file, says something and stands at
/// one of its lines.
void checkRefusal(const sim::Error& e, const std::string& text) {
    if (e.file != inputFile().string()) fail("an error names another file: " + e.text());
    if (e.message.empty()) fail("an error says nothing");
    const auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    if (e.line < 0 || e.line > lines)
        fail("an error at line " + std::to_string(e.line) + " of a file of " +
             std::to_string(lines) + ": " + e.text());
}

void scenario(const std::string& text) {
    const sim::Result<sim::Scenario> read = sim::readScenario(inputFile());
    if (!read) return checkRefusal(read.error(), text);
    const std::string written = sim::formatScenario(*read);
    const sim::Result<sim::Scenario> again = sim::parseScenario(written, "written");
    if (!again) fail("a scenario written back does not read: " + again.error().text());
    if (again->ships.size() != read->ships.size())
        fail("a scenario written back has " + std::to_string(again->ships.size()) + " ships of " +
             std::to_string(read->ships.size()));
    for (std::size_t i = 0; i < read->ships.size(); ++i)
        if (again->ships[i].name != read->ships[i].name ||
            again->ships[i].className != read->ships[i].className ||
            again->ships[i].lines != read->ships[i].lines)
            fail("ship " + read->ships[i].name + " is not written back as read");
    if (sim::formatScenario(*again) != written) fail("a scenario changes when written again");
}

void config(const std::string& text) {
    const sim::Result<sim::ClassConfig> read = sim::readConfigFile(inputFile(), "class config");
    if (!read) return checkRefusal(read.error(), text);
    for (const auto& [key, value] : read->values) {
        if (key != sim::text::lowered(key)) fail("a key is not lower-cased: " + key);
        if (read->line(key) < 1) fail("key " + key + " has no line");
        if (read->get(key) != value) fail("key " + key + " is not found again");
    }
}

void mesh(const std::string& text) {
    const sim::Result<sim::Mesh> read = sim::readMesh(inputFile());
    if (!read) checkRefusal(read.error(), text);
}

void wave(const std::string& text) {
    const sim::Result<sound::WaveInfo> read = sound::readWaveInfo(inputFile());
    if (!read) return checkRefusal(read.error(), text);
    if (read->channels < 0 || read->sampleRateHz < 0 || read->bitsPerSample < 0 ||
        !std::isfinite(read->durationS) || read->durationS < 0.0)
        fail("a wave of a format or duration that cannot be");
}

void script(const std::string& text) {
    const sim::Result<sim::Script> read = sim::readScript(inputFile());
    if (!read) return checkRefusal(read.error(), text);
    for (const sim::ScriptLine& line : read->lines) {
        if (line.command.empty()) fail("a script line without a command");
        if (!std::isfinite(line.time) || line.time < 0.0) fail("a script line at no time");
        if (line.condition && !std::isfinite(line.condition->comparison.value))
            fail("a condition on a value that is not finite");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::ofstream(inputFile(), std::ios::binary | std::ios::trunc) << text;
    switch (data[0] % 5) {
        case 0:
            scenario(text);
            break;
        case 1:
            config(text);
            break;
        case 2:
            mesh(text);
            break;
        case 3:
            wave(text);
            break;
        default:
            script(text);
            break;
    }
    return 0;
}
