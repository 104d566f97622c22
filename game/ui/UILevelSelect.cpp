/*
 * Runs the level list: it works out how each level stands, paints that on the buttons and turns a
 * press into a level to play. Nothing about standing is stored here; it is computed on demand from
 * the progress index and the number of levels offered, with the rules held in LevelProgress. Show
 * repaints the list before opening it, and the button clicks subscribed in OnStart lead to Show,
 * Hide or Choose. Choose asks LevelProgress again before it hands an index to the game controller.
 */
#include "game/ui/UILevelSelect.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/di/Injector.h"
#include "engine/math/Color.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/core/IGameController.h"
#include "game/core/LevelsManager.h"
#include "game/progression/SaveManager.h"

namespace game {

namespace {
// A locked level's label is dimmed, as the grey aim button of an empty rifle is.
const engine::Color kLockedTextColor{0.55f, 0.55f, 0.55f, 1.0f};
const engine::Color kOpenTextColor{1.0f, 1.0f, 1.0f, 1.0f};
const engine::Color kLockedTileColor{0.45f, 0.45f, 0.45f, 1.0f};
const engine::Color kOpenTileColor{1.0f, 1.0f, 1.0f, 1.0f};
}  // namespace

UILevelSelect* UILevelSelect::_current = nullptr;

UILevelSelect::~UILevelSelect() {
    // Leaves the pointer alone when another list has registered since.
    if (_current == this) _current = nullptr;
}

UILevelSelect* UILevelSelect::Current() { return _current; }

void UILevelSelect::DescribeFields(engine::FieldSet<UILevelSelect>& f) {
    f.Field("window", &UILevelSelect::window);
    LONGSHOT_REFERENCE(f, openButton);
    LONGSHOT_REFERENCE(f, closeButton);
    f.Field("levelButtons", &UILevelSelect::levelButtons);
    LONGSHOT_REFERENCE(f, levelStates);
    LONGSHOT_REFERENCE(f, levelDots);
    LONGSHOT_REFERENCE(f, currentSprite);
    LONGSHOT_REFERENCE(f, wonSprite);
    LONGSHOT_REFERENCE(f, lockedSprite);
    LONGSHOT_REFERENCE(f, dotDoneSprite);
    LONGSHOT_REFERENCE(f, dotAheadSprite);
}

void UILevelSelect::Inject(engine::Injector& injector) {
    _gameController = injector.TryResolve<IGameController>();
    _levels = injector.TryResolve<LevelsManager>();
}

int UILevelSelect::LevelCount() const {
    const int buttons = static_cast<int>(levelButtons.size());
    if (_levels == nullptr) return buttons;
    // The smaller count wins: 5 buttons and 3 levels offer 3. Without a levels manager, every
    // button counts as a level.
    return std::min(buttons, static_cast<int>(_levels->Levels().size()));
}

void UILevelSelect::OnCreate() { _current = this; }

void UILevelSelect::OnStart() {
    // Closes the window at the start, even if the scene has it active.
    Hide();
    if (openButton) _clicks.Add(openButton->OnClick().Subscribe([this] { Show(); }));
    if (closeButton) _clicks.Add(closeButton->OnClick().Subscribe([this] { Hide(); }));
    for (std::size_t i = 0; i < levelButtons.size(); ++i) {
        if (!levelButtons[i]) continue;
        // The index is captured by value, so each button keeps its own level. An unset entry is
        // skipped but still takes up its index, which keeps later buttons matched to their levels.
        _clicks.Add(levelButtons[i]->OnClick().Subscribe([this, i] { Choose(static_cast<int>(i)); }));
    }
}

void UILevelSelect::OnDestroy() {
    // The handlers hold this object's pointer, so they must be dropped before it goes.
    _clicks.Clear();
    if (_current == this) _current = nullptr;
}

int UILevelSelect::ProgressIndex() const {
    // The controller's progress takes precedence; the save is read only without one, and with
    // neither the progress is the first level, 0.
    if (_gameController != nullptr) return _gameController->ProgressLevelIndex();
    const SaveManager* save = SaveManager::Current();
    return save != nullptr ? save->GetSaveData().currentLevel : 0;
}

ELevelStanding UILevelSelect::Standing(int level) const {
    return LevelProgress::Standing(level, ProgressIndex(), LevelCount());
}

void UILevelSelect::Show() {
    // Refreshed before the window turns active, so old states are not seen. This is the only
    // repaint, so progress made while the list is open shows at the next Show.
    Refresh();
    if (window) window->SetActive(true);
}

void UILevelSelect::Hide() {
    if (window) window->SetActive(false);
}

bool UILevelSelect::IsShown() const { return window && window->ActiveInHierarchy(); }

bool UILevelSelect::Choose(int level) {
    // A negative index means the level may not be played, and the list then stays open. From here
    // on the returned index is used, not the level passed in.
    const int index = LevelProgress::IndexToPlay(level, ProgressIndex(), LevelCount());
    if (index < 0) return false;
    Hide();
    // The level already loaded under the menu needs no reload.
    if (_gameController == nullptr || index == _gameController->LevelIndex()) return true;
    // The list is already hidden at this point, whatever PlayLevel returns.
    return _gameController->PlayLevel(index);
}

void UILevelSelect::Refresh() {
    for (std::size_t i = 0; i < levelButtons.size(); ++i) {
        engine::Button* button = levelButtons[i].Get();
        if (button == nullptr) continue;
        // Buttons past the offered levels are hidden and skipped before their standing is asked
        // for; one hidden earlier comes back when its level is offered again.
        const bool offered = static_cast<int>(i) < LevelCount();
        button->Owner().SetActive(offered);
        if (!offered) continue;
        const ELevelStanding standing = Standing(static_cast<int>(i));
        button->SetInteractable(standing != ELevelStanding::Locked);
        if (auto* image = button->Owner().GetComponent<engine::Image>()) {
            const auto& sprite = standing == ELevelStanding::Current ? currentSprite
                                 : standing == ELevelStanding::Won   ? wonSprite
                                                                     : lockedSprite;
            // Without a sprite for this standing the button keeps its present picture, but the
            // tint below still tells locked from open.
            if (sprite) image->SetSprite(sprite);
            image->SetColor(standing == ELevelStanding::Locked ? kLockedTileColor : kOpenTileColor);
        }
        // The label and dot lists are matched to the buttons by index and may be shorter or have
        // gaps, so both size and reference are tested.
        if (i < levelStates.size() && levelStates[i]) {
            engine::Text& label = *levelStates[i];
            label.SetText(standing == ELevelStanding::Current ? CurrentText
                          : standing == ELevelStanding::Won   ? WonText
                                                              : LockedText);
            label.SetColor(standing == ELevelStanding::Locked ? kLockedTextColor : kOpenTextColor);
        }
        if (i < levelDots.size() && levelDots[i]) {
            // Only a won level gets the done dot; the current and locked ones share the other.
            const auto& dot = standing == ELevelStanding::Won ? dotDoneSprite : dotAheadSprite;
            if (dot) levelDots[i]->SetSprite(dot);
        }
    }
}

}  // namespace game
