/*
 * Turns JSON content files into object trees, config assets and scenes, and hands other asset
 * types to their registered loaders. LoadAsset looks in the cache first and otherwise runs
 * LoadUncached, where a FileReader builds objects and fields and then resolves references between
 * them by path. Fields and template instances can ask for further assets, so loading calls itself;
 * a stack of files per thread catches files that include themselves. The cache, the claims on
 * files being loaded and those stacks are shared under one mutex, which is released while a file
 * is read. Scenes take the same reader but are not cached.
 */
#include "engine/scene/ContentLibrary.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/Component.h"
#include "engine/core/FileBytes.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {

namespace {

using Json = nlohmann::json;

/// Reads one file's objects and fields, knows where it is for messages, and resolves the
/// file's references once every object exists.
class FileReader final : public FieldReader {
public:
    FileReader(ContentLibrary& content, std::string file) : _content(content), _file(std::move(file)) {}

    // --- FieldReader ---------------------------------------------------------------------------
    [[noreturn]] void Fail(const std::string& problem) override { throw ContentError(Where() + ": " + problem); }

    // The place being read is stored with the request, because the reader has moved on by the time
    // the reference is resolved and an error must still name the right field.
    void ResolveObjectLater(std::string path, std::function<void(Object&)> assign) override {
        _deferred.push_back(Deferred{std::move(path), std::move(assign), _objectPath, _component, _field});
    }

    std::shared_ptr<void> LoadAsset(std::type_index type, const std::string& path) override {
        try {
            return _content.LoadAsset(type, path);
        } catch (const ContentError& error) {
            // The nested file's message is put behind this file's place, so a failure several
            // files down reads as a chain from the outer file to the inner one.
            Fail(std::string("cannot load '") + path + "': " + error.what());
        }
    }

    int LayerIndex(std::string_view name) override { return _content.LayerIndex(name); }

    void EnterField(std::string_view name) override {
        // The whole name is saved, not its length, so LeaveField restores it as it was. Entering
        // `x` inside `items` makes the name `items.x`. Calls must come in pairs.
        _fieldStack.push_back(_field);
        _field += "." + std::string(name);
    }
    void LeaveField() override {
        _field = _fieldStack.back();
        _fieldStack.pop_back();
    }

    // --- Building ------------------------------------------------------------------------------
    /// Counts the objects below and including `j` (for progress).
    static int CountObjects(const Json& j) {
        int n = 1;
        // A malformed child list counts as no children here; BuildObject reports it when it gets
        // there.
        if (j.is_object() && j.contains("children") && j["children"].is_array()) {
            for (const Json& child : j["children"]) n += CountObjects(child);
        }
        return n;
    }

    /// Objects at these paths (and below) are not built; references to them stay empty.
    void SetLeaveOut(const std::vector<std::string>& paths) { _leaveOut.insert(paths.begin(), paths.end()); }
    /// True when a left-out object was met at `path` while building.
    bool WasLeftOut(const std::string& path) const { return _leftOutMet.count(path) != 0; }

    /// Counts the objects below and including `j` that are built (for progress).
    int CountBuilt(const Json& j, const std::string& parentPath) const {
        // Follows the same paths as BuildObject, so that the total matches the number of objects
        // it will report. An instance counts as one, however many objects its template holds,
        // since BuildObject also counts it once. Nothing below a left-out object is counted.
        if (_leaveOut.empty()) return CountObjects(j);
        std::string path = parentPath;
        if (j.is_object() && j.contains("name") && j["name"].is_string()) {
            path = parentPath.empty() ? j["name"].get<std::string>() : parentPath + "/" + j["name"].get<std::string>();
            if (_leaveOut.count(path) != 0) return 0;
        }
        int n = 1;
        if (j.is_object() && j.contains("children") && j["children"].is_array()) {
            for (const Json& child : j["children"]) n += CountBuilt(child, path);
        }
        return n;
    }

    void SetProgress(int total, std::function<void(float)> progress) {
        // At least 1, because the progress is a division by this total.
        _total = std::max(total, 1);
        _progress = std::move(progress);
    }

