#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/di/IInjectable.h"
#include "engine/reactive/SubscriptionBag.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace game {

class IGameController;

/// The defeat window: shows why the level was lost and restarts it at once when its button
/// is pressed. Its object is active when the scene loads so that its first frame subscribes
/// the button, then it hides itself until the navigator shows it.
class DefeatScreenView : public engine::Component, public engine::IInjectable {
    LONGSHOT_COMPONENT(DefeatScreenView)
public:
    /// The label shows `message`.
    void SetMessage(const std::string& message);
    /// What the reason label shows (empty without one).
    std::string Message() const;

    /// Takes the level-run controller.
    void Inject(engine::Injector& injector) override;

    static void DescribeFields(engine::FieldSet<DefeatScreenView>& f);

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    engine::Ref<engine::Button> _restartButton;
    engine::Ref<engine::Text> _text;
    IGameController* _gameController = nullptr;
    engine::SubscriptionBag _disposable;
};

}  // namespace game
