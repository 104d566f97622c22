#pragma once

#include <bitset>
#include <cstddef>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/di/IInjectable.h"
#include "engine/time/Routine.h"
#include "game/core/ESound.h"

namespace game {

struct SoundConfig;

/// Plays the game's short sound effects on one shared audio source, each key at most once
/// per frame so that a volley fired in one frame is heard as a single shot.
class SoundPlayer : public engine::Component, public engine::IInjectable {
    LONGSHOT_COMPONENT(SoundPlayer)
public:
    // --- Playback ------------------------------------------------------------------------
    /// Plays `sound` once at `volume` (1 = the clip's authored level, scaled by the table's
    /// volume scale), unless that key already sounded in this frame.
    void Play(ESound sound, float volume);

    // --- Wiring ----------------------------------------------------------------------------
    /// Takes the sound table from the container.
    void Inject(engine::Injector& injector) override;

    static void DescribeFields(engine::FieldSet<SoundPlayer>& f) {
        f.Field("_audioSource", &SoundPlayer::_audioSource);
    }

protected:
    void OnEnable() override;

private:
    /// Empties `_played` at the end of every frame, after every script, animation event
    /// and tween callback of that frame.
    engine::Routine ClearPlayedAtEndOfFrame();
    static std::size_t SlotOf(ESound sound);

    static constexpr std::size_t kSlots = 64;

    engine::Ref<engine::AudioSource> _audioSource;
    const SoundConfig* _soundConfig = nullptr;
    std::bitset<kSlots> _played;
};

}  // namespace game