    /// Builds the object described by `j` at `depth` in the hierarchy (1 for a root); nullptr
    /// for an object left out.
    std::unique_ptr<SceneObject> BuildObject(const Json& j, const std::string& parentPath, int depth = 1) {
        // Until the name is known, errors are placed at the parent. The component and field are
        // cleared as they may be left from the object before.
        _objectPath = parentPath;
        _component.clear();
        _field.clear();
        if (!j.is_object()) Fail("expected an object description (a dictionary), found " + JsonKind(j));
        if (!j.contains("name") || !j["name"].is_string()) Fail("an object needs a \"name\" string");
        const std::string name = j["name"].get<std::string>();
        // Paths join names with '/', so a name holding one could not be told from two levels of
        // objects.
        if (name.empty() || name.find('/') != std::string::npos) Fail("the object name '" + name + "' is empty or has a '/'");
        const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        _objectPath = path;
        // Checked before the depth, the keys and the contents, so a left-out object costs no asset
        // loads and mistakes inside it are not reported.
        if (!_leaveOut.empty() && _leaveOut.count(path) != 0) {
            _leftOutMet.insert(path);
            return nullptr;
        }
        if (depth > ContentLibrary::MaxObjectDepth) {
            Fail("objects are nested more than " + std::to_string(ContentLibrary::MaxObjectDepth) + " deep");
        }

        std::unique_ptr<SceneObject> object;
        if (j.contains("instance")) {
            static const std::set<std::string> allowed{"name",     "instance", "active", "layer",    "tag",
                                                       "position", "rotation", "scale",  "overrides"};
            CheckKeys(j, allowed, "an instance of a template");
            if (!j["instance"].is_string()) Fail("\"instance\" must be the path of a template file");
            auto tpl = std::static_pointer_cast<Template>(LoadAsset(std::type_index(typeid(Template)), j["instance"].get<std::string>()));
            // The template's root takes the instance's own level, hence the minus one: an instance
            // at depth 3 of a template 4 levels high reaches depth 3 - 1 + 4 = 6.
            if (depth - 1 + Height(tpl->Root()) > ContentLibrary::MaxObjectDepth) {
                Fail("with the template's own objects, objects are nested more than " +
                     std::to_string(ContentLibrary::MaxObjectDepth) + " deep");
            }
            // The template comes from the cache and is shared by its users, so the instance is a
            // copy that can be renamed and changed freely.
            object = tpl->Root().Clone();
            object->SetName(name);
            // The copy's children are indexed too, which lets references in this file point inside
            // the instance, under the instance's name rather than that of the template's root.
            IndexClone(*object, path);
            if (j.contains("overrides")) ReadOverrides(j["overrides"], *object);
        } else {
            static const std::set<std::string> allowed{"name", "active", "layer", "tag", "position", "rotation", "scale", "components", "children"};
            CheckKeys(j, allowed, "an object");
            object = std::make_unique<SceneObject>(name);
            Index(path, *object);
        }
        // Runs for instances as well: properties the file leaves out keep the template's values.
        ReadObjectProperties(j, *object);

        if (j.contains("components")) {
            const Json& components = j["components"];
            if (!components.is_array()) Fail("\"components\" must be a list");
            for (const Json& c : components) ReadComponent(c, *object);
        }
        // Counted once the object's own components are read and before its children, so progress
        // moves on during a deep tree instead of jumping at its end.
        ++_built;
        if (_progress) _progress(static_cast<float>(_built) / static_cast<float>(_total));
        if (j.contains("children")) {
            const Json& children = j["children"];
            if (!children.is_array()) Fail("\"children\" must be a list");
            for (const Json& child : children) {
                if (std::unique_ptr<SceneObject> built = BuildObject(child, path, depth + 1)) object->AdoptChild(std::move(built));
                // Building the child moved the place to the child; it is put back for messages
                // about this object.
                _objectPath = path;
            }
        }
        return object;
    }

    /// Resolves the references collected while building; call once the whole tree exists.
    void ResolveReferences() {
        // Waiting until the whole tree is indexed lets a reference point at an object that comes
        // later in the file. Each request first restores the place it was made from.
        for (Deferred& d : _deferred) {
            _objectPath = d.objectPath;
            _component = d.component;
            _field = d.field;
            auto it = _byPath.find(d.path);
            // The assign function is not called here, so the field keeps the value it had.
            if (it == _byPath.end() && InsideLeftOut(d.path)) continue;  // as if built and discarded since
            if (it == _byPath.end()) Fail("no object '" + d.path + "' in this file");
            if (it->second == nullptr) Fail("the path '" + d.path + "' names more than one object");
            // Assigning can throw as well, for instance from a check in the field, and the guard
            // adds the place to such an error.
            Guard([&] { d.assign(*it->second); });
        }
        _deferred.clear();
    }

