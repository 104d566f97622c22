#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/Template.h"
#include "engine/scene/AssetRegistry.h"
#include "engine/scene/ContentError.h"
#include "engine/scene/PreparedScene.h"
#include "engine/scene/SceneOutline.h"

/// Whether the library may be used by several threads at once (Threads::Supported): a build
/// without threads keeps only what one loading thread needs.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define LONGSHOT_CONTENT_THREADS 0
#else
#define LONGSHOT_CONTENT_THREADS 1
#endif

namespace engine {

/// The authored content under one folder: scene, template and config asset files (JSON)
/// and the assets they name, loaded on demand and shared (each file is read once).
///
/// Every path is relative to the content folder, with '/' separators; absolute paths and
/// paths that climb out of the folder are refused. Loading validates everything and throws
/// ContentError naming the file, object path, component and field of the first problem;
/// nothing of a refused file is kept. Whatever goes wrong underneath (the JSON reader, the
/// file system, a nested asset's loader) comes out as a ContentError naming the file, and
/// a nested asset's error also names the file, object, component and field that wanted it.
/// Nesting is bounded (see Limits) so that no hostile file can exhaust the stack.
/// Safe to use from several threads at once (the background loading thread, a warm-up):
/// an asset is loaded by one thread while the others that want it wait for it, and no
/// thread holds the library while it reads a file, so different files load side by side.
class ContentLibrary {
public:
    // --- Limits ---------------------------------------------------------------------------
    /// Lists and dictionaries nested deeper than this in one JSON file are refused before
    /// the file is parsed.
    static constexpr int MaxJsonDepth = 200;
    /// Objects nested deeper than this in a hierarchy (a file's own children and the
    /// contents of the templates it instances, counted together) are refused.
    static constexpr int MaxObjectDepth = 64;
    /// A file that loads a file that loads a file... more than this many deep is refused
    /// (templates instancing templates, assets naming assets).
    static constexpr int MaxFileNesting = 16;

    /// A library over the folder `root`.
    explicit ContentLibrary(std::filesystem::path root);

    /// The content folder.
    const std::filesystem::path& Root() const { return _root; }
    /// The file on disk for a content path; throws ContentError for unsafe paths.
    std::filesystem::path Resolve(std::string_view path) const;

    // --- Layers -------------------------------------------------------------------------------
    /// How layer names in files map to layer indices (-1: no such layer). Without one, only
    /// "Default" (0) is known; numbers are accepted either way.
    void SetLayerResolver(std::function<int(std::string_view)> resolver) { _layerResolver = std::move(resolver); }
    /// The index of a layer name, or -1.
    int LayerIndex(std::string_view name) const;

    // --- Assets ---------------------------------------------------------------------------------
    /// The asset of type A at `path`, loaded once and shared.
    template <class A>
    std::shared_ptr<A> Load(std::string_view path) {
        return std::static_pointer_cast<A>(LoadAsset(std::type_index(typeid(A)), std::string(path)));
    }
    /// The asset of a type at `path`, loaded once and shared.
    std::shared_ptr<void> LoadAsset(std::type_index type, const std::string& path);
    /// Forgets every loaded asset (the next load reads the files again).
    void ClearCache();
    /// Forgets every loaded asset but those of the `kept` types, which stay the objects
    /// already handed out (assets that others hold on to and that are read again in place).
    void ClearCacheExcept(const std::vector<std::type_index>& kept);
    /// The paths of the loaded assets of `type`, in path order.
    std::vector<std::string> CachedPaths(std::type_index type);

    // --- Scenes -----------------------------------------------------------------------------------
    /// Chooses, from a scene file's outline, the paths of the objects a copy leaves out.
    using LeaveOut = std::function<std::vector<std::string>(const SceneOutline&)>;
    /// Reads and builds a scene file. `progress` (optional) is told the fraction of the file's
    /// objects built so far, from 0 to 1. A fresh copy every call.
    ///
    /// `leaveOut` (optional) is asked, once the file is read and before anything is built,
    /// which objects the copy goes without: the objects at those paths are not built, nor
    /// their descendants, and what they hold is neither read nor checked (a full load still
    /// checks it). The copy is what building everything and then discarding those objects
    /// would give: references to them, or into them, stay empty. Paths that name no object
    /// are ignored; the paths left out that did name one are the copy's `leftOut`.
    PreparedScene LoadScene(std::string_view path, const std::function<void(float)>& progress = {},
                            const LeaveOut& leaveOut = {});

    /// Reads a JSON file under the content folder.
    nlohmann::json ReadJson(std::string_view path) const;
    /// Hands a scene or template file's JSON, just read with ReadJson, to the next load of that
    /// file, which then builds from it instead of reading the file again (once: the load after
    /// reads the file). For a thread that reads ahead of the loads (ContentWarmUp).
    void KeepRead(const std::string& path, nlohmann::json read);

private:
    PreparedScene LoadSceneFile(std::string_view path, const std::function<void(float)>& progress,
                                const LeaveOut& leaveOut);
    std::shared_ptr<void> LoadUncached(std::type_index type, const std::string& path);
    /// The file's JSON: what KeepRead left for it, else read now.
    nlohmann::json TakeOrReadJson(const std::string& path);

    std::filesystem::path _root;
    std::function<int(std::string_view)> _layerResolver;
    using Key = std::pair<std::type_index, std::string>;
    /// What one thread is doing in the library.
    struct Loader {
        std::vector<Key> loading;  ///< the files it is loading, outermost first: files that include themselves
        bool waiting = false;      ///< waiting for a file that another thread loads
    };

    std::mutex _mutex;  // held only to look at the members below, never while a file loads
    std::map<Key, std::shared_ptr<void>> _cache;
    unsigned _generation = 0;  // counts the cache's clearings: a load that spans one is not kept
#if LONGSHOT_CONTENT_THREADS
    std::map<std::string, nlohmann::json> _read;  // files read ahead (KeepRead), each for its next load
    std::condition_variable _loaded;  // a file being loaded has been loaded (or has failed)
    std::map<Key, std::thread::id> _inProgress;  // who loads each file being loaded
    std::map<std::thread::id, Loader> _loaders;
#else
    std::vector<Key> _loading;  // the files being loaded, outermost first: files that include themselves
#endif
};

}  // namespace engine
