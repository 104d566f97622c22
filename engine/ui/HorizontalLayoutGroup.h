#pragma once

#include <vector>

#include "engine/core/Component.h"

namespace engine {

class UiRect;

/// Lines up the active children of its object from left to right inside its rectangle,
/// each keeping its own size, so a row whose length changes at run time (the magazine's
/// bullets, the arsenal's slots) needs no hand-placed positions. Each child with a UiRect is
/// anchored at the row's left or centre edge (see `childAlignment`), vertically centred,
/// and placed `spacing` layout units after the one before; children without a UiRect are
/// skipped. The placement is redone after every frame's updates, before drawing, and on
/// demand with Arrange.
class HorizontalLayoutGroup final : public Component {
    LONGSHOT_COMPONENT(HorizontalLayoutGroup)

public:
    /// Where the row sits in the rectangle.
    enum class Alignment {
        Left,    ///< starting at the left edge plus `padding`
        Center,  ///< centred as a whole
        Right,   ///< ending at the right edge minus `padding` (a row mirrored for the other hand)
    };

    /// Gap between two children, layout units.
    float Spacing() const { return _spacing; }
    void SetSpacing(float units) { _spacing = units; }
    /// Space before the first child when aligned left (after the last when aligned right), layout units.
    float Padding() const { return _padding; }
    void SetPadding(float units) { _padding = units; }
    /// Where the row sits.
    Alignment ChildAlignment() const { return _alignment; }
    void SetChildAlignment(Alignment alignment) { _alignment = alignment; }

    /// Places the children now.
    void Arrange();

    /// Declares the editor fields.
    static void DescribeFields(FieldSet<HorizontalLayoutGroup>& f);

protected:
    void OnLateUpdate() override { Arrange(); }
    void OnEnable() override { Arrange(); }

private:
    float _spacing = 0.0f;
    float _padding = 0.0f;
    Alignment _alignment = Alignment::Left;
    std::vector<UiRect*> _row;
};

}  // namespace engine

LONGSHOT_ENUM_NAMES(engine::HorizontalLayoutGroup::Alignment, {engine::HorizontalLayoutGroup::Alignment::Left, "Left"},
                    {engine::HorizontalLayoutGroup::Alignment::Center, "Center"},
                    {engine::HorizontalLayoutGroup::Alignment::Right, "Right"});
