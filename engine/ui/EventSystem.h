#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/FramePhase.h"
#include "engine/core/Ref.h"
#include "engine/core/WorldModule.h"
#include "engine/math/Vector.h"
#include "engine/ui/PointerEvent.h"

namespace engine {

class CanvasRegistry;
class Component;
class Graphic;
class SceneObject;

/// Turns raw pointer input into pointer events on the widgets of a world's canvases.
///
/// The platform layer reports presses, moves and releases (screen pixels, origin bottom
/// left, y up) as they happen; they are queued and delivered, in order, in the input step
/// of the next World::Step. Process delivers the queue at once (for tests and tools).
///
/// Routing, for each pointer on its own (several pointers never interfere):
/// - The element under a point is the top-most raycast target there (see Canvas::Raycast,
///   over the canvases from the highest sort order down). An element with no handlers at
///   all still takes the event, so a full-screen image hides everything below it.
/// - Press: pointer-down goes to the nearest object, from the element up through its
///   ancestors, with a pointer-down handler. The nearest objects with pointer-up and click
///   handlers are chosen at the same moment.
/// - Release: pointer-up goes to the object chosen at the press, wherever the pointer is.
///   A click follows when no drag happened and the nearest click-handling object under the
///   release is the one chosen at the press. Then end-drag, if a drag was on.
/// - Move: once the pointer has moved DragThreshold pixels or more from where it went
///   down, a drag starts if some object from the pressed element up has a drag handler:
///   begin-drag, then drag, on that object. Every later move of the pointer goes to it as
///   a drag, wherever the pointer is. With nothing to drag the press stays a press and
///   may still click. A move that does not change the position is dropped; moves of a
///   pointer that is not down deliver nothing.
/// - Each event reaches every active and enabled handler component of the kind on the
///   chosen object, in component order; components disabled or destroyed since the press
///   are skipped. An exception from a handler is logged as an error and delivery goes on.
/// - A press of a pointer that is already down first releases it (pointer-up and end-drag,
///   no click).
///
/// Delivery allocates nothing in steady state.
class EventSystem final : public WorldModule {
public:
    /// Default drag threshold, pixels: about a finger's wobble on a phone screen.
    static constexpr float DefaultDragThreshold = 10.0f;

    /// Made by World::GetModule.
    explicit EventSystem(World& world);

    // --- Raw input ------------------------------------------------------------------------
    /// Pointer `pointerId` went down at `position` (pixels).
    void PointerDown(int pointerId, const Vector2& position, PointerKind kind = PointerKind::Touch);
    /// Pointer `pointerId` moved to `position` (pixels).
    void PointerMove(int pointerId, const Vector2& position);
    /// Pointer `pointerId` went up at `position` (pixels).
    void PointerUp(int pointerId, const Vector2& position);
    /// Delivers every queued event now instead of in the next frame's input step. Events
    /// queued by handlers meanwhile wait for the next delivery. Does nothing when called
    /// from inside a delivery.
    void Process();
    /// Number of raw events waiting for delivery.
    std::size_t PendingCount() const { return _queue.size(); }

    // --- Queries --------------------------------------------------------------------------
    /// The top-most raycast target at the screen point (pixels), or null.
    Graphic* Raycast(const Vector2& position);
    /// True while pointer `pointerId` is down.
    bool IsPressed(int pointerId) const;
    /// True while pointer `pointerId` is dragging something.
    bool IsDragging(int pointerId) const;

    // --- Settings -------------------------------------------------------------------------
    /// Distance from the press a pointer must move before a drag starts, pixels.
    float DragThreshold() const { return _dragThreshold; }
    void SetDragThreshold(float pixels) { _dragThreshold = pixels < 0.0f ? 0.0f : pixels; }

    /// Delivers the queue in the input step.
    void OnPhase(FramePhase phase, float deltaSeconds) override;

private:
    enum class RawKind { Down, Move, Up };
    struct RawEvent {
        RawKind kind;
        int pointerId;
        Vector2 position;
        PointerKind pointerKind;
    };
    struct Pointer {
        int id = 0;
        bool down = false;
        bool dragging = false;
        bool dragRefused = false;  // moved past the threshold with nothing to drag
        PointerKind kind = PointerKind::Touch;
        Vector2 position{0.0f};
        Vector2 pressPosition{0.0f};
        Ref<SceneObject> pressedElement;
        Ref<SceneObject> downTarget;
        Ref<SceneObject> upTarget;
        Ref<SceneObject> clickTarget;
        Ref<SceneObject> dragTarget;
    };

    void Deliver(const RawEvent& event);
    void Press(const RawEvent& event);
    void Move(Pointer& pointer, const Vector2& position);
    void Release(Pointer& pointer, const Vector2& position, bool allowClick);
    Pointer* Find(int pointerId);
    const Pointer* Find(int pointerId) const;
    SceneObject* ElementAt(const Vector2& position);
    PointerEvent MakeEvent(const Pointer& pointer, const Vector2& position, SceneObject* current) const;

    CanvasRegistry& _canvases;
    std::vector<RawEvent> _queue;
    std::vector<RawEvent> _delivering;
    std::vector<Pointer> _pointers;
    float _dragThreshold = DefaultDragThreshold;
    bool _inDelivery = false;
};

}  // namespace engine
