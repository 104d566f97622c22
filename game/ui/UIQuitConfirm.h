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

/// The question the back key asks on the main menu before the game ends: "QUIT LONGSHOT?"
/// with a button that quits and one that plays on. A second press of the back key while it
/// shows quits too. The loaded level's one publishes itself as Current.
class UIQuitConfirm : public engine::Component {
    LONGSHOT_COMPONENT(UIQuitConfirm)
public:
    ~UIQuitConfirm() override;

    /// The question of the loaded level scene, or nullptr.
    static UIQuitConfirm* Current();

    // --- Use -------------------------------------------------------------------------------
    /// Shows the question.
    void Show();
    /// Hides it; the player stays.
    void Hide();
    /// True while the question shows.
    bool IsShown() const;

    // --- Editor fields ---------------------------------------------------------------------
    /// The window shown with the question (inactive otherwise).
    engine::Ref<engine::SceneObject> window;
    /// Ends the game.
    engine::Ref<engine::Button> quitButton;
    /// Closes the question.
    engine::Ref<engine::Button> stayButton;

    static void DescribeFields(engine::FieldSet<UIQuitConfirm>& f);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    engine::SubscriptionBag _clicks;
    static UIQuitConfirm* _current;
};

}  // namespace game
