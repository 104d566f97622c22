#pragma once

#include <bitset>
#include <cstddef>
#include <functional>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/di/IInjectable.h"
#include "engine/reactive/SubscriptionBag.h"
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
    /// The level scene's sound player, for the screens and props no injection reaches;
    /// nullptr when none is enabled.
    static SoundPlayer* Current();

    // --- Observation -----------------------------------------------------------------------
    /// Called with the key and the requested volume of every sound that plays (not of the
    /// requests dropped as repeats), for the event trace; empty to stop.
    using PlayListener = std::function<void(ESound sound, float volume)>;
    static void SetPlayListener(PlayListener listener);

    // --- Wiring ----------------------------------------------------------------------------
    /// Takes the sound table from the container.
    void Inject(engine::Injector& injector) override;

    static void DescribeFields(engine::FieldSet<SoundPlayer>& f) {
        f.Field("_audioSource", &SoundPlayer::_audioSource);
    }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    /// Empties `_played` at the end of every frame, after every script, animation event
    /// and tween callback of that frame.
    engine::Routine ClearPlayedAtEndOfFrame();
    static std::size_t SlotOf(ESound sound);

    static constexpr std::size_t kSlots = 64;

    engine::Ref<engine::AudioSource> _audioSource;
    const SoundConfig* _soundConfig = nullptr;
    std::bitset<kSlots> _played;
    // Every button of every screen clicks through this player while it is enabled.
    engine::SubscriptionBag _buttonClicks;

    static SoundPlayer* _current;
    static PlayListener& Listener();
};

}  // namespace game
