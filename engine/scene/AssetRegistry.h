#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Fields.h"

namespace engine {

class ContentLibrary;

/// What an asset loader gets: the file to read and the library to load nested assets from.
struct AssetRequest {
    ContentLibrary& content;           ///< the library loading the asset (for nested assets)
    std::string path;                  ///< the asset's path under the content folder
    std::filesystem::path file;        ///< the file on disk
};

/// How each kind of asset is loaded, by C++ type. Modules register their asset types at
/// start-up: sprites (PNG), audio clips (WAV), animator controllers, config assets...
/// Templates are built in. A loader throws ContentError naming the file on bad input.
class AssetRegistry {
public:
    using Loader = std::function<std::shared_ptr<void>(const AssetRequest&)>;

    /// Registers the loader of asset type A (replacing an earlier one).
    template <class A>
    static void Register(std::string typeName, std::function<std::shared_ptr<A>(const AssetRequest&)> load) {
        Add(std::type_index(typeid(A)), std::move(typeName),
            [load = std::move(load)](const AssetRequest& request) -> std::shared_ptr<void> { return load(request); });
    }
    /// Registers a loader for a type.
    static void Add(std::type_index type, std::string typeName, Loader loader);
    /// The loader of a type, or nullptr.
    static const Loader* Find(std::type_index type);
    /// The registered name of a type ("Sprite"), or its C++ name when unregistered.
    static std::string NameOf(std::type_index type);
};

/// The data classes that config asset files may hold ("RootConfig"...). A config asset
/// file is `{ "asset": "<ClassName>", "fields": { ... } }` with the class's editor fields,
/// declared in a static DescribeFields like a component's.
class ConfigAssetRegistry {
public:
    /// A registered config asset class.
    struct Entry {
        std::string name;                                  ///< class name as files spell it
        std::type_index type;                              ///< the C++ type
        std::function<std::shared_ptr<void>()> create;     ///< a blank instance
        std::vector<FieldInfo> fields;                     ///< editor fields
    };

    /// Registers config asset class C under `name`, and the asset loader that reads it.
    template <class C>
    static void Register(std::string name) {
        Add(Entry{name, std::type_index(typeid(C)), [] { return std::static_pointer_cast<void>(std::make_shared<C>()); },
                  DescribeFieldsOf<C>()});
    }
    /// Registers an entry.
    static void Add(Entry entry);
    /// The class named `name`, or nullptr.
    static const Entry* Find(std::string_view name);
    /// The class of C++ type `type`, or nullptr.
    static const Entry* Find(std::type_index type);
};

}  // namespace engine
