#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/di/IInjectable.h"

namespace engine {
class Button;
class Image;
class Sprite;
class Text;
}  // namespace engine

namespace game {

class CameraRotate;
class IGameController;

/// Opens the two windows a level ends in and routes the presses of their next buttons. The
/// victory window names the level, marks the reached levels in a row of dots and starts the
/// coin reward and the next-rifle progress; the defeat window names the reason, brings the
/// scope down, stops dragging, reports the loss and stops scaled time until the reload.
///
/// Only one result window opens per level run: once the defeat window shows, a second
/// defeat (the player dying again, a civilian's timer running out afterwards) and a late
/// victory are ignored, so the loss is reported once and no window stacks on another; once
/// the victory window shows, a late defeat is ignored too (the win has been paid and stored).
class UINavigation : public engine::Component, public engine::IInjectable {
    LONGSHOT_COMPONENT(UINavigation)
public:
    ~UINavigation() override;

    // --- Registration ---------------------------------------------------------------------
    /// The navigator of the loaded level scene, or nullptr when none exists.
    static UINavigation* Current();

    // --- Windows ----------------------------------------------------------------------------
    /// Opens the victory window for the level with index `_levelId` (from 0, not wrapped),
    /// naming it `_levelName`; starts the coin reward and the next-rifle progress.
    void ShowVictoryWindow(int _levelId, const std::string& _levelName);
    /// Opens the defeat window showing `message`, reports the loss and sets the time scale
    /// to 0.
    void ShowDefeatWindow(const std::string& message);
    /// The handler of every next button: reloads the level scene once the coin count has
    /// finished; a press before that is ignored.
    void ReloadScene();

    /// True once the victory window has been opened in this scene.
    bool IsVictoryShown() const { return _victoryShown; }
    /// True once the defeat window has been opened in this scene.
    bool IsDefeatShown() const { return _defeatShown; }

    // --- Editor fields ----------------------------------------------------------------------
    /// The victory window.
    engine::Ref<engine::SceneObject> victoryWindowObj;
    /// The in-level display group that the victory window replaces.
    engine::Ref<engine::SceneObject> gameplayUIObjs;
    /// The defeat window; carries a DefeatScreenView.
    engine::Ref<engine::SceneObject> defeatWindowObj;
    /// The victory window's next button.
    engine::Ref<engine::Button> nextLevelButton;
    /// The level dots of the victory window, in order.
    std::vector<engine::Ref<engine::Image>> levelsItems;
    /// Picture of a reached level.
    std::shared_ptr<const engine::Sprite> levelDoneSprite;
    /// Picture of a level still ahead.
    std::shared_ptr<const engine::Sprite> levelNotDoneSprite;
    /// The level name on the victory window.
    engine::Ref<engine::Text> levelNameText;

    // --- Wiring ----------------------------------------------------------------------------
    /// Takes the level-run controller.
    void Inject(engine::Injector& injector) override;

    static void DescribeFields(engine::FieldSet<UINavigation>& f);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    static UINavigation* _current;

    IGameController* _gameController = nullptr;
    std::vector<engine::Ref<CameraRotate>> _cameraRotates;
    bool _victoryShown = false;
    bool _defeatShown = false;
};

}  // namespace game
