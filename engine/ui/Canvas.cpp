/*
 * Sizes a canvas to the screen and walks its object tree, either to hand graphics to a visitor or
 * to find the one under a point. Both walks start from the screen rectangle, place each child
 * within its parent's rectangle, and skip inactive children and nested canvases. Drawing goes
 * parent first and hit testing runs in exactly the opposite order, so a change to one walk's order
 * or skipping needs the same change in the other.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Screen.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiRect.h"

namespace engine {

namespace {

// Smallest scale a canvas uses, so a degenerate setting never divides by zero.
constexpr float MinimumScale = 1e-4f;

// The rectangle of `object` given its parent's: a Canvas below the root starts a canvas of
// its own, so the walks below never reach here for one.
PixelRect PlaceObject(const SceneObject& object, const PixelRect& parentRect, float scale) {
    // An object without a UiRect passes its parent's rectangle on unchanged, so its children are
    // laid out as if it were not there.
    const UiRect* rect = object.GetComponent<UiRect>();
    return rect != nullptr ? rect->Place(parentRect, scale) : parentRect;
}

struct DrawWalk {
    Canvas::GraphicVisitorFn visitor;
    void* context;
    float scale;

    void Visit(const SceneObject& object, const PixelRect& rect, float alpha) const {
        // Alpha multiplies down the tree: 0.5 from above and 0.5 here give 0.25 for this object's
        // graphics and its descendants.
        alpha *= CanvasGroup::AlphaHere(object);
        for (std::size_t i = 0; i < object.Components().size(); ++i) {
            auto* graphic = dynamic_cast<Graphic*>(object.Components()[i].get());
            if (graphic != nullptr && graphic->IsActiveAndEnabled()) visitor(context, *graphic, rect, alpha);
        }
        for (const auto& child : object.Children()) {
            if (!child->ActiveSelf() || child->GetComponent<Canvas>() != nullptr) continue;
            Visit(*child, PlaceObject(*child, rect, scale), alpha);
        }
    }
};

struct HitWalk {
    Vector2 point;
    float scale;

    Graphic* Visit(const SceneObject& object, const PixelRect& rect) const {
        // Returning before the children are tried takes the whole subtree out of hit testing, not
        // just this object.
        if (!CanvasGroup::BlocksRaycastsHere(object)) return nullptr;
        // Backwards through the drawing order: the last drawn is the first hit.
        const auto& children = object.Children();
        // The test comes before the decrement, so three children give 2, 1, 0 and an empty list
        // never wraps the unsigned index.
        for (std::size_t i = children.size(); i-- > 0;) {
            const SceneObject& child = *children[i];
            if (!child.ActiveSelf() || child.GetComponent<Canvas>() != nullptr) continue;
            if (Graphic* hit = Visit(child, PlaceObject(child, rect, scale))) return hit;
        }
        // Tested only after the children, so a child that extends beyond its parent's rectangle
        // can still be hit.
        if (!rect.Contains(point)) return nullptr;
        const auto& components = object.Components();
        for (std::size_t i = components.size(); i-- > 0;) {
            auto* graphic = dynamic_cast<Graphic*>(components[i].get());
            if (graphic != nullptr && graphic->RaycastTarget() && graphic->IsActiveAndEnabled()) return graphic;
        }
        return nullptr;
    }
};

}  // namespace

Canvas::~Canvas() {
    if (_registry != nullptr) _registry->Remove(*this);
}

void Canvas::SetSortOrder(int sortOrder) {
    if (sortOrder == _sortOrder) return;
    _sortOrder = sortOrder;
    if (_registry != nullptr) _registry->OrderChanged();
}

void Canvas::SetMatchWidthOrHeight(float match) { _matchWidthOrHeight = std::clamp(match, 0.0f, 1.0f); }

void Canvas::SetConstantScaleFactor(float pixelsPerUnit) { _scaleFactor = std::max(pixelsPerUnit, MinimumScale); }

float Canvas::ScaleFactor() const {
    if (_scaleMode == CanvasScaleMode::ConstantPixelSize) return std::max(_scaleFactor, MinimumScale);
    const Vector2Int screen = Screen::Size();
    const float widthRatio = static_cast<float>(screen.x) / std::max(_referenceResolution.x, 1.0f);
    const float heightRatio = static_cast<float>(screen.y) / std::max(_referenceResolution.y, 1.0f);
    const float match = std::clamp(_matchWidthOrHeight, 0.0f, 1.0f);
    // Blends the ratios as powers of two, so doubling one axis and halving the other cancel out. A
    // 1600x300 screen with an 800x600 reference has ratios 2 and 0.5; a match of 0.5 averages logs
    // 1 and -1 to 0, giving scale 1, where a plain average would give 1.25.
    const float logScale = (1.0f - match) * std::log2(widthRatio) + match * std::log2(heightRatio);
    return std::max(std::exp2(logScale), MinimumScale);
}

PixelRect Canvas::ScreenRect() const {
    const Vector2Int screen = Screen::Size();
    return {{0.0f, 0.0f}, {static_cast<float>(screen.x), static_cast<float>(screen.y)}};
}

Vector2 Canvas::SizeInLayoutUnits() const { return ScreenRect().Size() / ScaleFactor(); }

void Canvas::VisitGraphics(GraphicVisitorFn visitor, void* context) const {
    const SceneObject& root = Owner();
    if (!IsActiveAndEnabled() || !root.ActiveInHierarchy()) return;
    // The walk multiplies alpha only from the root down, so groups above a nested canvas have to
    // be counted here.
    const float parentAlpha = root.Parent() != nullptr ? CanvasGroup::AlphaOf(*root.Parent()) : 1.0f;
    DrawWalk{visitor, context, ScaleFactor()}.Visit(root, ScreenRect(), parentAlpha);
}

Graphic* Canvas::Raycast(const Vector2& screenPoint) const {
    const SceneObject& root = Owner();
    if (!IsActiveAndEnabled() || !root.ActiveInHierarchy()) return nullptr;
    // HitWalk checks groups from the root down, so those above it are checked first.
    if (root.Parent() != nullptr && !CanvasGroup::BlocksRaycastsOf(*root.Parent())) return nullptr;
    return HitWalk{screenPoint, ScaleFactor()}.Visit(root, ScreenRect());
}

void Canvas::OnEnable() { GetWorld().GetModule<CanvasRegistry>().Add(*this); }

void Canvas::OnDisable() {
    if (_registry != nullptr) _registry->Remove(*this);
}

// Binds the members themselves, so values set this way skip the setters' clamps; ScaleFactor
// therefore clamps again.
void Canvas::DescribeFields(FieldSet<Canvas>& f) {
    f.Optional("sortOrder", &Canvas::_sortOrder)
        .Optional("scaleMode", &Canvas::_scaleMode)
        .Optional("referenceResolution", &Canvas::_referenceResolution)
        .Optional("matchWidthOrHeight", &Canvas::_matchWidthOrHeight)
        .Optional("scaleFactor", &Canvas::_scaleFactor);
}

}  // namespace engine
