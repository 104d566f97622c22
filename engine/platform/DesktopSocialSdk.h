#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>

#include "engine/platform/ISocialSdk.h"
#include "engine/platform/JsonLinesFile.h"

namespace engine {

/// The desktop stand-in for the social network SDK: there is no network to join, so
/// initialisation succeeds at once, and activations and app events are appended as JSON
/// lines to a file of their own in the data directory, e.g.
///     {"event":"activate_app"}
///     {"event":"app_event","name":"tutorial_done","value":2.5,"params":[["step",3]]}
/// ("value" and "params" only when given). Written in the background like the analytics
/// events; nothing here blocks or throws. The desktop never covers the game, so the
/// visibility callback is kept but never called.
class DesktopSocialSdk final : public ISocialSdk {
public:
    /// Name of the events file in the data directory.
    static constexpr const char* DefaultFileName = "social.jsonl";

    /// Appends to social.jsonl in the data directory; records nothing when the directory
    /// cannot be made or written (DataDirectory::Writable has warned once).
    DesktopSocialSdk();
    /// Appends to `file`, holding at most `capacity` lines not yet written.
    explicit DesktopSocialSdk(std::filesystem::path file, std::size_t capacity = JsonLinesFile::DefaultCapacity);
    /// Writes out the lines still queued.
    ~DesktopSocialSdk() override;

    /// True once Init has been called.
    bool IsInitialized() const override { return _initialized; }
    /// Initialises at once and calls `onInitialized` before returning.
    void Init(InitializedCallback onInitialized, VisibilityCallback onVisibility) override;
    /// Records an activation line.
    void ActivateApp() override;
    /// Records an app event line.
    void LogAppEvent(const std::string& name, std::optional<float> valueToSum = std::nullopt,
                     std::optional<AnalyticsParams> params = std::nullopt) override;

    /// Waits until every line so far is written (or has failed).
    void Flush();
    /// The events file, or an empty path when there is none.
    std::filesystem::path FilePath() const;

private:
    void Append(std::string line);

    std::unique_ptr<JsonLinesFile> _file;
    bool _initialized = false;
    VisibilityCallback _onVisibility;
};

}  // namespace engine
