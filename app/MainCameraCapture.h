#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Keyboard.h"

namespace engine {
class World;
}

namespace app {

/// The developers' way to the main camera's capture (game::SavePng: 1200 × 900 pixels to
/// "p.png" in the data directory, logged as "Image location: "): the key P while the game
/// runs with --developer, and the scripts' `capture-main`. Lives on a persistent object,
/// beside the SavePng it drives.
class MainCameraCapture : public engine::Component {
    LONGSHOT_COMPONENT(MainCameraCapture)
public:
    /// The developer key.
    static constexpr engine::Key CaptureKey = engine::Key::P;

    /// Adds the persistent object with the SavePng and this key to `world`.
    static void Install(engine::World& world);
    /// Makes the capture with the world's SavePng; returns an error message, empty when the
    /// file was written (the event trace then gets a `capture` line).
    static std::string Capture(engine::World& world);

    static void DescribeFields(engine::FieldSet<MainCameraCapture>&) {}

protected:
    void OnUpdate() override;
};

}  // namespace app
