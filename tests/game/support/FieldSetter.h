#pragma once

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>

#include <nlohmann/json.hpp>

#include "engine/core/Fields.h"

namespace gametest {

/// Sets editor fields the way the content loader does, from their authored JSON form:
/// object paths name objects the test registered, asset paths name assets it registered.
class FieldSetter final : public engine::FieldReader {
public:
    [[noreturn]] void Fail(const std::string& problem) override { throw std::runtime_error(problem); }
    void ResolveObjectLater(std::string path, std::function<void(engine::Object&)> assign) override {
        assign(*objects.at(path));
    }
    std::shared_ptr<void> LoadAsset(std::type_index, const std::string& path) override { return assets.at(path); }
    int LayerIndex(std::string_view) override { return -1; }

    /// Sets the field `name` of `component` from its authored form `value`.
    template <class C>
    void Set(C& component, std::string_view name, const nlohmann::json& value) {
        const engine::FieldInfo* field = C::StaticType().FindField(name);
        if (field == nullptr || !field->read) throw std::runtime_error("no authored field " + std::string(name));
        field->read(C::StaticType().Self(component), value, *this);
    }

    std::map<std::string, engine::Object*> objects;       ///< authored path → object
    std::map<std::string, std::shared_ptr<void>> assets;  ///< asset path → asset
};

}  // namespace gametest
