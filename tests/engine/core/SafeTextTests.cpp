// Text from outside the program quoted for a message: nothing in it can act on a terminal,
// and nothing makes the message long.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/SafeText.h"

namespace {

using engine::SafeText;

TEST(SafeTextTest, ControlBytesAreEscapedPrintableTextKeptAndLongTextCut) {
    struct Case {
        std::string text;
        std::size_t shown;
        std::string quoted;
    };
    const Case cases[] = {
        {"jump", 64, "'jump'"},
        {std::string("a\0b", 3), 64, "'a\\x00b'"},
        {"\x1b[2J\x07", 64, "'\\x1b[2J\\x07'"},
        {"tab\there\nand\rback\\slash", 64, "'tab\\there\\nand\\rback\\\\slash'"},
        {"\x7f", 64, "'\\x7f'"},
        {"Écran du tir", 64, "'Écran du tir'"},             // UTF-8 kept
        {"\xc2\x9b" "31m", 64, "'\\xc2\\x9b31m'"},          // U+009B, a C1 control
        {"\xff\xfe", 64, "'\\xff\\xfe'"},                   // not UTF-8
        {"\xc0\xaf", 64, "'\\xc0\\xaf'"},                   // an overlong form
        {std::string(100, 'a'), 8, "'aaaaaaaa...' (100 bytes)"},
        {"aaaaaaaÉ", 8, "'aaaaaaa...' (9 bytes)"},          // a character cut in two is left out
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quoted);
        EXPECT_EQ(SafeText::Quote(c.text, c.shown), c.quoted);
    }
    EXPECT_LT(SafeText::Quote(std::string(10'000'000, 'x')).size(), 100u);
}

}  // namespace
