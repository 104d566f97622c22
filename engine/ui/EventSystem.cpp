/*
 * Raw input is only queued on arrival; Process later hands each entry to Press, Move or Release,
 * which hit-test the canvases, pick target objects and call their handlers. What a press decides
 * is kept in a slot per pointer until the release frees it, and the targets are held as Ref so
 * that one destroyed in between reads as null. Handlers run in the middle of a delivery, so the
 * queue is swapped out first and nested calls to Process return at once.
 */
#include "engine/ui/EventSystem.h"

#include <exception>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/IBeginDragHandler.h"
#include "engine/ui/IDragHandler.h"
#include "engine/ui/IEndDragHandler.h"
#include "engine/ui/IPointerClickHandler.h"
#include "engine/ui/IPointerDownHandler.h"
#include "engine/ui/IPointerUpHandler.h"

namespace engine {

namespace {

// Room for this many raw events and pointers before the first allocation.
constexpr std::size_t QueueCapacity = 64;
constexpr std::size_t PointerCapacity = 10;

// Call this only from inside a catch block: the bare throw below re-raises the exception being
// handled to read its text, and with none active it would end the program.
void LogHandlerFailure(const Component& handler, const char* step) {
    std::string message = "EventSystem: " + handler.Describe() + " " + step + " failed";
    try {
        throw;
    } catch (const std::exception& ex) {
        message += ": ";
        message += ex.what();
    } catch (...) {
        message += " with a non-standard exception";
    }
    Log::Error(message);
}

// The handler of kind I a component is, when it would take an event now.
template <class I>
I* HandlerOf(Component& component) {
    // Tested both when a target is chosen and again when an event is sent, so a handler disabled
    // in between gets nothing.
    if (!component.IsActiveAndEnabled()) return nullptr;
    return dynamic_cast<I*>(&component);
}

template <class I>
bool HasHandler(const SceneObject& object) {
    for (const auto& component : object.Components()) {
        if (HandlerOf<I>(*component) != nullptr) return true;
    }
    return false;
}

// The nearest object from `element` up with a handler of kind I, or null.
template <class I>
SceneObject* NearestWith(SceneObject* element) {
    // Starts at the element itself, and a null element simply gives null.
    for (SceneObject* o = element; o != nullptr; o = o->Parent()) {
        if (HasHandler<I>(*o)) return o;
    }
    return nullptr;
}

// Calls `call(handler)` on every live handler of kind I on `target`, each guarded.
template <class I, class F>
void Send(const Ref<SceneObject>& target, const char* step, F&& call) {
    SceneObject* object = target.Get();
    if (object == nullptr) return;
    // Index loop: a handler may add components. Re-read the target in case one destroyed it
    // outright (a scene unload, say).
    for (std::size_t i = 0; target.Get() != nullptr && i < object->Components().size(); ++i) {
        // Fetched anew by index on each pass, because adding a component may reallocate the list
        // and would invalidate an iterator.
        Component& component = *object->Components()[i];
        I* handler = HandlerOf<I>(component);
        if (handler == nullptr) continue;
        try {
            call(*handler);
        } catch (...) {
            LogHandlerFailure(component, step);
        }
    }
}

}  // namespace

EventSystem::EventSystem(World& world) : WorldModule(world), _canvases(world.GetModule<CanvasRegistry>()) {
    _queue.reserve(QueueCapacity);
    _delivering.reserve(QueueCapacity);
    _pointers.reserve(PointerCapacity);
}

// --- Raw input ------------------------------------------------------------------------------

void EventSystem::PointerDown(int pointerId, const Vector2& position, PointerKind kind) {
    _queue.push_back(RawEvent{RawKind::Down, pointerId, position, kind});
}

void EventSystem::PointerMove(int pointerId, const Vector2& position) {
    // The kind given here is a filler: Move and Release are not passed it, and their events take
    // the kind recorded at the press.
    _queue.push_back(RawEvent{RawKind::Move, pointerId, position, PointerKind::Touch});
}

void EventSystem::PointerUp(int pointerId, const Vector2& position) {
    _queue.push_back(RawEvent{RawKind::Up, pointerId, position, PointerKind::Touch});
}

void EventSystem::OnPhase(FramePhase phase, float deltaSeconds) {
    (void)deltaSeconds;
    if (phase == FramePhase::Input) Process();
}

void EventSystem::Process() {
    // Without the delivery flag, a handler calling Process would swap the list that the loop below
    // is iterating.
    if (_inDelivery || _queue.empty()) return;
    _inDelivery = true;
    // Swapped out, so handlers can queue more without disturbing this pass.
    _delivering.swap(_queue);
    for (const RawEvent& event : _delivering) Deliver(event);
    // Clearing keeps the capacity, and the two vectors trade places at each delivery, so both
    // buffers get reused.
    _delivering.clear();
    _inDelivery = false;
}

// --- Queries --------------------------------------------------------------------------------

Graphic* EventSystem::Raycast(const Vector2& position) {
    const std::vector<Canvas*>& canvases = _canvases.InDrawOrder();
    // Walks from the top canvas down. The test decrements after comparing, so three canvases give
    // 2, 1, 0 and an empty list never wraps the unsigned index.
    for (std::size_t i = canvases.size(); i-- > 0;) {
        if (Graphic* hit = canvases[i]->Raycast(position)) return hit;
    }
    return nullptr;
}

bool EventSystem::IsPressed(int pointerId) const { return Find(pointerId) != nullptr; }

bool EventSystem::IsDragging(int pointerId) const {
    const Pointer* pointer = Find(pointerId);
    return pointer != nullptr && pointer->dragging;
}

EventSystem::Pointer* EventSystem::Find(int pointerId) {
    for (Pointer& pointer : _pointers) {
        // The down flag matters as much as the id: a freed slot is reset to id 0 and would
        // otherwise match pointer 0.
        if (pointer.down && pointer.id == pointerId) return &pointer;
    }
    return nullptr;
}

const EventSystem::Pointer* EventSystem::Find(int pointerId) const {
    for (const Pointer& pointer : _pointers) {
        if (pointer.down && pointer.id == pointerId) return &pointer;
    }
    return nullptr;
}

SceneObject* EventSystem::ElementAt(const Vector2& position) {
    Graphic* hit = Raycast(position);
    return hit != nullptr ? &hit->Owner() : nullptr;
}

PointerEvent EventSystem::MakeEvent(const Pointer& pointer, const Vector2& position, SceneObject* current) const {
    PointerEvent event;
    event.pointerId = pointer.id;
    event.kind = pointer.kind;
    event.position = position;
    // Measured from the slot's last position, so callers must build the event before they update
    // that position. For a press the two are equal and the delta is zero.
    event.delta = position - pointer.position;
    event.pressPosition = pointer.pressPosition;
    event.dragging = pointer.dragging;
    event.pressedElement = pointer.pressedElement.Get();
    event.currentElement = current;
    return event;
}

// --- Delivery -------------------------------------------------------------------------------

void EventSystem::Deliver(const RawEvent& event) {
    switch (event.kind) {
        case RawKind::Down:
            Press(event);
            break;
        case RawKind::Move:
            // A move or release whose pointer has no pressed slot is dropped here.
            if (Pointer* pointer = Find(event.pointerId)) Move(*pointer, event.position);
            break;
        case RawKind::Up:
            if (Pointer* pointer = Find(event.pointerId)) Release(*pointer, event.position, true);
            break;
    }
}

void EventSystem::Press(const RawEvent& raw) {
    // Ends the earlier press before the new one starts, without a click. This frees its slot,
    // which the search below can then reuse.
    if (Pointer* previous = Find(raw.pointerId)) Release(*previous, raw.position, false);

    Pointer* pointer = nullptr;
    for (Pointer& p : _pointers) {
        if (!p.down) {
            pointer = &p;
            break;
        }
    }
    // Growing the list may relocate the other slots, so no pointer or reference to a slot may be
    // held across a press.
    if (pointer == nullptr) pointer = &_pointers.emplace_back();

    SceneObject* element = ElementAt(raw.position);
    *pointer = Pointer{};
    pointer->id = raw.pointerId;
    pointer->down = true;
    pointer->kind = raw.pointerKind;
    pointer->position = raw.position;
    pointer->pressPosition = raw.position;
    pointer->pressedElement.Reset(element);
    // Each kind is searched for separately, so one press may send pointer-down to a child and pick
    // its parent for the click.
    pointer->downTarget.Reset(NearestWith<IPointerDownHandler>(element));
    pointer->upTarget.Reset(NearestWith<IPointerUpHandler>(element));
    pointer->clickTarget.Reset(NearestWith<IPointerClickHandler>(element));

    const PointerEvent event = MakeEvent(*pointer, raw.position, element);
    Send<IPointerDownHandler>(pointer->downTarget, "OnPointerDown",
                              [&event](IPointerDownHandler& h) { h.OnPointerDown(event); });
}

void EventSystem::Move(Pointer& pointer, const Vector2& position) {
    // `pointer` stays valid throughout: the pointer list only changes when a press is
    // delivered, and handlers can only queue presses.
    if (position == pointer.position) return;

    if (!pointer.dragging && !pointer.dragRefused) {
        const Vector2 offset = position - pointer.pressPosition;
        // Compares squares to avoid a root: with a threshold of 10, an offset of (6, 8) gives 36 +
        // 64 = 100 and starts the drag.
        if (glm::dot(offset, offset) >= _dragThreshold * _dragThreshold) {
            SceneObject* target = NearestWith<IDragHandler>(pointer.pressedElement.Get());
            if (target == nullptr) {
                // Remembered so later moves skip the search. The dragging flag stays false, which
                // leaves the click possible.
                pointer.dragRefused = true;
            } else {
                pointer.dragging = true;
                pointer.dragTarget.Reset(target);
                // Built after the dragging flag is set, so the event reports a drag, and before
                // the position is updated, so its delta covers this move.
                const PointerEvent begin = MakeEvent(pointer, position, ElementAt(position));
                Send<IBeginDragHandler>(pointer.dragTarget, "OnBeginDrag",
                                        [&begin](IBeginDragHandler& h) { h.OnBeginDrag(begin); });
            }
        }
    }

    if (!pointer.dragging) {
        pointer.position = position;
        return;
    }
    // The move that starts a drag also gets here, so begin-drag is followed at once by a drag with
    // the same position and delta.
    const PointerEvent drag = MakeEvent(pointer, position, ElementAt(position));
    pointer.position = position;
    Send<IDragHandler>(pointer.dragTarget, "OnDrag", [&drag](IDragHandler& h) { h.OnDrag(drag); });
}

void EventSystem::Release(Pointer& pointer, const Vector2& position, bool allowClick) {
    SceneObject* element = ElementAt(position);
    // Taken before the slot is reset, so it still tells handlers whether a drag was on, although
    // IsPressed and IsDragging already return false for this pointer when they run.
    const PointerEvent event = MakeEvent(pointer, position, element);
    // Compares the handling objects, not the elements hit: pressing a button's label and releasing
    // on its icon both resolve to the button and click. The null test keeps a press and a release
    // that both found no click handler from counting as a match.
    const bool click = allowClick && !pointer.dragging && pointer.clickTarget.Get() != nullptr &&
                       NearestWith<IPointerClickHandler>(element) == pointer.clickTarget.Get();
    const Ref<SceneObject> upTarget = pointer.upTarget;
    const Ref<SceneObject> clickTarget = pointer.clickTarget;
    // Left empty when no drag was on, which is what skips end-drag below.
    const Ref<SceneObject> dragTarget = pointer.dragging ? pointer.dragTarget : Ref<SceneObject>();
    // Free the slot before calling out: a handler may press this pointer again.
    pointer = Pointer{};

    Send<IPointerUpHandler>(upTarget, "OnPointerUp", [&event](IPointerUpHandler& h) { h.OnPointerUp(event); });
    if (click) {
        // Send resolves the target again, so if the pointer-up handler destroyed it, no click is
        // delivered.
        Send<IPointerClickHandler>(clickTarget, "OnPointerClick",
                                   [&event](IPointerClickHandler& h) { h.OnPointerClick(event); });
    }
    if (dragTarget) Send<IEndDragHandler>(dragTarget, "OnEndDrag", [&event](IEndDragHandler& h) { h.OnEndDrag(event); });
}

}  // namespace engine
