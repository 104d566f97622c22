/*
 * Builds, in its constructor, the object tree that reward and arsenal tests act on, and keeps raw
 * pointers to its parts so tests can read them directly. Objects are created, registered under a
 * path and then wired: the coin panel and progress bar receive paths through the field table,
 * while the arsenal receives pointers. The save manager is made first, once the temporary data
 * directory and recording store are in place, because it works on both. Slots, Look and RowLength
 * turn the resulting scene into plain values for comparison. The destructor takes the scene down
 * before the directory and the store go away.
 */
#pragma once

// The look-and-fire scene of the gun tests with what a win and the arsenal touch: a save
// manager on a temporary data directory (in a scene of its own, awake from the start), the
// coin panel, the next-rifle bar with its announcement window, and the arsenal holding the
// game's three rifles with a slot template of frame, picture and empty-slot label. The HUD
// gets a bullet row so the magazine display can be read.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../gun/GunInputFixture.h"
#include "engine/core/Template.h"
#include "engine/platform/RecordingRemoteStore.h"
#include "engine/storage/ScopedDataDirectory.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/core/WeaponConfig.h"
#include "game/progression/PPSerialization.h"
#include "game/progression/SaveManager.h"
#include "game/progression/UIGetWeaponProgress.h"
#include "game/progression/UIMoneyReward.h"
#include "game/progression/WeaponIcon.h"
#include "game/progression/WeaponInfoCollector.h"

