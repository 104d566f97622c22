/*
 * Checks a content folder without starting the game, except for a last comparison of baked
 * navigation meshes, and returns the problems as a list sorted by file. Run lists the files, loads
 * the layer table and build list, then walks the raw JSON of each file and also loads it through
 * the engine. The raw walk can name many faults in one file, where a loader's exception gives one.
 * Findings pass through Report, which drops repeats, and parsed files are shared through the
 * ReadJson cache. The order in Run matters: layers come before scenes, and the mesh comparison
 * comes last because it runs only when nothing has been reported.
 */
#include "tools/validate/ContentValidator.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <typeindex>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimatorController.h"
#include "engine/audio/AudioClip.h"
#include "engine/content/EngineContent.h"
#include "engine/core/EnumNames.h"
#include "engine/core/Fields.h"
#include "engine/core/Template.h"
#include "engine/navigation/NavMeshData.h"
#include "engine/physics/ConvexHull.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/Mesh.h"
#include "engine/scene/AssetRegistry.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/ContentError.h"
#include "engine/scene/ContentLibrary.h"
#include "engine/storage/SafeFile.h"
#include "engine/ui/Sprite.h"
#include "game/core/ESound.h"
#include "game/core/EWeapon.h"
#include "tools/navmesh/NavMeshBaker.h"

namespace tools {

namespace {

using Json = nlohmann::json;

// What an editor field holds, as far as references go.
enum FieldKindValue { KindPlain = 0, KindReference = 1, KindAsset = 2, KindUnknownField = 3 };

// Thrown by ProbeReader to leave a field's read function as soon as the answer is known. It
// carries no data, because the result stays in the reader's kind.
struct ProbeStop {};

// Reads a probe value into a field and notes whether the field asked for an object in the
// file or for an asset file; either way it stops there, so nothing is loaded.
class ProbeReader final : public engine::FieldReader {
public:
    // A rejected probe value says nothing about references, so kind stays KindPlain and Probe can
    // go on to its next value.
    [[noreturn]] void Fail(const std::string&) override { throw ProbeStop{}; }
    // A field that asks for an object by path is a reference inside the file. The kind is set
    // before the throw, because Probe reads it after catching.
    void ResolveObjectLater(std::string, std::function<void(engine::Object&)>) override {
        kind = KindReference;
        throw ProbeStop{};
    }
    // A field that asks for an asset holds a content file path. Throwing here also means that no
    // pointer has to be returned for the made-up name "probe".
    std::shared_ptr<void> LoadAsset(std::type_index, const std::string&) override {
        kind = KindAsset;
        throw ProbeStop{};
    }
    // Any layer name is accepted as index 0, so a layer field reads through without stopping and
    // counts as plain.
    int LayerIndex(std::string_view) override { return 0; }

