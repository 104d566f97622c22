/*
 * Drives the pause window through one flag, _open, which goes together with a hold on GamePause
 * for the Player reason. Open takes the hold; Close gives it back, for Resume and Restart alike,
 * and OnDestroy does so for a window still open. Button clicks arrive through subscriptions made
 * in OnStart and dropped in OnDestroy.
 */
#include "game/ui/UIPause.h"

#include "engine/core/Application.h"
#include "engine/core/SceneObject.h"
#include "engine/di/Injector.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiRect.h"
#include "game/core/IGameController.h"
#include "game/ui/GamePause.h"
#include "game/ui/UIMainMenu.h"
#include "game/ui/UISettingsWindow.h"

namespace game {

UIPause* UIPause::_current = nullptr;

UIPause::~UIPause() {
    if (_current == this) _current = nullptr;
}

UIPause* UIPause::Current() { return _current; }

void UIPause::DescribeFields(engine::FieldSet<UIPause>& f) {
    f.Field("window", &UIPause::window);
    LONGSHOT_REFERENCE(f, pauseButton);
    LONGSHOT_REFERENCE(f, resumeButton);
    LONGSHOT_REFERENCE(f, restartButton);
    LONGSHOT_REFERENCE(f, settingsButton);
    LONGSHOT_REFERENCE(f, quitButton);
    LONGSHOT_REFERENCE(f, settings);
}

void UIPause::Inject(engine::Injector& injector) { _gameController = injector.TryResolve<IGameController>(); }

void UIPause::OnCreate() { _current = this; }

void UIPause::OnStart() {
    if (window) window->SetActive(false);
    if (pauseButton) _clicks.Add(pauseButton->OnClick().Subscribe([this] { Open(); }));
    if (resumeButton) _clicks.Add(resumeButton->OnClick().Subscribe([this] { Resume(); }));
    if (restartButton) _clicks.Add(restartButton->OnClick().Subscribe([this] { Restart(); }));
    if (settingsButton) {
        _clicks.Add(settingsButton->OnClick().Subscribe([this] {
            if (settings) settings->Open();
        }));
    }
    if (quitButton) _clicks.Add(quitButton->OnClick().Subscribe([] { engine::Application::Quit(); }));
    OfferQuit(engine::Application::CanQuit());
}

void UIPause::OnDestroy() {
    _clicks.Clear();
    // A level that goes while paused (a reload) must not leave the next one standing still.
    if (_open) GamePause::Of(GetWorld()).Release(EPauseReason::Player);
    _open = false;
    if (_current == this) _current = nullptr;
}

void UIPause::OfferQuit(bool offered) {
    // Returning when the button already stands as asked keeps the height change below from being
    // applied twice.
    if (!quitButton || quitButton->Owner().ActiveSelf() == offered) return;
    // The window closes up over the row the button takes (the step from the button above it),
    // or opens it again.
    engine::SceneObject& quit = quitButton->Owner();
    quit.SetActive(offered);
    engine::UiRect* panel = quit.Parent() != nullptr ? quit.Parent()->GetComponent<engine::UiRect>() : nullptr;
    const engine::UiRect* quitRect = quit.GetComponent<engine::UiRect>();
    const engine::UiRect* aboveRect = settingsButton ? settingsButton->Owner().GetComponent<engine::UiRect>() : nullptr;
    // QUIT is already switched by now; without the rects to measure, only the window's height
    // stays as it was.
    if (panel == nullptr || quitRect == nullptr || aboveRect == nullptr) return;
    // With SETTINGS at y -200 and QUIT at -260 the step is 60: the panel loses 60 of height when
    // QUIT goes and gains 60 when it returns. A step of zero or less leaves the size alone.
    const float step = aboveRect->AnchoredPosition().y - quitRect->AnchoredPosition().y;
    if (step > 0.0f) panel->SetSizeDelta(panel->SizeDelta() + engine::Vector2{0.0f, offered ? step : -step});
}

bool UIPause::CanPause() const {
    const UIMainMenu* menu = UIMainMenu::Current();
    return menu == nullptr || !menu->Owner().ActiveInHierarchy();
}

bool UIPause::Open() {
    if (_open) return true;
    if (!CanPause()) return false;
    _open = true;
    if (window) window->SetActive(true);
    GamePause::Of(GetWorld()).Hold(EPauseReason::Player);
    return true;
}

void UIPause::Close() {
    // Restart can be called with the window closed; this keeps it from releasing a hold that was
    // not taken.
    if (!_open) return;
    _open = false;
    if (settings) settings->Close();
    if (window) window->SetActive(false);
    GamePause::Of(GetWorld()).Release(EPauseReason::Player);
}

void UIPause::Resume() { Close(); }

void UIPause::Restart() {
    // The hold is given back before the reload is asked for, so the pause is not carried into it.
    Close();
    if (_gameController != nullptr) _gameController->ReloadScene();
}

}  // namespace game
