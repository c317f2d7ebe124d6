/*
 * Turns call records into JSON lines and back, and keeps a run's log in memory or as a file, on
 * request checking it against an earlier recording. add passes a record to expected, which
 * compares it with the next recorded one while a replay is active, and then to keep, which stores
 * or streams it. Where the caller wants answers, expected hands back the recorded result, the
 * takeAnswer overloads convert it, and refuse ends the replay when it does not fit. The first
 * failure ends the comparison, but records are still kept. When streaming, the last partial block
 * reaches the file only through a call to flush.
 */
#include "call_log.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>

namespace sim {

const char* kindName(CallKind kind) {
    switch (kind) {
        case CallKind::Call:
            return "call";
        case CallKind::Callback:
            return "callback";
        case CallKind::Return:
            return "return";
    }
    return "?";
}

std::string jsonLine(const CallRecord& r) {
    std::string out = "{\"frame\":" + std::to_string(r.frame) + ",\"vessel\":";
    // An empty vessel name is written as null, and parseJsonLine turns null back into an empty
    // name, so a record compares equal after the round trip.
    Value(r.vessel.empty() ? nullptr : r.vessel.c_str()).appendJson(out);
    out += ",\"kind\":\"";
    out += kindName(r.kind);
    out += "\",\"call\":";
    Value(r.call).appendJson(out);
    out += ",\"args\":[";
    for (std::size_t i = 0; i < r.args.size(); ++i) {
        if (i) out += ',';
        r.args[i].appendJson(out);
    }
    out += "],\"result\":";
    r.result.appendJson(out);
    return out += '}';
}

Result<CallRecord> parseJsonLine(std::string_view line) {
    Result<Value> parsed = Value::parse(line);
    if (!parsed) return parsed.error();
    const Value& v = *parsed;
    if (v.kind() != Value::Kind::Record) return Error{"", 0, "a record is not a JSON object"};
    const auto field = [&](std::string_view name) -> const Value* {
        for (const Field& f : v.fields())
            if (f.name == name) return &f.value;
        return nullptr;
    };
    const auto missing = [](const char* what) {
        return Error{"", 0, std::string("the record lacks ") + what};
    };
    CallRecord r;
    const Value* frame = field("frame");
    if (!frame || frame->kind() != Value::Kind::Integer) return missing("a whole-number \"frame\"");
    r.frame = static_cast<long>(frame->integer());
    const Value* vessel = field("vessel");
    if (!vessel || (!vessel->isNull() && vessel->kind() != Value::Kind::Text))
        return missing("a \"vessel\" (a name or null)");
    if (!vessel->isNull()) r.vessel = vessel->text();
    const Value* kind = field("kind");
    if (!kind || kind->kind() != Value::Kind::Text)
        return missing("a \"kind\" (call, callback or return)");
    if (kind->text() == "call") {
        r.kind = CallKind::Call;
    } else if (kind->text() == "callback") {
        r.kind = CallKind::Callback;
    } else if (kind->text() == "return") {
        r.kind = CallKind::Return;
    } else {
        return Error{"", 0, "\"kind\" is \"" + kind->text() + "\", not call, callback or return"};
    }
    const Value* call = field("call");
    if (!call || call->kind() != Value::Kind::Text) return missing("a \"call\" name");
    r.call = call->text();
    const Value* args = field("args");
    if (!args || args->kind() != Value::Kind::List) return missing("an \"args\" list");
    r.args = args->items();
    const Value* result = field("result");
    // A result of null is valid, but the field itself must be there.
    if (!result) return missing("a \"result\"");
    r.result = *result;
    return r;
}

Result<CallLogFile> readCallLog(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return Error{file.string(), 0, "cannot be read; check the call log's path"};
    CallLogFile log;
    log.file = file;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        // The file is opened in binary mode and getline removes only the line feed, so a carriage
        // return before it is still there.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        Result<CallRecord> r = parseJsonLine(line);
        // A last line with no line end that does not read is where a killed
        // run stopped: the system may end a write part way, even one made in
        // one call. The log is taken up to the line before.
        if (!r && in.eof()) {
            // eof is set only when getline ran out of file before a line end. A damaged line that
            // has its line end is therefore an error even in last place, and an unended last line
            // that parses is kept.
            log.cutShort = true;
            break;
        }
        if (!r)
            return Error{file.string(), number,
                         r.error().message +
                             "; each line must be one record as orbhost --record "
                             "writes it"};
        log.records.push_back(std::move(*r));
        log.lines.push_back(number);
    }
    return log;
}

bool takeAnswer(const Value& recorded, double& answer) {
    if (!recorded.isNumber()) return false;
    answer = recorded.real();
    return true;
}

bool takeAnswer(const Value& recorded, bool& answer) {
    if (recorded.kind() != Value::Kind::Bool) return false;
    answer = recorded.boolean();
    return true;
}

namespace {

/// A whole number, when the type holds it.
template <class T>
bool takeWhole(const Value& recorded, T& answer) {
    if (recorded.kind() != Value::Kind::Integer) return false;
    const long long v = recorded.integer();
    // Checked before the cast, which would otherwise change the value: -1 is refused for unsigned,
    // and answer stays untouched.
    if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) return false;
    answer = static_cast<T>(v);
    return true;
}

}  // namespace

bool takeAnswer(const Value& recorded, int& answer) {
    return takeWhole(recorded, answer);
}

bool takeAnswer(const Value& recorded, unsigned& answer) {
    return takeWhole(recorded, answer);
}