    /// Reads a data object's fields (a config asset) from a "fields" dictionary.
    void ReadFields(const Json& fields, void* target, const std::vector<FieldInfo>& declared, const std::string& className) {
        _component = className;
        if (!fields.is_object()) Fail("\"fields\" must be a dictionary");
        std::set<std::string> seen;
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            _field = it.key();
            const FieldInfo* info = nullptr;
            for (const FieldInfo& f : declared) {
                if (f.name == it.key()) info = &f;
            }
            if (info == nullptr) Fail("unknown field (" + className + " has " + FieldList(declared) + ")");
            // A field without a read function is known but has no authored form, which gets its
            // own message instead of being called unknown.
            if (!info->read) Fail("this field is set at run time and cannot be authored");
            // The reader passes itself along, so the field can enter nested fields, load assets or
            // ask for a reference to be resolved later.
            Guard([&] { info->read(target, it.value(), *this); });
            seen.insert(it.key());
        }
        _field.clear();
        for (const FieldInfo& f : declared) {
            // Required fields are checked after the given ones, so a misspelt name is reported as
            // unknown before the field it was meant for is reported as missing. Fields that cannot
            // be authored are not asked for.
            if (f.read && !f.optional && seen.count(f.name) == 0) {
                _field = f.name;
                Fail("missing field");
            }
        }
        _field.clear();
    }

    void SetObjectPath(std::string path) { _objectPath = std::move(path); }

    /// Runs `step`, turning anything it throws other than a content error (a field's own
    /// check, the JSON library's type errors) into one that says where it happened.
    template <class F>
    void Guard(F&& step) {
        try {
            step();
        } catch (const ContentError&) {
            // A content error already says where it happened; wrapping it again would repeat the
            // place.
            throw;
        } catch (const std::bad_alloc&) {
            // Running out of memory says nothing about the content, so it keeps its type for the
            // callers.
            throw;
        } catch (const std::exception& error) {
            Fail(error.what());
        }
    }

    /// Levels of objects in the hierarchy below and including `object` (bounded: every
    /// hierarchy the loader builds has been checked against MaxObjectDepth).
    static int Height(const SceneObject& object) {
        int below = 0;
        // An object without children has height 1.
        for (const auto& child : object.Children()) below = std::max(below, Height(*child));
        return below + 1;
    }

private:
    struct Deferred {
        std::string path;
        std::function<void(Object&)> assign;
        std::string objectPath, component, field;
    };

    std::string Where() const {
        std::string where = _file;
        if (!_objectPath.empty()) where += ": object '" + _objectPath + "'";
        if (!_component.empty()) where += (_objectPath.empty() ? ": " : ", ") + std::string("component '") + _component + "'";
        if (!_field.empty()) where += ", field '" + _field + "'";
        return where;
    }

    static std::string FieldList(const std::vector<FieldInfo>& fields) {
        if (fields.empty()) return "no editor fields";
        std::string out;
        for (const FieldInfo& f : fields) out += (out.empty() ? "" : ", ") + f.name;
        return out;
    }

    /// True when `path` is a left-out object's or lies below one.
    bool InsideLeftOut(const std::string& path) const {
        if (_leaveOut.empty()) return false;
        // Tests the path one whole name at a time: for `A/B/C` it looks up `A`, `A/B` and `A/B/C`.
        // Leaving out `A/B` therefore does not touch `A/Bc`. In the last round `end` is npos and
        // substr takes the whole path.
        for (std::size_t end = path.find('/');; end = path.find('/', end + 1)) {
            if (_leaveOut.count(path.substr(0, end)) != 0) return true;
            if (end == std::string::npos) return false;
        }
    }

