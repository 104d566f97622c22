#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/di/IInjectable.h"
#include "engine/reactive/SubscriptionBag.h"
#include "game/core/LevelProgress.h"

namespace engine {
class Button;
class Image;
class SceneObject;
class Sprite;
class Text;
}  // namespace engine

namespace game {

class IGameController;
class LevelsManager;

/// The level list, opened from the main menu: a button for each authored level, in order.
/// The levels reached so far can be played: the one the progress has reached plays on from
/// there, a won one is played again (a replay, which pays as any win but leaves the saved
/// level where it was); the others show locked and take no press. Choosing a level loads it
/// as every level is loaded, through the level-run controller's scene reload. Buttons beyond
/// the levels the scene holds are hidden.
class UILevelSelect : public engine::Component, public engine::IInjectable {
    LONGSHOT_COMPONENT(UILevelSelect)
public:
    ~UILevelSelect() override;

    /// The list of the loaded level scene, or nullptr.
    static UILevelSelect* Current();

    // --- Use -------------------------------------------------------------------------------
    /// Shows the list, each level's button as it stands now.
    void Show();
    /// Hides the list.
    void Hide();
    /// True while the list shows.
    bool IsShown() const;
    /// Plays the authored level `level` (from 0) when it can be played: hides the list and
    /// reloads into it, or only hides the list when that level is the one already loaded.
    /// Returns false, and does nothing, for a locked level.
    bool Choose(int level);
    /// How the authored level `level` stands now.
    ELevelStanding Standing(int level) const;

    // --- Words -----------------------------------------------------------------------------
    static constexpr const char* CurrentText = "PLAY";
    static constexpr const char* WonText = "REPLAY";
    static constexpr const char* LockedText = "LOCKED";

    // --- Editor fields ---------------------------------------------------------------------
    /// The window (inactive while the list is closed).
    engine::Ref<engine::SceneObject> window;
    /// The main menu's button that opens the list.
    engine::Ref<engine::Button> openButton;
    /// The window's button that closes it.
    engine::Ref<engine::Button> closeButton;
    /// One button per authored level, in level order.
    std::vector<engine::Ref<engine::Button>> levelButtons;
    /// Under each button, the word for how its level stands (PLAY, REPLAY, LOCKED).
    std::vector<engine::Ref<engine::Text>> levelStates;
    /// Under each button, the dot that shows its level won.
    std::vector<engine::Ref<engine::Image>> levelDots;
    /// The button pictures of the current, a won and a locked level.
    std::shared_ptr<const engine::Sprite> currentSprite;
    std::shared_ptr<const engine::Sprite> wonSprite;
    std::shared_ptr<const engine::Sprite> lockedSprite;
    /// The dot pictures of a won level and of one not won.
    std::shared_ptr<const engine::Sprite> dotDoneSprite;
    std::shared_ptr<const engine::Sprite> dotAheadSprite;

    static void DescribeFields(engine::FieldSet<UILevelSelect>& f);
    /// Takes the level-run controller and the level selection.
    void Inject(engine::Injector& injector) override;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    /// Shows how each level stands on its button, label and dot.
    void Refresh();
    int ProgressIndex() const;
    /// The levels the list offers: those the scene holds, at most one per button.
    int LevelCount() const;

    IGameController* _gameController = nullptr;
    LevelsManager* _levels = nullptr;
    engine::SubscriptionBag _clicks;
    static UILevelSelect* _current;
};

}  // namespace game
