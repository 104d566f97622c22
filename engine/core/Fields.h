#pragma once

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/EnumNames.h"
#include "engine/core/Ref.h"
#include "engine/math/Angles.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace engine {

class Component;
class SceneObject;

/// Original → copy, for every scene object and component of a cloned hierarchy. A flat
/// list, filled while the copies are made and sorted once before fields look things up in
/// it, so a clone can reuse the same storage each time instead of allocating map nodes.
class CloneMap {
public:
    /// One original and its copy.
    using Entry = std::pair<const Object*, Object*>;
    /// Iterator over the entries (`->second` is the copy).
    using const_iterator = std::vector<Entry>::const_iterator;

    /// Records that `copy` is the clone's copy of `original`.
    void Add(const Object* original, Object* copy) {
        _entries.emplace_back(original, copy);
        _sorted = false;
    }
    /// The entry of `original`, or end() when it is not part of the clone.
    const_iterator find(const Object* original) const {
        if (!_sorted) Sort();
        auto it = std::lower_bound(_entries.begin(), _entries.end(), original,
                                   [](const Entry& e, const Object* key) { return std::less<>{}(e.first, key); });
        return it != _entries.end() && it->first == original ? it : _entries.end();
    }
    /// Past the last entry.
    const_iterator end() const { return _entries.end(); }
    /// Entries recorded.
    std::size_t size() const { return _entries.size(); }
    /// Forgets every entry, keeping the storage.
    void clear() {
        _entries.clear();
        _sorted = true;
    }

private:
    void Sort() const {
        std::sort(_entries.begin(), _entries.end(),
                  [](const Entry& a, const Entry& b) { return std::less<>{}(a.first, b.first); });
        _sorted = true;
    }
    mutable std::vector<Entry> _entries;
    mutable bool _sorted = true;
};

/// What a field needs from whoever reads authored content: where it is (for messages),
/// references resolved once every object of the file exists, and assets by path.
/// Implemented by the content loader.
class FieldReader {
public:
    virtual ~FieldReader() = default;

    /// Throws a content error for the field being read, naming file, object, component
    /// and field, with `problem` as the reason.
    [[noreturn]] virtual void Fail(const std::string& problem) = 0;
    /// Asks for the object at `path` inside the file being read; `assign` is called with it
    /// (or a load error is raised naming the path) once every object of the file exists.
    virtual void ResolveObjectLater(std::string path, std::function<void(Object& target)> assign) = 0;
    /// The asset of type `type` at `path` under the content folder, loaded (once) on demand.
    virtual std::shared_ptr<void> LoadAsset(std::type_index type, const std::string& path) = 0;
    /// The layer index of a layer name, or -1 when no layer has that name.
    virtual int LayerIndex(std::string_view name) = 0;
    /// Reading moves into a field of a record held by the current field (for messages).
    virtual void EnterField(std::string_view name) { (void)name; }
    /// Reading comes back out of the record's field.
    virtual void LeaveField() {}
};

/// How the engine handles one kind of editor field. Every kind can be copied when a
/// template is cloned (references are pointed into the clone where their target was part of
/// the cloned hierarchy, containers do this for each element). Kinds with a Read can also
/// be authored in content files; the others are runtime-only.
template <class V, class = void>
struct FieldTraits {
    static void Remap(V&, const CloneMap&) {}
};

/// Short name of a JSON value's kind, for messages ("number", "string", ...).
std::string JsonKind(const nlohmann::json& value);

namespace detail {
template <class T, class U>
struct DependentType {
    using type = U;
};

template <class V>
concept ReadableField = requires(const nlohmann::json& j, V& v, FieldReader& r) { FieldTraits<V>::Read(j, v, r); };

/// Reads `count` numbers from a JSON array into `out`.
void ReadFloats(const nlohmann::json& value, float* out, int count, FieldReader& reader);
/// A number as a message shows it ("20", "0.5", "1e+30").
std::string NumberText(double value);
}  // namespace detail

// --- Plain values -----------------------------------------------------------------------------

template <>
struct FieldTraits<bool> {
    static void Remap(bool&, const CloneMap&) {}
    static void Read(const nlohmann::json& j, bool& v, FieldReader& r) {
        if (!j.is_boolean()) r.Fail("expected true or false, found " + JsonKind(j));
        v = j.get<bool>();
    }
};

template <class V>
struct FieldTraits<V, std::enable_if_t<std::is_integral_v<V> && !std::is_same_v<V, bool>>> {
    static void Remap(V&, const CloneMap&) {}
    static void Read(const nlohmann::json& j, V& v, FieldReader& r) {
        if (!j.is_number_integer()) r.Fail("expected a whole number, found " + JsonKind(j));
        const auto wide = j.get<long long>();
        if (wide < static_cast<long long>(std::numeric_limits<V>::min()) ||
            wide > static_cast<long long>(std::numeric_limits<V>::max())) {
            r.Fail("the number " + std::to_string(wide) + " is out of range");
        }
        v = static_cast<V>(wide);
    }
};

