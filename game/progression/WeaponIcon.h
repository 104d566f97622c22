#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

namespace game {

struct WeaponConfig;

/// One slot of the arsenal: the picture of an owned rifle, or the empty look of a rifle not
/// yet earned, in a plain or a chosen frame. Its button is bound to SetWeapon.
class WeaponIcon : public engine::Component {
    LONGSHOT_COMPONENT(WeaponIcon)
public:
    /// Sets the slot up for `data`: its picture when the rifle is owned, the empty look
    /// otherwise (or for no config).
    void InitializeForm(std::shared_ptr<WeaponConfig> data);

    // --- Looks ----------------------------------------------------------------------------
    /// Plain frame, no picture, the empty-slot label.
    void SetEmptyWeaponSlot();
    /// Plain frame; the picture white when `canUse`, black otherwise.
    void SetDefaultWeaponSlot(bool canUse);
    /// Chosen frame; the picture white when `canUse`, red otherwise.
    void SetSelectedWeaponSlot(bool canUse);

    /// The slot's press handler: chooses the slot's rifle; an empty slot does nothing.
    void SetWeapon();

    // --- Fields -----------------------------------------------------------------------------
    /// The slot's rifle when it is owned; null for an empty slot.
    std::shared_ptr<WeaponConfig> myData;
    /// The rifle's picture.
    engine::Ref<engine::Image> gunIcon;
    /// What an empty slot shows instead of a picture.
    engine::Ref<engine::Text> nullGun;
    /// The slot's frame when not chosen.
    engine::Ref<engine::SceneObject> defaultForm;
    /// The slot's frame when chosen.
    engine::Ref<engine::SceneObject> selectedForm;
    /// The slot's button, bound to SetWeapon when the slot comes to life.
    engine::Ref<engine::Button> _button;

    static void DescribeFields(engine::FieldSet<WeaponIcon>& f);

protected:
    void OnCreate() override;
};

}  // namespace game