namespace rewardtest {

using game::EWeapon;
using guninput::FrameSeconds;

class RewardFixture : public guninput::GunInputFixture {
protected:
    RewardFixture() {
        // Installed before the save manager exists, so a push it makes reaches the recorder. The
        // member initialisers have already run at this point, so the store and the data directory
        // are ready.
        game::PPSerialization::SetRemoteStore(remote);
        engine::Scene& persistent = world.CreateScene("Persistent");
        save = &persistent.CreateObject("Save").AddComponent<game::SaveManager>();
        // Only this scene is awakened by this constructor, which makes the save manager live
        // before the panels and the arsenal are built.
        world.AwakeScene(persistent);

        // The three rifles differ in magazine, cooldown and damage, so a display showing the wrong
        // rifle can be told by its numbers: the Hunter has 5 rounds, 1.5 seconds and 50 damage,
        // the Longbow 10, 1.25 and 120.
        rifles = {Rifle(EWeapon::SniperRifle_1, "Hunter", 5, 1.5f, 50), Rifle(EWeapon::SniperRifle_2, "Marksman", 7, 2.0f, 80),
                  Rifle(EWeapon::SniperRifle_3, "Longbow", 10, 1.25f, 120)};

        // The bar comes from the base fixture. at() throws if that path was not registered, but
        // the static_cast is unchecked, so the entry must really be a SceneObject.
        engine::SceneObject& bulletsBar = *static_cast<engine::SceneObject*>(fields.objects.at("Hud/BulletsBar"));
        bulletRow = &bulletsBar.CreateChild("Row");
        Register("Hud/BulletsBar/Row/Bullet", bulletRow->CreateChild("Bullet").AddComponent<engine::Image>());
        // The row starts with one bullet, so RowLength gives 1 until something adds or removes
        // bullets.
        fields.Set(*hud, "bulletsInRow", nlohmann::json::array({"Hud/BulletsBar/Row/Bullet"}));

        engine::SceneObject& victory = scene.CreateObject("Victory");
        engine::SceneObject& coins = victory.CreateChild("Coins");
        reward = &coins.AddComponent<game::UIMoneyReward>();
        levelRewardText = &Register("Coins/Level", coins.CreateChild("Level").AddComponent<engine::Text>());
        bonusText = &Register("Coins/Bonus", coins.CreateChild("Bonus").AddComponent<engine::Text>());
        balanceText = &Register("Coins/Balance", coins.CreateChild("Balance").AddComponent<engine::Text>());
        secondBalanceText = &Register("Coins/Balance2", coins.CreateChild("Balance2").AddComponent<engine::Text>());
        // The strings handed to the field table are the paths used in Register just above; a path
        // changed in one place has to be changed in the other.
        fields.Set(*reward, "levelRewardText", "Coins/Level");
        fields.Set(*reward, "headShotRewardText", "Coins/Bonus");
        // Two balance texts, so a test can see that the panel updates the whole list and not just
        // its first entry.
        fields.Set(*reward, "totalMoneyTexts", nlohmann::json::array({"Coins/Balance", "Coins/Balance2"}));

        engine::SceneObject& progressObject = victory.CreateChild("Progress");
        progress = &progressObject.AddComponent<game::UIGetWeaponProgress>();
        barGroup = &Register("Progress/Bar", progressObject.CreateChild("Bar"));
        fill = &Register("Progress/Bar/Fill", barGroup->CreateChild("Fill").AddComponent<engine::Image>());
        percent = &Register("Progress/Bar/Percent", barGroup->CreateChild("Percent").AddComponent<engine::Text>());
        nextName = &Register("Progress/Bar/Name", barGroup->CreateChild("Name").AddComponent<engine::Text>());
        announcement = &Register("Progress/Announcement", progressObject.CreateChild("Announcement"));
        // The announcement starts hidden while the bar group is left as created, so a test can
        // tell when the window is opened.
        announcement->SetActive(false);
        rewardImage = &Register("Progress/Announcement/Image", announcement->CreateChild("Image").AddComponent<engine::Image>());
        rewardIcon = &Register("Progress/Announcement/Icon", announcement->CreateChild("Icon").AddComponent<engine::Image>());
        rewardName = &Register("Progress/Announcement/Name", announcement->CreateChild("Name").AddComponent<engine::Text>());
        fields.Set(*progress, "fillBar", "Progress/Bar/Fill");
        fields.Set(*progress, "percentText", "Progress/Bar/Percent");
        fields.Set(*progress, "nextWeaponText", "Progress/Bar/Name");
        fields.Set(*progress, "getWeaponWindow", "Progress/Announcement");
        fields.Set(*progress, "weaponProgressParent", "Progress/Bar");
        fields.Set(*progress, "rewardWeaponImage", "Progress/Announcement/Image");
        fields.Set(*progress, "rewardWeaponIcon", "Progress/Announcement/Icon");
        fields.Set(*progress, "rewardWeaponName", "Progress/Announcement/Name");

        // Has to come before the arsenal is wired below, so that the template it is given already
        // holds the frames, picture and label.
        BuildSlotTemplate();
        engine::SceneObject& arsenalObject = scene.CreateObject("Arsenal");
        arsenal = &arsenalObject.AddComponent<game::WeaponInfoCollector>();
        window = &Register("Arsenal/Window", arsenalObject.CreateChild("Window"));
        // The arsenal starts closed.
        window->SetActive(false);
        slots = &Register("Arsenal/Window/Slots", window->CreateChild("Slots"));
        money = &Register("Arsenal/Window/Money", window->CreateChild("Money").AddComponent<engine::Text>());
        name = &Register("Arsenal/Window/Name", window->CreateChild("Name").AddComponent<engine::Text>());
        picture = &Register("Arsenal/Window/Picture", window->CreateChild("Picture").AddComponent<engine::Image>());
        reload = &Register("Arsenal/Window/Reload", window->CreateChild("Reload").AddComponent<engine::Text>());
        ammo = &Register("Arsenal/Window/Ammo", window->CreateChild("Ammo").AddComponent<engine::Text>());
        damage = &Register("Arsenal/Window/Damage", window->CreateChild("Damage").AddComponent<engine::Text>());
        close = &Register("Arsenal/Window/Close", window->CreateChild("Close").AddComponent<engine::Button>());
        // From here on the fields are assigned as pointers, not as paths; registering the same
        // objects still makes them reachable by path.
        arsenal->arsenalMenu = window;
        arsenal->moneyText = money;
        arsenal->weaponName = name;
        arsenal->weaponSprite = picture;
        arsenal->reloadText = reload;
        arsenal->ammoText = ammo;
        arsenal->damageText = damage;
        arsenal->iconTemplate = slotTemplate;
        // Slots reads the children of this same object, so the container and the slots member must
        // stay the same.
        arsenal->iconsContainer = &slots->GetTransform();
        arsenal->closeButton = close;
        // The arsenal shares these configs with the rifles member, so a test can compare what it
        // shows with the very objects it was given.
        arsenal->allWeapons = rifles;
        arsenal->currentWeapon = rifles[0];
    }

    ~RewardFixture() override {
        // The order matters. The members of this class, among them the data directory and the
        // store, are destroyed after this body but before the world in the base class. Unloading
        // the scene and stepping one frame first lets its objects go while both are still there,
        // and the store is taken out last so that a push during that frame still reaches the
        // recorder.
        world.UnloadScene(scene);
        world.StepFrames(1, FrameSeconds);
        game::PPSerialization::SetRemoteStore(nullptr);
    }

    std::shared_ptr<game::WeaponConfig> Rifle(EWeapon type, const std::string& title, int magazine, float cooldown, int hit) {
        auto rifle = std::make_shared<game::WeaponConfig>();
        rifle->weaponType = type;
        rifle->weaponName = title;
        rifle->Ammo = magazine;
        rifle->Cooldown = cooldown;
        rifle->Damage = hit;
        // Each rifle gets a sprite of its own, named after its title, so a picture on screen can
        // be traced back to one rifle.
        rifle->gunIcon = std::make_shared<engine::Sprite>(title, engine::Vector2Int(64, 32));
        return rifle;
    }

