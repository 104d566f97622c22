/*
 * Rewrites arbitrary bytes as printable text in one left-to-right pass. Escape handles ASCII
 * itself and asks SequenceLength about a byte from 0x80 up, copying a valid character whole unless
 * it is a C1 control, and spelling the rest in hex through AppendHex. Quote wraps that result and
 * adds the full length. The limit counts input bytes, so the output can be longer than it.
 */
#include "engine/core/SafeText.h"

#include <cstdint>
#include <cstdio>

namespace engine {

namespace {

/// Length of the valid UTF-8 sequence starting at `at` (2 to 4), or 0 when there is none.
std::size_t SequenceLength(std::string_view text, std::size_t at, std::uint32_t& code) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    // Leads 0xC0 and 0xC1 could only start overlong forms, so they match no range here; a stray
    // continuation byte (0x80 to 0xBF) ends in the same 0.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0u) != 0x80u) return 0;
        // Each continuation byte adds six bits: C3 A9 starts as 0x03 and becomes (0x03 << 6) |
        // 0x29 = 0xE9.
        code = (code << 6) | (byte(at + i) & 0x3Fu);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
        (code >= 0xD800 && code <= 0xDFFF)) {
        return 0;
    }
    return length;
}

void AppendHex(std::string& out, unsigned char c) {
    char text[5];
    std::snprintf(text, sizeof text, "\\x%02x", static_cast<unsigned>(c));
    out += text;
}

}  // namespace

std::string SafeText::Escape(std::string_view text, std::size_t shown) {
    std::string out;
    std::size_t at = 0;
    while (at < text.size() && at < shown) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c < 0x80) {
            switch (c) {
                case '\n': out += "\\n"; break;
                case '\t': out += "\\t"; break;
                case '\r': out += "\\r"; break;
                case '\\': out += "\\\\"; break;
                default:
                    if (c < 0x20 || c == 0x7F) AppendHex(out, c);
                    else out += static_cast<char>(c);
            }
            ++at;
            continue;
        }
        std::uint32_t code = 0;
        const std::size_t length = SequenceLength(text, at, code);
        if (length == 0 || at + length > shown) {
            if (length != 0) break;  // a character cut in two is left out whole
            // Only this one byte is consumed, so a stray lead byte does not swallow the readable
            // text after it.
            AppendHex(out, c);
            ++at;
            continue;
        }
        if (code >= 0x80 && code <= 0x9F) {
            // C1 controls (U+009B acts as an escape sequence's start on some terminals).
            for (std::size_t i = 0; i < length; ++i) AppendHex(out, static_cast<unsigned char>(text[at + i]));
        } else {
            out.append(text.substr(at, length));
        }
        at += length;
    }
    if (at < text.size()) out += "...";
    return out;
}

std::string SafeText::Quote(std::string_view text, std::size_t shown) {
    std::string out = "'" + Escape(text, shown) + "'";
    // Agrees with Escape's dots: text of at most `shown` bytes is read to its end, since no valid
    // character in it can cross the limit.
    if (text.size() > shown) out += " (" + std::to_string(text.size()) + " bytes)";
    return out;
}

}  // namespace engine
