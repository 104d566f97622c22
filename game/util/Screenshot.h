#pragma once

#include <filesystem>
#include <string>

#include "engine/core/Component.h"

namespace game {

/// The desktop's screenshot key: F12 saves the whole picture the player sees (the cameras,
/// the scope and the interface), at the size of the screen, as a new numbered PNG in the data directory named after `ScreenshotName`
/// ("screen.png" gives "screen-1.png", "screen-2.png", ...). Earlier screenshots are never
/// replaced.
class Screenshot : public engine::Component {
    LONGSHOT_COMPONENT(Screenshot)

public:
    // --- Editor fields ----------------------------------------------------------------------
    /// Name the numbered files are made from.
    std::string ScreenshotName = "screen.png";

    /// The first numbered file for `name` in `folder` that does not exist yet.
    static std::filesystem::path NextFile(const std::filesystem::path& folder, const std::string& name);

    /// Declares the editor fields.
    static void DescribeFields(engine::FieldSet<Screenshot>& f) { f.Optional("ScreenshotName", &Screenshot::ScreenshotName); }

protected:
    void OnUpdate() override;

private:
    /// Captures the screen into the next numbered file; logs where it went, or an error
    /// naming the file when it could not be written.
    void DoScreenshot();
};

}  // namespace game
