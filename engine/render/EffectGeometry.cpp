/*
 * Turns a scene's particles, billboards and trails into sorted triangles for one view. Build
 * stores the camera's position and axes in members, which AddSprite and AddTrail read while
 * appending to _quads; Emit must run last, sorting the quads and writing vertices and draws. A
 * draw holds a pointer to the shared_ptr that a sprite's GetTexture refers to and owns nothing, so
 * that shared_ptr must outlive the use of the draws. Each Build overwrites the previous view's
 * results.
 */
#include "engine/render/EffectGeometry.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Billboard.h"
#include "engine/render/ParticleBurst.h"
#include "engine/render/RenderScene.h"
#include "engine/render/TextureSprite.h"
#include "engine/render/TrailRenderer.h"

namespace engine {

EffectGeometry::EffectGeometry() {
    _quads.reserve(1024);
    _order.reserve(1024);
    // Each quad becomes two triangles of three vertices, so 1024 quads fill this exactly.
    _vertices.reserve(6 * 1024);
    _draws.reserve(32);
}

void EffectGeometry::Build(const RenderScene& scene, const Vector3& eye, const Vector3& right, const Vector3& up,
                           const Vector3& forward, double now) {
    _quads.clear();
    _eye = eye;
    _right = right;
    _up = up;
    _forward = forward;
    for (const ParticleBurst* burst : scene.ParticleBursts()) AddBurst(*burst);
    for (const Billboard* billboard : scene.Billboards()) {
        const Transform& transform = billboard->GetTransform();
        const Vector3 scale = transform.LossyScale();
        // A mirrored object has a negative scale; without the absolute value its size would be
        // negative and AddSprite would drop it.
        AddSprite(transform.Position(), billboard->size * Vector2(std::abs(scale.x), std::abs(scale.y)),
                  billboard->rotation, billboard->color, billboard->sprite.get(), billboard->soft, billboard->additive);
    }
    for (const TrailRenderer* trail : scene.Trails()) AddTrail(*trail, now);
    Emit();
}

void EffectGeometry::AddSprite(const Vector3& centre, Vector2 size, float turnDegrees, const Color& color,
                               const Sprite* sprite, bool soft, bool additive) {
    if (color.a <= 0.0f || size.x <= 0.0f || size.y <= 0.0f) return;
    // Depth runs along the view direction, not straight to the eye, and is taken at the centre
    // only. A quad whose centre is behind the camera is dropped whole, even if a corner reaches in
    // front.
    const float depth = glm::dot(centre - _eye, _forward);
    if (depth <= 0.0f) return;  // behind the camera
    // Value-initialised, so the texture stays nullptr, meaning plain white, unless a TextureSprite
    // sets it below.
    Quad quad{};
    quad.depth = depth;
    quad.additive = additive;
    Vector2 uvMin{0.0f, 0.0f};
    Vector2 uvMax{1.0f, 1.0f};
    float softness = soft ? 1.0f : 0.0f;
    // The cast gives nullptr for a missing sprite and for any other sprite type; both end up
    // untextured, with the softness asked for.
    if (const auto* textured = dynamic_cast<const TextureSprite*>(sprite)) {
        quad.texture = &textured->GetTexture();
        uvMin = textured->UvMin();
        uvMax = textured->UvMax();
        softness = 0.0f;
    }
    Vector3 right = _right * (size.x * 0.5f);
    Vector3 up = _up * (size.y * 0.5f);
    if (turnDegrees != 0.0f) {
        const float c = std::cos(glm::radians(turnDegrees));
        const float s = std::sin(glm::radians(turnDegrees));
        // Each turned axis keeps its own half length, so a quad that is not square turns without
        // shearing. For a 4 by 2 quad at 90 degrees, r is 2 units along _up and u is 1 unit
        // against _right.
        const Vector3 r = right * c + _up * (size.x * 0.5f * s);
        const Vector3 u = up * c - _right * (size.y * 0.5f * s);
        right = r;
        up = u;
    }
    // Corners go round from bottom left through bottom right and top right to top left. The uv
    // array and the triangles in Emit rely on this order.
    const Vector3 p[4] = {centre - right - up, centre + right - up, centre + right + up, centre - right + up};
    const Vector2 uv[4] = {uvMin, {uvMax.x, uvMin.y}, uvMax, {uvMin.x, uvMax.y}};
    for (int i = 0; i < 4; ++i) {
        quad.corners[i] = {p[i].x, p[i].y, p[i].z, uv[i].x, uv[i].y, color.r, color.g, color.b, color.a, softness};
    }
    _quads.push_back(quad);
}

void EffectGeometry::AddBurst(const ParticleBurst& burst) {
    const Sprite* sprite = burst.sprite.get();
    for (const ParticleBurst::Particle& p : burst.Particles()) {
        // Fraction of life used up: age 0.5 of lifetime 2 gives 0.25. An age past the lifetime
        // stays at 1.
        const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        const float size = burst.SizeAt(t);
        AddSprite(p.position, {size, size}, 0.0f, burst.ColorAt(t), sprite, true, burst.additive);
    }
}

void EffectGeometry::AddTrail(const TrailRenderer& trail, double now) {
    const int recorded = trail.PointCount();
    // One recorded point is enough, as the head supplies the second. A time of zero would make
    // lifeAt divide by zero.
    if (recorded < 1 || trail.time <= 0.0f) return;
    // The path from the tail to the head: the recorded points, then the object where it is now.
    const Vector3 head = trail.GetTransform().Position();
    const int count = recorded + 1;
    const auto pointAt = [&](int i) { return i < recorded ? trail.PointAt(i).position : head; };
    const auto lifeAt = [&](int i) {
        if (i >= recorded) return 0.0f;
        // `now` is a double, so the subtraction keeps its precision when the clock is large; only
        // the small ratio is narrowed to float.
        return std::clamp(static_cast<float>((now - trail.PointAt(i).time) / trail.time), 0.0f, 1.0f);
    };
    // Each point's sideways offset: across its direction of travel and the line of sight.
    const auto sideAt = [&](int i, float width) {
        // The direction at a point spans its neighbours on both sides, clamped at the ends. Two
        // segments sharing a point thus get the same offset there, and their edges meet without a
        // gap.
        const Vector3 a = pointAt(std::max(i - 1, 0));
        const Vector3 b = pointAt(std::min(i + 1, count - 1));
        Vector3 along = b - a;
        const Vector3 toEye = _eye - pointAt(i);
        Vector3 side = glm::cross(along, toEye);
        const float length = glm::length(side);
        // The cross product vanishes when the trail runs straight along the line of sight or the
        // neighbours coincide. The strip then narrows to nothing here instead of dividing by zero.
        if (length < 1e-6f) return Vector3(0.0f);
        // Normalises and scales in one step: width 0.2 and length 4 give a factor of 0.025, so the
        // offset is 0.1 long, half the width.
        return side * (width * 0.5f / length);
    };
    for (int i = 0; i + 1 < count; ++i) {
        const Vector3 a = pointAt(i);
        const Vector3 b = pointAt(i + 1);
        // Skips segments with no real length, such as a head resting on the last recorded point.
        if (glm::distance(a, b) < 1e-5f) continue;
        const float ta = lifeAt(i);
        const float tb = lifeAt(i + 1);
        // Life 0 at the head (start look) to 1 at the tail (end look).
        const Color ca = Color::Lerp(trail.startColor, trail.endColor, ta);
        const Color cb = Color::Lerp(trail.startColor, trail.endColor, tb);
        const float wa = trail.startWidth + (trail.endWidth - trail.startWidth) * ta;
        const float wb = trail.startWidth + (trail.endWidth - trail.startWidth) * tb;
        const Vector3 sa = sideAt(i, wa);
        const Vector3 sb = sideAt(i + 1, wb);
        const Vector3 middle = (a + b) * 0.5f;
        const float depth = glm::dot(middle - _eye, _forward);
        if (depth <= 0.0f) continue;
        Quad quad{};
        quad.depth = depth;
        quad.additive = trail.additive;
        const Vector3 p[4] = {a - sa, b - sb, b + sb, a + sa};
        const Color c[4] = {ca, cb, cb, ca};
        const Vector2 uv[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
        for (int k = 0; k < 4; ++k) {
            quad.corners[k] = {p[k].x, p[k].y, p[k].z, uv[k].x, uv[k].y, c[k].r, c[k].g, c[k].b, c[k].a, 0.0f};
        }
        _quads.push_back(quad);
    }
}

void EffectGeometry::Emit() {
    _order.clear();
    for (int i = 0; i < static_cast<int>(_quads.size()); ++i) _order.push_back(i);
    // Sorting indices avoids moving whole quads. std::sort is not stable, so covering quads of
    // equal depth may come out in either order.
    std::sort(_order.begin(), _order.end(), [&](int a, int b) {
        const Quad& qa = _quads[static_cast<std::size_t>(a)];
        const Quad& qb = _quads[static_cast<std::size_t>(b)];
        if (qa.additive != qb.additive) return !qa.additive;  // covering quads first
        if (!qa.additive) return qa.depth > qb.depth;          // farthest first
        return qa.texture < qb.texture;                        // additive: group by texture
    });
    _vertices.clear();
    _draws.clear();
    for (int index : _order) {
        const Quad& quad = _quads[static_cast<std::size_t>(index)];
        // Compares the textures themselves, not the addresses of the shared_ptrs, so neighbouring
        // quads that reach one texture through different shared_ptrs still share a draw.
        const bool sameTexture =
            !_draws.empty() && ((_draws.back().texture == nullptr && quad.texture == nullptr) ||
                                (_draws.back().texture != nullptr && quad.texture != nullptr &&
                                 _draws.back().texture->get() == quad.texture->get()));
        // Only neighbours are merged, because regrouping covering quads by texture would break
        // their depth order. Covering quads with textures A, A, B, A from far to near give three
        // draws of 12, 6 and 6 vertices.
        if (_draws.empty() || !sameTexture || _draws.back().additive != quad.additive) {
            _draws.push_back(Draw{quad.texture, quad.additive, static_cast<int>(_vertices.size()), 0});
        }
        // Splits the quad along the diagonal from corner 0 to corner 2. Those two corners are
        // written twice, as the draws count plain vertices without an index list.
        const Vertex* c = quad.corners;
        _vertices.push_back(c[0]);
        _vertices.push_back(c[1]);
        _vertices.push_back(c[2]);
        _vertices.push_back(c[0]);
        _vertices.push_back(c[2]);
        _vertices.push_back(c[3]);
        _draws.back().count += 6;
    }
}

}  // namespace engine
