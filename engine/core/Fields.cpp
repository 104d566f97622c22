/*
 * Turns authored JSON into floats and colours, and supplies the wording for error messages.
 * Readers check a value's shape first and hand any mismatch to the reader's Fail, which throws, so
 * the code after a check can rely on it. A colour list goes through the same float reading as
 * vectors, which keeps its range checks and messages the same.
 */
#include "engine/core/Fields.h"

#include <cstdio>

#include <cctype>
#include <limits>

namespace engine {

std::string JsonKind(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::null: return "null";
        case nlohmann::json::value_t::boolean: return "a boolean";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned: return "a whole number";
        case nlohmann::json::value_t::number_float: return "a number";
        case nlohmann::json::value_t::string: return "a string";
        case nlohmann::json::value_t::array: return "a list";
        case nlohmann::json::value_t::object: return "a dictionary";
        case nlohmann::json::value_t::binary: return "binary data";
        case nlohmann::json::value_t::discarded: return "nothing";
    }
    return "something else";
}

// %g keeps six significant digits, so 0.5 stays "0.5" and 1234567 becomes "1.23457e+06"; the
// result is for messages, not for reading back.
std::string detail::NumberText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The list must have exactly `count` elements, and `out` needs room for that many. Elements are
// written as they pass, so a failure at index 2 leaves 0 and 1 already changed.
void detail::ReadFloats(const nlohmann::json& value, float* out, int count, FieldReader& reader) {
    if (!value.is_array() || value.size() != static_cast<std::size_t>(count)) {
        reader.Fail("expected a list of " + std::to_string(count) + " numbers, found " +
                    (value.is_array() ? "a list of " + std::to_string(value.size()) : JsonKind(value)));
    }
    for (int i = 0; i < count; ++i) {
        const auto& element = value[static_cast<std::size_t>(i)];
        if (!element.is_number()) reader.Fail("element " + std::to_string(i) + " is " + JsonKind(element) + ", not a number");
        const double number = element.get<double>();
        // Written as a negated range so that NaN, which fails every comparison, is refused too.
        if (!(number >= -static_cast<double>(std::numeric_limits<float>::max()) &&
              number <= static_cast<double>(std::numeric_limits<float>::max()))) {
            reader.Fail("element " + std::to_string(i) + " is out of range");
        }
        out[i] = static_cast<float>(number);
    }
}

void FieldTraits<Color>::Read(const nlohmann::json& j, Color& v, FieldReader& r) {
    if (j.is_string()) {
        const std::string text = j.get<std::string>();
        // Reads two hex digits starting at `at` and scales them to 0 to 1: "80" gives 8 * 16 + 0 =
        // 128, then 128 / 255, about 0.502.
        auto hex = [&](std::size_t at) -> float {
            int value = 0;
            for (std::size_t i = at; i < at + 2; ++i) {
                const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
                const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
                if (digit < 0) r.Fail("'" + text + "' is not a colour like #RRGGBB or #RRGGBBAA");
                value = value * 16 + digit;
            }
            return static_cast<float>(value) / 255.0f;
        };
        // The length is settled before any character is read, so the indexes used by hex stay
        // inside the text.
        if (text.size() != 7 && text.size() != 9) r.Fail("'" + text + "' is not a colour like #RRGGBB or #RRGGBBAA");
        if (text[0] != '#') r.Fail("'" + text + "' is not a colour like #RRGGBB or #RRGGBBAA");
        v = {hex(1), hex(3), hex(5), text.size() == 9 ? hex(7) : 1.0f};
        return;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) {
        r.Fail("expected a colour as [r, g, b], [r, g, b, a] or \"#RRGGBB\", found " + JsonKind(j));
    }
    // Starting from ones leaves alpha at 1 when the list has three numbers.
    float channels[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    detail::ReadFloats(j, channels, static_cast<int>(j.size()), r);
    v = {channels[0], channels[1], channels[2], channels[3]};
}

}  // namespace engine
