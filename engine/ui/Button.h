#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/reactive/Signal.h"
#include "engine/reactive/Subscription.h"
#include "engine/ui/IPointerClickHandler.h"

namespace engine {

/// A widget that runs its click listeners when it is clicked. It takes clicks through the
/// raycast targets of its object and descendants (typically an Image on the same object
/// and a Text child), and responds only while interactable: its own flag on, every
/// canvas group above it interactable, and the component active and enabled.
///
/// Listeners run in the order they were added. One that throws is logged and the others
/// still run. Adding or removing listeners from inside a listener is safe; a listener
/// added during a click first runs on the next one.
class Button final : public Component, public IPointerClickHandler {
    LONGSHOT_COMPONENT(Button)

public:
    /// Identifies a listener for RemoveListener; never 0.
    using ListenerId = std::uint64_t;

    // --- State ----------------------------------------------------------------------------
    /// The button's own interactable flag.
    bool Interactable() const { return _interactable; }
    void SetInteractable(bool interactable) { _interactable = interactable; }
    /// True when a click would run the listeners now (see the class comment).
    bool IsInteractable() const;

    // --- Listeners ------------------------------------------------------------------------
    /// Adds a listener run on every click; returns the id that removes it.
    ListenerId AddListener(std::function<void()> listener);
    /// Removes one listener; false when the id is unknown (already removed, say).
    bool RemoveListener(ListenerId id);
    /// Removes every listener added with AddListener (OnClick subscriptions stay).
    void RemoveAllListeners();
    /// Number of listeners added with AddListener and not removed.
    std::size_t ListenerCount() const { return _listeners.size(); }
    /// The clicks as a signal, for subscriptions kept in a subscription bag. It is raised
    /// after the listeners; a subscriber that throws is logged and ends that delivery.
    const Signal<>& OnClick() const { return _onClick; }
    /// Raised on every click of any button that runs its listeners, just before they run:
    /// for what answers all buttons alike (a click sound).
    static const Signal<>& OnAnyClick();

    // --- Clicking -------------------------------------------------------------------------
    /// Clicks the button from code: runs the listeners if it is interactable. Returns
    /// whether they ran.
    bool Click();
    /// The event system's click: the same as Click.
    void OnPointerClick(const PointerEvent& event) override;

    /// Declares the editor fields.
    static void DescribeFields(FieldSet<Button>& f);

private:
    static Signal<>& AnyClick();
    struct Listener {
        ListenerId id;
        Subscription subscription;
    };

    bool _interactable = true;
    Signal<> _listenerSignal;
    Signal<> _onClick;
    std::vector<Listener> _listeners;
    ListenerId _nextId = 1;
};

}  // namespace engine
