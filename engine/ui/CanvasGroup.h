#pragma once

#include "engine/core/Component.h"

namespace engine {

class SceneObject;

/// Settings shared by every widget of a subtree: an alpha that multiplies theirs, whether
/// their buttons respond, and whether they take pointer hits at all. Groups nest: the
/// alpha of a widget is the product of the alphas of the enabled groups on its object and
/// all its ancestors; one group with `interactable` or `blocksRaycasts` off anywhere above
/// turns that off for the whole subtree. A disabled group has no effect.
class CanvasGroup final : public Component {
    LONGSHOT_COMPONENT(CanvasGroup)

public:
    // --- Settings -------------------------------------------------------------------------
    /// Opacity multiplier for the subtree, 0 to 1 (values outside are clamped).
    float Alpha() const { return _alpha; }
    void SetAlpha(float alpha);
    /// Whether buttons in the subtree respond to clicks.
    bool Interactable() const { return _interactable; }
    void SetInteractable(bool interactable) { _interactable = interactable; }
    /// Whether the subtree's graphics take pointer hits; off, events pass through them.
    bool BlocksRaycasts() const { return _blocksRaycasts; }
    void SetBlocksRaycasts(bool blocks) { _blocksRaycasts = blocks; }

    // --- Combined over the chain of ancestors -------------------------------------------------
    /// Product of the alphas of the enabled groups on `object` and its ancestors.
    static float AlphaOf(const SceneObject& object);
    /// False when an enabled group on `object` or an ancestor is not interactable.
    static bool InteractableOf(const SceneObject& object);
    /// False when an enabled group on `object` or an ancestor does not block raycasts.
    static bool BlocksRaycastsOf(const SceneObject& object);
    /// Like BlocksRaycastsOf, for the groups on `object` itself only.
    static bool BlocksRaycastsHere(const SceneObject& object);
    /// Product of the alphas of the enabled groups on `object` itself only.
    static float AlphaHere(const SceneObject& object);

    /// Declares the editor fields.
    static void DescribeFields(FieldSet<CanvasGroup>& f);

private:
    float _alpha = 1.0f;
    bool _interactable = true;
    bool _blocksRaycasts = true;
};

}  // namespace engine
