// The values the call log holds: a call's arguments and its result, typed.
// They are the values of JSON, with whole numbers kept apart from reals, so
// that a log written as JSON lines reads back into the same values.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "error.h"
#include "orbiter_types.h"

namespace sim {

/// A handle of the host, as the host names it ("thruster 2"); id -1 is a
/// null or unknown handle.
struct HandleRef {
    const char* kind;
    int id;
};

struct Field;

class Value {
public:
    enum class Kind { Null, Bool, Integer, Real, Text, List, Record };
    using List = std::vector<Value>;
    using Record = std::vector<Field>;

    Value() = default;
    Value(std::nullptr_t);
    Value(bool v);
    Value(int v);
    Value(unsigned v);
    Value(long v);
    Value(unsigned long v);
    Value(long long v);
    Value(double v);
    /// A null pointer is null: the text a call was given, or none.
    Value(const char* v);
    /// Any other pointer is no value: record what it points to.
    template <class T>
    Value(const T*) = delete;
    Value(std::string_view v);
    Value(std::string v);
    /// A vector is the list of its three components.
    Value(const VECTOR3& v);
    /// A handle is its name, "thruster 2"; null for none.
    Value(const HandleRef& h);
    Value(List items);
    Value(Record fields);

    Kind kind() const { return static_cast<Kind>(data_.index()); }
    bool isNull() const { return kind() == Kind::Null; }
    bool isNumber() const { return kind() == Kind::Integer || kind() == Kind::Real; }
    /// A list of three numbers.
    bool isVector() const;

    // What a test reads; each throws std::logic_error, which names the value,
    // when the value is of another kind. They are defined in this header, so
    // that what they throw is thrown in the reader's own module (a Windows
    // test program cannot catch what the host's DLL throws).
    bool boolean() const;
    long long integer() const;
    /// A real, or a whole number as a real.
    double real() const;
    const std::string& text() const;
    const List& items() const;
    const Record& fields() const;
    /// A field of a record; throws when there is none of that name.
    const Value& operator[](std::string_view name) const;
    const Value& operator[](std::size_t index) const;
    /// A list of three numbers as a vector.
    VECTOR3 vector() const;

    /// Equal in kind and value; a NaN equals a NaN, so that a value read
    /// back from its text equals the value written.
    friend bool operator==(const Value& a, const Value& b);

    /// The JSON text: reals always with a point or an exponent ("1.0",
    /// "1e+300"), the shortest text that reads back as the same double;
    /// NaN and the infinities as the bare words NaN, Infinity, -Infinity.
    std::string json() const;
    void appendJson(std::string& out) const;
    /// A value from its JSON text, as json() writes it; an error says at which
    /// character the text goes wrong.
    static Result<Value> parse(std::string_view json);

private:
    std::string wrongKindText(const char* wanted) const;
    [[noreturn]] void wrongKind(const char* wanted) const;

    std::variant<std::monostate, bool, long long, double, std::string, List, Record> data_;
};

struct Field {
    std::string name;
    Value value;
    bool operator==(const Field&) const = default;
};

// Defined once Field is complete: the variant holds a list of them.

inline Value::Value(std::nullptr_t) {}
inline Value::Value(bool v) : data_(v) {}
inline Value::Value(int v) : data_(static_cast<long long>(v)) {}
inline Value::Value(unsigned v) : data_(static_cast<long long>(v)) {}
inline Value::Value(long v) : data_(static_cast<long long>(v)) {}
inline Value::Value(unsigned long v) : data_(static_cast<long long>(v)) {}
inline Value::Value(long long v) : data_(v) {}
inline Value::Value(double v) : data_(v) {}
inline Value::Value(std::string_view v) : data_(std::string(v)) {}
inline Value::Value(std::string v) : data_(std::move(v)) {}
inline Value::Value(const VECTOR3& v) : data_(List{v.x, v.y, v.z}) {}
inline Value::Value(List items) : data_(std::move(items)) {}
inline Value::Value(Record fields) : data_(std::move(fields)) {}

inline void Value::wrongKind(const char* wanted) const {
    throw std::logic_error(wrongKindText(wanted));
}

inline bool Value::boolean() const {
    if (kind() != Kind::Bool) wrongKind("a truth value");
    return std::get<bool>(data_);
}

inline long long Value::integer() const {
    if (kind() != Kind::Integer) wrongKind("a whole number");
    return std::get<long long>(data_);
}

inline double Value::real() const {
    if (kind() == Kind::Integer) return static_cast<double>(std::get<long long>(data_));
    if (kind() != Kind::Real) wrongKind("a number");
    return std::get<double>(data_);
}

inline const std::string& Value::text() const {
    if (kind() != Kind::Text) wrongKind("a text");
    return std::get<std::string>(data_);
}

inline const Value::List& Value::items() const {
    if (kind() != Kind::List) wrongKind("a list");
    return std::get<List>(data_);
}

inline const Value::Record& Value::fields() const {
    if (kind() != Kind::Record) wrongKind("a record");
    return std::get<Record>(data_);
}

inline const Value& Value::operator[](std::string_view name) const {
    for (const Field& f : fields())
        if (f.name == name) return f.value;
    throw std::logic_error("the record " + json() + " has no field \"" + std::string(name) + "\"");
}

inline const Value& Value::operator[](std::size_t index) const {
    const List& list = items();
    if (index >= list.size())
        throw std::logic_error("the list " + json() + " has no item " + std::to_string(index));
    return list[index];
}

inline VECTOR3 Value::vector() const {
    if (!isVector()) wrongKind("a vector of three numbers");
    const List& list = std::get<List>(data_);
    return {list[0].real(), list[1].real(), list[2].real()};
}

/// The value's JSON text, for test messages.
std::ostream& operator<<(std::ostream& out, const Value& value);

/// Appends a text as a JSON string, quoted and escaped.
void appendQuoted(std::string& out, std::string_view s);

}  // namespace sim