bool takeAnswer(const Value& recorded, VECTOR3& answer) {
    if (!recorded.isVector()) return false;
    answer = recorded.vector();
    return true;
}

bool takeAnswer(const Value& recorded, Value& answer) {
    answer = recorded;
    return true;
}

// ---- the log -------------------------------------------------------------------------

struct CallLog::Replay {
    CallLogFile recording;
    // Index of the next record to match, and so also the number matched so far.
    std::size_t next = 0;
    std::optional<Error> failure;
    bool active = true;

    /// Where the next recorded record stands, for messages.
    Error at(std::size_t index, const std::string& what) const {
        const int line = index < recording.lines.size() ? recording.lines[index] : 0;
        return Error{recording.file.string(), line, what};
    }
    void fail(Error e) {
        failure = std::move(e);
        active = false;
    }
};

// Constructor and destructor are defined here because destroying replay_ needs the complete Replay
// type.
CallLog::CallLog() = default;
CallLog::~CallLog() = default;

// The pointers lead into records_, so use them before the log changes. Records that went to a
// stream are not found.
std::vector<const CallRecord*> CallLog::named(std::string_view call) const {
    std::vector<const CallRecord*> out;
    for (const auto& r : records_)
        if (r.call == call) out.push_back(&r);
    return out;
}

void CallLog::add(CallRecord made, bool answers) {
    // Must come before keep, which moves the record away.
    expected(made, answers);
    keep(std::move(made));
}

void CallLog::keep(CallRecord made) {
    if (!stream_) {
        records_.push_back(std::move(made));
        return;
    }
    // Lines go out in blocks: a block is written in one call.
    constexpr std::size_t block = 1 << 16;
    pending_ += jsonLine(made);
    pending_ += '\n';
    if (pending_.size() >= block) flush();
}

void CallLog::streamTo(std::FILE* file) {
    // Unbuffered: each block goes to the file in one write. A run killed
    // during one may still leave part of it: the reader knows.
    std::setvbuf(file, nullptr, _IONBF, 0);
    stream_ = file;
    // Room for a nearly full block of 65536 bytes plus a line of the same size, so the buffer
    // rarely has to grow.
    pending_.reserve(1 << 17);
}

bool CallLog::flush() {
    // A write error is final: later calls write nothing and return false. Without a stream there
    // is nothing to do, which counts as success.
    if (!stream_ || streamError_) return streamError_ == 0;
    // A failed write need not set errno, so it is cleared first and EIO stands in if it is still
    // 0, as streamError_ must be non-zero to mark the failure.
    errno = 0;
    if (!pending_.empty() &&
        (std::fwrite(pending_.data(), 1, pending_.size(), stream_) != pending_.size() ||
         std::fflush(stream_) != 0))
        streamError_ = errno ? errno : EIO;
    pending_.clear();
    return streamError_ == 0;
}

namespace {

/// A record in brief for messages: frame, vessel, kind, call, arguments, result.
std::string described(const CallRecord& r) {
    std::string args;
    for (std::size_t i = 0; i < r.args.size(); ++i)
        args += (i ? ", " : "") + r.args[i].json();
    return "frame " + std::to_string(r.frame) + (r.vessel.empty() ? "" : ", " + r.vessel) + ": " +
           kindName(r.kind) + " " + r.call + "(" + args + ") -> " + r.result.json();
}

}  // namespace

// Null does not by itself mean a mismatch: it is also returned without an active replay and when
// answers is false. With answers set the results are not compared, since the recorded one is to
// become the result.
const Value* CallLog::expected(const CallRecord& made, bool answers) {
    if (!replay_ || !replay_->active) return nullptr;
    Replay& replay = *replay_;
    const std::size_t index = replay.next;
    if (index >= replay.recording.records.size()) {
        replay.fail(replay.at(
            index, "the run goes on past the end of the recording with " + described(made)));
        return nullptr;
    }
    const CallRecord& want = replay.recording.records[index];
    const bool same = want.frame == made.frame && want.vessel == made.vessel &&
                      want.kind == made.kind && want.call == made.call && want.args == made.args &&
                      (answers || want.result == made.result);
    if (!same) {
        replay.fail(replay.at(index, "the run differs from the recording: recorded " +
                                         described(want) + ", made " + described(made)));
        return nullptr;
    }
    ++replay.next;
    return answers ? &want.result : nullptr;
}

// Call only right after expected returned a result: replay_ must exist, and next has already moved
// past the record, hence the step back by one.
void CallLog::refuse(const CallRecord& made, const Value& recorded) {
    replay_->fail(replay_->at(replay_->next - 1, "the recorded result " + recorded.json() +
                                                     " cannot answer " + described(made)));
}

void CallLog::replay(CallLogFile recording) {
    replay_ = std::make_unique<Replay>();
    replay_->recording = std::move(recording);
    enabled = true;
}

bool CallLog::replaying() const {
    return replay_ && replay_->active;
}

const std::optional<Error>& CallLog::replayFailure() const {
    static const std::optional<Error> none;
    return replay_ ? replay_->failure : none;
}

// Call after the run's last record. With 3 recorded and next at 2, the third is reported as never
// reached. An earlier failure is left as it is.
void CallLog::finishReplay() {
    if (!replaying()) return;
    Replay& replay = *replay_;
    if (replay.next < replay.recording.records.size())
        replay.fail(replay.at(replay.next, "the run ended before the recording: next recorded " +
                                               described(replay.recording.records[replay.next])));
    replay.active = false;
}

}  // namespace sim
