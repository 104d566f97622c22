#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/di/IInjectable.h"
#include "engine/time/Routine.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace game {

/// The overlay every level begins under: the level's name, the number of enemies and the
/// way to the arsenal. It has no start button: the first press on the fire button or the
/// look area hides it, shows the in-level information and reports the level start. It does
/// not pause the level behind it.
class IGameController;

class UIMainMenu : public engine::Component, public engine::IInjectable {
    LONGSHOT_COMPONENT(UIMainMenu)
public:
    ~UIMainMenu() override;

    // --- Registration ---------------------------------------------------------------------
    /// The menu of the loaded level scene, or nullptr when none exists.
    static UIMainMenu* Current();

    // --- Operations -------------------------------------------------------------------------
    /// Starts play: shows the in-level information and, when the menu is still shown,
    /// reports the level start and hides it. Called on every press on the fire button or
    /// the look area.
    void HideOnStartPlay();
    /// Shows the menu again (its labels refresh); the arsenal calls it when it closes.
    void ShowMainMenu();

    // --- Editor fields ----------------------------------------------------------------------
    /// Opens the arsenal.
    engine::Ref<engine::Button> callWeaponsWindowButton;
    /// The level's name.
    engine::Ref<engine::Text> currentLevelTitle;
    /// The number of enemies.
    engine::Ref<engine::Text> missionTargetsValues;
    /// In-level information shown once play starts.
    engine::Ref<engine::SceneObject> gameplayInfoUI;
    /// The small warning shown only while progress cannot be saved (the log has the
    /// reason), hidden otherwise; without it the label itself is shown and hidden.
    engine::Ref<engine::SceneObject> saveWarningUI;
    /// The warning's label, which gets SaveWarningText.
    engine::Ref<engine::Text> saveWarningLabel;

    /// The warning's words: short enough for the menu, the reason stays in the log.
    static constexpr const char* SaveWarningText = "Progress cannot be saved";

    static void DescribeFields(engine::FieldSet<UIMainMenu>& f);
    /// Takes the level-run controller, when one is bound, to name a replayed level.
    void Inject(engine::Injector& injector) override;

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    void ShowWeapons();
    /// Shows the save warning when progress cannot be saved, hides it otherwise.
    void RefreshSaveWarning();
    /// Fills in the two labels at the end of the frame, once every agent has been counted.
    engine::Routine AutoSetTextsData();
    /// The index of the level this menu starts: the saved level, or the won level replayed.
    int PlayedLevel() const;

    IGameController* _gameController = nullptr;

    static UIMainMenu* _current;
};

}  // namespace game
