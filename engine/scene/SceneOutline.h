#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

/// A scene file as authored, read but not built: what a preparation looks at to choose the
/// objects a copy leaves out before any of them is built (ContentLibrary::LoadScene). It only
/// reads the file's text; nothing in it has been checked yet.
class SceneOutline {
public:
    /// An outline of a scene file's "objects" list (valid while that list lives).
    explicit SceneOutline(const nlohmann::json& objects) : _objects(objects) {}

    /// The object paths that the reference field `field` of the first component of type
    /// `componentType` names, looking at the file's own objects in file order (not the
    /// contents of template instances): one entry per element of a list (an empty string for
    /// null or anything that is not a path), or the one path of a single reference. Empty when
    /// no such component, or no such field, is authored.
    std::vector<std::string> ReferencePaths(std::string_view componentType, std::string_view field) const;

private:
    const nlohmann::json& _objects;
};

}  // namespace engine