    void CheckKeys(const Json& j, const std::set<std::string>& allowed, const char* what) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (allowed.count(it.key()) == 0) Fail("unknown key \"" + it.key() + "\" in " + what);
        }
    }

    void Index(const std::string& path, SceneObject& object) {
        auto [it, inserted] = _byPath.emplace(path, &object);
        // A null entry marks the path as shared; further objects of the same path find the entry
        // taken and leave it null.
        if (!inserted) it->second = nullptr;  // ambiguous: only an error if a reference uses it
    }

    void IndexClone(SceneObject& object, const std::string& path) {
        Index(path, object);
        for (const auto& child : object.Children()) IndexClone(*child, path + "/" + child->Name());
    }

    void ReadObjectProperties(const Json& j, SceneObject& object) {
        if (j.contains("active")) {
            _field = "active";
            bool active = true;
            FieldTraits<bool>::Read(j["active"], active, *this);
            object.SetActive(active);
        }
        if (j.contains("tag")) {
            _field = "tag";
            std::string tag;
            FieldTraits<std::string>::Read(j["tag"], tag, *this);
            object.SetTag(tag);
        }
        if (j.contains("layer")) {
            _field = "layer";
            const Json& layer = j["layer"];
            int index = -1;
            if (layer.is_number_integer()) {
                // The range is checked at full width before the value is narrowed to int:
                // 4294967296 would otherwise be able to turn into 0 and pass. The unsigned case is
                // apart because a value above the signed range would change when read as long
                // long.
                const bool inRange = layer.is_number_unsigned()
                                         ? layer.get<unsigned long long>() <= 31
                                         : layer.get<long long>() >= 0 && layer.get<long long>() <= 31;
                if (!inRange) Fail("layer " + layer.dump() + " is outside 0..31");
                index = layer.get<int>();
            } else if (layer.is_string()) {
                index = _content.LayerIndex(layer.get<std::string>());
                if (index < 0) Fail("no layer is named '" + layer.get<std::string>() + "'");
            } else {
                Fail("expected a layer name or number, found " + JsonKind(layer));
            }
            // Names come from a resolver set elsewhere, so the index it gives is checked against
            // the same range as a number.
            if (index < 0 || index > 31) Fail("layer " + std::to_string(index) + " is outside 0..31");
            object.SetLayer(index);
        }
        Transform& t = object.GetTransform();
        if (j.contains("position")) {
            _field = "position";
            Vector3 v{0.0f};
            FieldTraits<Vector3>::Read(j["position"], v, *this);
            t.SetLocalPosition(v);
        }
        if (j.contains("rotation")) {
            _field = "rotation";
            Quaternion q = IdentityRotation();
            FieldTraits<Quaternion>::Read(j["rotation"], q, *this);
            t.SetLocalRotation(q);
        }
        if (j.contains("scale")) {
            _field = "scale";
            Vector3 v{1.0f};
            FieldTraits<Vector3>::Read(j["scale"], v, *this);
            t.SetLocalScale(v);
        }
        // Cleared so that a later error about the object does not name the last property read.
        _field.clear();
    }

    /// Instance overrides: { "<ComponentType>": { "<field>": value, ... }, ... } set fields of
    /// the first component of that type on the instance's root; other fields keep the
    /// template's values. References are paths in the file being read.
    void ReadOverrides(const Json& overrides, SceneObject& object) {
        if (!overrides.is_object()) Fail("\"overrides\" must be a dictionary of component types");
        for (auto it = overrides.begin(); it != overrides.end(); ++it) {
            _component = it.key();
            _field.clear();
            const ComponentType* type = ComponentRegistry::Find(it.key());
            if (type == nullptr) Fail("unknown component type");
            Component* target = nullptr;
            for (const auto& component : object.Components()) {
                // Types are compared by address: the registry hands out the same ComponentType
                // object that the component reports. With several components of one type, the
                // first is taken.
                if (&component->Type() == type) {
                    target = component.get();
                    break;
                }
            }
            if (target == nullptr) Fail("the template's root has no such component to override");
            if (!it.value().is_object()) Fail("the overrides of a component must be a dictionary of fields");
            for (auto field = it.value().begin(); field != it.value().end(); ++field) {
                _field = field.key();
                const FieldInfo* info = type->FindField(field.key());
                if (info == nullptr) Fail("unknown field (" + it.key() + " has " + FieldList(type->Fields()) + ")");
                if (!info->read) Fail("this field is set at run time and cannot be authored");
                // Fields not listed are not missing here, since the template has already filled
                // them; that is why this does not go through ReadFields. Self gives the pointer to
                // the concrete component that the read function expects.
                info->read(type->Self(*target), field.value(), *this);
            }
        }
        _component.clear();
        _field.clear();
    }

    void ReadComponent(const Json& c, SceneObject& object) {
        _component.clear();
        _field.clear();
        if (!c.is_object()) Fail("a component entry must be a dictionary, found " + JsonKind(c));
        if (!c.contains("type") || !c["type"].is_string()) Fail("a component entry needs a \"type\" string");
        const std::string typeName = c["type"].get<std::string>();
        _component = typeName;
        for (auto it = c.begin(); it != c.end(); ++it) {
            if (it.key() != "type" && it.key() != "enabled" && it.key() != "fields") {
                Fail("unknown key \"" + it.key() + "\" in a component entry");
            }
        }
        const ComponentType* type = ComponentRegistry::Find(typeName);
        if (type == nullptr) Fail("unknown component type");
        std::unique_ptr<Component> component = type->Create();
        Component& added = object.AddComponent(std::move(component));
        if (c.contains("enabled")) {
            _field = "enabled";
            bool enabled = true;
            FieldTraits<bool>::Read(c["enabled"], enabled, *this);
            added.SetEnabled(enabled);
            _field.clear();
        }
        // Without a "fields" key an empty dictionary is read, so required fields are still
        // reported as missing.
        static const Json noFields = Json::object();
        ReadFields(c.contains("fields") ? c["fields"] : noFields, type->Self(added), type->Fields(), typeName);
        _component.clear();
    }

    ContentLibrary& _content;
    std::string _file;
    std::string _objectPath, _component, _field;
    // The outer field names, restored one by one as nested fields are left.
    std::vector<std::string> _fieldStack;
    std::vector<Deferred> _deferred;
    // Objects by path, not owned; null where several share a path. The pointers hold as long as
    // the tree being built is alive, so references are resolved before the reader's user lets go
    // of it.
    std::unordered_map<std::string, SceneObject*> _byPath;
    std::unordered_set<std::string> _leaveOut;
    std::unordered_set<std::string> _leftOutMet;
    int _total = 1;
    int _built = 0;
    std::function<void(float)> _progress;
};

}  // namespace

