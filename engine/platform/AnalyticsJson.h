#pragma once

#include <nlohmann/json.hpp>

#include "engine/platform/AnalyticsParams.h"

namespace engine {

/// The JSON form shared by the platform's event files: a value as its own JSON type, and
/// parameters as a list of [key, value] pairs in order.
struct AnalyticsJson {
    /// A value as a JSON number, string or boolean.
    static nlohmann::json Value(const AnalyticsValue& value);
    /// Parameters as [[key, value], ...].
    static nlohmann::json Params(const AnalyticsParams& params);
    /// One line of JSON; text that is not valid UTF-8 is replaced rather than thrown on.
    static std::string Dump(const nlohmann::json& json);
};

}  // namespace engine
