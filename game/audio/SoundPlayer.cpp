#include "game/audio/SoundPlayer.h"

#include <string>

#include "engine/core/EnumNames.h"
#include "engine/core/Log.h"
#include "engine/di/Injector.h"
#include "engine/ui/Button.h"
#include "game/core/SoundConfig.h"

namespace game {

namespace {
// A button click at the table's own level for it.
constexpr float kButtonVolume = 1.0f;
}  // namespace

SoundPlayer* SoundPlayer::_current = nullptr;

SoundPlayer* SoundPlayer::Current() { return _current; }

SoundPlayer::PlayListener& SoundPlayer::Listener() {
    static PlayListener listener;
    return listener;
}

void SoundPlayer::SetPlayListener(PlayListener listener) { Listener() = std::move(listener); }

void SoundPlayer::Inject(engine::Injector& injector) { _soundConfig = &injector.Resolve<SoundConfig>(); }

void SoundPlayer::OnEnable() {
    // Routines stop when the object is deactivated, so the clearing loop is (re)started on
    // every enable. Keys played while disabled never get here: Play needs an enabled source.
    _played.reset();
    StartRoutine(ClearPlayedAtEndOfFrame());
    _current = this;
    _buttonClicks.Add(engine::Button::OnAnyClick().Subscribe([this] { Play(ESound::Button, kButtonVolume); }));
}

void SoundPlayer::OnDisable() {
    _buttonClicks.Clear();
    if (_current == this) _current = nullptr;
}

void SoundPlayer::OnDestroy() {
    _buttonClicks.Clear();
    if (_current == this) _current = nullptr;
}

engine::Routine SoundPlayer::ClearPlayedAtEndOfFrame() {
    // The end-of-frame step comes after updates, routines, tweens, animation events and
    // late updates, so every request of the frame has been seen when the set empties.
    for (;;) {
        co_await engine::WaitForEndOfFrame{};
        _played.reset();
    }
}

std::size_t SoundPlayer::SlotOf(ESound sound) { return static_cast<std::size_t>(static_cast<std::int32_t>(sound)); }

void SoundPlayer::Play(ESound sound, float volume) {
    const std::size_t slot = SlotOf(sound);
    const bool tracked = slot < kSlots;
    if (tracked && _played.test(slot)) return;
    if (_soundConfig == nullptr) return;
    const auto found = _soundConfig->Sounds.find(sound);
    if (found == _soundConfig->Sounds.end()) {
        // A missing key is a content fault; report it rather than throw out of a shot.
        engine::Log::Error("SoundPlayer: no sound in the table for " + std::string(engine::EnumName(sound)));
        return;
    }
    if (_audioSource) _audioSource->PlayOneShot(found->second.Clip, found->second.VolumeScale * volume);
    if (tracked) _played.set(slot);
    if (const PlayListener& listener = Listener()) listener(sound, volume);
}

}  // namespace game
