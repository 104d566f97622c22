#pragma once

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/di/IInjectable.h"
#include "engine/reactive/SubscriptionBag.h"

namespace engine {
class Button;
class SceneObject;
}  // namespace engine

namespace game {

class IGameController;
class UISettingsWindow;

/// The pause window: opened during play by the HUD's pause button, the back key, or the game
/// losing the window's focus or its page; it holds the game still (GamePause: time scale 0,
/// sound held, no input reaching the game) until RESUME gives back the time scale that was in
/// force. RESTART LEVEL plays the level again from its start (as the defeat window's restart
/// does), SETTINGS opens the settings window over it, QUIT (on the desktop only; a browser's
/// page has no end) ends the game. The loaded level's one publishes itself as Current.
class UIPause : public engine::Component, public engine::IInjectable {
    LONGSHOT_COMPONENT(UIPause)
public:
    ~UIPause() override;

    /// The pause window of the loaded level scene, or nullptr.
    static UIPause* Current();

    // --- Use -------------------------------------------------------------------------------
    /// True once play has started in this level (the main menu is gone): only then is there a
    /// game to pause.
    bool CanPause() const;
    /// Opens the window and holds the game; false (nothing done) before play has started.
    /// Opening it again while it shows changes nothing and is true.
    bool Open();
    /// Closes the window (and the settings window over it) and lets the game go on.
    void Resume();
    /// Closes the window and plays the level again from its start.
    void Restart();
    /// True while the window shows.
    bool IsOpen() const { return _open; }
    /// Shows QUIT, or hides it and closes the window up over its row (where the game cannot
    /// end itself, engine::Application::CanQuit).
    void OfferQuit(bool offered);

    // --- Editor fields ---------------------------------------------------------------------
    /// The window (inactive while closed).
    engine::Ref<engine::SceneObject> window;
    /// The HUD's pause button.
    engine::Ref<engine::Button> pauseButton;
    /// RESUME.
    engine::Ref<engine::Button> resumeButton;
    /// RESTART LEVEL.
    engine::Ref<engine::Button> restartButton;
    /// SETTINGS.
    engine::Ref<engine::Button> settingsButton;
    /// QUIT (hidden where the game cannot end itself).
    engine::Ref<engine::Button> quitButton;
    /// The settings window SETTINGS opens.
    engine::Ref<UISettingsWindow> settings;

    static void DescribeFields(engine::FieldSet<UIPause>& f);
    /// Takes the level-run controller (for the restart).
    void Inject(engine::Injector& injector) override;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    void Close();

    IGameController* _gameController = nullptr;
    engine::SubscriptionBag _clicks;
    bool _open = false;
    static UIPause* _current;
};

}  // namespace game
