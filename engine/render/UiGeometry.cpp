/*
 * Turns the graphics of the enabled canvases into one flat vertex array and a list of draws over
 * it. Control runs from AddCanvases through AddCanvas to AddImage or AddText, which pick a texture
 * with UseTexture, set _turn and then emit corners through Quad or Triangle. Vertices are counted
 * into the last draw, so UseTexture has to come before the first triangle of a graphic. _turn is
 * shared by all corners of the graphic being added and is put back to unrotated when that graphic
 * is done. Clear starts a new frame without giving up storage.
 */
#include "engine/render/UiGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/TextureSprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"

namespace engine {

namespace {

// Direction from the centre where a radial fill starts, radians counter-clockwise from +x:
// origin 0 bottom, 1 right, 2 top, 3 left.
float RadialStartAngle(int origin) {
    // The remainder of a negative number is negative in C++, so 4 is added and the remainder taken
    // again: origin -1 gives -1, then 3, which is left.
    switch (((origin % 4) + 4) % 4) {
        case 0: return -glm::half_pi<float>();
        case 1: return 0.0f;
        case 2: return glm::half_pi<float>();
        default: return glm::pi<float>();
    }
}

// Where the ray from the rectangle's centre at `angle` leaves the rectangle.
Vector2 RectEdgeAt(const PixelRect& rect, float angle) {
    const Vector2 centre = rect.Center();
    const Vector2 half = rect.Size() * 0.5f;
    const Vector2 direction{std::cos(angle), std::sin(angle)};
    // The ray leaves through the side it reaches first, hence the smaller distance. A direction
    // almost parallel to a pair of sides gets a huge distance instead of a division by zero. With
    // half size 50 by 20 and a 45 degree angle, tx is about 70.7 and ty about 28.3, so the ray
    // leaves through the top.
    const float tx = std::abs(direction.x) > 1e-6f ? half.x / std::abs(direction.x) : 1e30f;
    const float ty = std::abs(direction.y) > 1e-6f ? half.y / std::abs(direction.y) : 1e30f;
    return centre + direction * std::min(tx, ty);
}

}  // namespace

UiGeometry::UiGeometry() {
    // Room for 512 quads of six vertices; a larger interface makes the vector grow, and Clear
    // keeps what it grew to.
    _vertices.reserve(6 * 512);
    _draws.reserve(64);
}

void UiGeometry::Clear() {
    _vertices.clear();
    _draws.clear();
}

void UiGeometry::AddCanvases(CanvasRegistry& canvases, FontAtlas& font) {
    for (const Canvas* canvas : canvases.InDrawOrder()) AddCanvas(*canvas, font);
}

void UiGeometry::AddCanvas(const Canvas& canvas, FontAtlas& font) {
    const float scale = canvas.ScaleFactor();
    canvas.ForEachGraphic([&](Graphic& graphic, const PixelRect& rect, float groupAlpha) {
        if (const auto* image = dynamic_cast<const Image*>(&graphic)) {
            AddImage(*image, rect, groupAlpha);
        } else if (const auto* text = dynamic_cast<const Text*>(&graphic)) {
            AddText(*text, rect, groupAlpha, scale, font);
        }
    });
}

UiGeometry::Turn UiGeometry::TurnOf(const Graphic& graphic, const PixelRect& rect) const {
    Turn turn;
    const Quaternion rotation = graphic.Owner().GetTransform().Rotation();
    // The turn about the screen's z axis: where the rotation takes the x axis, in the screen plane.
    const Vector3 x = rotation * Vector3(1.0f, 0.0f, 0.0f);
    // Dropping z shortens the axis when the graphic is tilted, so it is scaled back to length 1.
    // An axis pointing straight along z has no direction on the screen and counts as unrotated.
    const float length = std::sqrt(x.x * x.x + x.y * x.y);
    if (length < 1e-6f) return turn;
    turn.cosine = x.x / length;
    turn.sine = x.y / length;
    // A half turn also has a sine near zero, but its cosine is -1, so the sign test keeps it
    // active.
    if (std::abs(turn.sine) < 1e-6f && turn.cosine > 0.0f) return turn;
    turn.active = true;
    Vector2 pivot{0.5f, 0.5f};
    if (const auto* layout = graphic.GetComponent<UiRect>()) pivot = layout->Pivot();
    // The pivot is a fraction of the rectangle: with min (100, 50), size (200, 40) and pivot (0.5,
    // 0) the graphic turns about (200, 50).
    turn.pivot = rect.min + rect.Size() * pivot;
    return turn;
}

UiGeometry::Vertex UiGeometry::Corner(Vector2 p, Vector2 uv, const Color& color, float text) const {
    if (_turn.active) {
        const Vector2 d = p - _turn.pivot;
        p = _turn.pivot + Vector2(d.x * _turn.cosine - d.y * _turn.sine, d.x * _turn.sine + d.y * _turn.cosine);
    }
    return {p.x, p.y, uv.x, uv.y, color.r, color.g, color.b, color.a, text};
}

void UiGeometry::UseTexture(const std::shared_ptr<const Texture>* texture, bool text) {
    const int next = static_cast<int>(_vertices.size());
    if (!_draws.empty()) {
        Draw& last = _draws.back();
        // The textures themselves are compared, not the addresses of the pointers to them, so
        // different sprites cut from one sheet stay in the same draw.
        const bool same = last.text == text &&
                          ((last.texture == nullptr && texture == nullptr) ||
                           (last.texture != nullptr && texture != nullptr && last.texture->get() == texture->get()));
        if (same) return;
        // A draw that got no triangles, such as that of an image filled to 0, is taken over. Its
        // first vertex is still right, because nothing was added since.
        if (last.count == 0) {
            last.texture = texture;
            last.text = text;
            return;
        }
    }
    _draws.push_back(Draw{texture, next, 0, text});
}

void UiGeometry::Triangle(const Vertex& a, const Vertex& b, const Vertex& c) {
    _vertices.push_back(a);
    _vertices.push_back(b);
    _vertices.push_back(c);
    _draws.back().count += 3;
}

void UiGeometry::Quad(Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax, const Color& color, float text) {
    const Vertex a = Corner(min, uvMin, color, text);
    const Vertex b = Corner({max.x, min.y}, {uvMax.x, uvMin.y}, color, text);
    const Vertex c = Corner(max, uvMax, color, text);
    const Vertex d = Corner({min.x, max.y}, {uvMin.x, uvMax.y}, color, text);
    // Both triangles share the diagonal from a to c and run counter-clockwise with y pointing up.
    Triangle(a, b, c);
    Triangle(a, c, d);
}

void UiGeometry::AddImage(const Image& image, const PixelRect& rect, float groupAlpha) {
    if (rect.Width() <= 0.0f || rect.Height() <= 0.0f) return;
    Color color = image.GetColor();
    color.a *= groupAlpha;
    if (color.a <= 0.0f) return;

    Vector2 uvMin{0.0f, 0.0f};
    Vector2 uvMax{1.0f, 1.0f};
    const std::shared_ptr<const Texture>* texture = nullptr;
    if (const auto* sprite = dynamic_cast<const TextureSprite*>(image.GetSprite().get())) {
        // This points at the sprite's own member, and the draw keeps that address, so the sprite
        // must outlive the use of the draws.
        texture = &sprite->GetTexture();
        uvMin = sprite->UvMin();
        uvMax = sprite->UvMax();
    }
    UseTexture(texture);
    _turn = TurnOf(image, rect);

    // A point of the rectangle and its texture coordinate, by fractions of the rectangle.
    const auto at = [&](float fx, float fy) { return rect.min + rect.Size() * Vector2(fx, fy); };
    const auto uvAt = [&](float fx, float fy) { return uvMin + (uvMax - uvMin) * Vector2(fx, fy); };

    if (image.GetImageType() != ImageType::Filled) {
        Quad(rect.min, rect.max, uvMin, uvMax, color, 0.0f);
        _turn = {};
        return;
    }
    const float amount = std::clamp(image.FillAmount(), 0.0f, 1.0f);
    if (amount <= 0.0f) {
        _turn = {};
        return;
    }
    switch (image.GetFillMethod()) {
        case FillMethod::Horizontal: {
            // Origin 1 fills from the far end: an amount of 0.25 covers 0.75 to 1. Position and
            // texture coordinate are cut at the same fractions, so the picture is uncovered rather
            // than squeezed.
            const float from = image.FillOrigin() == 1 ? 1.0f - amount : 0.0f;
            const float to = from + amount;
            Quad(at(from, 0.0f), at(to, 1.0f), uvAt(from, 0.0f), uvAt(to, 1.0f), color, 0.0f);
            break;
        }
        case FillMethod::Vertical: {
            const float from = image.FillOrigin() == 1 ? 1.0f - amount : 0.0f;
            const float to = from + amount;
            Quad(at(0.0f, from), at(1.0f, to), uvAt(0.0f, from), uvAt(1.0f, to), color, 0.0f);
            break;
        }
        case FillMethod::Radial360: {
            if (amount >= 1.0f) {
                Quad(rect.min, rect.max, uvMin, uvMax, color, 0.0f);
                break;
            }
            // A fan from the centre over the swept part of the rectangle's outline; the
            // corners inside the sweep are fan points too, so every triangle's outer edge
            // lies on one side of the rectangle.
            const float start = RadialStartAngle(image.FillOrigin());
            const float sweep = amount * glm::two_pi<float>() * (image.FillClockwise() ? -1.0f : 1.0f);
            // Six is the most that can be needed: the start, four corners and the end.
            std::array<float, 6> angles{};
            int n = 0;
            angles[static_cast<std::size_t>(n++)] = start;
            const Vector2 half = rect.Size() * 0.5f;
            const float cornerAngle = std::atan2(half.y, half.x);
            // Corner angles in sweep order, after the start.
            std::array<float, 4> corners{cornerAngle, glm::pi<float>() - cornerAngle, glm::pi<float>() + cornerAngle,
                                         glm::two_pi<float>() - cornerAngle};
            std::array<float, 4> offsets{};
            for (std::size_t k = 0; k < 4; ++k) {
                // Each offset is the distance from the start to a corner, measured along the sweep
                // and brought into 0 to a full turn. Clockwise from the top of a square, the right
                // top corner gives 45 - 90 = -45, negated to 45; the left top corner gives -45,
                // raised to 315. A quarter fill then takes in the 45 alone and draws two
                // triangles.
                float offset = corners[k] - start;
                if (sweep < 0.0f) offset = -offset;
                offset = std::fmod(offset, glm::two_pi<float>());
                if (offset < 0.0f) offset += glm::two_pi<float>();
                offsets[k] = offset;
            }
            // The corners are listed counter-clockwise from +x, so their offsets need sorting
            // before the fan can follow them.
            std::sort(offsets.begin(), offsets.end());
            for (float offset : offsets) {
                // Strict comparisons leave out a corner that falls on the start or the end, which
                // would add a triangle without area.
                if (offset > 0.0f && offset < std::abs(sweep)) {
                    angles[static_cast<std::size_t>(n++)] = start + (sweep < 0.0f ? -offset : offset);
                }
            }
            angles[static_cast<std::size_t>(n++)] = start + sweep;
            const Vector2 centre = rect.Center();
            const auto uvOf = [&](Vector2 p) { return uvAt((p.x - rect.min.x) / rect.Width(), (p.y - rect.min.y) / rect.Height()); };
            const Vertex middle = Corner(centre, uvOf(centre), color, 0.0f);
            for (int k = 0; k + 1 < n; ++k) {
                const Vector2 p = RectEdgeAt(rect, angles[static_cast<std::size_t>(k)]);
                const Vector2 q = RectEdgeAt(rect, angles[static_cast<std::size_t>(k + 1)]);
                Triangle(middle, Corner(p, uvOf(p), color, 0.0f), Corner(q, uvOf(q), color, 0.0f));
            }
            break;
        }
    }
    _turn = {};
}

void UiGeometry::AddText(const Text& text, const PixelRect& rect, float groupAlpha, float scale, FontAtlas& font) {
    const std::string& string = text.GetText();
    if (string.empty()) return;
    Color color = text.GetColor();
    color.a *= groupAlpha;
    if (color.a <= 0.0f) return;
    const int pixelSize = FontAtlas::ClampPixelSize(static_cast<int>(std::lround(static_cast<float>(text.FontSize()) * scale)));
    UseTexture(nullptr, true);
    _turn = TurnOf(text, rect);

    const FontAtlas::LineMetrics metrics = font.Metrics(pixelSize);
    const std::string_view all(string);
    int lines = 1;
    for (char c : all) lines += c == '\n' ? 1 : 0;
    // Descent is subtracted, so it is expected to be negative below the baseline. Two lines with
    // line height 24, ascent 15 and descent -5 are 24 + 20 = 44 high.
    const float blockHeight = static_cast<float>(lines - 1) * metrics.LineHeight() + (metrics.ascent - metrics.descent);

    float baseline = 0.0f;  // of the first line
    switch (text.Alignment()) {
        case TextAlignment::UpperLeft:
        case TextAlignment::UpperCenter:
        case TextAlignment::UpperRight: baseline = rect.max.y - metrics.ascent; break;
        case TextAlignment::MiddleLeft:
        case TextAlignment::MiddleCenter:
        case TextAlignment::MiddleRight:
            // Half the block lies above the centre: with the centre at 100 and a block of 44 the
            // top is 122, and an ascent of 15 puts the first baseline at 107.
            baseline = rect.Center().y + blockHeight * 0.5f - metrics.ascent;
            break;
        default: baseline = rect.min.y - metrics.descent + static_cast<float>(lines - 1) * metrics.LineHeight(); break;
    }
    // Counts on the alignment values running left, centre, right within each row.
    const int column = static_cast<int>(text.Alignment()) % 3;  // 0 left, 1 centre, 2 right

    std::size_t lineStart = 0;
    // The comparison includes the end, so a text ending in a line break still gets its last empty
    // line, matching the count in `lines`; lineStart then passes the end and the loop stops.
    while (lineStart <= all.size()) {
        std::size_t lineEnd = all.find('\n', lineStart);
        if (lineEnd == std::string_view::npos) lineEnd = all.size();
        const std::string_view line = all.substr(lineStart, lineEnd - lineStart);
        const float width = font.MeasureLine(line, pixelSize);
        float pen = rect.min.x;
        if (column == 1) pen = rect.Center().x - width * 0.5f;
        if (column == 2) pen = rect.max.x - width;
        // Whole pixels keep the glyphs as sharp as the atlas drew them.
        pen = std::round(pen);
        // The rounded value is kept apart from baseline, so rounding errors do not add up from
        // line to line.
        const float y = std::round(baseline);
        char32_t previous = 0;
        for (std::size_t i = 0; i < line.size();) {
            // NextCodepoint moves i past the character it reads, which is why the loop has no step
            // of its own.
            const char32_t c = FontAtlas::NextCodepoint(line, i);
            if (previous != 0) pen += font.Kerning(previous, c, pixelSize);
            const FontAtlas::Glyph& glyph = font.GetGlyph(c, pixelSize);
            // A glyph without pixels, such as a space, adds no quad but still moves the pen.
            if (glyph.width > 0) {
                const Vector2 min{std::round(pen) + static_cast<float>(glyph.x0), y + static_cast<float>(glyph.y0)};
                const Vector2 max = min + Vector2(static_cast<float>(glyph.width), static_cast<float>(glyph.height));
                Quad(min, max, {glyph.u0, glyph.v0}, {glyph.u1, glyph.v1}, color, 1.0f);
            }
            pen += glyph.advance;
            previous = c;
        }
        baseline -= metrics.LineHeight();
        lineStart = lineEnd + 1;
    }
    _turn = {};
}

}  // namespace engine
