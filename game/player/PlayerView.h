#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/di/IInjectable.h"
#include "engine/reactive/SubscriptionBag.h"

namespace engine {
class Animator;
class MeshRenderer;
class Transform;
}  // namespace engine

namespace game {

class GunController;
class IWeaponsManager;

/// The player's visible body at a firing position: hidden with its rifle while the scope is
/// fully up, playing "Reload" when the rifle reloads, and holding the model of the selected
/// rifle in its weapon mount. Enemies aim at it and their bullets recognise it.
class PlayerView : public engine::Component, public engine::IInjectable {
    LONGSHOT_COMPONENT(PlayerView)
public:
    static void DescribeFields(engine::FieldSet<PlayerView>& f);

    /// Takes the gun and the weapon owner from the container.
    void Inject(engine::Injector& injector) override;

    /// The weapon mount, the parent of the rifle model.
    engine::Transform* WeaponPlace() const { return _weaponPlace.Get(); }

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    void OnWeaponSelected();
    void ShowHide(bool show);
    /// Turns off the shadows of every mesh of the body and of the rifle it holds.
    void CastNoShadows();

    engine::Ref<engine::Animator> _animator;
    engine::Ref<engine::Transform> _weaponPlace;
    engine::Ref<engine::MeshRenderer> _mesh;
    GunController* _gunController = nullptr;
    IWeaponsManager* _weaponsManager = nullptr;
    engine::SubscriptionBag _lifetimeDisposables;
    std::vector<engine::MeshRenderer*> _parts;  // scratch for ShowHide and CastNoShadows, capacity kept
};

}  // namespace game
