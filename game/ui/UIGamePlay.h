#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/di/IInjectable.h"
#include "engine/math/Vector.h"
#include "engine/time/InplaceFunction.h"
#include "engine/time/Routine.h"
#include "engine/time/RoutineScheduler.h"

namespace engine {
class Text;
class Image;
class Button;
class Camera;
class Sprite;
class Transform;
}  // namespace engine

namespace game {

class GunController;
class LevelsManager;

/// The in-level display over the 3D view: enemies counter, hit points, the magazine as a
/// row of bullet images (or a reload bar while reloading) and the damage indicator. It
/// decides nothing; the gun, the agents and the player push values into it.
class UIGamePlay : public engine::Component, public engine::IInjectable {
    LONGSHOT_COMPONENT(UIGamePlay)
public:
    ~UIGamePlay() override;

    // --- Registration ---------------------------------------------------------------------
    /// The HUD of the loaded level, or nullptr when none exists.
    static UIGamePlay* Current();

    // --- Values pushed in -------------------------------------------------------------------
    /// Refreshes the enemies counter from killedEnemiesOnLevel and totalEnemiesOnLevel.
    void UpdateEnemiesLeft();
    /// Makes the bullet row hold `_total` images, the first `_currentArmed` shown armed.
    void UpdateBullets(int _currentArmed, int _total);
    /// Shows the reload bar filling for `_timer` seconds of scaled time, then calls the
    /// action stored last (this one, unless a later call replaced it).
    void ShowReload(float _timer, engine::InplaceFunction<void(), 64> _onEndAction);
    /// Shows `_value` hit points and, unless `_damagedFrom` is the zero vector, turns the
    /// damage indicator towards that world position for 3 seconds.
    void UpdatePlayerHp(int _value, engine::Vector3 _damagedFrom);
    /// The hit points last shown (100 before any hit), never below 0.
    int ShownPlayerHp() const { return _shownPlayerHp; }

    // --- What the counters show (for tools that read the screen) ---------------------------
    /// The kill counter's text ("1 / 3"), empty without the label.
    std::string KillsShown() const;
    /// The health label's text, empty without the label.
    std::string HealthShown() const;
    /// The bullet icons that show a round.
    int BulletsShown() const;

    // --- Counts read and written by agents and windows --------------------------------------
    /// Enemies of the level (civilians excluded).
    int totalEnemiesOnLevel = 0;
    /// Enemies killed so far.
    int killedEnemiesOnLevel = 0;
    /// Indicator variant for the scope view.
    engine::Ref<engine::SceneObject> aimDamageIndicator;
    /// Indicator variant for the plain view.
    engine::Ref<engine::SceneObject> globalDamageIndicator;

    // --- Wiring ----------------------------------------------------------------------------
    /// Takes the camera, the level selection and (when the scene has one) the gun.
    void Inject(engine::Injector& injector) override;

    static void DescribeFields(engine::FieldSet<UIGamePlay>& f);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    void CloseAiming();
    static float CalculeAngle(engine::Vector2 start, engine::Vector2 arrival);
    engine::Routine ReloadAnimate(float _timer);
    engine::Routine HideDamageIndicatorDelay();
    void SetActive(const engine::Ref<engine::SceneObject>& object, bool active);
    engine::SceneObject* IndicatorGroup() const;

    static UIGamePlay* _current;

    engine::Ref<engine::Text> enemiesLeftText;
    engine::Ref<engine::Text> playerHitpointsText;
    engine::Ref<engine::Image> reloadProgressBar;
    std::vector<engine::Ref<engine::Image>> bulletsInRow;
    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::SceneObject> bulletsBar;
    engine::Ref<engine::SceneObject> reloadBar;
    std::shared_ptr<const engine::Sprite> armedBulletSprite;
    std::shared_ptr<const engine::Sprite> usedBulletSprite;
    engine::InplaceFunction<void(), 64> actionOnEndReload;  // held inline: a reload allocates nothing
    engine::Ref<engine::Transform> damageIndicatorTransf;
    engine::RoutineHandle damageHideRoutine{};
    engine::Camera* _camera = nullptr;
    LevelsManager* _levelsManager = nullptr;
    GunController* _gunController = nullptr;
    int _shownPlayerHp = 100;
};

}  // namespace game