    int kind = KindPlain;
};

// Finds out what a field holds by running its own read function on a made-up value and watching
// which callback it uses. The field behind self may be written to, so callers pass a throwaway
// object.
int Probe(const engine::FieldInfo& info, void* self) {
    if (!info.read) return KindPlain;
    // The value is tried as a single string and then as a list of one string. A field holding a
    // list of assets may refuse "probe" yet call LoadAsset for the element of ["probe"], and it
    // then counts as KindAsset.
    for (const Json& probe : {Json("probe"), Json::array({"probe"})}) {
        ProbeReader reader;
        try {
            info.read(self, probe, reader);
        } catch (const ProbeStop&) {
        } catch (...) {
        }
        // Both catches are empty because the outcome is in reader.kind, not in the exception. The
        // first shape that gives a reference or an asset decides, and a field that asks for
        // neither under both shapes is plain.
        if (reader.kind != KindPlain) return reader.kind;
    }
    return KindPlain;
}

// Component types that HasCollider accepts as a collider. A collider type left out of this list
// would make a properly tagged head count as missing in CheckAgent.
const char* const kColliderTypes[] = {"BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider"};
// Names that CheckAnimator looks for in an agent's controller: triggers here, then float
// parameters, then animation events. They are compared exactly, including upper and lower case.
const char* const kAgentTriggers[] = {"ShotReact", "Run", "Shooting", "GetHitReact"};
const char* const kAgentFloats[] = {"Offset", "ShootingSpeedMul"};
const char* const kAgentEvents[] = {"OnShotReactAnimEnd", "OnGetHitAnimEnd", "OnShot"};
const char* const kRequiredLayers[] = {"Building", "ExplosionDetection"};
// Marks a placeholder inside an object's name. An object named "Gate (awaiting model)" is reported
// as Pending rather than as an error, and its contents are still checked.
constexpr const char* kAwaiting = "(awaiting ";
// The scene the game plays its levels in (the one longshot-bake-navmesh bakes).
constexpr const char* GameSceneFile = "scenes/game.json";

// The parameter is unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for bytes outside ASCII.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Returns the extension with its dot and in lower case, so "ui/Icon.PNG" gives ".png" and a name
// with no dot gives an empty string. Comparisons elsewhere must therefore include the dot.
std::string Extension(const std::string& file) {
    const auto dot = file.rfind('.');
    return dot == std::string::npos ? std::string() : Lower(file.substr(dot));
}

// Guards checks on component types that may not be registered in the running program. A scene
// cannot be blamed for lacking a component that the registry does not know.
bool IsRegistered(const char* type) { return engine::ComponentRegistry::Find(type) != nullptr; }

}  // namespace

// Builds the one-line form. File "a.json", path "Root/Gun", component "Camera" and field "fov"
// give "a.json: Root/Gun: Camera.fov: message", while an empty path becomes "-" so that the parts
// keep their positions.
std::string ContentProblem::ToString() const {
    auto part = [](const std::string& s) { return s.empty() ? std::string("-") : s; };
    std::string where = component.empty() ? std::string() : component;
    // The dot is added only when a component comes before it, so a field that belongs to the file
    // as a whole stands alone, as "scenes" does for the build list.
    if (!field.empty()) where += (where.empty() ? "" : ".") + field;
    std::string out = part(file) + ": " + part(objectPath) + ": " + part(where) + ": " + message;
    if (severity == Severity::Pending) out += " (pending)";
    return out;
}

ContentValidator::ContentValidator(std::filesystem::path root) : _root(std::move(root)) {}

// The layer table filled by CheckLayers is shared by the whole process, so it is reset here rather
// than at the end of Run. Destroying a validator therefore clears the layers for any other code
// that uses them.
ContentValidator::~ContentValidator() { engine::PhysicsLayers::Reset(); }

// Runs all the checks and returns a copy of the problems. Everything gathered from the content is
// cleared first, so a validator can be run again after the files change. The cache of field kinds
// is kept, because it depends on the registered types and not on the content.
std::vector<ContentProblem> ContentValidator::Run() {
    _problems.clear();
    _reported.clear();
    _bakedLevels.clear();
    _files.clear();
    _json.clear();
    _content = std::make_shared<engine::ContentLibrary>(_root);
    if (!std::filesystem::is_directory(_root)) {
        Error(_root.string(), "", "", "", "no such content folder");
        return _problems;
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(_root)) {
        if (!entry.is_regular_file()) continue;
        // generic_string gives '/' separators on every platform, which keeps these names
        // comparable with the paths written in the content.
        std::string rel = std::filesystem::relative(entry.path(), _root).generic_string();
        _files.push_back(rel);
    }
    // Directory iteration has no defined order. Sorting makes the sequence of checks, and with it
    // the order of problems within a file, the same on every machine.
    std::sort(_files.begin(), _files.end());

    // Layers are loaded before any scene, since fields can name layers. CheckAgents comes after
    // LoadEveryFile and mostly reuses the JSON already cached there.
    CheckLayers();
    CheckBuildList();
    LoadEveryFile();
    CheckAgents();
    // This must stay after the other checks, because it looks at _problems to decide whether to
    // run and at _bakedLevels, which CheckLevels fills during LoadEveryFile.
    if (_checkBakedNavMeshes) CheckBakedNavMeshes();
    // A stable sort groups the problems by file and keeps the order in which they were found
    // within each file.
    std::stable_sort(_problems.begin(), _problems.end(),
                     [](const ContentProblem& a, const ContentProblem& b) { return a.file < b.file; });
    return _problems;
}

// --- Reporting ----------------------------------------------------------------------------------

void ContentValidator::Report(ContentProblem::Severity severity, const std::string& file, const std::string& objectPath,
                              const std::string& component, const std::string& field, const std::string& message) {
    // The key leaves out the severity, so the same text at the same place is kept once, with the
    // severity it was first reported with. Checks rely on this when two of them reach the same
    // file, as CheckRootConfig and CheckConfigAsset do for a weapon config.
    const std::string key = file + "|" + objectPath + "|" + component + "|" + field + "|" + message;
    if (!_reported.insert(key).second) return;
    _problems.push_back(ContentProblem{severity, file, objectPath, component, field, message});
}

// Turns a loader's exception text back into separate parts. The text "a.json: field 'f': cannot
// load 'b.json': b.json: bad value" is reported against b.json with the message "bad value", while
// the part about a.json is kept in outer.
void ContentValidator::ReportLoadError(const std::string& file, const std::string& what) {
    // The engine's loaders write "file: object 'a/b', component 'C', field 'f': problem", and a
    // problem inside a file that this one names as "...: cannot load 'x': x: problem". Such a
    // problem belongs to the named file, where it is reported once, not at every file naming it.
    std::string message = what;
    const std::string wrapper = "cannot load '";
    std::string outer = message;
    // rfind picks the innermost wrapper, so message ends up as the text after the last "cannot
    // load 'x': " and outer as everything before it. Without a wrapper both stay equal to the
    // original text.
    for (std::size_t at = message.rfind(wrapper); at != std::string::npos; at = message.rfind(wrapper)) {
        const auto close = message.find("': ", at + wrapper.size());
        if (close == std::string::npos) break;
        outer = message.substr(0, at);
        // Skips the three characters of "': " that close the quoted file name.
        message = message.substr(close + 3);
    }
    auto parse = [](std::string rest, const std::string& fallbackFile) {
        ContentProblem p;
        p.file = fallbackFile;
        const auto colon = rest.find(": ");
        // A leading part counts as a file name only when it has no space. "layers.json: bad" names
        // layers.json, whereas in "not a table: bad" the first part belongs to the message and the
        // fallback file is used.
        if (colon != std::string::npos && rest.substr(0, colon).find(' ') == std::string::npos) {
            p.file = rest.substr(0, colon);
            rest = rest.substr(colon + 2);
        }
        // Removes one leading "label 'value'" from rest and stores the value. The separator after
        // it goes too, so "object 'a/b', component 'C': bad" becomes "component 'C': bad" and then
        // "bad". If the label is not next, nothing changes, which is why the calls follow the
        // order used by the loaders.
        auto take = [&rest](const std::string& label, std::string& out) {
            const std::string prefix = label + " '";
            if (rest.rfind(prefix, 0) != 0) return;
            const auto end = rest.find('\'', prefix.size());
            if (end == std::string::npos) return;
            out = rest.substr(prefix.size(), end - prefix.size());
            rest = rest.substr(end + 1);
            if (rest.rfind(", ", 0) == 0) rest = rest.substr(2);
            if (rest.rfind(": ", 0) == 0) rest = rest.substr(2);
        };
        take("object", p.objectPath);
        take("component", p.component);
        take("field", p.field);
        p.message = rest;
        return p;
    };
    ContentProblem inner = parse(message, file);
    const std::string missing = "the file does not exist";
    // This compares the exact wording of the engine's message. If that wording changes, missing
    // files are no longer recognised here and are reported against the absent file itself.
    if (inner.message == missing) {
        // A file that is not there: said where it is named, unless the reference checks did.
        for (const ContentProblem& p : _problems) {
            // The reference checks quote the missing file in their messages, so a quoted match
            // means the author has already been told. This depends on those checks running before
            // the load that throws.
            if (p.message.find("'" + inner.file + "'") != std::string::npos) return;
        }
        // The location comes from the text before the wrapper, so the problem lands on the field
        // that names the missing file.
        ContentProblem at = parse(outer, file);
        Error(at.file, at.objectPath, at.component, at.field, "no file '" + inner.file + "' in the content folder");
        return;
    }
    Error(inner.file, inner.objectPath, inner.component, inner.field, inner.message);
}

// --- The layer table and the build list ----------------------------------------------------------

void ContentValidator::CheckLayers() {
    const std::string file = "layers.json";
    if (!AssetExists(file)) {
        Error(file, "", "", "", "the layer table is missing; the game needs the layers \"Building\" and \"ExplosionDetection\"");
        return;
    }
    try {
        // Fills the shared layer table from the file, and IndexOf below searches that table. A
        // failed load returns early, because asking for the required names would then only repeat
        // the failure.
        engine::EngineContent::LoadLayers(*_content, file);
    } catch (const engine::ContentError& error) {
        ReportLoadError(file, error.what());
        return;
    }
    // A negative index means that the name is not in the table. Each missing layer is reported
    // separately.
    for (const char* name : kRequiredLayers) {
        if (engine::PhysicsLayers::IndexOf(name) < 0) Error(file, "", "", "layers", std::string("no layer named \"") + name + "\"");
    }
}

void ContentValidator::CheckBuildList() {
    const std::string file = "build.json";
    if (!AssetExists(file)) {
        Error(file, "", "", "", "the build list is missing");
        return;
    }
    std::vector<engine::BuildListEntry> entries;
    try {
        entries = engine::EngineContent::LoadBuildList(*_content, file);
    } catch (const engine::ContentError& error) {
        ReportLoadError(file, error.what());
        return;
    }
    // The loop below reads entries 0 and 1 without further checks, so a shorter list has to stop
    // here.
    if (entries.size() < 2) {
        Error(file, "", "", "scenes", "the build list needs the loading scene first and the game scene second");
        return;
    }
    // The loading screen loads build index 1; the scene reloader reloads the game scene by name.
    const char* roles[] = {"LoaderManager", "ReloadSceneManager"};
    for (std::size_t i = 0; i < 2; ++i) {
        const Json* scene = ReadJson(entries[i].file);
        if (scene == nullptr) continue;  // reported where the file is read
        // The name in the build list must equal the scene's own name, since scenes can be asked
        // for by name as well as by index.
        if (!scene->contains("scene") || (*scene)["scene"] != entries[i].name) {
            Error(file, "", "", "scenes", "entry " + std::to_string(i) + " is named '" + entries[i].name + "' but " +
                                              entries[i].file + " calls its scene something else");
        }
        bool found = false;
        if (scene->contains("objects")) {
            for (const Json& o : (*scene)["objects"]) {
                // The walk enters template instances, so the required component may sit inside a
                // template and need not be written in the scene file.
                ForEachObject(o, o.value("name", ""), [&](const Json& object, const std::string&) {
                    if (FindComponent(object, roles[i]) != nullptr) found = true;
                });
            }
        }
        if (!found) {
            Error(entries[i].file, "", roles[i], "",
                  std::string(i == 0 ? "the scene at build index 0 needs a " : "the game scene needs a ") + roles[i]);
        }
    }
}

// --- Every file ----------------------------------------------------------------------------------

const ContentValidator::Json* ContentValidator::ReadJson(const std::string& file) {
    // A file is read and parsed once per run. A failed read is cached as null, so later callers
    // get null without a second report and have to handle it.
    auto it = _json.find(file);
    if (it != _json.end()) return it->second.get();
    std::unique_ptr<Json> parsed;
    std::ifstream in(_root / file);
    if (!in) {
        Error(file, "", "", "", "the file cannot be read");
    } else {
        try {
            parsed = std::make_unique<Json>(Json::parse(in));
        } catch (const std::exception& error) {
            Error(file, "", "", "", std::string("not valid JSON: ") + error.what());
        }
    }
    // The pointer is taken before ownership moves into the map. It stays valid until Run clears
    // the cache, because the Json is a separate heap object that does not move when the map grows.
    const Json* result = parsed.get();
    _json.emplace(file, std::move(parsed));
    return result;
}

// Sends each file to its checks by extension and, for JSON, by the first known top-level key. The
// raw checks run before the engine's loader, since a loader's exception skips whatever remains for
// that file.
void ContentValidator::LoadEveryFile() {
    for (const std::string& file : _files) {
        const std::string ext = Extension(file);
        // Notes and licences travel with the content; the game reads none of them.
        if (file == "layers.json" || file == "build.json" || ext == ".md" || ext == ".txt") continue;
        try {
            if (ext == ".ttf") {
                engine::FontAtlas::Load(_root / file);
            } else if (ext == ".navmesh") {
                const auto mesh = _content->Load<engine::NavMeshData>(file);
                // A mesh can load without an exception and still describe a problem with itself,
                // so both ways of failing are covered.
                if (!mesh->Problem().empty()) Error(file, "", "NavMeshData", "", "the baked navigation mesh cannot be used: " + mesh->Problem());
            } else if (ext == ".png") {
                _content->Load<engine::Sprite>(file);
            } else if (ext == ".wav") {
                _content->Load<engine::AudioClip>(file);
            } else if (ext == ".json") {
                const Json* j = ReadJson(file);
                // ReadJson has already reported why the file could not be read or parsed.
                if (j == nullptr) continue;
                if (!j->is_object()) {
                    Error(file, "", "", "", "expected a scene, template, config asset or animator controller");
                } else if (j->contains("scene")) {
                    // Every bad reference in the file is reported here before LoadScene gets the
                    // chance to stop with an exception.
                    CheckObjectFile(file, *j);
                    if ((*j)["objects"].is_array()) CheckLevels(file, *j);
                    _content->LoadScene(file);
                } else if (j->contains("template")) {
                    CheckObjectFile(file, *j);
                    _content->Load<engine::Template>(file);
                } else if (j->contains("asset")) {
                    CheckConfigAsset(file, *j);
                } else if (j->contains("animator")) {
                    _content->Load<engine::AnimatorController>(file);
                } else if (j->contains("clip")) {
                    _content->Load<engine::AnimationClip>(file);
                } else if (j->contains("positions") && j->contains("triangles")) {
                    _content->Load<engine::Mesh>(file);
                    // One mesh file can also hold a collision hull. It is loaded a second time as
                    // its own type, so that the hull data is checked too.
                    if (j->contains("hull")) _content->Load<engine::ConvexHull>(file);
                } else {
                    Error(file, "", "", "", "expected a scene, template, config asset, animator controller, animation clip or mesh");
                }
            } else {
                Error(file, "", "", "", "not a kind of file the game loads (JSON, PNG, WAV, TTF or NAVMESH)");
            }
        } catch (const engine::ContentError& error) {
            // The handlers sit inside the loop, so one broken file does not keep the rest from
            // being checked.
            ReportLoadError(file, error.what());
        } catch (const std::exception& error) {
            Error(file, "", "", "", error.what());
        }
    }
}

// --- Scenes and templates: objects, components and references ----------------------------------

void ContentValidator::CheckObjectFile(const std::string& file, const Json& j) {
    std::set<std::string> paths;
    if (j.contains("scene")) {
        if (!j.contains("objects") || !j["objects"].is_array()) return;  // the engine's loader says why
        // All paths are collected before any object is checked, because a reference may point to
        // an object that appears later in the file.
        for (const Json& o : j["objects"]) CollectPaths(o, "", paths, 0);
        for (const Json& o : j["objects"]) {
            if (o.is_object() && o.contains("name") && o["name"].is_string()) CheckObject(file, o, o["name"], paths);
        }
    } else {
        const Json& root = j["template"];
        if (!root.is_object() || !root.contains("name") || !root["name"].is_string()) return;
        // A template has one root, so its paths start with that root's name. References inside the
        // template are compared with paths of that form.
        CollectPaths(root, "", paths, 0);
        CheckObject(file, root, root["name"], paths);
    }
}

// Checks one object and then its children, with path as its full path and paths as every object
// path in the file. An instance ends the descent, because its children belong to the template
// file.
void ContentValidator::CheckObject(const std::string& file, const Json& o, const std::string& path,
                                   const std::set<std::string>& paths) {
    const std::string name = o.value("name", "");
    if (name.find(kAwaiting) != std::string::npos) {
        Report(ContentProblem::Severity::Pending, file, path, "", "", "a place kept for a piece not yet authored");
    }
    if (o.contains("instance")) {
        if (o["instance"].is_string() && !AssetExists(o["instance"])) {
            Error(file, path, "", "instance", "no template file '" + o["instance"].get<std::string>() + "'");
        }
        // Overrides are fields of the root's components, with paths in this file.
        if (o.contains("overrides") && o["overrides"].is_object()) {
            for (auto it = o["overrides"].begin(); it != o["overrides"].end(); ++it) {
                if (engine::ComponentRegistry::Find(it.key()) == nullptr) {
                    Error(file, path, it.key(), "", "unknown component type");
                } else if (FindComponent(o, it.key()) == nullptr) {
                    // FindComponent follows the instance to the template's root, so this compares
                    // the override with the components the template really has.
                    Error(file, path, it.key(), "", "the template's root has no such component to override");
                } else if (it.value().is_object()) {
                    CheckComponentFields(file, path, it.key(), it.value(), paths);
                }
            }
        }
        return;  // the template's own contents are checked in its file
    }
    if (o.contains("components") && o["components"].is_array()) {
        for (const Json& c : o["components"]) {
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) continue;
            const std::string type = c["type"];
            // An unknown type has no field list to compare with, so its fields are skipped instead
            // of each being reported as unknown.
            if (engine::ComponentRegistry::Find(type) == nullptr) {
                Error(file, path, type, "", "unknown component type");
                continue;
            }
            if (c.contains("fields") && c["fields"].is_object()) CheckComponentFields(file, path, type, c["fields"], paths);
            // These two components have rules beyond their field types. An absent "fields" is
            // passed as an empty object, so that missing parts are still reported.
            if (type == "ExplosionBarrel") CheckBarrel(file, path, c.value("fields", Json::object()));
            if (type == "WeaponInfoCollector") CheckArsenal(file, path, c.value("fields", Json::object()));
        }
    }
    if (o.contains("children") && o["children"].is_array()) {
        for (const Json& child : o["children"]) {
            if (child.is_object() && child.contains("name") && child["name"].is_string()) {
                CheckObject(file, child, path + "/" + child["name"].get<std::string>(), paths);
            }
        }
    }
}

