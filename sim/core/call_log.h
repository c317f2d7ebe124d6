// The record of every host call a module makes, in order, with its arguments
// and result, and of every callback the host makes into a module: what an
// add-on developer reads to see what a module did, and what a second host
// replays to drive a module through the same run.
#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "call_value.h"
#include "error.h"

namespace sim {

/// Who called whom.
enum class CallKind {
    Call,      // a module called the host (or the sound add-on, or the HUD's sketchpad)
    Callback,  // the host called a module; the calls the module makes in it follow
    Return,    // a callback returned, with what it returned
};
/// "call", "callback", "return": the kind as the JSON lines name it.
const char* kindName(CallKind kind);

/// One record: complete when made, so that a log can be written as it grows.
struct CallRecord {
    long frame = 0;
    /// The vessel the call concerns: its own for the vessel methods, else the
    /// vessel in whose callback the call was made; empty for none.
    std::string vessel;
    CallKind kind = CallKind::Call;
    std::string call;
    std::vector<Value> args;
    Value result;  // null for calls without one

    bool operator==(const CallRecord&) const = default;
};

/// One record as a JSON line, without the line end:
/// {"frame":..,"vessel":..,"kind":..,"call":..,"args":[..],"result":..}.
std::string jsonLine(const CallRecord& record);
/// A record from its JSON line; fields the line adds beyond these are ignored.
Result<CallRecord> parseJsonLine(std::string_view line);
/// A call log as orbhost writes it, one record a line; an error names the
/// file and the line. A last line cut short (no line end, not a record), as
/// a killed run can leave it, is left out.
struct CallLogFile {
    std::filesystem::path file;
    std::vector<CallRecord> records;
    std::vector<int> lines;  // the file line of each record
    bool cutShort = false;   // a cut-short last line was left out
};
Result<CallLogFile> readCallLog(const std::filesystem::path& file);

/// What a replayed call's recorded result becomes in the type the host
/// answers with; false, and the answer left as it was, when the recorded
/// value is not of that type.
bool takeAnswer(const Value& recorded, double& answer);
bool takeAnswer(const Value& recorded, bool& answer);
bool takeAnswer(const Value& recorded, int& answer);
bool takeAnswer(const Value& recorded, unsigned& answer);
bool takeAnswer(const Value& recorded, VECTOR3& answer);
bool takeAnswer(const Value& recorded, Value& answer);

class CallLog {
public:
    CallLog();
    ~CallLog();
    CallLog(const CallLog&) = delete;
    CallLog& operator=(const CallLog&) = delete;

    /// Off by default: when off, noting a call costs one test and allocates nothing.
    bool enabled = false;

    /// A call whose result the module is given as the host's answer (a query,
    /// or a command's success): while replaying, the recorded result replaces
    /// `result`.
    template <class R, class... Args>
    R answer(long frame, const char* vessel, const char* call, R result, const Args&... args) {
        if (enabled) [[unlikely]]
            return answered(frame, vessel, call, std::move(result), args...);
        return result;
    }
    /// A call whose result is the host's own and not an answer to replay (a
    /// handle the host made, or none): recorded, and compared when replaying.
    template <class R, class... Args>
    void record(long frame, const char* vessel, const char* call, const R& result,
                const Args&... args) {
        if (enabled) [[unlikely]]
            made(frame, vessel, CallKind::Call, call, result, args...);
    }
    /// A callback the host is about to make, and what it returned.
    template <class... Args>
    void callback(long frame, const char* vessel, const char* name, const Args&... args) {
        if (enabled) [[unlikely]]
            made(frame, vessel, CallKind::Callback, name, nullptr, args...);
    }
    template <class R>
    void returned(long frame, const char* vessel, const char* name, const R& result) {
        if (enabled) [[unlikely]]
            made(frame, vessel, CallKind::Return, name, result);
    }

    /// The records made, unless they are streamed.
    const std::vector<CallRecord>& records() const { return records_; }
    /// From now on each record goes to `file` as one JSON line as it is made,
    /// rather than into records(): what a run holds of its log stays small.
    /// Only whole lines reach the file, so that a run killed at any moment
    /// leaves a log whose every line reads.
    void streamTo(std::FILE* file);
    /// Hands the lines made so far to the file; false once a write failed,
    /// then `streamError` holds the system's reason (errno).
    bool flush();
    int streamError() const { return streamError_; }
    void clear() { records_.clear(); }
    /// The records of one call name, in order.
    std::vector<const CallRecord*> named(std::string_view call) const;

    // ---- replay ----
    /// From now on this log answers from a recorded run: every record made
    /// must equal the next one of the recording but for the results of
    /// answers, which are taken from it. The log is switched on and keeps
    /// recording. At the first difference the replay ends: the host answers
    /// from its own state again, and replayFailure says what differed.
    void replay(CallLogFile recording);
    bool replaying() const;
    /// The first difference, with the file and line of the record it met.
    const std::optional<Error>& replayFailure() const;
    /// Ends the replay; records of the recording not met are a difference.
    void finishReplay();

private:
    struct Replay;

    // Kept out of the host calls themselves, which with the log off (as it
    // mostly is) stay a few instructions each.
    template <class R, class... Args>
    [[gnu::cold, gnu::noinline]] void made(long frame, const char* vessel, CallKind kind,
                                           const char* call, const R& result, const Args&... args) {
        add({frame, vessel, kind, call, {Value(args)...}, Value(result)}, false);
    }

    template <class R, class... Args>
    [[gnu::cold, gnu::noinline]] R answered(long frame, const char* vessel, const char* call,
                                            R result, const Args&... args) {
        CallRecord made{frame, vessel, CallKind::Call, call, {Value(args)...}, Value(result)};
        if (const Value* recorded = expected(made, true)) {
            if (takeAnswer(*recorded, result))
                made.result = *recorded;
            else
                refuse(made, *recorded);
        }
        keep(std::move(made));
        return result;
    }
    void add(CallRecord made, bool answers);
    void keep(CallRecord made);
    /// While replaying: checks `made` against the next recorded record and
    /// returns its result when `answers`, else compares the results too.
    const Value* expected(const CallRecord& made, bool answers);
    void refuse(const CallRecord& made, const Value& recorded);

    std::vector<CallRecord> records_;
    std::unique_ptr<Replay> replay_;
    std::FILE* stream_ = nullptr;
    std::string pending_;  // whole lines not yet handed to the stream
    int streamError_ = 0;
};

}  // namespace sim
