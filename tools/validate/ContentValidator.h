#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/validate/ContentProblem.h"

namespace engine {
class ContentLibrary;
}

namespace tools {

/// Checks a content folder the way the game will use it, and reports every problem it finds
/// rather than stopping at the first:
///
/// - every file loads: scenes, templates, config assets, materials, animator controllers
///   (JSON), sprites (PNG) and sounds (WAV), through the engine's own loaders;
/// - every reference between them resolves: object paths inside a file (into template
///   instances too) and asset paths under the folder, for every component field and config
///   asset field whose class declares it a reference;
/// - the contracts the game has with its content: the layer table, the build list, each
///   level's firing position with its camera (and player body, once that class exists), each
///   agent's head collider and its animator's triggers and event operations, a clip for every
///   sound key, a config for every rifle, every rifle in the arsenal's list, the explosive
///   barrels' parts.
///
/// Places kept for pieces not authored yet (objects whose name says "(awaiting ...)", a rifle
/// without its model or icon) are reported as pending, not as errors.
///
/// The game's types must be registered (game::RegisterGameTypes) before Run.
class ContentValidator {
public:
    /// A validator over the content folder `root`.
    explicit ContentValidator(std::filesystem::path root);
    ~ContentValidator();

    /// Checks everything under the folder; the problems in file order.
    std::vector<ContentProblem> Run();
    /// Whether Run compares each level's baked navigation mesh with its geometry (on by
    /// default). The game rebuilds a stale mesh at the level's start, so a check made while
    /// a level is being edited in the running game leaves it out.
    void SetCheckBakedNavMeshes(bool on) { _checkBakedNavMeshes = on; }

private:
    struct FileInfo;
    using Json = nlohmann::json;

    bool _checkBakedNavMeshes = true;

    void Report(ContentProblem::Severity severity, const std::string& file, const std::string& objectPath,
                const std::string& component, const std::string& field, const std::string& message);
    void Error(const std::string& file, const std::string& objectPath, const std::string& component,
               const std::string& field, const std::string& message) {
        Report(ContentProblem::Severity::Error, file, objectPath, component, field, message);
    }
    void ReportLoadError(const std::string& file, const std::string& what);

    // Passes.
    void CheckLayers();
    void CheckBuildList();
    void LoadEveryFile();
    void CheckObjectFile(const std::string& file, const Json& j);
    void CheckObject(const std::string& file, const Json& o, const std::string& path, const std::set<std::string>& paths);
    void CheckComponentFields(const std::string& file, const std::string& path, const std::string& type,
                              const Json& fields, const std::set<std::string>& paths);
    void CheckFieldValue(const std::string& file, const std::string& path, const std::string& owner,
                         const std::string& field, int kind, const Json& value, const std::set<std::string>* paths);
    void CheckConfigAsset(const std::string& file, const Json& j);
    void CheckLevels(const std::string& file, const Json& scene);
    void CheckBakedNavMeshes();
    void CheckAgents();
    void CheckAgent(const std::string& file, const std::string& path, const Json& agent, const std::string& templateRoot);
    void CheckAnimator(const std::string& file, const std::string& path, const std::string& animatorFile, bool civilian);
    void CheckSoundConfig(const std::string& file, const Json& fields);
    void CheckRootConfig(const std::string& file, const Json& fields);
    void CheckWeaponConfig(const std::string& file, const Json& fields, const std::string& expectedWeapon);
    void CheckArsenal(const std::string& file, const std::string& path, const Json& fields);
    void CheckBarrel(const std::string& file, const std::string& path, const Json& fields);

    // Helpers over the JSON of object files.
    const Json* ReadJson(const std::string& file);
    /// Every object path of an object tree (instances expanded), `prefix` before each.
    void CollectPaths(const Json& o, const std::string& prefix, std::set<std::string>& out, int depth);
    /// The object description an instance expands to (the template's root), or nullptr.
    const Json* TemplateRoot(const std::string& templateFile);
    /// The object at `path` in a tree of roots (instances expanded), or nullptr.
    const Json* FindObject(const Json& roots, const std::string& path);
    /// The components of an object, instances expanded.
    const Json* Components(const Json& o);
    const Json* FindComponent(const Json& o, const std::string& type);
    bool HasCollider(const Json& o);
    /// Calls `visit(object, path)` for every object of a tree, instances expanded.
    template <class F>
    void ForEachObject(const Json& o, const std::string& path, F&& visit, int depth = 0);
    bool AssetExists(const std::string& path) const;
    /// The kind of an editor field (see the .cpp), found by reading a probe value into it.
    int FieldKind(const std::string& owner, const std::string& field);

    std::filesystem::path _root;
    std::shared_ptr<engine::ContentLibrary> _content;
    std::vector<ContentProblem> _problems;
    std::set<std::string> _reported;  // file|object|component|field|message, so nothing is said twice
    std::vector<std::string> _files;  // every file under the root, sorted
    std::map<std::string, std::unique_ptr<Json>> _json;  // parsed JSON files (null when unreadable)
    std::map<std::string, int> _fieldKinds;
    // The baked navigation mesh each level of the game scene names: level index, object path.
    std::vector<std::pair<int, std::string>> _bakedLevels;
};

}  // namespace tools
