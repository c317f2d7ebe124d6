// A build date as the simulator's module versions count it.
#pragma once

#include <cstring>

namespace module_date {

/// "Mmm dd yyyy" (as __DATE__ writes it) as (yyyy mod 100) * 10000 +
/// month * 100 + day; 0 when the text is no such date.
inline int toInt(const char* date) {
    static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (!date || std::strlen(date) < 11) return 0;
    int month = 0;
    for (int m = 0; m < 12; ++m)
        if (std::strncmp(date, months[m], 3) == 0) month = m + 1;
    const auto digit = [&](int i) {
        const char c = date[i];
        return c == ' ' ? 0 : (c >= '0' && c <= '9' ? c - '0' : -100);
    };
    const int day = digit(4) * 10 + digit(5);
    const int year = digit(7) * 1000 + digit(8) * 100 + digit(9) * 10 + digit(10);
    return month > 0 && day > 0 && year >= 0 ? (year % 100) * 10000 + month * 100 + day : 0;
}

}  // namespace module_date
