#pragma once

#include <memory>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace engine {

class Billboard;
class ParticleBurst;
class RenderScene;
class Sprite;
class Texture;
class TrailRenderer;

/// The camera-facing quads of one view's effects (particles, billboards, trails), built on
/// the CPU for a camera and handed to the renderer as triangles with a list of draws.
/// Covering (alpha-blended) quads come first, farthest first, so they blend correctly over
/// each other; additive quads come after them, as their order does not matter.
///
/// Built again for every view into storage that is kept, so steady frames allocate nothing.
class EffectGeometry {
public:
    /// One corner.
    struct Vertex {
        float x, y, z;     ///< world units
        float u, v;        ///< texture coordinates
        float r, g, b, a;  ///< tint
        float soft;        ///< 1: a soft round dot (no texture), 0: the texture as it is
    };
    /// A run of triangles with one texture and one blend.
    struct Draw {
        const std::shared_ptr<const Texture>* texture;  ///< nullptr for plain white
        bool additive;                                   ///< adds light instead of covering
        int first;                                       ///< first vertex
        int count;                                       ///< vertices (3 per triangle)
    };

    EffectGeometry();

    /// Builds the quads of every enabled effect of `scene` as seen from a camera at
    /// `eye` with the given world right, up and forward directions; `now` is the scaled
    /// time in seconds (trails age by it).
    void Build(const RenderScene& scene, const Vector3& eye, const Vector3& right, const Vector3& up,
               const Vector3& forward, double now);

    /// The triangles, three vertices each.
    const std::vector<Vertex>& Vertices() const { return _vertices; }
    /// The draws, in order.
    const std::vector<Draw>& Draws() const { return _draws; }
    /// Number of quads built.
    int QuadCount() const { return static_cast<int>(_quads.size()); }

private:
    struct Quad {
        Vertex corners[4];
        float depth;
        const std::shared_ptr<const Texture>* texture;
        bool additive;
    };
    void AddSprite(const Vector3& centre, Vector2 size, float turnDegrees, const Color& color, const Sprite* sprite,
                   bool soft, bool additive);
    void AddBurst(const ParticleBurst& burst);
    void AddTrail(const TrailRenderer& trail, double now);
    void Emit();

    std::vector<Quad> _quads;
    std::vector<int> _order;
    std::vector<Vertex> _vertices;
    std::vector<Draw> _draws;
    Vector3 _eye{0.0f};
    Vector3 _right{1.0f, 0.0f, 0.0f};
    Vector3 _up{0.0f, 1.0f, 0.0f};
    Vector3 _forward{0.0f, 0.0f, 1.0f};
};

}  // namespace engine