void ContentValidator::CheckComponentFields(const std::string& file, const std::string& path, const std::string& type,
                                            const Json& fields, const std::set<std::string>& paths) {
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        // The kind comes from the registered field and not from the JSON value, so a plain text
        // field that happens to look like a path is left alone.
        const int kind = FieldKind(type, it.key());
        if (kind == KindUnknownField) {
            Error(file, path, type, it.key(), "unknown field");
            continue;
        }
        CheckFieldValue(file, path, type, it.key(), kind, it.value(), &paths);
    }
}

// Checks one value against its field's kind and goes through lists element by element, passing the
// same kind on. Values stored as JSON objects are not entered, which is why CheckSoundConfig and
// CheckRootConfig look inside theirs.
void ContentValidator::CheckFieldValue(const std::string& file, const std::string& path, const std::string& owner,
                                       const std::string& field, int kind, const Json& value,
                                       const std::set<std::string>* paths) {
    if (kind == KindPlain) return;
    if (value.is_array()) {
        for (const Json& element : value) CheckFieldValue(file, path, owner, field, kind, element, paths);
        return;
    }
    if (!value.is_string()) return;  // null, or a wrong kind of value the engine's loader reports
    const std::string target = value;
    // paths is null for config assets, which have no object tree, so an object reference there is
    // not compared with anything.
    if (kind == KindReference && paths != nullptr && paths->count(target) == 0) {
        Error(file, path, owner, field, "no object '" + target + "' in this file");
    } else if (kind == KindAsset && !AssetExists(target)) {
        Error(file, path, owner, field, "no file '" + target + "' in the content folder");
    }
}

