#include "engine/ui/Button.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

namespace {

// The reference may be empty by the time of the report, so a fixed name then replaces Describe.
void LogListenerFailure(const Ref<Button>& button, const char* what) {
    const std::string who = button ? button->Describe() : std::string("a destroyed Button");
    Log::Error(who + " click listener failed: " + what);
}

}  // namespace

bool Button::IsInteractable() const {
    return _interactable && IsActiveAndEnabled() && CanvasGroup::InteractableOf(Owner());
}

Button::ListenerId Button::AddListener(std::function<void()> listener) {
    // Ids count up and are not reused, so a stale id matches nothing in RemoveListener.
    const ListenerId id = _nextId++;
    // Each listener catches its own exception, so one failing listener leaves the rest running.
    Subscription subscription = _listenerSignal.Subscribe([call = std::move(listener), self = Ref<Button>(this)] {
        try {
            call();
        } catch (const std::exception& ex) {
            LogListenerFailure(self, ex.what());
        } catch (...) {
            LogListenerFailure(self, "a non-standard exception");
        }
    });
    _listeners.push_back(Listener{id, std::move(subscription)});
    return id;
}

bool Button::RemoveListener(ListenerId id) {
    auto it = std::find_if(_listeners.begin(), _listeners.end(), [id](const Listener& l) { return l.id == id; });
    if (it == _listeners.end()) return false;
    _listeners.erase(it);  // ends the subscription; safe during a delivery
    return true;
}

void Button::RemoveAllListeners() {
    // Moved out first: ending a subscription may run a listener's destructor, which might
    // touch this list.
    std::vector<Listener> ending = std::move(_listeners);
    // Guarantees an empty list after the move; the subscriptions end later, when `ending` goes out
    // of scope.
    _listeners.clear();
}

const Signal<>& Button::OnAnyClick() { return AnyClick(); }

Signal<>& Button::AnyClick() {
    static Signal<> signal;
    return signal;
}

bool Button::Click() {
    if (!IsInteractable()) return false;
    try {
        AnyClick().Raise();
    } catch (const std::exception& ex) {
        LogListenerFailure(Ref<Button>(this), ex.what());
    }
    _listenerSignal.Raise();
    try {
        _onClick.Raise();
    } catch (const std::exception& ex) {
        LogListenerFailure(Ref<Button>(this), ex.what());
    } catch (...) {
        LogListenerFailure(Ref<Button>(this), "a non-standard exception");
    }
    return true;
}

void Button::OnPointerClick(const PointerEvent& event) {
    (void)event;
    Click();
}

void Button::DescribeFields(FieldSet<Button>& f) { f.Optional("interactable", &Button::_interactable); }

}  // namespace engine
