#include "engine/platform/JsonLinesAnalyticsClient.h"

#include <exception>
#include <utility>

#include "engine/core/Log.h"
#include "engine/platform/AnalyticsJson.h"
#include "engine/storage/DataDirectory.h"

namespace engine {

JsonLinesAnalyticsClient::JsonLinesAnalyticsClient() {
    try {
        _file = std::make_unique<JsonLinesFile>(DataDirectory::Path() / DefaultFileName, "analytics events");
    } catch (const std::exception& e) {
        Log::Warning(std::string("Analytics events will not be recorded: ") + e.what());
    }
}

JsonLinesAnalyticsClient::JsonLinesAnalyticsClient(std::filesystem::path file, std::size_t capacity)
    : _file(std::make_unique<JsonLinesFile>(std::move(file), "analytics events", capacity)) {}

JsonLinesAnalyticsClient::~JsonLinesAnalyticsClient() = default;

void JsonLinesAnalyticsClient::ReportEvent(const std::string& name, const AnalyticsParams& params) {
    if (_file) _file->Append(FormatLine(name, params));
}

void JsonLinesAnalyticsClient::Flush() {
    if (_file) _file->Flush();
}

std::filesystem::path JsonLinesAnalyticsClient::FilePath() const { return _file ? _file->Path() : std::filesystem::path(); }

std::string JsonLinesAnalyticsClient::FormatLine(const std::string& name, const AnalyticsParams& params) {
    nlohmann::json line = nlohmann::json::object();
    line["event"] = name;
    line["params"] = AnalyticsJson::Params(params);
    return AnalyticsJson::Dump(line);
}

}  // namespace engine