// Returns the kind of a named field on a component or config asset. Components are searched first,
// and a name found in neither registry gives KindUnknownField. The answer is cached, since the
// same field turns up on many objects and finding it out means creating an instance.
int ContentValidator::FieldKind(const std::string& owner, const std::string& field) {
    const std::string key = owner + "." + field;
    if (auto it = _fieldKinds.find(key); it != _fieldKinds.end()) return it->second;
    int kind = KindUnknownField;
    if (const engine::ComponentType* type = engine::ComponentRegistry::Find(owner)) {
        if (const engine::FieldInfo* info = type->FindField(field)) {
            // The probe works on a fresh component that is destroyed at the end of this block, so
            // no loaded object is altered by the made-up value.
            std::unique_ptr<engine::Component> probe = type->Create();
            kind = Probe(*info, type->Self(*probe));
        }
    } else if (const auto* entry = engine::ConfigAssetRegistry::Find(owner)) {
        for (const engine::FieldInfo& info : entry->fields) {
            if (info.name != field) continue;
            std::shared_ptr<void> probe = entry->create();
            kind = Probe(info, probe.get());
        }
    }
    _fieldKinds.emplace(key, kind);
    return kind;
}

// Adds the path of an object and of everything below it. A root "Level" with a child "Gate" gives
// "Level" and "Level/Gate". The depth limit ends the walk for a template that contains itself,
// directly or through another.
void ContentValidator::CollectPaths(const Json& o, const std::string& prefix, std::set<std::string>& out, int depth) {
    if (!o.is_object() || !o.contains("name") || !o["name"].is_string() || depth > 32) return;
    const std::string path = prefix.empty() ? o["name"].get<std::string>() : prefix + "/" + o["name"].get<std::string>();
    out.insert(path);
    if (o.contains("instance")) {
        if (const Json* root = o["instance"].is_string() ? TemplateRoot(o["instance"]) : nullptr) {
            if (root->contains("children") && (*root)["children"].is_array()) {
                // An instance keeps its own name and takes its children from the template. If
                // "GuardA" uses a template whose root "Guard" has a child "Head", the path is
                // "GuardA/Head".
                for (const Json& child : (*root)["children"]) CollectPaths(child, path, out, depth + 1);
            }
        }
        return;
    }
    if (o.contains("children") && o["children"].is_array()) {
        for (const Json& child : o["children"]) CollectPaths(child, path, out, depth + 1);
    }
}