ContentLibrary::ContentLibrary(std::filesystem::path root) : _root(std::move(root)) {}

// Works on the text of the path alone and does not look at the disk, so a result may name a file
// that does not exist.
std::filesystem::path ContentLibrary::Resolve(std::string_view path) const {
    if (path.empty()) throw ContentError("an empty content path");
    // System calls take the path as a string that ends at the first NUL, so the file opened would
    // not be the one named.
    if (path.find('\0') != std::string_view::npos) throw ContentError("a content path with a NUL character in it");
    const std::filesystem::path relative(path);
    // A backslash separates folders on Windows but is an ordinary character elsewhere; refusing it
    // makes a path mean the same on each platform.
    if (relative.is_absolute() || path.find('\\') != std::string_view::npos) {
        throw ContentError("'" + std::string(path) + "' is not a path under the content folder");
    }
    for (const auto& part : relative) {
        // Whole parts are compared, so a file name such as `a..b` is accepted.
        if (part == "..") throw ContentError("'" + std::string(path) + "' climbs out of the content folder");
    }
    return _root / relative;
}

int ContentLibrary::LayerIndex(std::string_view name) const {
    // Without a resolver just the layer "Default" is known, as 0; -1 stands for an unknown name.
    if (_layerResolver) return _layerResolver(name);
    return name == "Default" ? 0 : -1;
}

namespace {

/// Refuses text whose lists and dictionaries nest deeper than the limit, before the JSON
/// reader (and every recursive walk of what it builds) sees it.
void CheckNesting(std::string_view text, std::string_view path) {
    int depth = 0;
    int line = 1;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (c == '\n') ++line;
        // Brackets inside a string are text and do not nest. An escaped quote does not end the
        // string, so in `"a\"["` the bracket is still inside it. The flag covers one character,
        // which makes a double backslash come out right.
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > ContentLibrary::MaxJsonDepth) {
                throw ContentError(std::string(path) + ": line " + std::to_string(line) +
                                   ": lists and dictionaries are nested more than " +
                                   std::to_string(ContentLibrary::MaxJsonDepth) + " deep");
            }
        } else if (c == ']' || c == '}') {
            // Unbalanced brackets are not reported here; the JSON parser does that afterwards.
            --depth;
        }
    }
}

// Loads with `load`, turning a loader's own error (the file system, the JSON library, a
// decoder) into a ContentError that names the asset; content errors and running out of
// memory pass as they are.
template <class Load>
std::shared_ptr<void> NamingTheAsset(const std::string& path, Load&& load) {
    try {
        return load();
    } catch (const ContentError&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& error) {
        throw ContentError(path + ": " + error.what());
    }
}

}  // namespace

