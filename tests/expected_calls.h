// Host calls as tests expect them: a name, typed arguments and a typed
// result, compared with the call log's records field by field. A table of
// expected calls reads like the module's code, and a mismatch prints each
// call as one line, "SetCW(0.3, 0.3, 0.6, 0.9) -> null".
#pragma once

#include <algorithm>
#include <initializer_list>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "sim.h"

namespace test {

struct Call {
    std::string call;
    std::vector<sim::Value> args;
    sim::Value result;

    bool operator==(const Call&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Call& c) {
    out << c.call << "(";
    for (std::size_t i = 0; i < c.args.size(); ++i)
        out << (i ? ", " : "") << c.args[i];
    return out << ") -> " << c.result;
}

inline Call callOf(const sim::CallRecord& r) {
    return {r.call, r.args, r.result};
}

/// A call with its result and arguments.
template <class Result, class... Args>
Call call(const char* name, const Result& result, const Args&... args) {
    return {name, {sim::Value(args)...}, sim::Value(result)};
}

/// A thruster, tank or other handle as the log names it.
inline sim::HandleRef handle(const char* kind, int id) {
    return {kind, id};
}

/// The calls of one frame that the vessel's module made, in order; only
/// those of the names given, or all for none.
inline std::vector<Call> frameCalls(const sim::Sim& sim, const std::string& vessel, long frame,
                                    std::initializer_list<std::string_view> names = {}) {
    std::vector<Call> out;
    for (const sim::CallRecord& r : sim.calls.records()) {
        if (r.frame != frame || r.vessel != vessel || r.kind != sim::CallKind::Call) continue;
        if (names.size() && std::find(names.begin(), names.end(), r.call) == names.end()) continue;
        out.push_back(callOf(r));
    }
    return out;
}

/// A list of calls, one a line, for failure messages.
inline std::string lines(const std::vector<Call>& calls) {
    std::ostringstream out;
    for (const Call& c : calls)
        out << "\n  " << c;
    return out.str();
}

}  // namespace test