// Returns the root object of a template file, or null if the file is absent, unreadable or not a
// template. The pointer leads into the JSON cache, so it is valid only for the current run.
const ContentValidator::Json* ContentValidator::TemplateRoot(const std::string& templateFile) {
    if (!AssetExists(templateFile)) return nullptr;
    const Json* j = ReadJson(templateFile);
    if (j == nullptr || !j->is_object() || !j->contains("template") || !(*j)["template"].is_object()) return nullptr;
    return &(*j)["template"];
}

// Returns the component list that applies to an object, following instances until an object with
// its own list is reached. Null means that there is no usable list.
const ContentValidator::Json* ContentValidator::Components(const Json& o) {
    if (o.contains("instance") && o["instance"].is_string()) {
        const Json* root = TemplateRoot(o["instance"]);
        return root != nullptr ? Components(*root) : nullptr;
    }
    return o.contains("components") && o["components"].is_array() ? &o["components"] : nullptr;
}

// Returns the first component of the given type, or null. For an instance this is the template's
// component as written, without the instance's overrides, so a caller that cares about overridden
// values must read them itself.
const ContentValidator::Json* ContentValidator::FindComponent(const Json& o, const std::string& type) {
    const Json* components = Components(o);
    if (components == nullptr) return nullptr;
    for (const Json& c : *components) {
        if (c.is_object() && c.value("type", "") == type) return &c;
    }
    return nullptr;
}

bool ContentValidator::HasCollider(const Json& o) {
    for (const char* type : kColliderTypes) {
        if (FindComponent(o, type) != nullptr) return true;
    }
    return false;
}

// Visits an object and then its descendants, parents first, entering templates as if their
// children were written in place. The visitor gets the full path under the instance's name. The
// depth limit keeps a template that contains itself from recursing without end.
template <class F>
void ContentValidator::ForEachObject(const Json& o, const std::string& path, F&& visit, int depth) {
    if (!o.is_object() || depth > 32) return;
    visit(o, path);
    const Json* source = &o;
    // The visitor has already received the instance object itself, and only the source of the
    // children switches to the template.
    if (o.contains("instance") && o["instance"].is_string()) source = TemplateRoot(o["instance"]);
    if (source == nullptr || !source->contains("children") || !(*source)["children"].is_array()) return;
    for (const Json& child : (*source)["children"]) {
        if (child.is_object() && child.contains("name") && child["name"].is_string()) {
            ForEachObject(child, path + "/" + child["name"].get<std::string>(), visit, depth + 1);
        }
    }
}

const ContentValidator::Json* ContentValidator::FindObject(const Json& roots, const std::string& path) {
    const Json* found = nullptr;
    for (const Json& root : roots) {
        if (!root.is_object()) continue;
        ForEachObject(root, root.value("name", ""), [&](const Json& object, const std::string& p) {
            // The first match is kept, so when two objects share a path the earlier one is used.
            // The lambda cannot stop the walk, which is why it tests found each time.
            if (found == nullptr && p == path) found = &object;
        });
        if (found != nullptr) break;
    }
    return found;
}

// Accepts only relative paths to regular files under the content folder. An empty path, a leading
// '/' or ".." anywhere in the text is refused before the disk is touched, so even a file called
// "a..b" counts as missing.
bool ContentValidator::AssetExists(const std::string& path) const {
    if (path.empty() || path.front() == '/' || path.find("..") != std::string::npos) return false;
    return std::filesystem::is_regular_file(_root / path);
}

// --- Levels ----------------------------------------------------------------------------------------

