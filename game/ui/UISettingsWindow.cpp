/*
 * Shows and hides one window object and publishes the latest created component through a static
 * pointer that Current returns. OnStart hides the window and wires whichever buttons are set;
 * OnDestroy drops those clicks.
 */
#include "game/ui/UISettingsWindow.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"

namespace game {

UISettingsWindow* UISettingsWindow::_current = nullptr;

UISettingsWindow::~UISettingsWindow() {
    // Only the instance still published clears the pointer, so destroying an older window leaves a
    // newer one current.
    if (_current == this) _current = nullptr;
}

UISettingsWindow* UISettingsWindow::Current() { return _current; }

void UISettingsWindow::DescribeFields(engine::FieldSet<UISettingsWindow>& f) {
    f.Field("window", &UISettingsWindow::window);
    LONGSHOT_REFERENCE(f, closeButton);
    LONGSHOT_REFERENCE(f, openButton);
}

void UISettingsWindow::OnCreate() { _current = this; }

void UISettingsWindow::OnStart() {
    if (window) window->SetActive(false);
    if (closeButton) _clicks.Add(closeButton->OnClick().Subscribe([this] { Close(); }));
    if (openButton) _clicks.Add(openButton->OnClick().Subscribe([this] { Open(); }));
}

void UISettingsWindow::OnDestroy() {
    _clicks.Clear();
    if (_current == this) _current = nullptr;
}

void UISettingsWindow::Open() {
    if (window) window->SetActive(true);
}

void UISettingsWindow::Close() {
    if (window) window->SetActive(false);
}

// Also false when the window itself is active but an object above it is not.
bool UISettingsWindow::IsOpen() const { return window && window->ActiveInHierarchy(); }

}  // namespace game
