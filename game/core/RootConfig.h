#pragma once

#include <map>
#include <memory>

#include "engine/core/Fields.h"
#include "engine/tween/Ease.h"
#include "engine/tween/EaseNames.h"
#include "game/core/EWeapon.h"
#include "game/core/WeaponConfig.h"

namespace game {

/// The game's tuning asset. Angles in degrees, durations in seconds.
struct RootConfig {
    /// Authored only; the starting level comes from saved progress.
    int StartLevelIndex = 0;

    // --- Weapons ---
    /// The config of each rifle that can be selected.
    std::map<EWeapon, std::shared_ptr<WeaponConfig>> Weapons;

    // --- FOV ---
    /// Horizontal field of view with the scope down.
    float HorizontalFovNormal = 0.0f;
    /// Horizontal field of view with the scope up.
    float HorizontalFovZoomed = 0.0f;

    // --- Camera constraints ---
    /// Total yaw range of the look controller, half to each side of the start orientation.
    float HorizontalAngleConstraint = 0.0f;
    /// Total pitch range, half to each side of the start orientation.
    float VerticalAngleConstraint = 0.0f;

    // --- Camera rotation speed ---
    /// Look speed with the scope down, degrees per screen width dragged.
    float RotationSpeedNormal = 0.0f;
    /// Look speed with the scope up or moving, and always on the zoom button.
    float RotationSpeedZoomed = 0.0f;

    // --- FOV tween ---
    /// Full duration of the zoom-in.
    float ZoomInDuration = 0.0f;
    /// Full duration of a zoom-out.
    float ZoomOutDuration = 0.0f;
    /// Wait after a shot, while bullets remain, before the scope comes down by itself.
    float ZoomOutDelay = 0.0f;
    /// Easing of the zoom-in field-of-view tween.
    engine::Ease ZoomInEase = engine::Ease::Linear;
    /// Easing of the zoom-out field-of-view tweens.
    engine::Ease ZoomOutEase = engine::Ease::Linear;

    // --- Recoil tween ---
    /// How far the camera pitches up on each shot.
    float RecoilTweenAngleAddon = 0.0f;
    /// Duration of the kick up.
    float RecoilTweenDuration = 0.0f;
    /// Duration of the return.
    float RecoilTweenBackDuration = 0.0f;
    /// Easing of the kick up (the return always eases in and out on a sine).
    engine::Ease RecoilTweenEase = engine::Ease::Linear;

    static void DescribeFields(engine::FieldSet<RootConfig>& f) {
        f.Field("StartLevelIndex", &RootConfig::StartLevelIndex)
            .Field("Weapons", &RootConfig::Weapons)
            .Field("HorizontalFovNormal", &RootConfig::HorizontalFovNormal)
            .Field("HorizontalFovZoomed", &RootConfig::HorizontalFovZoomed)
            .Field("HorizontalAngleConstraint", &RootConfig::HorizontalAngleConstraint)
            .Field("VerticalAngleConstraint", &RootConfig::VerticalAngleConstraint)
            .Field("RotationSpeedNormal", &RootConfig::RotationSpeedNormal)
            .Field("RotationSpeedZoomed", &RootConfig::RotationSpeedZoomed)
            .Field("ZoomInDuration", &RootConfig::ZoomInDuration)
            .Field("ZoomOutDuration", &RootConfig::ZoomOutDuration)
            .Field("ZoomOutDelay", &RootConfig::ZoomOutDelay)
            .Field("ZoomInEase", &RootConfig::ZoomInEase)
            .Field("ZoomOutEase", &RootConfig::ZoomOutEase)
            .Field("RecoilTweenAngleAddon", &RootConfig::RecoilTweenAngleAddon)
            .Field("RecoilTweenDuration", &RootConfig::RecoilTweenDuration)
            .Field("RecoilTweenBackDuration", &RootConfig::RecoilTweenBackDuration)
            .Field("RecoilTweenEase", &RootConfig::RecoilTweenEase);
    }
};

}  // namespace game
