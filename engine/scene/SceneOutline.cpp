/*
 * Answers which paths a component's field names by searching the raw scene JSON. Each root object
 * is walked depth first until one component of the wanted type is found, and its field is then
 * turned into a list of strings. The shape of each level is tested before use, so a mismatch gives
 * an empty result or an empty string, not an exception.
 */
#include "engine/scene/SceneOutline.h"

#include <nlohmann/json.hpp>

#include "engine/scene/ContentLibrary.h"

namespace engine {

namespace {

using Json = nlohmann::json;

/// The first component entry of `type` at or below `object`, in file order; nullptr when
/// there is none.
const Json* FindComponent(const Json& object, std::string_view type, int depth) {
    // The loader refuses deeper hierarchies; an outline, read before that check, stops there too.
    if (depth > ContentLibrary::MaxObjectDepth || !object.is_object()) return nullptr;
    if (auto components = object.find("components"); components != object.end() && components->is_array()) {
        for (const Json& component : *components) {
            if (!component.is_object()) continue;
            auto name = component.find("type");
            if (name != component.end() && name->is_string() && name->get_ref<const std::string&>() == type) return &component;
        }
    }
    // An object's own components come before its children's, and a child's whole subtree comes
    // before the next sibling.
    if (auto children = object.find("children"); children != object.end() && children->is_array()) {
        for (const Json& child : *children) {
            if (const Json* found = FindComponent(child, type, depth + 1)) return found;
        }
    }
    return nullptr;
}

std::string PathOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

}  // namespace

std::vector<std::string> SceneOutline::ReferencePaths(std::string_view componentType, std::string_view field) const {
    if (!_objects.is_array()) return {};
    const Json* component = nullptr;
    for (const Json& object : _objects) {
        if ((component = FindComponent(object, componentType, 1)) != nullptr) break;
    }
    if (component == nullptr) return {};
    auto fields = component->find("fields");
    // The first match is final: if it lacks the field, the result is empty even when a later
    // component has it.
    if (fields == component->end() || !fields->is_object()) return {};
    auto value = fields->find(field);
    if (value == fields->end()) return {};
    std::vector<std::string> paths;
    if (value->is_array()) {
        // Elements keep their positions: ["a", null, "b"] gives "a", "" and "b".
        for (const Json& element : *value) paths.push_back(PathOf(element));
    } else {
        paths.push_back(PathOf(*value));
    }
    return paths;
}

}  // namespace engine
