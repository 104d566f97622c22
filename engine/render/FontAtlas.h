#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

/// A TrueType font rasterised on demand into one greyscale atlas, for drawing text: each
/// glyph is drawn once per pixel size, the first time it is asked for, and packed into the
/// atlas in shelves. Repeated text costs lookups only. When the atlas fills up it starts
/// over (the renderer uploads it again).
///
/// Built on stb_truetype: hinting-free, anti-aliased coverage, which is all a game's labels
/// need. Metrics are pixels with y up from the baseline.
class FontAtlas {
public:
    /// Width and height of the atlas, pixels.
    static constexpr int AtlasSize = 1024;
    /// Smallest and largest pixel size glyphs are made at (sizes outside are clamped).
    static constexpr int MinPixelSize = 4;
    static constexpr int MaxPixelSize = 200;

    /// One glyph at one pixel size.
    struct Glyph {
        float advance = 0.0f;  ///< pen move to the next glyph, pixels
        int x0 = 0;            ///< left edge of the bitmap from the pen, pixels
        int y0 = 0;            ///< bottom edge from the baseline, pixels (y up)
        int width = 0;         ///< bitmap size, pixels (0 for blanks)
        int height = 0;
        float u0 = 0.0f;  ///< atlas coordinates of the bitmap's left / bottom edge (0 to 1)
        float v0 = 0.0f;
        float u1 = 0.0f;  ///< ... and of its right / top edge
        float v1 = 0.0f;
    };

    /// Vertical measures of a line at one pixel size, pixels.
    struct LineMetrics {
        float ascent = 0.0f;   ///< baseline to the top of the tallest glyphs
        float descent = 0.0f;  ///< baseline to the bottom of the deepest (negative)
        float lineGap = 0.0f;  ///< extra space between lines
        /// Baseline to baseline.
        float LineHeight() const { return ascent - descent + lineGap; }
    };

    /// A font from the bytes of a TrueType file; `name` names it in messages. Throws
    /// std::invalid_argument when the bytes are not a font.
    FontAtlas(std::vector<std::uint8_t> ttf, std::string name);
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    /// Reads a TrueType file. Throws std::runtime_error naming the path when it cannot be
    /// read or is not a font.
    static std::unique_ptr<FontAtlas> Load(const std::filesystem::path& path);

    // --- Glyphs -----------------------------------------------------------------------------
    /// The glyph of `codepoint` at `pixelSize` (the font's missing-glyph box when it has none).
    const Glyph& GetGlyph(char32_t codepoint, int pixelSize);
    /// Extra pen move between two glyphs at a pixel size (usually 0 or negative).
    float Kerning(char32_t left, char32_t right, int pixelSize) const;
    /// Line measures at a pixel size.
    LineMetrics Metrics(int pixelSize) const;
    /// Width of one line of UTF-8 text (no line breaks) at a pixel size, pixels.
    float MeasureLine(std::string_view utf8, int pixelSize);
    /// Clamps a pixel size to what the atlas makes.
    static int ClampPixelSize(int pixelSize);

    // --- Atlas ------------------------------------------------------------------------------
    /// The atlas pixels, AtlasSize × AtlasSize coverage bytes; row 0 is v = 0.
    std::span<const std::uint8_t> Pixels() const { return _pixels; }
    /// Goes up every time pixels change (a glyph added, or the atlas started over).
    unsigned Version() const { return _version; }
    /// Goes up every time the atlas starts over; glyphs got before then are stale.
    unsigned Generation() const { return _generation; }
    /// The font's name.
    const std::string& Name() const { return _name; }

    // --- Text -------------------------------------------------------------------------------
    /// Decodes the UTF-8 code point at `index` and moves `index` past it; malformed bytes
    /// read as U+FFFD one byte at a time.
    static char32_t NextCodepoint(std::string_view utf8, std::size_t& index);

private:
    struct Info;
    void StartOver();

    std::string _name;
    std::vector<std::uint8_t> _ttf;
    std::unique_ptr<Info> _info;
    std::vector<std::uint8_t> _pixels;
    std::unordered_map<std::uint64_t, Glyph> _glyphs;
    std::vector<std::uint8_t> _scratch;
    int _shelfX = 1;
    int _shelfY = 1;
    int _shelfHeight = 0;
    unsigned _version = 1;
    unsigned _generation = 1;
};

}  // namespace engine
