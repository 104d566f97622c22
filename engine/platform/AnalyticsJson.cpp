#include "engine/platform/AnalyticsJson.h"

namespace engine {

nlohmann::json AnalyticsJson::Value(const AnalyticsValue& value) {
    switch (value.GetKind()) {
        case AnalyticsValue::Kind::Integer: return value.AsInteger();
        case AnalyticsValue::Kind::String: return value.AsString();
        case AnalyticsValue::Kind::Boolean: return value.AsBoolean();
    }
    return nullptr;
}

nlohmann::json AnalyticsJson::Params(const AnalyticsParams& params) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [key, value] : params) list.push_back(nlohmann::json::array({key, Value(value)}));
    return list;
}

std::string AnalyticsJson::Dump(const nlohmann::json& json) {
    // A bad byte in an event name must not turn into an exception in the game.
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace engine
