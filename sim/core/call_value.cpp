/*
 * Turns a Value into JSON text and back, and holds the parts of Value that the header does not
 * define inline. Writing walks the value recursively: appendJson adds to one string and hands
 * reals to appendReal and texts to appendQuoted. Reading is done by a Parser, whose value() picks
 * a reader from the first character and is called again by list() and record() for what they
 * contain. Its readers share one position in the text, and the first error travels up through
 * their Results and ends the parse. Writer and parser must change together, since a log only reads
 * back if the parser takes every spelling the writer uses.
 */
#include "call_value.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <ostream>

namespace sim {

namespace {

// Each wording brings its own article, because wrongKindText sets it straight into a sentence:
// "the value 1.5 is a real, not a whole number".
const char* kindName(Value::Kind kind) {
    switch (kind) {
        case Value::Kind::Null:
            return "null";
        case Value::Kind::Bool:
            return "a truth value";
        case Value::Kind::Integer:
            return "a whole number";
        case Value::Kind::Real:
            return "a real";
        case Value::Kind::Text:
            return "a text";
        case Value::Kind::List:
            return "a list";
        case Value::Kind::Record:
            return "a record";
    }
    return "?";
}

}  // namespace

void appendQuoted(std::string& out, std::string_view s) {
    out += '"';
    for (const unsigned char c : s) {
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
            case '\r':
                out += "\\r";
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
    out += '"';
}

namespace {

// NaN and the infinities are written before to_chars is reached, since its own spellings for them,
// nan and inf, are words the parser does not take.
void appendReal(std::string& out, double v) {
    if (std::isnan(v)) {
        out += "NaN";
        return;
    }
    if (std::isinf(v)) {
        out += v > 0 ? "Infinity" : "-Infinity";
        return;
    }
    // The shortest form of a double needs at most 24 characters, so the buffer cannot run out and
    // ec is left untested.
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    const std::string_view text(buf, static_cast<std::size_t>(end - buf));
    out += text;
    // A real stays a real when read back: 100 would be a whole number.
    if (text.find_first_of(".e") == std::string_view::npos) out += ".0";
}

/// Reads one JSON value of the call log. Nesting is bounded, so that no text
/// can exhaust the stack.
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    // Blanks may follow the value but nothing else may, so a line holding two values is refused
    // rather than read as its first.
    Result<Value> document() {
        Result<Value> v = value(0);
        if (!v) return v;
        skipBlanks();
        if (at_ != text_.size()) return fail("text after the value");
        return v;
    }

private:
    static constexpr int maxDepth = 64;

    // The position counts from 1 and is where reading stood when the error was noticed: for a
    // malformed number that is just past it, not at its start.
    Error fail(const std::string& what) const {
        return Error{"", 0, "character " + std::to_string(at_ + 1) + ": " + what};
    }

    void skipBlanks() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' ||
                                      text_[at_] == '\r' || text_[at_] == '\n'))
            ++at_;
    }

    // Moves on only when the whole word matches, so a failed take leaves the position for the next
    // attempt. It does not look at what follows the word: "nullx" is taken as null, and the x is
    // then refused by the caller, which expects a separator or the end.
    bool take(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }

    // The outermost value has depth 0 and each list or record passes depth + 1 to its contents, so
    // depth 64 is still read and 65 is refused before anything is recursed into.
    Result<Value> value(int depth) {
        if (depth > maxDepth) return fail("values nested more than 64 deep");
        skipBlanks();
        if (at_ >= text_.size()) return fail("a value is missing");
        const char c = text_[at_];
        if (c == '{') return record(depth);
        if (c == '[') return list(depth);
        if (c == '"') {
            Result<std::string> s = string();
            if (!s) return s.error();
            return Value(std::move(*s));
        }
        if (take("null")) return Value();
        if (take("true")) return Value(true);
        if (take("false")) return Value(false);
        if (take("NaN")) return Value(std::numeric_limits<double>::quiet_NaN());
        if (take("Infinity")) return Value(std::numeric_limits<double>::infinity());
        // Has to be tried before number(), which would take the minus sign alone and report an
        // error.
        if (take("-Infinity")) return Value(-std::numeric_limits<double>::infinity());
        return number();
    }

    // Gathers every character that could belong to a number, then lets from_chars judge the run.
    // It must use up the whole run, so "1-2" or "1e" is refused with its full text in the message
    // instead of being read as 1.
    Result<Value> number() {
        const std::size_t start = at_;
        if (at_ < text_.size() && text_[at_] == '-') ++at_;
        while (at_ < text_.size() && (std::isdigit(static_cast<unsigned char>(text_[at_])) ||
                                      text_[at_] == '.' || text_[at_] == 'e' || text_[at_] == 'E' ||
                                      text_[at_] == '+' || (text_[at_] == '-' && at_ > start)))
            ++at_;
        const char* first = text_.data() + start;
        const char* last = text_.data() + at_;
        if (first == last || (last - first == 1 && *first == '-')) return fail("not a JSON value");
        // A whole number is one with neither point nor exponent, as json() writes it.
        long long whole = 0;
        // A whole number too large for long long fails here and is read as a real below:
        // 9223372036854775808 comes back as a Real.
        if (const auto [end, ec] = std::from_chars(first, last, whole);
            ec == std::errc() && end == last)
            return Value(whole);
        double v = 0.0;
        const auto [end, ec] = std::from_chars(first, last, v);
        if (ec != std::errc() || end != last)
            return fail("\"" + std::string(first, last) + "\" is not a number");
        return Value(v);
    }

    // Expects the position on the opening quote and leaves it just past the closing one. A text
    // that ends early, even right after a backslash, reaches the error at the bottom.
    Result<std::string> string() {
        ++at_;  // the opening quote
        std::string out;
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"') return out;
            if (static_cast<unsigned char>(c) < 0x20) return fail("a control character in a text");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= text_.size()) break;
            const char e = text_[at_++];
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    out += e;
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    unsigned code = 0;
                    const char* first = text_.data() + at_;
                    // Never looks past the end of the text. With fewer than four characters left,
                    // or a character that is not hexadecimal among them, end falls short of first
                    // + 4 and the escape is refused.
                    const char* last = first + std::min<std::size_t>(4, text_.size() - at_);
                    const auto [end, ec] = std::from_chars(first, last, code, 16);
                    if (ec != std::errc() || end != first + 4)
                        return fail("\\u needs four hexadecimal digits");
                    at_ += 4;
                    appendUtf8(out, code);
                    break;
                }
                default:
                    return fail(std::string("unknown escape \\") + e);
            }
        }
        return fail("a text without its closing quote");
    }

    /// A code point of \u as UTF-8; the surrogate halves of a pair are kept
    /// as they stand, which the log's own texts (bytes below 0x20) never need.
    static void appendUtf8(std::string& out, unsigned code) {
        // Four hexadecimal digits reach at most 0xFFFF, so three bytes are enough. For example
        // 0xE9 gives C3 A9, and 0x20AC gives E2 82 AC.
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    // The empty list is settled before the loop, because inside it a value must follow; that is
    // also why "[1,]" is an error.
    Result<Value> list(int depth) {
        ++at_;
        Value::List items;
        skipBlanks();
        if (take("]")) return Value(std::move(items));
        while (true) {
            Result<Value> item = value(depth + 1);
            if (!item) return item;
            items.push_back(std::move(*item));
            skipBlanks();
            if (take("]")) return Value(std::move(items));
            if (!take(",")) return fail("expected , or ] in a list");
        }
    }

    // Fields keep the order of the text, and a repeated name is kept as a further field; looking
    // it up by name then finds the first.
    Result<Value> record(int depth) {
        ++at_;
        Value::Record fields;
        skipBlanks();
        if (take("}")) return Value(std::move(fields));
        while (true) {
            skipBlanks();
            if (at_ >= text_.size() || text_[at_] != '"') return fail("expected a field name");
            Result<std::string> name = string();
            if (!name) return name.error();
            skipBlanks();
            if (!take(":")) return fail("expected : after a field name");
            Result<Value> v = value(depth + 1);
            if (!v) return v;
            fields.push_back({std::move(*name), std::move(*v)});
            skipBlanks();
            if (take("}")) return Value(std::move(fields));
            if (!take(",")) return fail("expected , or } in a record");
        }
    }

    std::string_view text_;
    // Never exceeds text_.size(), which take() relies on: substr throws when it starts past the
    // end.
    std::size_t at_ = 0;
};

}  // namespace

