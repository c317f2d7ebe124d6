// Host calls as one line of text each, "SetCW(0.3, 0.3, 0.6, 0.9) -> null",
// with every value written as the call log writes it: a table of expected
// calls then reads like the module's code, and a mismatch shows the call.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "sim.h"

namespace test {

inline std::string callText(const sim::CallRecord& r) {
    std::string line = r.call + "(";
    for (std::size_t i = 0; i < r.args.size(); ++i)
        line += (i ? ", " : "") + r.args[i];
    return line + ") -> " + r.result;
}

/// The text of a call as the log would hold it.
template <class Result, class... Args>
std::string call(const char* name, const Result& result, const Args&... args) {
    return callText(
        sim::CallRecord{0, "", name, {sim::jsonValue(args)...}, sim::jsonValue(result)});
}

/// A thruster, tank or other handle as the log names it.
inline sim::HandleRef handle(const char* kind, int id) {
    return {kind, id};
}

/// The calls of one frame, of the vessel and of no vessel (the oapi
/// functions), in order; only those of the names given, or all for none.
inline std::vector<std::string> frameCalls(const sim::Sim& sim, const std::string& vessel,
                                           long frame,
                                           std::initializer_list<std::string_view> names = {}) {
    std::vector<std::string> out;
    for (const sim::CallRecord& r : sim.calls.records()) {
        if (r.frame != frame || (r.vessel != vessel && !r.vessel.empty())) continue;
        if (names.size() && std::find(names.begin(), names.end(), r.call) == names.end()) continue;
        out.push_back(callText(r));
    }
    return out;
}

/// A list of calls, one a line, for failure messages.
inline std::string lines(const std::vector<std::string>& calls) {
    std::string out;
    for (const std::string& c : calls)
        out += "\n  " + c;
    return out;
}

}  // namespace test
