#include "engine/platform/DesktopSocialSdk.h"

#include <cmath>
#include <exception>
#include <optional>
#include <utility>

#include "engine/platform/AnalyticsJson.h"
#include "engine/storage/DataDirectory.h"

namespace engine {

DesktopSocialSdk::DesktopSocialSdk() {
    // Without a writable data directory events are dropped; the directory's one warning
    // has said that nothing is saved this run.
    if (const std::optional<std::filesystem::path> directory = DataDirectory::Writable()) {
        _file = std::make_unique<JsonLinesFile>(*directory / DefaultFileName, "social events");
    }
}

DesktopSocialSdk::DesktopSocialSdk(std::filesystem::path file, std::size_t capacity)
    : _file(std::make_unique<JsonLinesFile>(std::move(file), "social events", capacity)) {}

DesktopSocialSdk::~DesktopSocialSdk() = default;

void DesktopSocialSdk::Init(InitializedCallback onInitialized, VisibilityCallback onVisibility) {
    _initialized = true;
    _onVisibility = std::move(onVisibility);
    if (onInitialized) onInitialized();
}

void DesktopSocialSdk::ActivateApp() { Append(AnalyticsJson::Dump({{"event", "activate_app"}})); }

void DesktopSocialSdk::LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                                   std::optional<AnalyticsParams> params) {
    nlohmann::json line = nlohmann::json::object();
    line["event"] = "app_event";
    line["name"] = name;
    // JSON has no NaN or infinity; such a value is left out rather than written as null.
    if (valueToSum && std::isfinite(*valueToSum)) line["value"] = *valueToSum;
    if (params) line["params"] = AnalyticsJson::Params(*params);
    Append(AnalyticsJson::Dump(line));
}

void DesktopSocialSdk::Flush() {
    if (_file) _file->Flush();
}

std::filesystem::path DesktopSocialSdk::FilePath() const { return _file ? _file->Path() : std::filesystem::path(); }

void DesktopSocialSdk::Append(std::string line) {
    if (_file) _file->Append(std::move(line));
}

}  // namespace engine