void ContentValidator::CheckLevels(const std::string& file, const Json& scene) {
    // Checks what a playable level scene needs: its single components, its firing positions and
    // its levels. The first LevelsManager found, in the scene or in a template, marks the file as
    // a level scene, and files without one are left alone.
    const Json& roots = scene["objects"];
    const Json* manager = nullptr;
    std::string managerPath;
    for (const Json& root : roots) {
        ForEachObject(root, root.value("name", ""), [&](const Json& object, const std::string& path) {
            if (manager == nullptr) {
                if (const Json* c = FindComponent(object, "LevelsManager")) {
                    manager = c;
                    managerPath = path;
                }
            }
        });
    }
    if (manager == nullptr) return;  // not a level scene
    // The scene installer takes these from the scene: exactly one of each (a sound player at least).
    std::map<std::string, int> counts;
    std::map<std::string, std::string> where;
    for (const Json& root : roots) {
        ForEachObject(root, root.value("name", ""), [&](const Json& object, const std::string& path) {
            const Json* components = Components(object);
            if (components == nullptr) return;
            for (const Json& c : *components) {
                const std::string type = c.is_object() ? c.value("type", "") : "";
                // The path is stored when the count reaches two, so the report about duplicates
                // points at the second one, which is the likely extra.
                if (++counts[type] == 2) where[type] = path;
            }
        });
    }
    // The counts matter only when the scene has an installer to collect these components. Types
    // that are not registered are passed over.
    if (counts["SceneInstaller"] > 0) {
        for (const char* type : {"GunController", "LevelsManager", "BulletsManager", "UIGamePlay", "UINavigation", "DefeatScreenView"}) {
            if (!IsRegistered(type)) continue;
            if (counts[type] == 0) Error(file, "", type, "", std::string("the level scene needs one ") + type + " and has none");
            if (counts[type] > 1) Error(file, where[type], type, "", std::string("the level scene needs one ") + type + " and has " +
                                                                      std::to_string(counts[type]));
        }
        if (IsRegistered("SoundPlayer") && counts["SoundPlayer"] == 0) Error(file, "", "SoundPlayer", "", "the level scene has no sound player");
    }
    const Json fields = manager->value("fields", Json::object());
    const Json levels = fields.value("_levels", Json::array());
    const Json positions = fields.value("_playerPositions", Json::array());
    if (!levels.is_array() || levels.empty()) {
        Error(file, managerPath, "LevelsManager", "_levels", "the level scene holds no level");
        return;
    }
    // More positions than levels is accepted. Fewer is reported, but the checks below continue
    // with the positions that exist.
    if (!positions.is_array() || positions.size() < levels.size()) {
        Error(file, managerPath, "LevelsManager", "_playerPositions", "fewer firing positions than levels");
    }
    // The firing positions are authored inactive and the chosen one readied before the scene is
    // composed, so that only the chosen level's camera draws.
    bool readied = false;
    for (const Json& root : roots) {
        ForEachObject(root, root.value("name", ""), [&](const Json& object, const std::string&) {
            // Both components have to be on the same object. Having each of them somewhere in the
            // scene does not count.
            if (FindComponent(object, "SceneContext") != nullptr && FindComponent(object, "ChosenLevelInstaller") != nullptr) {
                readied = true;
            }
        });
    }
    if (!readied) {
        Error(file, managerPath, "ChosenLevelInstaller", "",
              "no ChosenLevelInstaller beside the SceneContext: no firing position would be active when the scene is composed");
    }
    // Only the player body check depends on registration, and the camera is required in every
    // case. The value is taken once, before the loop.
    const bool checkBody = IsRegistered("PlayerView");
    for (std::size_t i = 0; i < positions.size() && positions.is_array(); ++i) {
        if (!positions[i].is_string()) continue;
        const std::string path = positions[i];
        const Json* position = FindObject(roots, path);
        // Labels count from one for authors, while the list index counts from zero, so index 0 is
        // "firing position 1".
        const std::string label = "firing position " + std::to_string(i + 1);
        if (position == nullptr) {
            Error(file, path, "LevelsManager", "_playerPositions", label + ": no such object");
            continue;
        }
        // An object with no "active" entry counts as active, so a firing position has to say false
        // explicitly.
        if (position->value("active", true)) {
            Error(file, path, "LevelsManager", "_playerPositions",
                  label + " is authored active: its camera would draw whichever level is played");
        }
        bool camera = false, body = false;
        ForEachObject(*position, path, [&](const Json& object, const std::string&) {
            camera = camera || FindComponent(object, "Camera") != nullptr;
            body = body || FindComponent(object, "PlayerView") != nullptr;
        });
        if (!camera) Error(file, path, "LevelsManager", "_playerPositions", label + " has no camera");
        if (checkBody && !body) Error(file, path, "LevelsManager", "_playerPositions", label + " has no player body (PlayerView)");
    }
    for (std::size_t i = 0; i < levels.size(); ++i) {
        if (!levels[i].is_string()) continue;
        const std::string path = levels[i];
        const Json* level = FindObject(roots, path);
        const std::string label = "level " + std::to_string(i + 1);
        if (level == nullptr) {
            Error(file, path, "LevelsManager", "_levels", label + ": no such object");
            continue;
        }
        bool surface = false, ground = false;
        int enemies = 0;
        ForEachObject(*level, path, [&](const Json& object, const std::string&) {
            if (const Json* navSurface = FindComponent(object, "NavMeshSurface")) {
                surface = true;
                // The baked mesh is noted only when the surface sits on the level's root, which is
                // tested by comparing addresses. A surface on a child still counts as a surface
                // but is not compared with a baked file. The index is stored from zero to match
                // the baker's numbering.
                if (file == GameSceneFile && &object == level && navSurface->contains("fields") &&
                    (*navSurface)["fields"].is_object() && (*navSurface)["fields"].contains("bakedMesh")) {
                    _bakedLevels.emplace_back(static_cast<int>(i), path);
                }
            }
            if (const Json* source = FindComponent(object, "NavMeshSource")) {
                // A source without a "kind" counts as walkable, so one such source is enough to
                // give the level its ground.
                ground = ground || source->value("fields", Json::object()).value("kind", "Walkable") == "Walkable";
            }
            if (const Json* view = FindComponent(object, "AgentView")) {
                // The template's value is read first and the instance's override then replaces it.
                // A civilian template overridden with _isCivil false therefore counts as an enemy.
                bool civil = view->value("fields", Json::object()).value("_isCivil", false);
                if (object.contains("overrides") && object["overrides"].is_object() && object["overrides"].contains("AgentView")) {
                    civil = object["overrides"]["AgentView"].value("_isCivil", civil);
                }
                if (!civil) ++enemies;
            }
        });
        if (!surface) Error(file, path, "NavMeshSurface", "", label + " builds no navigation mesh (no NavMeshSurface)");
        if (!ground) Error(file, path, "NavMeshSource", "kind", label + " has no walkable ground for the navigation mesh");
        // Civilians do not count here, so a level holding only civilians is reported as well. The
        // check is skipped where AgentView is not registered.
        if (IsRegistered("AgentView") && enemies == 0) Error(file, path, "AgentView", "_isCivil", label + " has no enemy: it can never be won");
    }
}

// --- Baked navigation meshes ------------------------------------------------------------------

// Each level is started as the game starts it and its mesh baked from what its surface sees;
// the file must hold exactly that, or the level would build its mesh at its start. Only content
// the game can start from is checked so: with other errors the start would fail for them.
void ContentValidator::CheckBakedNavMeshes() {
    // Starting the levels is the costly step, so this returns at once when no level names a baked
    // mesh or when anything has already been reported.
    if (_bakedLevels.empty() || !_problems.empty()) return;
    std::vector<tools::BakedLevel> baked;
    try {
        baked = tools::BakeLevels(_root, false);
    } catch (const std::exception& error) {
        Error(GameSceneFile, "", "NavMeshSurface", "bakedMesh", std::string("the levels cannot be started to check their baked navigation meshes: ") + error.what());
        return;
    }
    for (const auto& [level, path] : _bakedLevels) {
        const std::string label = "level " + std::to_string(level + 1);
        // The level number is copied into the lambda under its own name, because C++17 does not
        // allow a structured binding to be captured directly.
        const auto found = std::find_if(baked.begin(), baked.end(), [level = level](const tools::BakedLevel& b) { return b.level == level; });
        if (found == baked.end()) {
            Error(GameSceneFile, path, "NavMeshSurface", "bakedMesh", label + ": the level could not be started");
            continue;
        }
        if (!found->problem.empty()) {
            Error(GameSceneFile, path, "NavMeshSurface", "bakedMesh", label + ": " + found->problem);
            continue;
        }
        // An absent or unreadable file gives no value and is treated like a stale one. Otherwise
        // the bytes must match exactly, so any difference in the baked output counts.
        const std::optional<std::string> current = engine::SafeFile::Read(_root / found->path);
        if (!current || std::vector<unsigned char>(current->begin(), current->end()) != found->bytes) {
            Error(GameSceneFile, path, "NavMeshSurface", "bakedMesh",
                  label + ": " + found->path + " was not baked from the level as it stands, so the level would build its "
                  "navigation mesh at its start (run longshot-bake-navmesh)");
        }
    }
}

// --- Agents --------------------------------------------------------------------------------------

