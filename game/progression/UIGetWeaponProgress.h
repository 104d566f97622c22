#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/di/IInjectable.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

namespace game {

class IWeaponsManager;
struct WeaponConfig;

/// The progress bar towards the next rifle, in the victory window. Each win adds a step to
/// the saved progress (0.34 for the first four levels, 0.25 after) and the bar fills by it
/// over one second of scaled time; a full bar unlocks the rifle after the last one unlocked,
/// puts it into the player's hands and opens the window announcing it once the bar has
/// shown the step. With no rifle left to earn, the bar is hidden.
class UIGetWeaponProgress : public engine::Component, public engine::IInjectable {
    LONGSHOT_COMPONENT(UIGetWeaponProgress)
public:
    ~UIGetWeaponProgress() override;

    // --- Registration ---------------------------------------------------------------------
    /// The progress bar of the loaded level scene, or nullptr when none exists.
    static UIGetWeaponProgress* Current();

    // --- Operations -------------------------------------------------------------------------
    /// Advances and stores the progress for the won level `_levelPassed` (index from 0),
    /// names the rifle being earned and unlocks it when the progress is full.
    void ShowWeaponProgress(int _levelPassed);

    // --- Editor fields ----------------------------------------------------------------------
    /// The bar (a filled image).
    engine::Ref<engine::Image> fillBar;
    /// The percentage.
    engine::Ref<engine::Text> percentText;
    /// Name of the rifle being earned.
    engine::Ref<engine::Text> nextWeaponText;
    /// The window announcing a new rifle; hidden until one is earned.
    engine::Ref<engine::SceneObject> getWeaponWindow;
    /// The group holding the bar; hidden when there is no rifle left to earn.
    engine::Ref<engine::SceneObject> weaponProgressParent;
    /// A next button of this panel.
    engine::Ref<engine::Button> nextButton;
    /// Picture of the earned rifle in the announcement.
    engine::Ref<engine::Image> rewardWeaponImage;
    /// Second picture of the earned rifle.
    engine::Ref<engine::Image> rewardWeaponIcon;
    /// Name of the earned rifle in the announcement.
    engine::Ref<engine::Text> rewardWeaponName;

    // --- Fill state -------------------------------------------------------------------------
    /// Share of the step not yet shown; 0 when idle.
    float leftToAddPercent = 0.0f;
    /// The share the bar shows, 0 to 1.
    float startPercent = 0.0f;
    /// Bar speed per second of scaled time (equal to the step).
    float addPercentSpeed = 0.0f;

    // --- Wiring ----------------------------------------------------------------------------
    /// Takes the weapon owner.
    void Inject(engine::Injector& injector) override;

    static void DescribeFields(engine::FieldSet<UIGetWeaponProgress>& f);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    /// The config of the rifle after the last one unlocked, or null.
    std::shared_ptr<WeaponConfig> NextWeapon() const;
    void ShowRewardWeaponWindow();

    static UIGetWeaponProgress* _current;
    IWeaponsManager* _weaponManager = nullptr;
    /// A rifle was earned by the step being shown: announce it when the step runs out.
    bool _rewardPending = false;
};

}  // namespace game
