// The record of every host call a module makes, in order, with its arguments
// and result: what an add-on developer reads to see what a module did.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "orbiter_types.h"

namespace sim {

struct CallRecord {
    long frame;
    std::string vessel;
    std::string call;
    std::vector<std::string> args;  // each a JSON value
    std::string result;             // a JSON value; "null" for calls without one
};

/// JSON value text of the argument and result types the interface uses.
std::string jsonValue(double v);
std::string jsonValue(int v);
std::string jsonValue(unsigned v);
std::string jsonValue(long v);
std::string jsonValue(bool v);
std::string jsonValue(const char* v);
std::string jsonValue(std::string_view v);
std::string jsonValue(const VECTOR3& v);
std::string jsonValue(std::nullptr_t);
/// A handle of the host, written as the host's name for it ("thruster 2");
/// id -1 is a null or unknown handle.
struct HandleRef {
    const char* kind;
    int id;
};
std::string jsonValue(const HandleRef& v);

class CallLog {
public:
    /// Off by default: when off, recording costs one test and allocates nothing.
    bool enabled = false;

    template <class Result, class... Args>
    void record(long frame, const char* vessel, const char* call, const Result& result,
                const Args&... args) {
        if (enabled) [[unlikely]]
            add(frame, vessel, call, result, args...);
    }

    const std::vector<CallRecord>& records() const { return records_; }
    /// Sets the result of record `index`, known only once the call returned
    /// (a callback that made host calls of its own meanwhile).
    void setResult(std::size_t index, std::string result) {
        if (index < records_.size()) records_[index].result = std::move(result);
    }
    void clear() { records_.clear(); }
    /// The records of one call name, in order.
    std::vector<const CallRecord*> named(std::string_view call) const;
    /// One record as a JSON line: {"frame":..,"vessel":..,"call":..,"args":[..],"result":..}.
    static std::string jsonLine(const CallRecord& record);

private:
    // Kept out of the host calls themselves, which with the log off (as it
    // mostly is) stay a few instructions each.
    template <class Result, class... Args>
    [[gnu::cold, gnu::noinline]] void add(long frame, const char* vessel, const char* call,
                                          const Result& result, const Args&... args) {
        records_.push_back(
            CallRecord{frame, vessel, call, {jsonValue(args)...}, jsonValue(result)});
    }

    std::vector<CallRecord> records_;
};

}  // namespace sim
