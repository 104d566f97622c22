/*
 * Formats analytics events as JSON lines and passes them to a JsonLinesFile, whose thread does the
 * disk work. Without a writable data directory _file stays null, and reporting and flushing then
 * do nothing.
 */
#include "engine/platform/JsonLinesAnalyticsClient.h"

#include <exception>
#include <optional>
#include <utility>

#include "engine/platform/AnalyticsJson.h"
#include "engine/storage/DataDirectory.h"

namespace engine {

JsonLinesAnalyticsClient::JsonLinesAnalyticsClient() {
    // Without a writable data directory events are dropped; the directory's one warning
    // has said that nothing is saved this run.
    if (const std::optional<std::filesystem::path> directory = DataDirectory::Writable()) {
        _file = std::make_unique<JsonLinesFile>(*directory / DefaultFileName, "analytics events");
    }
}

JsonLinesAnalyticsClient::JsonLinesAnalyticsClient(std::filesystem::path file, std::size_t capacity)
    : _file(std::make_unique<JsonLinesFile>(std::move(file), "analytics events", capacity)) {}

// Destroying _file drains its queue and joins the writer thread, so this can wait on the disk.
JsonLinesAnalyticsClient::~JsonLinesAnalyticsClient() = default;

void JsonLinesAnalyticsClient::ReportEvent(const std::string& name, const AnalyticsParams& params) {
    // The line is built on the caller's thread, so params need not outlive the call.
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
