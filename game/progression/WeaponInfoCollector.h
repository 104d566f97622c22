#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/di/IInjectable.h"
#include "game/core/EWeapon.h"

namespace engine {
class Button;
class Image;
class Template;
class Text;
class Transform;
}  // namespace engine

namespace game {

class IWeaponsManager;
class WeaponIcon;
struct WeaponConfig;

/// The arsenal window, opened from the main menu, where the player picks a rifle: the coin
/// balance, one slot per rifle of the game and the details of the chosen one. It is also the
/// scene's catalogue of rifles, where the next-rifle progress looks up the rifle to earn.
class WeaponInfoCollector : public engine::Component, public engine::IInjectable {
    LONGSHOT_COMPONENT(WeaponInfoCollector)
public:
    ~WeaponInfoCollector() override;

    // --- Registration ---------------------------------------------------------------------
    /// The arsenal of the loaded level scene, or nullptr when none exists.
    static WeaponInfoCollector* instance();

    // --- Operations -------------------------------------------------------------------------
    /// Opens the window (true) with fresh slots, or closes it and removes its slots (false).
    void OpenCloseMenu(bool open);
    /// Shows `data` as the chosen rifle and, when it is owned, makes it the rifle in use:
    /// saved, selected, its full magazine shown and the gun reloaded at once.
    void SelectWeaponAndIcon(const std::shared_ptr<WeaponConfig>& data);
    /// The first set entry of allWeapons describing `_eWeapon`, or null.
    std::shared_ptr<WeaponConfig> GetWeaponConfigByType(EWeapon _eWeapon) const;
    /// Spawns one slot per entry of allWeapons under iconsContainer.
    void CreateIcons();

    // --- Editor fields ----------------------------------------------------------------------
    /// The arsenal window, shown and hidden.
    engine::Ref<engine::SceneObject> arsenalMenu;
    /// The coin balance.
    engine::Ref<engine::Text> moneyText;
    /// The chosen rifle's name.
    engine::Ref<engine::Text> weaponName;
    /// The chosen rifle's picture.
    engine::Ref<engine::Image> weaponSprite;
    /// The chosen rifle's reload time, seconds.
    engine::Ref<engine::Text> reloadText;
    /// The chosen rifle's magazine size.
    engine::Ref<engine::Text> ammoText;
    /// The chosen rifle's damage.
    engine::Ref<engine::Text> damageText;
    /// The rifle shown as chosen.
    std::shared_ptr<WeaponConfig> currentWeapon;
    /// Every rifle of the game, in slot order.
    std::vector<std::shared_ptr<WeaponConfig>> allWeapons;
    /// What each slot is spawned from (its root carries a WeaponIcon).
    std::shared_ptr<engine::Template> iconTemplate;
    /// The slots of the open window.
    std::vector<engine::Ref<WeaponIcon>> icons;
    /// Parent of the slots.
    engine::Ref<engine::Transform> iconsContainer;
    /// Closes the window.
    engine::Ref<engine::Button> closeButton;

    // --- Wiring ----------------------------------------------------------------------------
    /// Takes the weapon owner.
    void Inject(engine::Injector& injector) override;

    static void DescribeFields(engine::FieldSet<WeaponInfoCollector>& f);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    void ClearData();
    void CloseThis();

    static WeaponInfoCollector* _instance;
    IWeaponsManager* _weaponManager = nullptr;
};

}  // namespace game
