#include "game/player/PlayerView.h"

#include "engine/animation/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/di/Injector.h"
#include "engine/reactive/Observable.h"
#include "engine/render/MeshRenderer.h"
#include "game/core/Utils.h"
#include "game/core/WeaponConfig.h"
#include "game/gun/GunController.h"
#include "game/progression/IWeaponsManager.h"

namespace game {

void PlayerView::DescribeFields(engine::FieldSet<PlayerView>& f) {
    f.Optional("_animator", &PlayerView::_animator)
        .Field("_weaponPlace", &PlayerView::_weaponPlace)
        .Optional("_mesh", &PlayerView::_mesh);
}

void PlayerView::Inject(engine::Injector& injector) {
    _gunController = &injector.Resolve<GunController>();
    _weaponsManager = &injector.Resolve<IWeaponsManager>();
}

void PlayerView::OnStart() {
    CastNoShadows();
    // A body placed in a scene without a rifle or a weapon owner (a preview) just stands.
    if (_gunController == nullptr || _weaponsManager == nullptr) return;
    _lifetimeDisposables.Add(_gunController->State().Subscribe([this](EGunState state) { ShowHide(state != EGunState::Zoomed); }));
    _lifetimeDisposables.Add(_gunController->State()
                                 .Where([](EGunState state) { return state == EGunState::Reloading; })
                                 .Subscribe([this](EGunState) {
                                     if (_animator) _animator->SetTrigger("Reload");
                                 }));
    _lifetimeDisposables.Add(_weaponsManager->SelectedWeapon().Subscribe([this](EWeapon) { OnWeaponSelected(); }));
}

void PlayerView::OnDestroy() { _lifetimeDisposables.Clear(); }

void PlayerView::ShowHide(bool show) {
    // The body is built of several shapes under the mesh's object; all of them show or hide.
    // The parts are gathered into storage kept from one call to the next: the scope goes up
    // and down on every shot, and that must not allocate.
    if (engine::MeshRenderer* mesh = _mesh.Get()) {
        _parts.clear();
        mesh->Owner().ForEachInHierarchy(
            [this](engine::SceneObject& object) { object.GetComponents<engine::MeshRenderer>(_parts); }, true);
        for (engine::MeshRenderer* part : _parts) {
            if (_weaponPlace && part->Owner().GetTransform().IsChildOf(*_weaponPlace)) continue;
            part->SetEnabled(show);
        }
        _parts.clear();
    }
    if (_weaponPlace) _weaponPlace->Owner().SetActive(show);
}

void PlayerView::OnWeaponSelected() {
    if (!_weaponPlace) return;
    // The old model leaves the mount at once, so the mount holds exactly the new one.
    engine::Transform& mount = *_weaponPlace;
    for (int i = mount.ChildCount() - 1; i >= 0; --i) mount.GetChild(i).Owner().SetActive(false);
    Utils::DestroyChildren(mount);
    const auto& model = _weaponsManager->SelectedWeaponConfig().Template;
    if (model) GetWorld().Instantiate(*model, &mount);
    CastNoShadows();
}

void PlayerView::CastNoShadows() {
    // The view looks down over the arms and the rifle: their shadow on the ground below would be
    // a figure lying in the player's view, so the first-person body and its rifle cast none.
    _parts.clear();
    Owner().ForEachInHierarchy(
        [this](engine::SceneObject& object) { object.GetComponents<engine::MeshRenderer>(_parts); }, true);
    for (engine::MeshRenderer* part : _parts) part->SetCastsShadows(false);
    _parts.clear();
}

}  // namespace game
