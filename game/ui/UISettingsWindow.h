#pragma once

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/reactive/SubscriptionBag.h"

namespace engine {
class Button;
class SceneObject;
}  // namespace engine

namespace game {

/// The settings window, opened from the main menu and from the pause window: the look and
/// aim sensitivities, invert look, the left-handed layout, the render quality, sound and
/// vibration. Each control stores its setting and applies it as it is changed (GameSettings);
/// the window itself only opens and closes, over whatever opened it. The loaded level's one
/// publishes itself as Current.
class UISettingsWindow : public engine::Component {
    LONGSHOT_COMPONENT(UISettingsWindow)
public:
    ~UISettingsWindow() override;

    /// The settings window of the loaded level scene, or nullptr.
    static UISettingsWindow* Current();

    /// Shows the window.
    void Open();
    /// Hides it (what opened it shows again).
    void Close();
    /// True while the window shows.
    bool IsOpen() const;

    // --- Editor fields ---------------------------------------------------------------------
    /// The window (inactive while closed).
    engine::Ref<engine::SceneObject> window;
    /// Closes the window.
    engine::Ref<engine::Button> closeButton;
    /// A button elsewhere that opens it (the main menu's).
    engine::Ref<engine::Button> openButton;

    static void DescribeFields(engine::FieldSet<UISettingsWindow>& f);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    engine::SubscriptionBag _clicks;
    static UISettingsWindow* _current;
};

}  // namespace game
