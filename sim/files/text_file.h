// Reading the host's text files: whole-file reads, line splitting and the
// lexical rules that scenarios, class configs and meshes share.
#pragma once

#include <charconv>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "error.h"

namespace sim::text {

/// What a file that is not there gives; `what` names the kind of file.
inline Error missingFile(const std::filesystem::path& file, const char* what) {
    return Error{file.string(), 0,
                 std::string("no such ") + what + " file; check the name and the folder"};
}

/// The whole file; `what` names the kind of file for the message ("scenario").
inline Result<std::string> readFile(const std::filesystem::path& file, const char* what) {
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (!std::filesystem::exists(status)) return missingFile(file, what);
    if (std::filesystem::is_directory(status))
        return Error{file.string(), 0, std::string("is a folder, not a ") + what + " file"};
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    if (in) bytes << in.rdbuf();
    if (!in || in.bad())
        return Error{file.string(), 0,
                     std::string("cannot read the ") + what + " file; check its permissions"};
    return bytes.str();
}

/// The lines of a text: '\n' ends a line, a trailing '\r' (Windows line ends)
/// is dropped, as is a UTF-8 byte-order mark at the start. A control
/// character anywhere else means the file is not text. The views point into
/// `text`.
inline Result<std::vector<std::string_view>> splitLines(std::string_view text,
                                                        const std::string& file) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        const int number = static_cast<int>(lines.size()) + 1;
        for (std::size_t col = 0; col < line.size(); ++col) {
            const auto c = static_cast<unsigned char>(line[col]);
            if (c == '\r')
                return Error{file, number,
                             "carriage return inside a line (old Mac line ends?); save the file "
                             "with Unix or Windows line ends"};
            if ((c < 0x20 && c != '\t') || c == 0x7F) {
                static constexpr char hex[] = "0123456789abcdef";
                return Error{file, number,
                             std::string("binary data (byte 0x") + hex[c >> 4] + hex[c & 15] +
                                 " in column " + std::to_string(col + 1) +
                                 "); this is not a text file"};
            }
        }
        lines.push_back(line);
    }
    return lines;
}

inline std::string_view trim(std::string_view s) {
    const std::size_t first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

/// The line without its comment (from ';' on), trimmed.
inline std::string_view content(std::string_view line) {
    return trim(line.substr(0, line.find(';')));
}

inline char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = lower(c);
    return out;
}

inline bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

/// The simulator's key rule: the line starts with the key, compared without
/// regard to case over the key's length.
inline bool hasKey(std::string_view line, std::string_view key) {
    return line.size() >= key.size() && iequals(line.substr(0, key.size()), key);
}

/// What follows the key, trimmed.
inline std::string_view afterKey(std::string_view line, std::string_view key) {
    return trim(line.substr(key.size()));
}

/// The blank-separated words of a line.
inline std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    while (true) {
        const std::size_t first = s.find_first_not_of(" \t");
        if (first == std::string_view::npos) return out;
        s.remove_prefix(first);
        const std::size_t end = s.find_first_of(" \t");
        out.push_back(s.substr(0, end));
        if (end == std::string_view::npos) return out;
        s.remove_prefix(end);
    }
}

/// A finite number filling the whole word (a leading '+' allowed).
inline std::optional<double> toNumber(std::string_view s) {
    if (s.starts_with('+')) s.remove_prefix(1);
    double value = 0.0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

/// A whole number filling the whole word, in the range of T.
template <class T = int>
std::optional<T> toInt(std::string_view s, int base = 10) {
    if (s.starts_with('+')) s.remove_prefix(1);
    T value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, base);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

/// A line or word as a message quotes it: in quotes, shortened when long.
inline std::string inQuotes(std::string_view s) {
    constexpr std::size_t longest = 40;
    if (s.size() <= longest) return "'" + std::string(s) + "'";
    return "'" + std::string(s.substr(0, longest)) + "...'";
}

}  // namespace sim::text
