/*
 * Links the defeat window's optional label and restart button to the level-run controller. Inject
 * supplies the controller, OnStart subscribes the click that asks it to reload the scene, and
 * OnDestroy empties the bag that holds the subscription, since its callback captures this object.
 */
#include "game/ui/DefeatScreenView.h"

#include "engine/core/SceneObject.h"
#include "engine/di/Injector.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/core/IGameController.h"

namespace game {

void DefeatScreenView::DescribeFields(engine::FieldSet<DefeatScreenView>& f) {
    f.Optional("_restartButton", &DefeatScreenView::_restartButton).Optional("_text", &DefeatScreenView::_text);
}

// Resolve yields a reference, so this view counts on a registered controller.
void DefeatScreenView::Inject(engine::Injector& injector) { _gameController = &injector.Resolve<IGameController>(); }

void DefeatScreenView::SetMessage(const std::string& message) {
    if (_text) _text->SetText(message);
}

std::string DefeatScreenView::Message() const { return _text ? _text->GetText() : std::string(); }

void DefeatScreenView::OnStart() {
    if (_restartButton) {
        _disposable.Add(_restartButton->OnClick().Subscribe([this] {
            if (_gameController != nullptr) _gameController->ReloadScene();
        }));
    }
    Owner().SetActive(false);
}

void DefeatScreenView::OnDestroy() { _disposable.Clear(); }

}  // namespace game
