#pragma once

#include "engine/core/EnumNames.h"

#include <cstdint>
#include <memory>
#include <type_traits>

#include "engine/core/Component.h"
#include "engine/math/Vector.h"
#include "engine/ui/PixelRect.h"

namespace engine {

class CanvasRegistry;
class Graphic;
class SceneObject;

/// How a canvas turns its layout units into screen pixels.
enum class CanvasScaleMode {
    /// One layout unit is `scaleFactor` pixels, whatever the screen size.
    ConstantPixelSize,
    /// Layout is authored for the reference resolution and scaled to fit the screen:
    /// scale = (width / refWidth)^(1 − m) × (height / refHeight)^m, m = matchWidthOrHeight.
    /// m = 0 keeps the reference width across the screen, m = 1 the reference height, and
    /// values between blend the two in log space (0.5 is the geometric mean).
    ScaleWithScreenSize,
};

/// The root of a screen-space interface. Its rectangle is the whole screen (pixels, origin
/// bottom left, y up) and its widgets are the Graphic components of its object and
/// descendants, laid out by their UiRects in layout units (pixels of the reference
/// resolution) that ScaleFactor turns into screen pixels.
///
/// Drawing order, which is also the order pointer hits are judged in (later is on top):
/// canvases by ascending sort order (equal orders in the order they were enabled), and
/// within a canvas depth first through the hierarchy, a parent before its children and
/// children in sibling order, several graphics on one object in component order. A
/// Canvas below another canvas's object starts a canvas of its own: it always covers the
/// whole screen and is ordered by its own sort order, and the outer canvas skips that part
/// of the hierarchy (all of it when the inner Canvas is disabled). A UiRect on the
/// canvas's own object is ignored. Transform position, rotation and scale play no part in
/// layout or hit tests; the renderer may apply rotation when it draws.
class Canvas final : public Component {
    LONGSHOT_COMPONENT(Canvas)

public:
    Canvas() = default;
    /// Leaves the world's canvas list if it is still on it.
    ~Canvas() override;

    // --- Ordering -------------------------------------------------------------------------
    /// Canvases with a higher sort order draw over (and take pointer hits before) lower ones.
    int SortOrder() const { return _sortOrder; }
    void SetSortOrder(int sortOrder);

    // --- Scaling --------------------------------------------------------------------------
    /// The rule that gives ScaleFactor (see CanvasScaleMode).
    CanvasScaleMode ScaleMode() const { return _scaleMode; }
    void SetScaleMode(CanvasScaleMode mode) { _scaleMode = mode; }
    /// The screen size the layout is authored for, pixels (ScaleWithScreenSize).
    const Vector2& ReferenceResolution() const { return _referenceResolution; }
    void SetReferenceResolution(const Vector2& pixels) { _referenceResolution = pixels; }
    /// 0 to 1: how much the height, rather than the width, decides the scale (ScaleWithScreenSize).
    float MatchWidthOrHeight() const { return _matchWidthOrHeight; }
    void SetMatchWidthOrHeight(float match);
    /// Pixels per layout unit in ConstantPixelSize mode (above 0).
    float ConstantScaleFactor() const { return _scaleFactor; }
    void SetConstantScaleFactor(float pixelsPerUnit);
    /// Screen pixels per layout unit now, from the rule and Screen::Size().
    float ScaleFactor() const;

    // --- Extent ---------------------------------------------------------------------------
    /// The canvas's rectangle: the whole screen, pixels.
    PixelRect ScreenRect() const;
    /// The screen's size in layout units (what anchors stretch children across).
    Vector2 SizeInLayoutUnits() const;

    // --- Widgets --------------------------------------------------------------------------
    /// ForEachGraphic's visitor with its type erased (a function and its context).
    using GraphicVisitorFn = void (*)(void* context, Graphic& graphic, const PixelRect& rect, float groupAlpha);
    /// Calls `visit(Graphic&, const PixelRect& screenRect, float groupAlpha)` for every
    /// active and enabled graphic of this canvas, in drawing order; `groupAlpha` is the
    /// product of the alphas of the enabled canvas groups above the graphic. The visitor
    /// must not change the hierarchy. Allocates nothing.
    template <class F>
    void ForEachGraphic(F&& visit) const {
        using Visitor = std::remove_reference_t<F>;
        VisitGraphics(
            [](void* context, Graphic& graphic, const PixelRect& rect, float groupAlpha) {
                (*static_cast<Visitor*>(context))(graphic, rect, groupAlpha);
            },
            const_cast<void*>(static_cast<const void*>(std::addressof(visit))));
    }
    /// The top-most graphic of this canvas that takes pointer hits at the screen point
    /// (pixels): active and enabled, a raycast target, its rectangle containing the point,
    /// and no enabled canvas group above it with blocksRaycasts off. Null when none.
    Graphic* Raycast(const Vector2& screenPoint) const;

    /// Declares the editor fields.
    static void DescribeFields(FieldSet<Canvas>& f);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class CanvasRegistry;
    void VisitGraphics(GraphicVisitorFn visitor, void* context) const;

    int _sortOrder = 0;
    CanvasScaleMode _scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    Vector2 _referenceResolution{800.0f, 600.0f};
    float _matchWidthOrHeight = 0.0f;
    float _scaleFactor = 1.0f;
    CanvasRegistry* _registry = nullptr;  // set while enabled and listed
    std::uint64_t _enableSequence = 0;    // tie-break between equal sort orders
};

}  // namespace engine

LONGSHOT_ENUM_NAMES(engine::CanvasScaleMode, {engine::CanvasScaleMode::ConstantPixelSize, "ConstantPixelSize"},
                    {engine::CanvasScaleMode::ScaleWithScreenSize, "ScaleWithScreenSize"});
