// The font atlas: glyphs drawn once per size into the shared atlas, measures that grow
// with the size, kerning, and UTF-8 decoding that survives bad bytes.

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "engine/render/FontAtlas.h"

namespace engine {
namespace {

std::string FontPath() { return std::string(LONGSHOT_TEST_SOURCE_DIR) + "/../content/fonts/DejaVuSans.ttf"; }

TEST(FontAtlas, GlyphIsDrawnOnceAndThenLookedUp) {
    auto font = FontAtlas::Load(FontPath());
    const unsigned before = font->Version();
    // The version rises when a glyph is drawn, which is how the test tells drawing from looking
    // up. The second request must return the very same object.
    const FontAtlas::Glyph& a = font->GetGlyph(U'A', 20);
    EXPECT_GT(font->Version(), before);
    const unsigned after = font->Version();
    const FontAtlas::Glyph& again = font->GetGlyph(U'A', 20);
    EXPECT_EQ(&a, &again);
    EXPECT_EQ(font->Version(), after) << "no second drawing";
    // The bitmap's pixels are ink in the atlas where the glyph says.
    ASSERT_GT(a.width, 0);
    ASSERT_GT(a.height, 0);
    int ink = 0;
    // Turns the texture coordinate back into a pixel column. The added half rounds to the nearest,
    // since a product such as 36.9999 would otherwise be cut to 36.
    const int x0 = static_cast<int>(a.u0 * FontAtlas::AtlasSize + 0.5f);
    // v1, not v0, belongs to the glyph's top row, and the rows in Pixels run downwards from it.
    const int top = static_cast<int>(a.v1 * FontAtlas::AtlasSize + 0.5f);
    for (int y = top; y < top + a.height; ++y) {
        for (int x = x0; x < x0 + a.width; ++x) ink += font->Pixels()[static_cast<std::size_t>(y) * FontAtlas::AtlasSize + x] > 128;
    }
    // A fifth is a loose lower bound, since much of an A's box is empty. An empty or misplaced
    // rectangle still falls short of it.
    EXPECT_GT(ink, a.width * a.height / 5);
}

TEST(FontAtlas, MeasuresScaleWithThePixelSize) {
    auto font = FontAtlas::Load(FontPath());
    const float small = font->MeasureLine("Level 10", 16);
    const float large = font->MeasureLine("Level 10", 32);
    EXPECT_GT(small, 30.0f);
    // Not exactly 2, as measures at different sizes need not scale perfectly.
    EXPECT_NEAR(large / small, 2.0f, 0.1f);
    const FontAtlas::LineMetrics m = font->Metrics(32);
    EXPECT_GT(m.ascent, 20.0f);
    EXPECT_LT(m.descent, 0.0f);
    EXPECT_NEAR(m.LineHeight(), 32.0f * 1.16f, 3.0f);  // DejaVu's line is about 1.16 em
    EXPECT_EQ(font->MeasureLine("", 32), 0.0f);
    EXPECT_EQ(FontAtlas::ClampPixelSize(1), FontAtlas::MinPixelSize);
    EXPECT_EQ(FontAtlas::ClampPixelSize(1000), FontAtlas::MaxPixelSize);
}

TEST(FontAtlas, KerningPullsPairsTogether) {
    auto font = FontAtlas::Load(FontPath());
    EXPECT_LT(font->Kerning(U'A', U'V', 40), 0.0f);
    // The measured line must include the kerning, so it is shorter than the two advances added
    // together.
    EXPECT_LT(font->MeasureLine("AV", 40), font->GetGlyph(U'A', 40).advance + font->GetGlyph(U'V', 40).advance);
}

TEST(FontAtlas, FullAtlasStartsOverAndKeepsWorking) {
    auto font = FontAtlas::Load(FontPath());
    const unsigned generation = font->Generation();
    // The code points differ because a repeated one would be looked up and take no new space.
    for (char32_t c = 0x4E00; c < 0x4E00 + 40; ++c) font->GetGlyph(c, FontAtlas::MaxPixelSize);  // missing-glyph boxes
    for (char32_t c = U'A'; c <= U'Z'; ++c) font->GetGlyph(c, FontAtlas::MaxPixelSize);
    EXPECT_GT(font->Generation(), generation) << "40 large boxes and a large alphabet overflow one atlas";
    // A small glyph after the restart shows that the atlas still accepts drawings.
    EXPECT_GT(font->GetGlyph(U'Q', 20).width, 0);
}

TEST(FontAtlas, Utf8DecodesAndBadBytesBecomeReplacementCharacters) {
    struct Case {
        std::string bytes;
        std::u32string expected;
    };
    // A hex escape runs on for as long as hex digits follow, so the letter after one must not be a
    // to f. That holds for the t and z used here. A sequence cut short gives one replacement for
    // each of its bytes, and a missing continuation does not swallow the z.
    const Case cases[] = {
        {"ab", U"ab"},
        {"\xC3\xA9t\xC3\xA9", U"\u00E9t\u00E9"},
        {"\xE2\x82\xAC", U"\u20AC"},
        {"\xF0\x9F\x8E\xAF", U"\U0001F3AF"},
        {"\xFFz", U"\uFFFDz"},
        {"\xE2\x82", U"\uFFFD\uFFFD"},  // cut short
        {"\xC3z", U"\uFFFDz"},          // continuation missing
    };
    for (const Case& c : cases) {
        std::u32string decoded;
        // NextCodepoint moves i itself, so the loop has no increment. It must advance even on a
        // bad byte, or the loop would never end.
        for (std::size_t i = 0; i < c.bytes.size();) decoded += FontAtlas::NextCodepoint(c.bytes, i);
        EXPECT_EQ(decoded, c.expected) << c.bytes;
    }
}

TEST(FontAtlas, MissingOrBrokenFontFileIsAClearError) {
    try {
        FontAtlas::Load("/nonexistent/font.ttf");
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        // The message has to name the path, so that a reader can tell which file failed.
        EXPECT_NE(std::string(error.what()).find("/nonexistent/font.ttf"), std::string::npos) << error.what();
    }
    // Bytes that are not a font give a different exception type from a file that cannot be loaded.
    EXPECT_THROW(FontAtlas(std::vector<std::uint8_t>{1, 2, 3, 4}, "junk"), std::invalid_argument);
}

}  // namespace
}  // namespace engine
