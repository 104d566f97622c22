#pragma once

#include <memory>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/ui/PixelRect.h"

namespace engine {

class Canvas;
class CanvasRegistry;
class FontAtlas;
class Graphic;
class Image;
class Text;
class Texture;

/// The triangles that draw the screen-space interface, built on the CPU each frame from
/// the enabled canvases and handed to the renderer as one vertex array with a list of
/// draws (one per run of the same sprite texture). Positions are screen pixels from the
/// bottom left. Text samples the font atlas; images their sprite's texture (or plain white).
///
/// Built again every frame into storage that is kept, so steady frames allocate nothing.
class UiGeometry {
public:
    /// One corner of a triangle.
    struct Vertex {
        float x, y;        ///< screen pixels
        float u, v;        ///< texture coordinates (sprite texture, or font atlas for text)
        float r, g, b, a;  ///< tint, alpha including the canvas groups'
        float text;        ///< 1 for text (coverage from the atlas), 0 for images
    };
    /// A run of triangles drawn with one sprite texture, all text or all images.
    struct Draw {
        const std::shared_ptr<const Texture>* texture;  ///< nullptr for plain white
        int first;                                       ///< first vertex
        int count;                                       ///< vertices (3 per triangle)
        bool text = false;                               ///< glyphs from the font atlas
    };

    UiGeometry();

    /// Forgets the last frame's triangles (keeping the storage).
    void Clear();
    /// Adds every graphic of every enabled canvas, in drawing order.
    void AddCanvases(CanvasRegistry& canvases, FontAtlas& font);
    /// Adds one canvas's graphics.
    void AddCanvas(const Canvas& canvas, FontAtlas& font);
    /// Adds an image covering `rect` (pixels), its alpha multiplied by `groupAlpha`.
    void AddImage(const Image& image, const PixelRect& rect, float groupAlpha);
    /// Adds a text label covering `rect`, with `scale` pixels per layout unit.
    void AddText(const Text& text, const PixelRect& rect, float groupAlpha, float scale, FontAtlas& font);

    /// The triangles, three vertices each.
    const std::vector<Vertex>& Vertices() const { return _vertices; }
    /// The draws, in order.
    const std::vector<Draw>& Draws() const { return _draws; }

private:
    // Where the graphic being added turns about, and by how much (none when unrotated).
    struct Turn {
        bool active = false;
        Vector2 pivot{0.0f};
        float cosine = 1.0f;
        float sine = 0.0f;
    };
    Turn TurnOf(const Graphic& graphic, const PixelRect& rect) const;
    void UseTexture(const std::shared_ptr<const Texture>* texture, bool text = false);
    void Triangle(const Vertex& a, const Vertex& b, const Vertex& c);
    void Quad(Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax, const Color& color, float text);
    Vertex Corner(Vector2 position, Vector2 uv, const Color& color, float text) const;

    std::vector<Vertex> _vertices;
    std::vector<Draw> _draws;
    Turn _turn;
};

}  // namespace engine