template <class V>
struct FieldTraits<V, std::enable_if_t<std::is_floating_point_v<V>>> {
    static void Remap(V&, const CloneMap&) {}
    static void Read(const nlohmann::json& j, V& v, FieldReader& r) {
        if (!j.is_number()) r.Fail("expected a number, found " + JsonKind(j));
        const double value = j.get<double>();
        // Checked before the conversion: a double beyond the field's range has no value in it.
        if (!(value >= -static_cast<double>(std::numeric_limits<V>::max()) &&
              value <= static_cast<double>(std::numeric_limits<V>::max()))) {
            r.Fail("the number is out of range");
        }
        v = static_cast<V>(value);
    }
};

template <>
struct FieldTraits<std::string> {
    static void Remap(std::string&, const CloneMap&) {}
    static void Read(const nlohmann::json& j, std::string& v, FieldReader& r) {
        if (!j.is_string()) r.Fail("expected a string, found " + JsonKind(j));
        v = j.get<std::string>();
    }
};

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E> && HasEnumNames<E>>> {
    static void Remap(E&, const CloneMap&) {}
    static void Read(const nlohmann::json& j, E& v, FieldReader& r) {
        if (!j.is_string()) r.Fail("expected the name of a " + std::string(EnumNames<E>::TypeName) + ", found " + JsonKind(j));
        const auto parsed = EnumFromName<E>(j.get<std::string>());
        if (!parsed) {
            r.Fail("'" + j.get<std::string>() + "' is not a " + std::string(EnumNames<E>::TypeName) + " (one of " +
                   EnumNameList<E>() + ")");
        }
        v = *parsed;
    }
};

template <>
struct FieldTraits<Vector2> {
    static void Remap(Vector2&, const CloneMap&) {}
    static void Read(const nlohmann::json& j, Vector2& v, FieldReader& r) { detail::ReadFloats(j, &v.x, 2, r); }
};

template <>
struct FieldTraits<Vector3> {
    static void Remap(Vector3&, const CloneMap&) {}
    static void Read(const nlohmann::json& j, Vector3& v, FieldReader& r) { detail::ReadFloats(j, &v.x, 3, r); }
};

template <>
struct FieldTraits<Vector4> {
    static void Remap(Vector4&, const CloneMap&) {}
    static void Read(const nlohmann::json& j, Vector4& v, FieldReader& r) { detail::ReadFloats(j, &v.x, 4, r); }
};

/// Rotations are authored as Euler angles in degrees, [x, y, z].
template <>
struct FieldTraits<Quaternion> {
    static void Remap(Quaternion&, const CloneMap&) {}
    static void Read(const nlohmann::json& j, Quaternion& v, FieldReader& r) {
        Vector3 euler{0.0f};
        detail::ReadFloats(j, &euler.x, 3, r);
        v = Angles::FromEuler(euler);
    }
};

/// Colours are authored as [r, g, b], [r, g, b, a] (0 to 1) or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldTraits<Color> {
    static void Remap(Color&, const CloneMap&) {}
    static void Read(const nlohmann::json& j, Color& v, FieldReader& r);
};

// --- References and assets ----------------------------------------------------------------------

/// A reference is authored as the path of the target object inside the same file
/// ("Canvas/Hud/AimButton"), or null. For a component reference, the target is the first
/// component of that type on the object at the path.
template <class T>
struct FieldTraits<Ref<T>> {
    static void Remap(Ref<T>& ref, const CloneMap& map) {
        Object* raw = ref.Raw();
        if (raw == nullptr) return;
        auto it = map.find(raw);
        if (it == map.end()) return;  // points outside the clone: keep as is
        ref.Reset(Cast(*it->second));
    }
    static void Read(const nlohmann::json& j, Ref<T>& ref, FieldReader& r) {
        if (j.is_null()) {
            ref.Reset();
            return;
        }
        if (!j.is_string()) r.Fail("expected the path of an object in this file, or null; found " + JsonKind(j));
        r.ResolveObjectLater(j.get<std::string>(), [&ref, &r, path = j.get<std::string>()](Object& target) {
            T* resolved = Cast(target);
            if (resolved == nullptr) r.Fail("the object '" + path + "' has no component of the field's type");
            ref.Reset(resolved);
        });
    }

private:
    /// The T that a reference to `object` (a scene object from an authored path, or the
    /// clone of the original target) stands for. SceneObject is named through a dependent
    /// type so this compiles before SceneObject is complete.
    static T* Cast(Object& object) {
        using SO = typename detail::DependentType<T, SceneObject>::type;
        auto* sceneObject = dynamic_cast<SO*>(&object);
        if constexpr (std::is_same_v<std::remove_const_t<T>, SceneObject>) {
            return sceneObject;
        } else if constexpr (std::is_same_v<std::remove_const_t<T>, Transform>) {
            return sceneObject != nullptr ? &sceneObject->GetTransform() : nullptr;
        } else {
            if (auto* direct = dynamic_cast<T*>(&object)) return direct;
            return sceneObject != nullptr ? sceneObject->template GetComponent<T>() : nullptr;
        }
    }
};

