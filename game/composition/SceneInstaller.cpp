/*
 * Declares the level scene's bindings: components found in the scene's hierarchy, a bullet factory
 * based on a template, and the player controller. The player view and the camera are not searched
 * for directly; both are asked of LevelsManager when they are resolved.
 */
#include "game/composition/SceneInstaller.h"

#include "engine/di/DiContainer.h"
#include "engine/di/IDisposable.h"
#include "engine/di/IInitializable.h"
#include "engine/render/Camera.h"
#include "game/agents/BulletView.h"
#include "game/agents/BulletsManager.h"
#include "game/audio/SoundPlayer.h"
#include "game/core/LevelsManager.h"
#include "game/gun/GunController.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerView.h"
#include "game/ui/DefeatScreenView.h"
#include "game/ui/UIGamePlay.h"
#include "game/ui/UINavigation.h"

namespace game {

void SceneInstaller::InstallBindings(engine::DiContainer& container) {
    // The camera binding made in this call relies on LevelsManager, which is bound only
    // afterwards. That order works because the lambda runs on resolution, not while bindings are
    // declared.
    InstallGun(container);
    container.Bind<LevelsManager>().FromComponentInHierarchy();
    container.Bind<PlayerView>().FromMethod(
        [](engine::DiContainer& c) -> PlayerView* { return c.Resolve<LevelsManager>().GetPlayerView(); });
    // Bound under its own type as well as its lifecycle roles, so other classes can request the
    // controller that the container initializes and disposes.
    container.Bind<PlayerController, engine::IInitializable, engine::IDisposable>().To<PlayerController>();
    container.Bind<BulletsManager>().FromComponentInHierarchy();
    container.BindFactory<BulletView, BulletView::Factory>().FromTemplate(_bulletTemplate.get());
    container.Bind<UIGamePlay>().FromComponentInHierarchy();
    container.Bind<UINavigation>().FromComponentInHierarchy();
    container.Bind<DefeatScreenView>().FromComponentInHierarchy();
    container.Bind<SoundPlayer>().FromFirstComponentInHierarchy();
}

void SceneInstaller::InstallGun(engine::DiContainer& container) {
    container.Bind<GunController, engine::IInitializable>().FromComponentInHierarchy<GunController>();
    // Looked up when first requested, i.e. while the scene is composed: the chosen firing
    // position must be active by then (an inactive one leaves no camera to hand out).
    container.Bind<engine::Camera>().FromMethod(
        [](engine::DiContainer& c) -> engine::Camera* { return c.Resolve<LevelsManager>().GetCamera(); });
}

}  // namespace game
