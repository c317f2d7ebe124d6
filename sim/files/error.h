// Errors as values: what went wrong, where, and what to do.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace sim {

struct Error {
    std::string file;  // empty when the problem is not in a file
    int line = 0;      // 1-based; 0 when it concerns the whole file
    std::string message;

    /// "file:line: message", the one line a user sees.
    std::string text() const {
        std::string out;
        if (!file.empty()) {
            out.append(file);
            if (line > 0) out.append(":").append(std::to_string(line));
            out.append(": ");
        }
        return out.append(message);
    }
};

/// A value or the error that prevented it.
template <class T>
class Result {
public:
    Result(T value) : v_(std::move(value)) {}
    Result(Error error) : v_(std::move(error)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<0>(v_); }
    const T& value() const { return std::get<0>(v_); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    const Error& error() const { return std::get<1>(v_); }

private:
    std::variant<T, Error> v_;
};

struct Ok {};
using Status = Result<Ok>;

}  // namespace sim