void ContentValidator::CheckAgents() {
    for (const std::string& file : _files) {
        if (Extension(file) != ".json") continue;
        const Json* j = ReadJson(file);
        if (j == nullptr || !j->is_object()) continue;
        // A template contributes one root and a scene as many as it lists. Putting them in one
        // list lets the same walk serve both.
        std::vector<const Json*> roots;
        if (j->contains("template") && (*j)["template"].is_object()) roots.push_back(&(*j)["template"]);
        if (j->contains("scene") && j->contains("objects") && (*j)["objects"].is_array()) {
            for (const Json& o : (*j)["objects"]) roots.push_back(&o);
        }
        for (const Json* root : roots) {
            if (!root->is_object() || !root->contains("name") || !(*root)["name"].is_string()) continue;
            const std::string rootName = (*root)["name"];
            // The walk starts with the root's own name, so the paths have the same form as the
            // references written in that file.
            ForEachObject(*root, rootName, [&](const Json& object, const std::string& path) {
                // Instances are checked in their template's own file.
                if (object.contains("instance")) return;
                if (FindComponent(object, "AgentInstaller") != nullptr) CheckAgent(file, path, object, rootName);
            });
        }
    }
}

// Checks that an agent has its context, a tagged head collider and an animator whose controller
// offers what agents use. The agent's whole subtree is searched once, and the first Animator found
// is the one checked.
void ContentValidator::CheckAgent(const std::string& file, const std::string& path, const Json& agent, const std::string&) {
    if (FindComponent(agent, "ObjectContext") == nullptr) {
        Error(file, path, "AgentInstaller", "", "an agent's installer needs an ObjectContext on the same object");
    }
    // The head collider: a collider tagged as the head, which AgentView.headCollider names.
    std::set<std::string> heads;
    const Json* animator = nullptr;
    std::string animatorPath;
    ForEachObject(agent, path, [&](const Json& object, const std::string& p) {
        if (const Json* tag = FindComponent(object, "BodyPartMono")) {
            // The tag and the collider must be on the same object. The path is stored so that it
            // can be compared with the text in headCollider.
            if (tag->value("fields", Json::object()).value("BodyPart", "") == "Head" && HasCollider(object)) heads.insert(p);
        }
        if (animator == nullptr) {
            if (const Json* a = FindComponent(object, "Animator")) {
                animator = a;
                animatorPath = p;
            }
        }
    });
    if (const Json* view = FindComponent(agent, "AgentView")) {
        const Json fields = view->value("fields", Json::object());
        const Json head = fields.value("headCollider", Json());
        // The value is taken as Json first, because the field may be absent or null, and both mean
        // that no head was assigned.
        if (!head.is_string()) {
            Error(file, path, "AgentView", "headCollider", "the agent has no head collider");
        } else if (heads.count(head.get<std::string>()) == 0) {
            Error(file, path, "AgentView", "headCollider",
                  "'" + head.get<std::string>() + "' is not a collider tagged with BodyPartMono Head");
        }
    } else if (heads.empty()) {
        // Without an AgentView there is no field to read, so any tagged head collider in the
        // subtree is enough.
        Error(file, path, "AgentView", "headCollider", "the agent has no head collider (a collider tagged with BodyPartMono Head)");
    }
    if (animator == nullptr) {
        Error(file, path, "Animator", "", "the agent has no animator");
        return;
    }
    const Json controller = animator->value("fields", Json::object()).value("controller", Json());
    if (!controller.is_string()) {
        Error(file, animatorPath, "Animator", "controller", "the agent's animator has no controller");
        return;
    }
    bool civilian = false;
    if (const Json* view = FindComponent(agent, "AgentView")) civilian = view->value("fields", Json::object()).value("_isCivil", false);
    CheckAnimator(file, animatorPath, controller, civilian);
}

// Reads the controller's JSON and compares its parameters and events with the names agents need.
// Problems are reported on the agent that uses the controller, so two agents sharing an incomplete
// one each get their own report.
void ContentValidator::CheckAnimator(const std::string& file, const std::string& path, const std::string& animatorFile,
                                     bool civilian) {
    if (!AssetExists(animatorFile)) return;  // reported as a missing file
    const Json* j = ReadJson(animatorFile);
    if (j == nullptr || !j->is_object()) return;
    std::set<std::string> triggers, floats, events;
    for (const Json& p : j->value("parameters", Json::array())) {
        if (!p.is_object()) continue;
        if (p.value("type", "") == "Trigger") triggers.insert(p.value("name", ""));
        if (p.value("type", "") == "Float") floats.insert(p.value("name", ""));
    }
    // States and clips keep their events in the same form, so one helper gathers both into a
    // single set. Which state raises an event does not matter here.
    auto addEvents = [&events](const Json& owner) {
        const Json list = owner.value("events", Json::array());
        if (!list.is_array()) return;
        for (const Json& e : list) {
            if (e.is_object()) events.insert(e.value("operation", ""));
        }
    };
    for (const Json& s : j->value("states", Json::array())) {
        if (!s.is_object()) continue;
        addEvents(s);
        // A state's events may come with the clip it plays.
        const Json clip = s.value("clip", Json());
        if (clip.is_string() && AssetExists(clip)) {
            if (const Json* c = ReadJson(clip); c != nullptr && c->is_object()) addEvents(*c);
        }
    }
    for (const char* t : kAgentTriggers) {
        if (triggers.count(t) == 0) {
            Error(file, path, "Animator", "controller", animatorFile + " has no trigger \"" + std::string(t) + "\"");
        }
    }
    for (const char* f : kAgentFloats) {
        if (floats.count(f) == 0) {
            Error(file, path, "Animator", "controller", animatorFile + " has no float parameter \"" + std::string(f) + "\"");
        }
    }
    for (const char* e : kAgentEvents) {
        // Civilians never shoot, so only enemies need the shooting animation's shot events.
        if (civilian && std::string(e) == "OnShot") continue;
        // An event counts as present if any state or its clip raises it, even when no transition
        // leads to that state.
        if (events.count(e) == 0) {
            Error(file, path, "Animator", "controller", animatorFile + " raises no animation event " + std::string(e));
        }
    }
}

// --- Config assets -------------------------------------------------------------------------------

void ContentValidator::CheckConfigAsset(const std::string& file, const Json& j) {
    if (!j["asset"].is_string()) {
        Error(file, "", "", "asset", "\"asset\" must name a config asset class");
        return;
    }
    // Finds the asset's class, checks its fields, applies the extra rules for three known classes
    // and then loads it. An unknown class stops the check, because there is no field list to
    // compare with and no type to load.
    const std::string name = j["asset"];
    const auto* entry = engine::ConfigAssetRegistry::Find(name);
    if (entry == nullptr) {
        Error(file, "", name, "", "unknown config asset class");
        return;
    }
    const Json fields = j.value("fields", Json::object());
    if (fields.is_object()) {
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            const int kind = FieldKind(name, it.key());
            if (kind == KindUnknownField) {
                Error(file, "", name, it.key(), "unknown field");
            } else {
                // The null argument says that there are no object paths to compare with, so only
                // asset files are checked.
                CheckFieldValue(file, "", name, it.key(), kind, it.value(), nullptr);
            }
        }
        if (name == "SoundConfig") CheckSoundConfig(file, fields);
        if (name == "RootConfig") CheckRootConfig(file, fields);
        if (name == "WeaponConfig") CheckWeaponConfig(file, fields, "");
    }
    try {
        // The load comes after the field checks, so a missing file has already been reported at
        // its field and ReportLoadError can leave it out.
        _content->LoadAsset(entry->type, file);
    } catch (const engine::ContentError& error) {
        ReportLoadError(file, error.what());
    }
}