    // A slot: a button with the frame pair, the picture and the empty label under it.
    void BuildSlotTemplate() {
        engine::SceneObject& root = slotTemplate->Root();
        root.AddComponent<engine::Image>();
        auto& button = root.AddComponent<engine::Button>();
        auto& icon = root.AddComponent<game::WeaponIcon>();
        // These pointers lead to children of the template's own root, so the icon and the parts it
        // controls belong to one tree.
        icon.defaultForm = &root.CreateChild("Default");
        icon.selectedForm = &root.CreateChild("Selected");
        icon.gunIcon = &root.CreateChild("Picture").AddComponent<engine::Image>();
        icon.nullGun = &root.CreateChild("Empty").AddComponent<engine::Text>();
        icon._button = &button;
    }

    // Files the object's address under the path and hands the same object back, which lets one
    // expression create, register and keep a pointer. The concrete type is preserved. Registering
    // a path again replaces the earlier entry, and the table does not own the object, so the
    // object has to outlive its use.
    template <class T>
    T& Register(const std::string& path, T& object) {
        fields.objects[path] = &object;
        return object;
    }

    /// The live slots under the container, in order.
    std::vector<game::WeaponIcon*> Slots() const {
        std::vector<game::WeaponIcon*> out;
        for (const auto& child : slots->Children()) {
            // A destroyed child can stay in the list for a while, so after a rebuild old and new
            // slots may stand side by side; counting the old ones would give too many.
            if (!child->IsBeingDestroyed()) out.push_back(child->GetComponent<game::WeaponIcon>());
        }
        return out;
    }

    /// How a slot looks: "chosen" or "plain" frame, then "white", "black", "red" picture or
    /// "empty".
    static std::string Look(const game::WeaponIcon& slot) {
        // A frame counts only if exactly one of the two forms is active. Both active or both
        // inactive gives "both?", which matches no expected look and so fails the test with a
        // readable value.
        std::string frame = slot.selectedForm->ActiveSelf() && !slot.defaultForm->ActiveSelf()   ? "chosen"
                            : slot.defaultForm->ActiveSelf() && !slot.selectedForm->ActiveSelf() ? "plain"
                                                                                                 : "both?";
        // The picture and the empty label should exclude each other. Picture off and label on
        // reads "empty"; both off or both on gives a text with a question mark. A plain slot with
        // its picture on, label off and a black tint reads "plain black".
        if (!slot.gunIcon->Enabled()) return frame + (slot.nullGun->Enabled() ? " empty" : " nothing?");
        if (slot.nullGun->Enabled()) return frame + " picture+empty?";
        // Colours are compared exactly, so a tint that is only close to red comes out as
        // "tinted?".
        const engine::Color c = slot.gunIcon->GetColor();
        if (c == engine::Color::White()) return frame + " white";
        if (c == engine::Color::Black()) return frame + " black";
        if (c == engine::Color{1.0f, 0.0f, 0.0f, 1.0f}) return frame + " red";
        return frame + " tinted?";
    }

    /// Bullets shown in the HUD's row (not being removed).
    int RowLength() const {
        // Bullets on their way out are still children, so each adds 0 and the others add 1: five
        // children with two being removed give 3.
        int n = 0;
        for (const auto& child : bulletRow->Children()) n += child->IsBeingDestroyed() ? 0 : 1;
        return n;
    }

    // Declared first, so among the members of this class it is built first and destroyed last.
    engine::ScopedDataDirectory data;
    std::shared_ptr<engine::RecordingRemoteStore> remote = std::make_shared<engine::RecordingRemoteStore>();
    std::shared_ptr<engine::Template> slotTemplate = std::make_shared<engine::Template>("Slot");
    std::vector<std::shared_ptr<game::WeaponConfig>> rifles;

    // The pointers from here down do not own anything; the objects belong to the world or its
    // scenes. They are set in the constructor, and those into the gun scene must not be used once
    // the destructor has unloaded it.
    game::SaveManager* save = nullptr;
    engine::SceneObject* bulletRow = nullptr;
    game::UIMoneyReward* reward = nullptr;
    engine::Text* levelRewardText = nullptr;
    engine::Text* bonusText = nullptr;
    engine::Text* balanceText = nullptr;
    engine::Text* secondBalanceText = nullptr;
    game::UIGetWeaponProgress* progress = nullptr;
    engine::SceneObject* barGroup = nullptr;
    engine::Image* fill = nullptr;
    engine::Text* percent = nullptr;
    engine::Text* nextName = nullptr;
    engine::SceneObject* announcement = nullptr;
    engine::Image* rewardImage = nullptr;
    engine::Image* rewardIcon = nullptr;
    engine::Text* rewardName = nullptr;
    game::WeaponInfoCollector* arsenal = nullptr;
    engine::SceneObject* window = nullptr;
    engine::SceneObject* slots = nullptr;
    engine::Text* money = nullptr;
    engine::Text* name = nullptr;
    engine::Image* picture = nullptr;
    engine::Text* reload = nullptr;
    engine::Text* ammo = nullptr;
    engine::Text* damage = nullptr;
    engine::Button* close = nullptr;
};

}  // namespace rewardtest