nlohmann::json ContentLibrary::ReadJson(std::string_view path) const {
    const std::filesystem::path file = Resolve(path);
    int readError = 0;
    const std::optional<std::string> bytes = FileBytes::Read(file, readError);
    if (!bytes) {
        std::error_code status;
        const bool exists = std::filesystem::exists(file, status);
        // Something that exists but is not a regular file, a folder for instance, gets a message
        // without a system error text.
        if (exists && !status && readError != ENOENT && !std::filesystem::is_regular_file(file, status)) {
            throw ContentError(std::string(path) + ": reading the file failed");
        }
        // A failed existence check counts as unreadable, not as absent, and its own error is then
        // the one shown; otherwise it is the error of the read.
        throw ContentError(std::string(path) + (exists || status ? ": the file cannot be read (" : ": the file does not exist (") +
                           std::generic_category().message(status ? status.value() : readError) + ")");
    }
    const std::string& text = *bytes;
    // Must come before the parse, which builds the nested values that the recursive functions here
    // later walk.
    CheckNesting(text, path);
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& error) {
        // Syntax errors, and numbers no double can hold (1e999), among others.
        throw ContentError(std::string(path) + ": not valid JSON (" + error.what() + ")");
    }
}

#if LONGSHOT_CONTENT_THREADS
void ContentLibrary::KeepRead(const std::string& path, nlohmann::json read) {
    std::lock_guard lock(_mutex);
    // A newer read of the same path replaces the older one.
    _read.insert_or_assign(path, std::move(read));
}

nlohmann::json ContentLibrary::TakeOrReadJson(const std::string& path) {
    {
        std::lock_guard lock(_mutex);
        if (auto it = _read.find(path); it != _read.end()) {
            // A file read ahead serves one load: it is moved out and its entry removed, so a later
            // load reads the disk again.
            nlohmann::json read = std::move(it->second);
            _read.erase(it);
            return read;
        }
    }
    // The lock is gone by now, so a slow disk does not hold up other threads.
    return ReadJson(path);
}

std::shared_ptr<void> ContentLibrary::LoadAsset(std::type_index type, const std::string& path) {
    // The type is part of the key, so one path loaded as two types makes two assets.
    const Key key = std::make_pair(type, path);
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock lock(_mutex);
    bool claimed = false;
    for (;;) {
        if (auto it = _cache.find(key); it != _cache.end()) {
            // Found after waiting for it: a thread that loads nothing else leaves no trace.
            if (auto mine = _loaders.find(self); mine != _loaders.end() && mine->second.loading.empty()) _loaders.erase(mine);
            return it->second;
        }
        Loader& mine = _loaders[self];
        // The stack holds the files this thread is in the middle of loading. If `a` loads `b` and
        // `b` asks for `a`, the stack is `a`, `b` and the request is found in it.
        if (std::find(mine.loading.begin(), mine.loading.end(), key) != mine.loading.end()) {
            throw ContentError(path + ": the file includes itself");
        }
        if (mine.loading.size() >= static_cast<std::size_t>(MaxFileNesting)) {
            throw ContentError(path + ": files are nested more than " + std::to_string(MaxFileNesting) + " deep (" +
                               mine.loading.front().second + " loads a file that loads a file...)");
        }
        auto busy = _inProgress.find(key);
        if (busy == _inProgress.end()) {
            // The claim tells other threads to wait for this load instead of repeating it.
            _inProgress.emplace(key, self);
            claimed = true;
            break;
        }
        // Another thread is loading it: wait for its result, unless that thread is itself
        // waiting. Waiting only on threads that are not waiting keeps the waits free of
        // cycles (files that include each other, loaded from both ends at once): the thread
        // loads the file on its own then, finds the cycle on its own stack and reports it as
        // a lone thread would.
        auto holder = _loaders.find(busy->second);
        if (holder != _loaders.end() && holder->second.waiting) break;
        mine.waiting = true;
        // Waiting releases the mutex. Waking up proves nothing about this file, since every
        // finished load wakes all waiters and a load may have failed, so the loop starts again
        // from the cache.
        _loaded.wait(lock);
        _loaders[self].waiting = false;
    }
    _loaders[self].loading.push_back(key);
    const unsigned generation = _generation;
    // Whatever happens below, the thread's stack and its claim are put back and the threads
    // waiting for the file wake up (to find it loaded, or to try it themselves).
    struct Finish {
        ContentLibrary& library;
        const Key& key;
        std::thread::id self;
        bool claimed;
        ~Finish() {
            // Runs with the mutex held, because both ways out of the block below lock it again
            // first.
            Loader& mine = library._loaders[self];
            mine.loading.pop_back();
            // Keeps the map from gathering entries of threads that are done loading.
            if (mine.loading.empty() && !mine.waiting) library._loaders.erase(self);
            if (claimed) library._inProgress.erase(key);
            library._loaded.notify_all();
        }
    };
    std::shared_ptr<void> asset;
    {
        Finish finish{*this, key, self, claimed};
        // Released for the load itself: nested files come back into LoadAsset, which takes the
        // same mutex, and other threads can load other files meanwhile.
        lock.unlock();
        try {
            asset = NamingTheAsset(path, [&] { return LoadUncached(type, path); });
        } catch (...) {
            // Locked again before the exception leaves the block, since Finish changes shared
            // state on the way out.
            lock.lock();
            throw;
        }
        lock.lock();
    }
    // A file the cache was cleared under is handed out, not kept: it may predate the clearing.
    if (generation != _generation) return asset;
    // Loaded twice at once (see above), the first copy kept is the one everybody gets.
    return _cache.emplace(key, std::move(asset)).first->second;
}

