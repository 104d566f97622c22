#include "game/ui/UIHandedLayout.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/UiRect.h"
#include "game/ui/GameSettings.h"

namespace game {

namespace {

// Mirrors a rectangle about its parent's vertical middle line; doing it twice gives it back.
void Mirror(engine::UiRect& rect) {
    const engine::Vector2 min = rect.AnchorMin();
    const engine::Vector2 max = rect.AnchorMax();
    rect.SetAnchors({1.0f - max.x, min.y}, {1.0f - min.x, max.y});
    rect.SetPivot({1.0f - rect.Pivot().x, rect.Pivot().y});
    rect.SetAnchoredPosition({-rect.AnchoredPosition().x, rect.AnchoredPosition().y});
}

// A row's alignment on the other side (a centred one stays centred).
void Mirror(engine::HorizontalLayoutGroup& row) {
    using Alignment = engine::HorizontalLayoutGroup::Alignment;
    const Alignment alignment = row.ChildAlignment();
    if (alignment == Alignment::Left) row.SetChildAlignment(Alignment::Right);
    if (alignment == Alignment::Right) row.SetChildAlignment(Alignment::Left);
}

}  // namespace

void UIHandedLayout::DescribeFields(engine::FieldSet<UIHandedLayout>&) {}

void UIHandedLayout::OnCreate() {
    // Before the first frame is drawn, so a left-handed player never sees the right-handed place.
    SetMirrored(GameSettings::IsOn(ESetting::LeftHanded));
}

void UIHandedLayout::OnEnable() {
    // The setting may have changed while the element was hidden and not yet listening.
    SetMirrored(GameSettings::IsOn(ESetting::LeftHanded));
}

void UIHandedLayout::OnStart() {
    SetMirrored(GameSettings::IsOn(ESetting::LeftHanded));
    _changes.Add(GameSettings::OnChanged(GetWorld()).Subscribe([this](const ESetting& changed) {
        if (changed == ESetting::LeftHanded) SetMirrored(GameSettings::IsOn(ESetting::LeftHanded));
    }));
}

void UIHandedLayout::OnDestroy() { _changes.Clear(); }

void UIHandedLayout::SetMirrored(bool mirrored) {
    if (mirrored == _mirrored) return;
    _mirrored = mirrored;
    if (engine::UiRect* rect = Owner().GetComponent<engine::UiRect>()) Mirror(*rect);
    for (const auto& child : Owner().Children()) {
        if (engine::HorizontalLayoutGroup* row = child->GetComponent<engine::HorizontalLayoutGroup>()) Mirror(*row);
    }
    if (engine::HorizontalLayoutGroup* row = Owner().GetComponent<engine::HorizontalLayoutGroup>()) Mirror(*row);
}

}  // namespace game