/// Assets (sprites, sounds, templates, config assets...) are authored as a path under the
/// content folder and shared between every field that names the same file.
template <class A>
struct FieldTraits<std::shared_ptr<A>> {
    static void Remap(std::shared_ptr<A>&, const CloneMap&) {}
    static void Read(const nlohmann::json& j, std::shared_ptr<A>& v, FieldReader& r) {
        if (j.is_null()) {
            v.reset();
            return;
        }
        if (!j.is_string()) r.Fail("expected the path of an asset file, or null; found " + JsonKind(j));
        v = std::static_pointer_cast<A>(r.LoadAsset(std::type_index(typeid(std::remove_const_t<A>)), j.get<std::string>()));
    }
};

// --- Containers ---------------------------------------------------------------------------------

template <class V>
struct FieldTraits<std::vector<V>> {
    static void Remap(std::vector<V>& values, const CloneMap& map) {
        for (V& v : values) FieldTraits<V>::Remap(v, map);
    }
    static void Read(const nlohmann::json& j, std::vector<V>& values, FieldReader& r)
        requires detail::ReadableField<V>
    {
        if (!j.is_array()) r.Fail("expected a list, found " + JsonKind(j));
        values.clear();
        values.resize(j.size());  // sized first: deferred references keep pointing at elements
        for (std::size_t i = 0; i < j.size(); ++i) FieldTraits<V>::Read(j[i], values[i], r);
    }
};

/// Dictionaries are authored as JSON objects; keys are enum names (for enum keys) or text.
template <class K, class V>
struct FieldTraits<std::map<K, V>> {
    static void Remap(std::map<K, V>& values, const CloneMap& map) {
        for (auto& [key, v] : values) FieldTraits<V>::Remap(v, map);
    }
    static void Read(const nlohmann::json& j, std::map<K, V>& values, FieldReader& r)
        requires detail::ReadableField<V> && (std::is_same_v<K, std::string> || HasEnumNames<K>)
    {
        if (!j.is_object()) r.Fail("expected a dictionary, found " + JsonKind(j));
        values.clear();
        for (auto it = j.begin(); it != j.end(); ++it) {
            K key{};
            if constexpr (std::is_same_v<K, std::string>) {
                key = it.key();
            } else {
                const auto parsed = EnumFromName<K>(it.key());
                if (!parsed) {
                    r.Fail("key '" + it.key() + "' is not a " + std::string(EnumNames<K>::TypeName) + " (one of " +
                           EnumNameList<K>() + ")");
                }
                key = *parsed;
            }
            FieldTraits<V>::Read(it.value(), values[key], r);
        }
    }
};

// --- Records ---------------------------------------------------------------------------------------

struct FieldInfo;
template <class C>
std::vector<FieldInfo> DescribeFieldsOf();
template <class C>
class FieldSet;

namespace detail {
/// A plain data type with editor fields of its own, held by value (a table entry, say).
template <class V>
concept Record = requires(FieldSet<V>& f) { V::DescribeFields(f); } && !std::is_base_of_v<Object, V>;
}  // namespace detail

/// Records are authored as dictionaries of their own fields.
template <class V>
struct FieldTraits<V, std::enable_if_t<detail::Record<V>>> {
    static void Remap(V& v, const CloneMap& map);
    static void Read(const nlohmann::json& j, V& v, FieldReader& r);
};

// --- Field lists ----------------------------------------------------------------------------------

/// One editor field of a class, type-erased. `target` and `source` point at objects of the
/// class that declared the field.
struct FieldInfo {
    std::string name;  ///< the field's name as authored content spells it
    /// Copies the field from `source` to `target`, remapping references.
    std::function<void(void* target, const void* source, const CloneMap& map)> copy;
    /// Reads the field from authored JSON; empty for fields that cannot be authored.
    std::function<void(void* target, const nlohmann::json& value, FieldReader& reader)> read;
    /// True when authored content may leave the field out (it keeps the class's default).
    bool optional = false;
};