#else
// A build without threads (the web build) has one loading thread: files load one after
// another, and nothing is read ahead (KeepRead is never called there).
void ContentLibrary::KeepRead(const std::string&, nlohmann::json) {}

nlohmann::json ContentLibrary::TakeOrReadJson(const std::string& path) { return ReadJson(path); }

std::shared_ptr<void> ContentLibrary::LoadAsset(std::type_index type, const std::string& path) {
    const auto key = std::make_pair(type, path);
    if (auto it = _cache.find(key); it != _cache.end()) return it->second;
    // The same check as in the threaded build, with a single stack as there is a single loading
    // thread.
    if (std::find(_loading.begin(), _loading.end(), key) != _loading.end()) {
        throw ContentError(path + ": the file includes itself");
    }
    if (_loading.size() >= static_cast<std::size_t>(MaxFileNesting)) {
        throw ContentError(path + ": files are nested more than " + std::to_string(MaxFileNesting) + " deep (" +
                           _loading.front().second + " loads a file that loads a file...)");
    }
    _loading.push_back(key);
    std::shared_ptr<void> asset;
    try {
        asset = NamingTheAsset(path, [&] { return LoadUncached(type, path); });
    } catch (...) {
        // A failed load must leave the stack too, or the next attempt at the file would be taken
        // for one that includes itself.
        _loading.pop_back();
        throw;
    }
    _loading.pop_back();
    _cache.emplace(key, asset);
    return asset;
}

#endif

void ContentLibrary::ClearCache() {
    // Assets already handed out live on with their holders; later requests load new ones.
    std::lock_guard lock(_mutex);
    _cache.clear();
#if LONGSHOT_CONTENT_THREADS
    _read.clear();
#endif
    // Tells loads now under way that their result is from before the clearing, so they do not put
    // it into the emptied cache.
    ++_generation;
}

void ContentLibrary::ClearCacheExcept(const std::vector<std::type_index>& kept) {
    std::lock_guard lock(_mutex);
#if LONGSHOT_CONTENT_THREADS
    _read.clear();
#endif
    // Raised for the kept types as well: a load of such a type that is under way is handed out but
    // not cached.
    ++_generation;
    std::erase_if(_cache, [&kept](const auto& entry) {
        return std::find(kept.begin(), kept.end(), entry.first.first) == kept.end();
    });
}

std::vector<std::string> ContentLibrary::CachedPaths(std::type_index type) {
    std::lock_guard lock(_mutex);
    std::vector<std::string> paths;
    // Lists finished assets; files still being loaded are not in the cache yet.
    for (const auto& [key, asset] : _cache) {
        if (key.first == type) paths.push_back(key.second);
    }
    return paths;
}