// Goes through the sounds known to the game rather than those in the file, so a sound added to the
// enum is reported until the config has a clip for it. None is passed over because it stands for
// no sound.
void ContentValidator::CheckSoundConfig(const std::string& file, const Json& fields) {
    const Json sounds = fields.value("Sounds", Json::object());
    if (!sounds.is_object()) return;  // the engine's loader says why
    for (const auto& [value, name] : engine::EnumNames<game::ESound>::Entries) {
        if (value == game::ESound::None) continue;
        const std::string key(name);
        if (!sounds.contains(key)) {
            Error(file, "", "SoundConfig", "Sounds", "no clip for the sound " + key);
            continue;
        }
        // An entry that is not an object gives null here and is reported in the same way as an
        // entry without a clip.
        const Json clip = sounds[key].is_object() ? sounds[key].value("Clip", Json()) : Json();
        if (!clip.is_string()) {
            Error(file, "", "SoundConfig", "Sounds." + key + ".Clip", "no clip for the sound " + key);
        } else if (!AssetExists(clip)) {
            Error(file, "", "SoundConfig", "Sounds." + key + ".Clip", "no file '" + clip.get<std::string>() + "' in the content folder");
        }
    }
}

// Makes sure that each rifle in the enum has a config and that the config describes that same
// rifle. Going by the enum also catches rifles that the config leaves out entirely.
void ContentValidator::CheckRootConfig(const std::string& file, const Json& fields) {
    const Json weapons = fields.value("Weapons", Json::object());
    if (!weapons.is_object()) return;
    for (const auto& [value, name] : engine::EnumNames<game::EWeapon>::Entries) {
        if (value == game::EWeapon::None) continue;
        const std::string key(name);
        const Json config = weapons.value(key, Json());
        if (!config.is_string()) {
            Error(file, "", "RootConfig", "Weapons", "no config for the rifle " + key);
            continue;
        }
        if (!AssetExists(config)) {
            Error(file, "", "RootConfig", "Weapons." + key, "no file '" + config.get<std::string>() + "' in the content folder");
            continue;
        }
        const Json* weapon = ReadJson(config);
        if (weapon != nullptr && weapon->is_object() && weapon->value("asset", "") == "WeaponConfig") {
            // The expected rifle is passed along because only the listing knows it. The config is
            // checked again as a file of its own, and Report removes the problems both passes
            // find.
            CheckWeaponConfig(config, weapon->value("fields", Json::object()), key);
        } else if (weapon != nullptr) {
            Error(file, "", "RootConfig", "Weapons." + key, "'" + config.get<std::string>() + "' is not a WeaponConfig");
        }
    }
}

void ContentValidator::CheckWeaponConfig(const std::string& file, const Json& fields, const std::string& expectedWeapon) {
    if (!fields.is_object()) return;
    // An empty expectedWeapon means that the config is being checked by itself, with nothing to
    // compare its type with. A config listed under one rifle that names another is caught only
    // through RootConfig.
    if (!expectedWeapon.empty() && fields.value("weaponType", "") != expectedWeapon) {
        Error(file, "", "WeaponConfig", "weaponType", "the config listed for " + expectedWeapon + " describes " +
                                                          fields.value("weaponType", std::string("no rifle")));
    }
    for (const char* number : {"Damage", "Ammo", "Cooldown"}) {
        const Json v = fields.value(number, Json());
        // Only numbers are judged here, so a missing value or one of another type goes unreported
        // by this test. Zero is refused along with negative values.
        if (v.is_number() && v.get<double>() <= 0) Error(file, "", "WeaponConfig", number, "must be above zero");
    }
    // A missing model or icon is reported as Pending, since it is a piece still to be authored. A
    // path to a file that does not exist is an error from the field checks instead.
    if (!fields.value("Template", Json()).is_string()) {
        Report(ContentProblem::Severity::Pending, file, "", "WeaponConfig", "Template", "the rifle has no model template yet");
    }
    if (!fields.value("gunIcon", Json()).is_string()) {
        Report(ContentProblem::Severity::Pending, file, "", "WeaponConfig", "gunIcon", "the rifle has no icon yet");
    }
}

// Reads each listed config for its weaponType and compares the set with the enum. The order of the
// list and repeated entries make no difference, because only the presence of each rifle counts.
void ContentValidator::CheckArsenal(const std::string& file, const std::string& path, const Json& fields) {
    // Every rifle a player can select has its slot in the arsenal.
    std::set<std::string> listed;
    const Json list = fields.value("allWeapons", Json::array());
    if (list.is_array()) {
        for (const Json& entry : list) {
            if (!entry.is_string() || !AssetExists(entry)) continue;  // a missing file is reported as such
            const Json* config = ReadJson(entry);
            if (config != nullptr && config->is_object()) listed.insert(config->value("fields", Json::object()).value("weaponType", ""));
        }
    }
    for (const auto& [value, name] : engine::EnumNames<game::EWeapon>::Entries) {
        if (value == game::EWeapon::None) continue;
        if (listed.count(std::string(name)) == 0) {
            Error(file, path, "WeaponInfoCollector", "allWeapons", "the arsenal lists no config for the rifle " + std::string(name));
        }
    }
}

// Requires each of the five parts to be assigned and the explosion to have a positive radius.
// Whether a named part exists is left to the field checks, and here a part counts as assigned when
// its value is a string.
void ContentValidator::CheckBarrel(const std::string& file, const std::string& path, const Json& fields) {
    for (const char* part : {"OriginalRenderer", "OriginalCollider", "ExplosionParticles", "AfterExplosionParticles", "ExplodedBarrel"}) {
        if (!fields.value(part, Json()).is_string()) Error(file, path, "ExplosionBarrel", part, "a barrel needs all five of its parts");
    }
    const Json radius = fields.value("ExplosionRadius", Json());
    // A radius that is missing or not a number is passed over here, so only a written value of
    // zero or less is reported.
    if (radius.is_number() && radius.get<double>() <= 0) {
        Error(file, path, "ExplosionBarrel", "ExplosionRadius", "an explosion with no radius reaches nothing beside it");
    }
}

}  // namespace tools
