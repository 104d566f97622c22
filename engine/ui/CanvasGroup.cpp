/*
 * Combines the settings of nested groups by walking from an object up through Parent() until there
 * is no parent left. One set of functions folds the enabled groups on a single object, and the
 * other repeats that for each ancestor. Nothing is cached, so a query reflects the groups and
 * flags as they are at the call.
 */
#include "engine/ui/CanvasGroup.h"

#include <algorithm>

#include "engine/core/SceneObject.h"

namespace engine {

namespace {

// Calls `visit` on every enabled group of `object`, in component order.
template <class F>
void ForEachEnabledGroup(const SceneObject& object, F&& visit) {
    for (const auto& component : object.Components()) {
        // The whole component list is scanned, so several groups on one object all count.
        const auto* group = dynamic_cast<const CanvasGroup*>(component.get());
        if (group != nullptr && group->Enabled()) visit(*group);
    }
}

}  // namespace

void CanvasGroup::SetAlpha(float alpha) { _alpha = std::clamp(alpha, 0.0f, 1.0f); }

float CanvasGroup::AlphaHere(const SceneObject& object) {
    float alpha = 1.0f;
    // Two enabled groups at 0.5 give 0.25; with none the result stays 1.
    ForEachEnabledGroup(object, [&alpha](const CanvasGroup& group) { alpha *= group._alpha; });
    return alpha;
}

bool CanvasGroup::BlocksRaycastsHere(const SceneObject& object) {
    bool blocks = true;
    ForEachEnabledGroup(object, [&blocks](const CanvasGroup& group) { blocks = blocks && group._blocksRaycasts; });
    return blocks;
}

float CanvasGroup::AlphaOf(const SceneObject& object) {
    float alpha = 1.0f;
    for (const SceneObject* o = &object; o != nullptr; o = o->Parent()) alpha *= AlphaHere(*o);
    return alpha;
}

bool CanvasGroup::InteractableOf(const SceneObject& object) {
    bool interactable = true;
    // Stops after the first object that turns this off, since no ancestor can turn it back on.
    for (const SceneObject* o = &object; o != nullptr && interactable; o = o->Parent()) {
        ForEachEnabledGroup(*o, [&interactable](const CanvasGroup& group) {
            interactable = interactable && group._interactable;
        });
    }
    return interactable;
}

bool CanvasGroup::BlocksRaycastsOf(const SceneObject& object) {
    for (const SceneObject* o = &object; o != nullptr; o = o->Parent()) {
        if (!BlocksRaycastsHere(*o)) return false;
    }
    return true;
}

void CanvasGroup::DescribeFields(FieldSet<CanvasGroup>& f) {
    f.Optional("alpha", &CanvasGroup::_alpha)
        .Optional("interactable", &CanvasGroup::_interactable)
        .Optional("blocksRaycasts", &CanvasGroup::_blocksRaycasts);
}

}  // namespace engine
