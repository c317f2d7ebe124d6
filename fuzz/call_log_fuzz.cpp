// Fuzz target: arbitrary call logs, as orbhost --replay reads them, replayed
// to the missile through the host.
//
// The input is the log's text, '\n' ending each line. A line that is a
// record must read back unchanged from the line written from it; a line that
// is none is left out, with a message that says why. The records that remain
// answer a missile created and flown for as many frames as they span (a few
// at most), in a simulation of its own without sound: the module meets
// whatever the records answer (NaN, values of another kind, vessels that do
// not exist), and the host takes each answer that fits or ends the replay at
// the record's line, never anywhere else.
//
// The missile's module is opened once before the first input and stays
// open, as libFuzzer cannot follow a library that is unloaded; the missile
// keeps its state in its vessel, so every input starts it afresh. Its entry
// routine ran at that first opening: a log recorded in a process of its own
// begins with InitLib, which a replay here meets as a difference at once.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "call_log.h"
#include "files.h"
#include "fuzz_support.h"
#include "module_loader.h"
#include "sim.h"

namespace {

constexpr const char* missileClass = "TXV\\T-Q9-Kessling1";
constexpr long maxFrames = 8;

[[noreturn]] void fail(const std::string& what) {
    fuzz::fail("call_log_fuzz", what);
}

std::filesystem::path hostRoot() {
    return fuzz::hostRoot("call_log_fuzz");
}

sim::CallLogFile recording(std::string_view text) {
    sim::CallLogFile log;
    log.file = "input.jsonl";
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++number;
        sim::Result<sim::CallRecord> r = sim::parseJsonLine(line);
        if (!r) {
            if (r.error().message.empty())
                fail("line " + std::to_string(number) + " refused unsaid");
            continue;
        }
        const std::string written = sim::jsonLine(*r);
        const sim::Result<sim::CallRecord> again = sim::parseJsonLine(written);
        if (!again || !(*again == *r))
            fail("line " + std::to_string(number) + " does not read back from " + written);
        log.records.push_back(std::move(*r));
        log.lines.push_back(number);
    }
    return log;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string error;
    if (!sim::loader::open(sim::moduleLibraryPath(hostRoot(), "Kess1"), error))
        fail("the missile's module does not load: " + error);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sim::CallLogFile log = recording(std::string_view(reinterpret_cast<const char*>(data), size));
    long frames = 0;
    for (const sim::CallRecord& r : log.records)
        frames = std::max(frames, std::min(r.frame, maxFrames));
    const std::vector<int> lines = log.lines;

    sim::Sim sim{sim::SimOptions(hostRoot(), {}, 60.0, false)};
    sim.calls.replay(std::move(log));
    if (!sim.createVessel("M", missileClass)) fail("the missile was not created");
    sim.run(frames);
    sim.calls.finishReplay();
    if (const std::optional<sim::Error>& failure = sim.calls.replayFailure()) {
        const bool named = failure->line == 0 ||
                           std::find(lines.begin(), lines.end(), failure->line) != lines.end();
        if (!named)
            fail("the replay ended at line " + std::to_string(failure->line) +
                 ", which holds no record: " + failure->text());
    }
    return 0;
}
