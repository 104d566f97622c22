#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/render/RenderScene.h"
#include "engine/ui/Sprite.h"

namespace engine {

/// A flat picture at its object's position that always faces the camera: a muzzle flash,
/// a glow, a marker. Its size is in world units, scaled by the object's scale (x and y).
class Billboard final : public Component {
    LONGSHOT_COMPONENT(Billboard)
public:
    Billboard() = default;

    /// Width and height, world units.
    Vector2 size{1.0f, 1.0f};
    /// Tint (alpha is opacity).
    Color color = Color::White();
    /// Picture shown; without one a plain quad, or a soft round dot when `soft` is set.
    std::shared_ptr<const Sprite> sprite;
    /// Without a sprite: a soft round dot instead of a plain quad.
    bool soft = true;
    /// Light adds up instead of covering.
    bool additive = false;
    /// Turn in the picture's plane, degrees counter-clockwise.
    float rotation = 0.0f;

    /// size, color, sprite, soft, additive, rotation (all optional).
    static void DescribeFields(FieldSet<Billboard>& f);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    RenderSceneMembership<Billboard> _membership;
};

}  // namespace engine
