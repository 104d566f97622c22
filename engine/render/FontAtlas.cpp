/*
 * Turns font bytes into cached glyph bitmaps through stb_truetype and decodes the UTF-8 text that
 * asks for them. A lookup in GetGlyph either hits the map or rasterises into the scratch buffer,
 * copies the rows onto the current shelf and stores the placement. MeasureLine goes through the
 * same path, so measuring text can also add glyphs or make the atlas start over. Pixel sizes are
 * clamped before use, which keeps metrics, kerning and glyphs on the same scale.
 */
#include "engine/render/FontAtlas.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "engine/core/FileBytes.h"

namespace engine {

struct FontAtlas::Info {
    stbtt_fontinfo font{};
};

// stb's font info keeps a pointer into the bytes it is given, so _ttf must stay unchanged for as
// long as _info is used. Empty input takes offset -1 and throws before stb reads anything.
FontAtlas::FontAtlas(std::vector<std::uint8_t> ttf, std::string name)
    : _name(std::move(name)), _ttf(std::move(ttf)), _info(std::make_unique<Info>()) {
    const int offset = _ttf.empty() ? -1 : stbtt_GetFontOffsetForIndex(_ttf.data(), 0);
    if (offset < 0 || stbtt_InitFont(&_info->font, _ttf.data(), offset) == 0) {
        throw std::invalid_argument(_name + " is not a TrueType font");
    }
    _pixels.assign(static_cast<std::size_t>(AtlasSize) * AtlasSize, 0);
    _glyphs.reserve(1024);
    // Scratch room for a bitmap twice the area of the largest em square, 200 × 200 × 2 = 80000
    // bytes; a larger glyph just makes the vector grow.
    _scratch.reserve(static_cast<std::size_t>(MaxPixelSize) * MaxPixelSize * 2);
}

// Defined here because unique_ptr needs the complete Info to delete it.
FontAtlas::~FontAtlas() = default;

std::unique_ptr<FontAtlas> FontAtlas::Load(const std::filesystem::path& path) {
    int readError = 0;
    const std::optional<std::string> text = FileBytes::Read(path, readError);
    if (!text) throw std::runtime_error("cannot read the font " + path.string());
    std::vector<std::uint8_t> bytes(text->begin(), text->end());
    try {
        return std::make_unique<FontAtlas>(std::move(bytes), path.string());
    } catch (const std::invalid_argument& error) {
        // The path was passed as the font's name, so the message already contains it; only the
        // exception type changes.
        throw std::runtime_error(error.what());
    }
}

int FontAtlas::ClampPixelSize(int pixelSize) { return std::clamp(pixelSize, MinPixelSize, MaxPixelSize); }

// Font units are scaled so that the em square spans pixelSize. With 2048 units per em at 32 pixels
// the scale is 1/64, and an ascent of 1920 gives 30 pixels.
FontAtlas::LineMetrics FontAtlas::Metrics(int pixelSize) const {
    const float scale = stbtt_ScaleForMappingEmToPixels(&_info->font, static_cast<float>(ClampPixelSize(pixelSize)));
    int ascent = 0;
    int descent = 0;
    int gap = 0;
    stbtt_GetFontVMetrics(&_info->font, &ascent, &descent, &gap);
    return {static_cast<float>(ascent) * scale, static_cast<float>(descent) * scale, static_cast<float>(gap) * scale};
}

float FontAtlas::Kerning(char32_t left, char32_t right, int pixelSize) const {
    const float scale = stbtt_ScaleForMappingEmToPixels(&_info->font, static_cast<float>(ClampPixelSize(pixelSize)));
    return static_cast<float>(stbtt_GetCodepointKernAdvance(&_info->font, static_cast<int>(left), static_cast<int>(right))) * scale;
}

// Clearing the map destroys every Glyph, so references returned by GetGlyph dangle after this. The
// shelves begin at 1 to keep an empty border around the atlas.
void FontAtlas::StartOver() {
    std::fill(_pixels.begin(), _pixels.end(), std::uint8_t{0});
    _glyphs.clear();
    _shelfX = 1;
    _shelfY = 1;
    _shelfHeight = 0;
    ++_version;
    ++_generation;
}

const FontAtlas::Glyph& FontAtlas::GetGlyph(char32_t codepoint, int pixelSize) {
    pixelSize = ClampPixelSize(pixelSize);
    // The clamped size is at most 200 and fits in the low 8 bits, so keys cannot collide: 'A' (65)
    // at 32 pixels gives 65 × 256 + 32 = 16672.
    const std::uint64_t key = (static_cast<std::uint64_t>(codepoint) << 8) | static_cast<std::uint64_t>(pixelSize);
    if (auto it = _glyphs.find(key); it != _glyphs.end()) return it->second;

    const float scale = stbtt_ScaleForMappingEmToPixels(&_info->font, static_cast<float>(pixelSize));
    Glyph glyph;
    int advance = 0;
    int bearing = 0;
    stbtt_GetCodepointHMetrics(&_info->font, static_cast<int>(codepoint), &advance, &bearing);
    glyph.advance = static_cast<float>(advance) * scale;
    int ix0 = 0;
    int iy0 = 0;
    int ix1 = 0;
    int iy1 = 0;
    stbtt_GetCodepointBitmapBox(&_info->font, static_cast<int>(codepoint), scale, scale, &ix0, &iy0, &ix1, &iy1);
    const int width = ix1 - ix0;
    const int height = iy1 - iy0;
    // Blank or oversized glyphs skip the atlas and are cached with their advance and a zero-size
    // bitmap. The size limit also ensures that whatever passes fits an empty atlas.
    if (width > 0 && height > 0 && width < AtlasSize - 2 && height < AtlasSize - 2) {
        // One spare pixel is kept after each glyph: at _shelfX 1000 a width of 30 needs 1031, more
        // than 1024, so it moves to a new shelf below the tallest glyph of this one.
        if (_shelfX + width + 1 > AtlasSize) {  // next shelf
            _shelfX = 1;
            _shelfY += _shelfHeight + 1;
            _shelfHeight = 0;
        }
        if (_shelfY + height + 1 > AtlasSize) {
            StartOver();
            // Recurses once at most, since the glyph is sure to fit the emptied atlas.
            return GetGlyph(codepoint, pixelSize);
        }
        _scratch.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        stbtt_MakeCodepointBitmap(&_info->font, _scratch.data(), width, height, width, scale, scale,
                                  static_cast<int>(codepoint));
        // stb draws rows top first; the atlas keeps them in the same order, so a glyph's top
        // edge sits at the smaller v.
        for (int row = 0; row < height; ++row) {
            std::memcpy(&_pixels[static_cast<std::size_t>(_shelfY + row) * AtlasSize + static_cast<std::size_t>(_shelfX)],
                        &_scratch[static_cast<std::size_t>(row) * static_cast<std::size_t>(width)],
                        static_cast<std::size_t>(width));
        }
        glyph.x0 = ix0;
        // stb's box has y down from the baseline, so its lower edge is negated: iy0 = -20 and iy1
        // = 5 give y0 = -5 and a height of 25.
        glyph.y0 = -iy1;
        glyph.width = width;
        glyph.height = height;
        const float inv = 1.0f / static_cast<float>(AtlasSize);
        glyph.u0 = static_cast<float>(_shelfX) * inv;
        glyph.u1 = static_cast<float>(_shelfX + width) * inv;
        glyph.v1 = static_cast<float>(_shelfY) * inv;           // top edge
        glyph.v0 = static_cast<float>(_shelfY + height) * inv;  // bottom edge
        _shelfX += width + 1;
        _shelfHeight = std::max(_shelfHeight, height);
        ++_version;
    }
    return _glyphs.emplace(key, glyph).first->second;
}

float FontAtlas::MeasureLine(std::string_view utf8, int pixelSize) {
    float width = 0.0f;
    char32_t previous = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t c = NextCodepoint(utf8, i);
        if (previous != 0) width += Kerning(previous, c, pixelSize);
        // The advance is read at once and no reference is kept, so a restart of the atlas midway
        // does not disturb the sum.
        width += GetGlyph(c, pixelSize).advance;
        previous = c;
    }
    return width;
}

// Requires i < s.size(). The lead byte gives the number of continuation bytes, each adding six
// bits: E2 82 AC starts at 2, becomes 130, then 8364, which is U+20AC.
char32_t FontAtlas::NextCodepoint(std::string_view s, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    int extra = 0;
    char32_t c = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        c = lead & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    if (i + static_cast<std::size_t>(extra) >= s.size()) {  // cut short
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char next = byte(i + static_cast<std::size_t>(k));
        if ((next & 0xC0) != 0x80) {
            // Steps over the lead byte only, so the byte that broke the sequence is decoded afresh
            // by the next call.
            ++i;
            return 0xFFFD;
        }
        c = (c << 6) | (next & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    return c;
}

}  // namespace engine
