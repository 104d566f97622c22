/*
 * Turns values pushed by other code into label texts, bullet icons, a reload bar and a damage
 * arrow. The instance registers itself when created, and callers reach it through Current().
 * Counter, bullet and health updates act at once, while the reload bar and the hiding of the
 * damage indicator run as routines over several frames. Widget references are tested before use,
 * so a scene that wires only some of them still drives the rest. When a reload ends, its routine
 * refills the bullet row through UpdateBullets before it runs the stored action.
 */
#include "game/ui/UIGamePlay.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/core/Screen.h"
#include "engine/di/Injector.h"
#include "engine/math/Angles.h"
#include "engine/render/Camera.h"
#include "engine/time/Clock.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/core/EGunState.h"
#include "game/core/LevelsManager.h"
#include "game/gun/GunController.h"

namespace game {

UIGamePlay* UIGamePlay::_current = nullptr;

UIGamePlay::~UIGamePlay() {
    // Repeats the check in OnDestroy, so the static pointer cannot outlive the object whichever of
    // the two runs.
    if (_current == this) _current = nullptr;
}

UIGamePlay* UIGamePlay::Current() { return _current; }

void UIGamePlay::DescribeFields(engine::FieldSet<UIGamePlay>& f) {
    f.Optional("enemiesLeftText", &UIGamePlay::enemiesLeftText)
        .Optional("playerHitpointsText", &UIGamePlay::playerHitpointsText)
        .Optional("reloadProgressBar", &UIGamePlay::reloadProgressBar)
        .Optional("bulletsInRow", &UIGamePlay::bulletsInRow)
        .Optional("closeButton", &UIGamePlay::closeButton)
        .Optional("bulletsBar", &UIGamePlay::bulletsBar)
        .Optional("reloadBar", &UIGamePlay::reloadBar)
        .Optional("armedBulletSprite", &UIGamePlay::armedBulletSprite)
        .Optional("usedBulletSprite", &UIGamePlay::usedBulletSprite)
        .Optional("damageIndicatorTransf", &UIGamePlay::damageIndicatorTransf)
        .Optional("aimDamageIndicator", &UIGamePlay::aimDamageIndicator)
        .Optional("globalDamageIndicator", &UIGamePlay::globalDamageIndicator);
}

void UIGamePlay::Inject(engine::Injector& injector) {
    _levelsManager = injector.TryResolve<LevelsManager>();
    _camera = injector.TryResolve<engine::Camera>();
    // A scene without a rifle (a menu preview, a test scene) still gets a working HUD.
    _gunController = injector.TryResolve<GunController>();
}

void UIGamePlay::OnCreate() { _current = this; }

void UIGamePlay::OnDestroy() {
    // Cleared only while it still names this HUD: if another one was created before this one went,
    // that registration stays.
    if (_current == this) _current = nullptr;
}

void UIGamePlay::OnStart() {
    if (closeButton) closeButton->AddListener([this] { CloseAiming(); });
    if (engine::SceneObject* group = IndicatorGroup()) group->SetActive(false);
}

void UIGamePlay::UpdateEnemiesLeft() {
    if (!enemiesLeftText) return;
    enemiesLeftText->SetText(std::to_string(killedEnemiesOnLevel) + " / " + std::to_string(totalEnemiesOnLevel));
}

void UIGamePlay::UpdateBullets(int _currentArmed, int _total) {
    const int n = static_cast<int>(bulletsInRow.size());
    // Grows the row by cloning its first image under the same parent; an empty row has no model to
    // copy and stays empty. The old size is kept in n, so the loop bound does not move as the
    // vector grows: 5 icons and a _total of 8 give 3 clones.
    if (n < _total && n > 0) {
        engine::Image* model = bulletsInRow.front().Get();
        if (model != nullptr) {
            engine::Transform* parent = model->GetTransform().Parent();
            for (int i = 0; i < _total - n; ++i) {
                engine::SceneObject& clone = GetWorld().Instantiate(model->Owner(), parent);
                bulletsInRow.emplace_back(clone.GetComponent<engine::Image>());
            }
        }
    }
    // Shrinks from the back, so the first image, the model for later clones, is the last to go.
    // The emptiness test ends the loop when _total is negative.
    while (static_cast<int>(bulletsInRow.size()) > _total && !bulletsInRow.empty()) {
        if (engine::Image* last = bulletsInRow.back().Get()) GetWorld().Destroy(last->Owner());
        bulletsInRow.pop_back();
    }
    for (std::size_t i = 0; i < bulletsInRow.size(); ++i) {
        engine::Image* image = bulletsInRow[i].Get();
        if (image == nullptr) continue;
        // With _currentArmed at 2 in a row of 5, icons 0 and 1 get the armed sprite and 2 to 4 the
        // used one.
        image->SetSprite(static_cast<int>(i) < _currentArmed ? armedBulletSprite : usedBulletSprite);
    }
}

std::string UIGamePlay::KillsShown() const { return enemiesLeftText ? enemiesLeftText->GetText() : std::string(); }

std::string UIGamePlay::HealthShown() const { return playerHitpointsText ? playerHitpointsText->GetText() : std::string(); }

int UIGamePlay::BulletsShown() const {
    int shown = 0;
    for (const auto& icon : bulletsInRow) {
        const engine::Image* image = icon.Get();
        // An icon is judged by the sprite UpdateBullets gave it, and a hidden or disabled one does
        // not count.
        if (image != nullptr && image->IsActiveAndEnabled() && image->GetSprite() == armedBulletSprite) ++shown;
    }
    return shown;
}

void UIGamePlay::ShowReload(float _timer, engine::InplaceFunction<void(), 64> _onEndAction) {
    // Stored before the routine starts, because ReloadAnimate reads the member when it ends rather
    // than taking the action as a parameter.
    actionOnEndReload = std::move(_onEndAction);
    StartRoutine(ReloadAnimate(_timer));
}

engine::Routine UIGamePlay::ReloadAnimate(float _timer) {
    if (!bulletsBar || !reloadBar) co_return;
    float timeLeft = _timer;
    bulletsBar->SetActive(false);
    reloadBar->SetActive(true);
    if (reloadProgressBar) reloadProgressBar->SetFillAmount(0.0f);
    // A _timer of zero or less skips the loop, so the division inside never sees zero and the bar
    // goes straight to full. With a _timer of 2 and 0.5 left, the fill is 0.75.
    while (timeLeft > 0.0f) {
        if (reloadProgressBar) reloadProgressBar->SetFillAmount((_timer - timeLeft) / _timer);
        co_await engine::WaitForEndOfFrame{};
        timeLeft -= engine::Clock::Current().DeltaTime();
    }
    // The loop sets the fill before it waits, so its last value falls short of 1; this completes
    // the bar.
    if (reloadProgressBar) reloadProgressBar->SetFillAmount(1.0f);
    // The bars may have gone with the scene while the routine waited.
    if (bulletsBar) bulletsBar->SetActive(true);
    if (reloadBar) reloadBar->SetActive(false);
    const int m = static_cast<int>(bulletsInRow.size());
    // Passing the row's own size for both counts arms every icon and neither adds nor removes one.
    UpdateBullets(m, m);
    // Read at the end on purpose: overlapping reloads all finish with the latest action.
    if (actionOnEndReload) actionOnEndReload();
}

void UIGamePlay::UpdatePlayerHp(int _value, engine::Vector3 _damagedFrom) {
    // Two bullets landing in the frame of the fall take health below zero; a player is
    // shown no less than nothing.
    _shownPlayerHp = std::max(_value, 0);
    if (playerHitpointsText) playerHitpointsText->SetText(std::to_string(_shownPlayerHp));
    // A source at or very near the zero vector means no direction: the text above has changed, but
    // an indicator already showing keeps its angle and its time.
    if (engine::NearlyEqual(_damagedFrom, engine::Vector3(0.0f)) || !damageIndicatorTransf) return;
    engine::Camera* camera = _camera;
    // The injected camera comes first; the level's own is the fallback.
    if (camera == nullptr && _levelsManager != nullptr) camera = _levelsManager->GetCamera();
    if (camera == nullptr) return;

    const engine::Vector3 screen = camera->WorldToScreenPoint(_damagedFrom);
    const engine::Vector2 source(screen.x, screen.y);
    const engine::Vector2 centre(static_cast<float>(engine::Screen::Width()) * 0.5f,
                                 static_cast<float>(engine::Screen::Height()) * 0.5f);
    if (engine::SceneObject* group = IndicatorGroup()) group->SetActive(true);
    damageIndicatorTransf->SetRotation(engine::Angles::FromEuler(engine::Vector3(0.0f, 0.0f, CalculeAngle(source, centre))));

    // Without a gun the state is None, which is not a plain view, so the aim variant shows.
    // Exactly one of the two variants is switched on for a hit.
    const EGunState state = _gunController != nullptr ? _gunController->State().Value() : EGunState::None;
    const bool plainView = state == EGunState::Idle || state == EGunState::Reloading;
    SetActive(globalDamageIndicator, plainView);
    SetActive(aimDamageIndicator, !plainView);

    // Each hit restarts the 3 seconds. Without the stop, hits at 0 s and 2 s would see the first
    // routine hide the indicator at 3 s instead of 5 s.
    if (damageHideRoutine) StopRoutine(damageHideRoutine);
    damageHideRoutine = StartRoutine(HideDamageIndicatorDelay());
}

engine::Routine UIGamePlay::HideDamageIndicatorDelay() {
    co_await engine::WaitForSeconds{3.0f};
    // The group is looked up again after the wait, since the arrow may be gone by then.
    if (engine::SceneObject* group = IndicatorGroup()) group->SetActive(false);
}

float UIGamePlay::CalculeAngle(engine::Vector2 start, engine::Vector2 arrival) {
    const double d = std::atan2(static_cast<double>(arrival.y - start.y), static_cast<double>(arrival.x - start.x));
    // Amounts to the direction in degrees minus 270, and fmod keeps the sign, so results lie above
    // -360 and up to 0. A start straight above the arrival (larger y) has direction -90 and gives
    // 0; one to its right has direction 180 and gives -90.
    const double a = -(d * (-57.29577951308232) + 180.0 + 90.0);
    return static_cast<float>(std::fmod(a, 360.0));
}

void UIGamePlay::CloseAiming() {
    if (_gunController != nullptr) _gunController->TempZoomOut();
}

void UIGamePlay::SetActive(const engine::Ref<engine::SceneObject>& object, bool active) {
    if (object) object->SetActive(active);
}

// The group is the parent of the arrow's object, so arrow and variants can be hidden together when
// they share it. Callers must test for null, which is the answer without an arrow.
engine::SceneObject* UIGamePlay::IndicatorGroup() const {
    engine::Transform* arrow = damageIndicatorTransf.Get();
    if (arrow == nullptr) return nullptr;
    return arrow->Owner().Parent();
}

}  // namespace game
