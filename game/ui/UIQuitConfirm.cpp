/*
 * Shows and hides the window that asks before quitting; that window's active state is the only
 * record of whether the question is open, so Show and Hide can be repeated freely.
 */
#include "game/ui/UIQuitConfirm.h"

#include "engine/core/Application.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"

namespace game {

UIQuitConfirm* UIQuitConfirm::_current = nullptr;

UIQuitConfirm::~UIQuitConfirm() {
    if (_current == this) _current = nullptr;
}

UIQuitConfirm* UIQuitConfirm::Current() { return _current; }

void UIQuitConfirm::DescribeFields(engine::FieldSet<UIQuitConfirm>& f) {
    f.Field("window", &UIQuitConfirm::window)
        .Optional("quitButton", &UIQuitConfirm::quitButton)
        .Optional("stayButton", &UIQuitConfirm::stayButton);
}

void UIQuitConfirm::OnCreate() { _current = this; }

void UIQuitConfirm::OnStart() {
    // Closes the question at start, whatever state the scene left the window in.
    Hide();
    if (quitButton) _clicks.Add(quitButton->OnClick().Subscribe([] { engine::Application::Quit(); }));
    if (stayButton) _clicks.Add(stayButton->OnClick().Subscribe([this] { Hide(); }));
}

void UIQuitConfirm::OnDestroy() {
    _clicks.Clear();
    if (_current == this) _current = nullptr;
}

void UIQuitConfirm::Show() {
    if (window) window->SetActive(true);
}

void UIQuitConfirm::Hide() {
    if (window) window->SetActive(false);
}

// A window under an inactive parent counts as not shown, even after Show.
bool UIQuitConfirm::IsShown() const { return window && window->ActiveInHierarchy(); }

}  // namespace game
