#pragma once

#include <string>

#include "engine/core/Component.h"

namespace game {

/// Saves what the main camera sees as a PNG of 1200 × 900 pixels in the data directory
/// ("p.png"). Nothing in the game calls it; a control or a tool connected to it does.
/// There is only ever one such capture: each one replaces the last.
class SavePng : public engine::Component {
    LONGSHOT_COMPONENT(SavePng)

public:
    // --- Capture ----------------------------------------------------------------------------
    /// Width and height of the capture, pixels (4:3, whatever the name says).
    static constexpr int Width = 1200;
    static constexpr int Height = 900;
    /// Depth buffer bits and antialiasing samples of the off-screen target.
    static constexpr int DepthBits = 24;
    static constexpr int AntiAliasing = 16;
    /// The file's name after the data directory.
    static constexpr const char* FileSuffix = "/p.png";

    /// Renders the main camera into an off-screen 1200 × 900 target and writes it as PNG,
    /// replacing the earlier capture atomically. Without a main camera nothing is written
    /// (logged as a warning); a failed write is logged as an error naming the file and
    /// leaves the earlier capture whole. Never throws: the game goes on either way.
    void TakeSquarePngFromOurVirtualThingy();

    /// The file the last capture wrote; empty when it wrote nothing (or none was made).
    const std::string& LastWritten() const { return _lastWritten; }

    /// No editor fields.
    static void DescribeFields(engine::FieldSet<SavePng>&) {}

private:
    /// The capture file (the data directory followed by "/p.png"); logs "Image location: "
    /// and the path.
    std::string OurTempSquareImageLocation();

    std::string _lastWritten;
};

}  // namespace game