Value::Value(const char* v) {
    if (v) data_ = std::string(v);
}

// Handle 0 is a real handle, written as "thruster 0"; only negative ids leave the value null.
Value::Value(const HandleRef& h) {
    if (h.id >= 0) data_ = std::string(h.kind) + " " + std::to_string(h.id);
}

bool Value::isVector() const {
    if (kind() != Kind::List) return false;
    const List& list = std::get<List>(data_);
    return list.size() == 3 && list[0].isNumber() && list[1].isNumber() && list[2].isNumber();
}

std::string Value::wrongKindText(const char* wanted) const {
    return std::string("the value ") + json() + " is " + kindName(kind()) + ", not " + wanted;
}

// Kinds are compared first, so the whole number 1 differs from the real 1.0. Lists and records
// compare item by item through this same operator, which lets a NaN inside them equal a NaN too;
// field order counts.
bool operator==(const Value& a, const Value& b) {
    if (a.kind() != b.kind()) return false;
    if (a.kind() == Value::Kind::Real) {
        const double x = std::get<double>(a.data_), y = std::get<double>(b.data_);
        return x == y || (std::isnan(x) && std::isnan(y));
    }
    return a.data_ == b.data_;
}

// The std::get calls cannot throw, because kind() is the variant's index: the order of Kind and
// that of the variant's types must stay the same.
void Value::appendJson(std::string& out) const {
    switch (kind()) {
        case Kind::Null:
            out += "null";
            return;
        case Kind::Bool:
            out += std::get<bool>(data_) ? "true" : "false";
            return;
        case Kind::Integer:
            out += std::to_string(std::get<long long>(data_));
            return;
        case Kind::Real:
            appendReal(out, std::get<double>(data_));
            return;
        case Kind::Text:
            appendQuoted(out, std::get<std::string>(data_));
            return;
        case Kind::List: {
            out += '[';
            const char* separator = "";
            for (const Value& item : std::get<List>(data_)) {
                out += separator;
                item.appendJson(out);
                separator = ",";
            }
            out += ']';
            return;
        }
        case Kind::Record: {
            out += '{';
            const char* separator = "";
            for (const Field& f : std::get<Record>(data_)) {
                out += separator;
                appendQuoted(out, f.name);
                out += ':';
                f.value.appendJson(out);
                separator = ",";
            }
            out += '}';
            return;
        }
    }
}

std::string Value::json() const {
    std::string out;
    appendJson(out);
    return out;
}

Result<Value> Value::parse(std::string_view json) {
    return Parser(json).document();
}

std::ostream& operator<<(std::ostream& out, const Value& value) {
    return out << value.json();
}

}  // namespace sim
