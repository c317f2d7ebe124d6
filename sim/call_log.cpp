/*
 * Turns the arguments and results of calls into JSON text, and whole records into JSON lines. Each
 * jsonValue overload returns a finished JSON value, so jsonLine inserts those as they stand and
 * quotes only the vessel and call names.
 */
#include "call_log.h"

#include <cmath>

namespace sim {

namespace {

std::string quoted(std::string_view s) {
    std::string out = "\"";
    // Read as unsigned, because a signed char would make UTF-8 bytes from 0x80 up negative and
    // send them into the control character branch.
    for (unsigned char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

}  // namespace

std::string jsonValue(double v) {
    // JSON has no NaN or infinities; they are written as strings so that a
    // reader still sees what the module passed.
    if (std::isnan(v)) return "\"nan\"";
    if (std::isinf(v)) return v > 0 ? "\"inf\"" : "\"-inf\"";
    char buf[32];
    // 17 significant digits let a reader get back the same double; 0.1 comes out as
    // 0.10000000000000001.
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}
std::string jsonValue(int v) {
    return std::to_string(v);
}
std::string jsonValue(unsigned v) {
    return std::to_string(v);
}
std::string jsonValue(long v) {
    return std::to_string(v);
}
std::string jsonValue(bool v) {
    return v ? "true" : "false";
}
// The null test comes first because a string_view must not be built from a null pointer.
std::string jsonValue(const char* v) {
    return v ? quoted(v) : "null";
}
std::string jsonValue(std::string_view v) {
    return quoted(v);
}
std::string jsonValue(const VECTOR3& v) {
    return "[" + jsonValue(v.x) + "," + jsonValue(v.y) + "," + jsonValue(v.z) + "]";
}
std::string jsonValue(std::nullptr_t) {
    return "null";
}
std::string jsonValue(const HandleRef& v) {
    return v.id < 0 ? "null" : quoted(std::string(v.kind) + " " + std::to_string(v.id));
}

// The pointers lead into records_, so use them before the next recorded call or clear(), either of
// which can invalidate them.
std::vector<const CallRecord*> CallLog::named(std::string_view call) const {
    std::vector<const CallRecord*> out;
    for (const auto& r : records_)
        if (r.call == call) out.push_back(&r);
    return out;
}

std::string CallLog::jsonLine(const CallRecord& r) {
    std::string out = "{\"frame\":" + std::to_string(r.frame) + ",\"vessel\":" + quoted(r.vessel) +
                      ",\"call\":" + quoted(r.call) + ",\"args\":[";
    for (std::size_t i = 0; i < r.args.size(); ++i) {
        if (i) out += ",";
        out += r.args[i];
    }
    return out + "],\"result\":" + r.result + "}";
}

}  // namespace sim