std::shared_ptr<void> ContentLibrary::LoadUncached(std::type_index type, const std::string& path) {
    if (type == std::type_index(typeid(Template))) {
        // Templates can come from a read made ahead of time, while config assets below are read
        // from disk at this point.
        const nlohmann::json j = TakeOrReadJson(path);
        FileReader reader(*this, path);
        if (!j.is_object() || !j.contains("template")) reader.Fail("a template file is { \"template\": { ...object... } }");
        if (j.size() != 1) reader.Fail("a template file holds only the \"template\" key");
        auto root = reader.BuildObject(j["template"], "");
        // References inside a template are tied to its own objects before the template is shared.
        reader.ResolveReferences();
        return std::make_shared<Template>(std::move(root));
    }
    for (const auto* entry : {ConfigAssetRegistry::Find(type)}) {
        // The list holds one entry, so this runs at most once; a type that is no config asset goes
        // on to the registered loaders.
        if (entry == nullptr) break;
        const nlohmann::json j = ReadJson(path);
        FileReader reader(*this, path);
        if (!j.is_object() || !j.contains("asset") || !j["asset"].is_string()) {
            reader.Fail("a config asset file is { \"asset\": \"<ClassName>\", \"fields\": { ... } }");
        }
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() != "asset" && it.key() != "fields") reader.Fail("unknown key \"" + it.key() + "\"");
        }
        // The caller will treat the result as the type it asked for, so a file holding another
        // class is refused before anything is created.
        if (j["asset"].get<std::string>() != entry->name) {
            reader.Fail("holds a " + j["asset"].get<std::string>() + ", but a " + entry->name + " is needed here");
        }
        std::shared_ptr<void> asset = entry->create();
        reader.ReadFields(j.contains("fields") ? j["fields"] : nlohmann::json::object(), asset.get(), entry->fields, entry->name);
        reader.ResolveReferences();
        return asset;
    }
    const AssetRegistry::Loader* loader = AssetRegistry::Find(type);
    if (loader == nullptr) throw ContentError(path + ": no loader is registered for assets of type " + AssetRegistry::NameOf(type));
    const std::filesystem::path file = Resolve(path);
    std::error_code status;
    // exists is also false when the check itself fails; the error code tells that apart from a
    // file that is not there.
    if (!std::filesystem::exists(file, status)) {
        throw ContentError(path + (status ? ": the file cannot be read (" + status.message() + ")" : ": the file does not exist"));
    }
    return (*loader)(AssetRequest{*this, path, file});
}

PreparedScene ContentLibrary::LoadScene(std::string_view path, const std::function<void(float)>& progress,
                                        const LeaveOut& leaveOut) {
    try {
        // Only the kind of error is dealt with here: whatever else goes wrong reaches the caller
        // as a content error naming the scene file.
        return LoadSceneFile(path, progress, leaveOut);
    } catch (const ContentError&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& error) {
        throw ContentError(std::string(path) + ": " + error.what());
    }
}

PreparedScene ContentLibrary::LoadSceneFile(std::string_view path, const std::function<void(float)>& progress,
                                            const LeaveOut& leaveOut) {
    const std::string file(path);
    const nlohmann::json j = TakeOrReadJson(file);
    FileReader reader(*this, file);
    if (!j.is_object() || !j.contains("scene") || !j["scene"].is_string()) {
        reader.Fail("a scene file is { \"scene\": \"<Name>\", \"objects\": [ ... ] }");
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() != "scene" && it.key() != "objects") reader.Fail("unknown key \"" + it.key() + "\"");
    }
    static const nlohmann::json noObjects = nlohmann::json::array();
    const nlohmann::json& objects = j.contains("objects") ? j["objects"] : noObjects;
    if (!objects.is_array()) reader.Fail("\"objects\" must be a list");
    std::vector<std::string> leaveOutPaths;
    // The callback sees an outline of the objects and answers with paths to skip. It has to run
    // before counting and building, which both depend on its answer.
    if (leaveOut) leaveOutPaths = leaveOut(SceneOutline(objects));
    reader.SetLeaveOut(leaveOutPaths);
    int total = 0;
    for (const auto& o : objects) total += reader.CountBuilt(o, "");
    reader.SetProgress(total, progress);

    PreparedScene prepared;
    prepared.name = j["scene"].get<std::string>();
    prepared.file = file;
    for (const auto& o : objects) {
        if (std::unique_ptr<SceneObject> root = reader.BuildObject(o, "")) prepared.roots.push_back(std::move(root));
    }
    reader.SetObjectPath("");
    // Runs after all roots are built, so objects can refer to each other across roots.
    reader.ResolveReferences();
    for (const std::string& left : leaveOutPaths) {
        const bool listed = std::find(prepared.leftOut.begin(), prepared.leftOut.end(), left) != prepared.leftOut.end();
        // Reports the paths that were really met, once each and in the order given. A path that
        // names nothing, or lies below another left-out object, is not met and so not listed.
        if (reader.WasLeftOut(left) && !listed) prepared.leftOut.push_back(left);
    }
    // Gives a scene without objects its one report, since no built object made one.
    if (progress) progress(1.0f);
    return prepared;
}

}  // namespace engine
