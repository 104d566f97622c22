#pragma once

#include <memory>

#include "engine/core/WorldModule.h"

namespace engine {

class IAudioMixer;

/// The world's sound output: holds the mixer that audio sources send their requests to.
/// With no mixer installed (the default) requests go nowhere and nothing is heard, while
/// sources keep their own playing state, so a run behaves the same with or without sound.
///
/// It is a world module rather than a process-wide setting so that each test installs its
/// recording mixer on its own world and nothing carries over to the next test; the app
/// installs the real mixer on the world it runs.
class AudioSystem : public WorldModule {
public:
    explicit AudioSystem(World& world) : WorldModule(world) {}

    /// Installs the mixer that plays this world's sounds; nullptr removes it.
    void SetMixer(std::shared_ptr<IAudioMixer> mixer);
    /// The installed mixer, or nullptr.
    IAudioMixer* Mixer() const { return _mixer.get(); }

    /// The mixer installed on `world`, or nullptr (without making the module).
    static IAudioMixer* MixerOf(const World& world);

    // --- Muting (the player's sound setting) -------------------------------------------
    /// While muted, sources send no new sounds to the mixer (their own playing state goes
    /// on as usual); sounds already sent play out.
    void SetMuted(bool muted) { _muted = muted; }
    /// True while muted.
    bool Muted() const { return _muted; }
    /// True when `world` has an audio system that is muted (without making the module).
    static bool IsMuted(const World& world);

    // --- Pausing (a hidden window or page) ------------------------------------------------
    /// Holds the mixer's sounds where they are, or lets them go on; a mixer installed later
    /// is told too.
    void SetPaused(bool paused);
    /// True while paused. Sources send no new one-shots meanwhile (a click heard only when
    /// sound goes on again would be heard at the wrong moment).
    bool Paused() const { return _paused; }
    /// True when `world` has an audio system that is paused (without making the module).
    static bool IsPaused(const World& world);

    // --- Holding (a pause window) --------------------------------------------------------
    /// Holds the sounds playing now where they are, while new ones (the window's buttons)
    /// still play; or lets the held ones go on. A mixer installed later is told too.
    void SetHeld(bool held);
    /// True while the playing sounds are held.
    bool Held() const { return _held; }

private:
    std::shared_ptr<IAudioMixer> _mixer;
    bool _paused = false;
    bool _held = false;
    bool _muted = false;
};

}  // namespace engine
