/*
 * Checks Numbers::FromCharsFallback against fixed expectations and against Numbers::ParseDouble.
 * The table test sends each text through both readers and compares error code, end pointer and
 * value. The second test covers infinities, NaN and overflow on the fallback alone, since those
 * need classification or a preset value rather than a table entry.
 */
#include "engine/core/Numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>

namespace engine {
namespace {

struct Case {
    std::string_view text;
    bool ok;               // accepted at all
    // An exponent counts only with digits after it: "2.5e+2x" reads 6 characters and stops at the
    // x, while "1e+" reads 1 and leaves "e+" behind.
    std::size_t consumed;  // characters read when accepted
    double value;          // when accepted and finite
};

// The fallback must read what std::from_chars reads (the desktop library's is the reference
// here), stop where it stops and refuse what it refuses.
constexpr Case Cases[] = {
    {"0", true, 1, 0.0},        {"-2.5", true, 4, -2.5},       {"1e3", true, 3, 1000.0},
    {"1E-2", true, 4, 0.01},    {".5", true, 2, 0.5},          {"5.", true, 2, 5.0},
    {"12abc", true, 2, 12.0},   {"1e", true, 1, 1.0},          {"1e+", true, 1, 1.0},
    {"2.5e+2x", true, 6, 250.0}, {"0x10", true, 1, 0.0},       {"1,5", true, 1, 1.0},
    {"", false, 0, 0.0},        {"+1", false, 0, 0.0},         {" 1", false, 0, 0.0},
    {"-", false, 0, 0.0},       {".", false, 0, 0.0},          {"e5", false, 0, 0.0},
    {"abc", false, 0, 0.0},
};

TEST(NumbersFallback, ReadsAndRefusesWhatTheLibrarysFromCharsDoes) {
    for (const Case& c : Cases) {
        SCOPED_TRACE(std::string("text '") + std::string(c.text) + "'");
        const char* first = c.text.data();
        const char* last = first + c.text.size();
        // No row expects -7, so finding it afterwards shows that a refusal wrote nothing.
        double fallback = -7.0;
        const std::from_chars_result ours = Numbers::FromCharsFallback(first, last, fallback);
        EXPECT_EQ(ours.ec == std::errc(), c.ok);
        if (c.ok) {
            EXPECT_EQ(static_cast<std::size_t>(ours.ptr - first), c.consumed);
            EXPECT_DOUBLE_EQ(fallback, c.value);
        } else {
            EXPECT_EQ(ours.ptr, first) << "a refusal reads nothing";
            EXPECT_EQ(fallback, -7.0) << "a refusal leaves the value alone";
        }
        double library = -7.0;
        const std::from_chars_result theirs = Numbers::ParseDouble(first, last, library);
        // Compared for refused texts too, so both readers must give the same error and the same
        // end pointer, not merely both fail.
        EXPECT_EQ(theirs.ec, ours.ec);
        EXPECT_EQ(theirs.ptr, ours.ptr);
        if (c.ok) {
            EXPECT_DOUBLE_EQ(library, fallback);
        }
    }
}

TEST(NumbersFallback, InfinityNanAndOutOfRangeAsFromChars) {
    const auto read = [](std::string_view text, double& out) {
        return Numbers::FromCharsFallback(text.data(), text.data() + text.size(), out);
    };
    double value = 0.0;
    EXPECT_EQ(read("inf", value).ec, std::errc());
    EXPECT_TRUE(std::isinf(value) && value > 0);
    EXPECT_EQ(read("-Infinity", value).ec, std::errc());
    EXPECT_TRUE(std::isinf(value) && value < 0);
    EXPECT_EQ(read("nan", value).ec, std::errc());
    EXPECT_TRUE(std::isnan(value));
    // The value still holds the NaN read above, which equals nothing, itself included; a plain
    // number is needed to show that the overflow left it unchanged.
    value = 3.0;
    EXPECT_EQ(read("1e999", value).ec, std::errc::result_out_of_range);
    EXPECT_EQ(value, 3.0) << "out of range leaves the value alone, as from_chars does";
}

}  // namespace
}  // namespace engine
