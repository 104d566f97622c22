#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/platform/IAnalyticsClient.h"
#include "engine/platform/JsonLinesFile.h"

namespace engine {

/// The desktop analytics client: every event becomes one JSON line appended to a file in
/// the data directory, e.g.
///     {"event":"level_start","params":[["level_count",1],["level_name","level_1"]]}
/// Parameters are a list of [key, value] pairs so their order survives any JSON reader, and
/// values keep their JSON type (number, string, true/false). The file is written by a
/// background thread (see JsonLinesFile): reporting never waits for the disk and never
/// throws.
class JsonLinesAnalyticsClient final : public IAnalyticsClient {
public:
    /// Name of the events file in the data directory.
    static constexpr const char* DefaultFileName = "analytics.jsonl";

    /// Appends to analytics.jsonl in the data directory. When the directory cannot be made
    /// or written, every event is dropped (DataDirectory::Writable has warned once).
    JsonLinesAnalyticsClient();
    /// Appends to `file`, holding at most `capacity` lines not yet written.
    explicit JsonLinesAnalyticsClient(std::filesystem::path file,
                                      std::size_t capacity = JsonLinesFile::DefaultCapacity);
    /// Writes out the events still queued.
    ~JsonLinesAnalyticsClient() override;

    /// Queues the event's line for the writer.
    void ReportEvent(const std::string& name, const AnalyticsParams& params) override;

    /// Waits until every event reported so far is written (or has failed).
    void Flush();
    /// The events file, or an empty path when there is none (no data directory).
    std::filesystem::path FilePath() const;

    /// The JSON line (without newline) that records `name` with `params`.
    static std::string FormatLine(const std::string& name, const AnalyticsParams& params);

private:
    std::unique_ptr<JsonLinesFile> _file;  // null when the data directory cannot be written
};

}  // namespace engine
