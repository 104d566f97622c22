/*
 * Lays the children out in one row: it collects the active children that have a UiRect, adds up
 * their widths and gaps, derives the first left edge from the alignment, and steps right from
 * there.
 */
#include "engine/ui/HorizontalLayoutGroup.h"

#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/ui/UiRect.h"

namespace engine {

void HorizontalLayoutGroup::DescribeFields(FieldSet<HorizontalLayoutGroup>& f) {
    f.Optional("spacing", &HorizontalLayoutGroup::_spacing)
        .Optional("padding", &HorizontalLayoutGroup::_padding)
        .Optional("childAlignment", &HorizontalLayoutGroup::_alignment);
}

void HorizontalLayoutGroup::Arrange() {
    // Kept between frames so the every-frame pass allocates nothing once the row has been seen.
    std::vector<UiRect*>& row = _row;
    row.clear();
    for (const auto& child : Owner().Children()) {
        if (!child->ActiveSelf() || child->IsBeingDestroyed()) continue;
        if (UiRect* rect = child->GetComponent<UiRect>()) row.push_back(rect);
    }
    // Leaving here also keeps the unsigned size() - 1 below from wrapping round.
    if (row.empty()) return;
    float total = 0.0f;
    for (const UiRect* rect : row) total += rect->SizeDelta().x;
    total += _spacing * static_cast<float>(row.size() - 1);

    const bool centred = _alignment == Alignment::Center;
    const bool right = _alignment == Alignment::Right;
    // Padding is ignored when centred. Widths 10, 20 and 30 with spacing 5 total 70, so a centred
    // row puts its left edges at -35, -20 and 5.
    float x = centred ? -total * 0.5f : right ? -total - _padding : _padding;
    const float anchorX = centred ? 0.5f : right ? 1.0f : 0.0f;
    for (UiRect* rect : row) {
        rect->SetAnchors({anchorX, 0.5f}, {anchorX, 0.5f});
        rect->SetPivot({0.0f, 0.5f});
        rect->SetAnchoredPosition({x, 0.0f});
        x += rect->SizeDelta().x + _spacing;
    }
}

}  // namespace engine
