#include "engine/core/Numbers.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace engine {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

/// Length of the longest prefix of [first, last) that from_chars' general format accepts:
/// [-] (digits [. digits] | . digits) [(e|E) [+|-] digits], or [-] inf / infinity / nan.
std::size_t AcceptedLength(const char* first, const char* last) {
    const char* p = first;
    if (p != last && *p == '-') ++p;
    const auto matchWord = [&](const char* word) {
        const std::size_t n = std::strlen(word);
        if (static_cast<std::size_t>(last - p) < n) return false;
        for (std::size_t i = 0; i < n; ++i) {
            const char c = p[i];
            if ((c | 0x20) != word[i]) return false;
        }
        return true;
    };
    if (matchWord("infinity")) return static_cast<std::size_t>(p + 8 - first);
    if (matchWord("inf")) return static_cast<std::size_t>(p + 3 - first);
    if (matchWord("nan")) return static_cast<std::size_t>(p + 3 - first);
    const char* digitsStart = p;
    while (p != last && IsDigit(*p)) ++p;
    bool any = p != digitsStart;
    if (p != last && *p == '.') {
        const char* afterPoint = p + 1;
        const char* q = afterPoint;
        while (q != last && IsDigit(*q)) ++q;
        if (any || q != afterPoint) {
            any = true;
            p = q;
        }
    }
    if (!any) return 0;
    if (p != last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q != last && (*q == '+' || *q == '-')) ++q;
        const char* expStart = q;
        while (q != last && IsDigit(*q)) ++q;
        if (q != expStart) p = q;
    }
    return static_cast<std::size_t>(p - first);
}

}  // namespace

std::from_chars_result Numbers::ParseDouble(const char* first, const char* last, double& out) {
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 170000
    return FromCharsFallback(first, last, out);  // the library declares it deleted
#else
    return std::from_chars(first, last, out);
#endif
}

std::from_chars_result Numbers::FromCharsFallback(const char* first, const char* last, double& out) {
    const std::size_t length = AcceptedLength(first, last);
    if (length == 0) return {first, std::errc::invalid_argument};
    // strtod reads the same text once it is known to be in from_chars' form; its decimal point
    // follows the C locale, which the game never changes, and a '.' is all the form allows.
    const std::string text(first, length);
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE) return {stop, std::errc::result_out_of_range};
    out = value;
    return {stop, std::errc()};
}

}  // namespace engine