/// The editor fields a class declares, in declaration order. A class lists them once,
/// beside its members, in a static `DescribeFields(FieldSet<Class>&)`.
template <class C>
class FieldSet {
public:
    /// The class whose fields these are.
    using Described = C;

    /// Declares the member `member` as an editor field that content may leave out.
    template <class V>
    FieldSet& Optional(std::string name, V C::*member) {
        Field(std::move(name), member);
        _fields.back().optional = true;
        return *this;
    }

    /// Declares the member `member` as the editor field `name`; content must set it.
    template <class V>
    FieldSet& Field(std::string name, V C::*member) {
        FieldInfo info;
        info.name = std::move(name);
        info.copy = [member](void* target, const void* source, const CloneMap& map) {
            C& t = *static_cast<C*>(target);
            t.*member = static_cast<const C*>(source)->*member;
            FieldTraits<V>::Remap(t.*member, map);
        };
        if constexpr (detail::ReadableField<V>) {
            info.read = [member](void* target, const nlohmann::json& value, FieldReader& reader) {
                FieldTraits<V>::Read(value, static_cast<C*>(target)->*member, reader);
            };
        }
        _fields.push_back(std::move(info));
        return *this;
    }

    /// Declares an optional number field that content may set only from `least` to `most`
    /// (both included): a count or a rate that asks for work, say. A value outside is
    /// refused naming the field and the bound.
    template <class V>
        requires std::is_arithmetic_v<V>
    FieldSet& Optional(std::string name, V C::*member, V least, V most) {
        Optional(std::move(name), member);
        Bound(member, least, most);
        return *this;
    }
    /// The same for a field content must set.
    template <class V>
        requires std::is_arithmetic_v<V>
    FieldSet& Field(std::string name, V C::*member, V least, V most) {
        Field(std::move(name), member);
        Bound(member, least, most);
        return *this;
    }

    /// The declared fields.
    std::vector<FieldInfo>& Fields() { return _fields; }

private:
    template <class V>
    void Bound(V C::*member, V least, V most) {
        auto read = std::move(_fields.back().read);
        _fields.back().read = [read = std::move(read), member, least, most](void* target, const nlohmann::json& value,
                                                                            FieldReader& reader) {
            read(target, value, reader);
            const V v = static_cast<C*>(target)->*member;
            if (!(v >= least && v <= most)) {
                reader.Fail("the value " + detail::NumberText(static_cast<double>(v)) + " is outside its bound, " +
                            detail::NumberText(static_cast<double>(least)) + " to " +
                            detail::NumberText(static_cast<double>(most)));
            }
        };
    }

    std::vector<FieldInfo> _fields;
};

/// The editor fields of any class with a static DescribeFields (empty otherwise).
template <class C>
std::vector<FieldInfo> DescribeFieldsOf() {
    FieldSet<C> fields;
    if constexpr (requires(FieldSet<C>& f) { C::DescribeFields(f); }) C::DescribeFields(fields);
    return std::move(fields.Fields());
}

template <class V>
void FieldTraits<V, std::enable_if_t<detail::Record<V>>>::Remap(V& v, const CloneMap& map) {
    static const std::vector<FieldInfo> fields = DescribeFieldsOf<V>();
    for (const FieldInfo& f : fields) f.copy(&v, &v, map);
}

template <class V>
void FieldTraits<V, std::enable_if_t<detail::Record<V>>>::Read(const nlohmann::json& j, V& v, FieldReader& r) {
    static const std::vector<FieldInfo> fields = DescribeFieldsOf<V>();
    if (!j.is_object()) r.Fail("expected a dictionary of fields, found " + JsonKind(j));
    for (auto it = j.begin(); it != j.end(); ++it) {
        const FieldInfo* info = nullptr;
        for (const FieldInfo& f : fields) {
            if (f.name == it.key()) info = &f;
        }
        if (info == nullptr || !info->read) r.Fail("unknown or unauthorable field '" + it.key() + "' in the record");
        r.EnterField(it.key());
        info->read(&v, it.value(), r);
        r.LeaveField();
    }
    for (const FieldInfo& f : fields) {
        if (f.read && !f.optional && !j.contains(f.name)) r.Fail("the record lacks its field '" + f.name + "'");
    }
}

}  // namespace engine

/// Declares the member `member` of the class `set` describes as an optional editor field named
/// as the member: a window's references (objects, widgets, assets), each named once.
///
///     void UIMainMenu::DescribeFields(engine::FieldSet<UIMainMenu>& f) {
///         LONGSHOT_REFERENCE(f, callWeaponsWindowButton);
///         LONGSHOT_REFERENCE(f, currentLevelTitle);
///     }
#define LONGSHOT_REFERENCE(set, member) \
    (set).Optional(#member, &std::remove_reference_t<decltype(set)>::Described::member)
