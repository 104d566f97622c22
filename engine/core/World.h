#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/FramePhase.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/core/WorldModule.h"
#include "engine/time/Clock.h"

// The place to start reading the code. The world owns everything that runs, and World::Step
// is one frame: the modules (engine/core/WorldModule.h) and the components are called phase by
// phase (engine/core/FramePhase.h). The layers around it are app (the process: GameRun::Frame
// reads input, then steps the world) → game (the game's components) → engine (the modules, each
// a library that may include only the modules its DEPENDS name in engine/CMakeLists.txt: the
// build checks it). The README's Layout section draws one frame with where each part lives.

namespace engine {

/// Everything that runs: the loaded scenes, the scene of objects that survive scene
/// changes, the clock, the engine modules, and the frame loop that drives them.
///
/// One frame (Step) runs, in order: input → fixed physics steps → components' OnStart and
/// OnUpdate → timed routines → tweens, timers and delays → animators → OnLateUpdate →
/// render → end-of-frame routines → deferred destruction. An exception escaping any one
/// callback is logged as an error and the frame goes on.
///
/// One world is current at a time (the most recently made); engine code without a handle
/// on it reads World::Current().
class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    /// The current world. Fails loudly when none exists.
    static World& Current();
    /// True when a world exists.
    static bool HasCurrent();

    /// The world's clock: time, time scale, timers and routines.
    Clock& GetClock() { return _clock; }

    // --- Scenes -----------------------------------------------------------------------------
    /// Makes a new, empty scene in the building state: objects added to it stay inert until
    /// AwakeScene. The first scene made becomes the active scene.
    Scene& CreateScene(std::string name, int buildIndex = -1);
    /// Brings a building scene to life: modules are told it was built (composition happens
    /// here), every active object's components run their creation and enable steps, then
    /// modules are told it is awake.
    void AwakeScene(Scene& scene);
    /// Tears a scene down at once: its components are disabled and destroyed.
    void UnloadScene(Scene& scene);
    /// Unloads every scene except the one of surviving objects.
    void UnloadAllScenes();
    /// The scene new objects go to by default. Fails loudly when no scene is loaded.
    Scene& ActiveScene() const;
    /// Makes a loaded scene the active one.
    void SetActiveScene(Scene& scene);
    /// True when some scene other than the surviving-objects scene is loaded.
    bool HasActiveScene() const { return _activeScene != nullptr; }
    /// Every loaded scene (the surviving-objects scene, once made, included).
    const std::vector<std::unique_ptr<Scene>>& Scenes() const { return _scenes; }
    /// The scene that holds objects kept across scene changes.
    Scene& PersistentScene();
    /// Moves an object's root into the persistent scene so it survives scene changes.
    void KeepAcrossScenes(SceneObject& object);

    // --- Objects ----------------------------------------------------------------------------
    /// Called on a fresh clone before any of its components is created (injection, say).
    using BeforeCreate = std::function<void(SceneObject&)>;
    /// Clones an object or template root with its children, components and editor fields;
    /// references inside the original point into the clone. The clone goes under `parent`
    /// (keeping its local placement), or becomes a root of the active scene.
    SceneObject& Instantiate(const SceneObject& original, Transform* parent = nullptr,
                             const BeforeCreate& beforeCreate = {});
    /// Clones and places the clone at a world position and rotation.
    SceneObject& Instantiate(const SceneObject& original, const Vector3& position, const Quaternion& rotation,
                             Transform* parent = nullptr, const BeforeCreate& beforeCreate = {});
    /// Clones an object or template root as a new root of the given scene.
    SceneObject& InstantiateIn(Scene& scene, const SceneObject& original, const BeforeCreate& beforeCreate = {});
    /// Clones a template's root.
    SceneObject& Instantiate(const Template& original, Transform* parent = nullptr,
                             const BeforeCreate& beforeCreate = {}) {
        return Instantiate(original.Root(), parent, beforeCreate);
    }
    /// Marks an object (and its hierarchy) for destruction at the end of this frame.
    void Destroy(SceneObject& object);
    /// Destroys an object after `delaySeconds` of scaled time.
    void Destroy(SceneObject& object, float delaySeconds);
    /// Marks a component for removal at the end of this frame.
    void Destroy(Component& component);
    /// Removes an object and its hierarchy at once, while its scene is still being set up (a
    /// scene's installers trimming what they compose): nothing of it has run, so nothing of it
    /// is told. Throws std::logic_error for an object of a scene that has come to life, whose
    /// objects end through Destroy.
    void DestroyBeforeAwake(SceneObject& object);

    // --- Frame loop -------------------------------------------------------------------------
    /// Runs one frame that lasted `realDeltaSeconds` of wall time.
    void Step(float realDeltaSeconds);
    /// Runs `frames` frames of `realDeltaSeconds` each.
    void StepFrames(int frames, float realDeltaSeconds);
    /// The frame step now running (Destruction between frames).
    FramePhase CurrentPhase() const { return _phase; }

    // --- Step timing (off unless asked for) -----------------------------------------------
    /// Wall-clock seconds spent in the parts of Step, summed over the frames since timing was
    /// turned on (or reset).
    struct StepTimings {
        std::int64_t frames = 0;
        double components = 0.0;  ///< components' OnStart, OnUpdate and OnLateUpdate
        double routines = 0.0;    ///< routines resumed on time and at the end of the frame
        double timers = 0.0;      ///< the clock's timers
        /// Each module's time in each frame step, by the module's type.
        struct ModuleTime {
            std::type_index module;
            FramePhase phase;
            double seconds;
        };
        std::vector<ModuleTime> modules;
        /// Total of `module`'s phases (all modules' when `module` is null).
        double ModuleSeconds(const std::type_info* module) const;
        /// Total of every module in `phase`.
        double PhaseSeconds(FramePhase phase) const;
    };
    /// Turns step timing on or off (off by default; on costs a clock read per part).
    void SetStepTiming(bool on) { _timing = on; }
    /// What step timing measured so far.
    const StepTimings& Timings() const { return _timings; }
    /// Forgets what was measured.
    void ResetTimings() { _timings = StepTimings{}; }

    // --- Modules ----------------------------------------------------------------------------
    /// The world's module of type T, made (with this world) on first use.
    template <class T>
    T& GetModule() {
        auto it = _moduleIndex.find(std::type_index(typeid(T)));
        if (it != _moduleIndex.end()) return static_cast<T&>(*it->second);
        auto module = std::make_unique<T>(*this);
        T& ref = *module;
        _moduleIndex.emplace(std::type_index(typeid(T)), module.get());
        _modules.push_back(std::move(module));
        return ref;
    }
    /// The world's module of type T, or nullptr when it was never made.
    template <class T>
    T* FindModule() const {
        auto it = _moduleIndex.find(std::type_index(typeid(T)));
        return it == _moduleIndex.end() ? nullptr : static_cast<T*>(it->second);
    }

    /// Every T in every loaded scene.
    template <class T>
    std::vector<T*> FindAll(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const auto& scene : _scenes) {
            auto found = scene->FindAll<T>(includeInactive);
            out.insert(out.end(), found.begin(), found.end());
        }
        return out;
    }
    /// The first T in any loaded scene, or nullptr.
    template <class T>
    T* FindFirst(bool includeInactive = false) const {
        for (const auto& scene : _scenes) {
            if (T* t = scene->FindFirst<T>(includeInactive)) return t;
        }
        return nullptr;
    }

private:
    friend class SceneObject;
    friend class Component;
    friend class Transform;
    friend class Scene;

    // Lifecycle of components, called by SceneObject and Component.
    void BringToLife(SceneObject& object);
    void PutToSleep(SceneObject& object);
    void CreateAndEnable(Component& component);
    void EnableComponent(Component& component);
    void DisableComponent(Component& component);
    void TearDown(SceneObject& object);
    void DestroyNow(SceneObject& object);
    void DestroyNow(Component& component);
    void ProcessDestruction();
    void RemoveFromUpdateList(Component& component);
    void CompactUpdateList();

    void RunStarts();
    void RunUpdates(bool late);
    void RunModules(FramePhase phase, float deltaSeconds);
    template <class F>
    void Guard(Component& component, const char* step, F&& call);

    Clock _clock;
    std::vector<std::unique_ptr<Scene>> _scenes;
    Scene* _activeScene = nullptr;
    Scene* _persistentScene = nullptr;
    std::vector<std::unique_ptr<WorldModule>> _modules;
    std::unordered_map<std::type_index, WorldModule*> _moduleIndex;
    std::vector<Component*> _updateList;
    bool _updateListHasGaps = false;
    int _iteratingUpdateList = 0;
    std::vector<std::shared_ptr<detail::ObjectAnchor>> _destroyQueue;
    std::vector<std::shared_ptr<detail::ObjectAnchor>> _destroyBatch;
    // Tells the modules that many objects may go at once, for as long as it lives (nests).
    struct Removals {
        explicit Removals(World& world);
        ~Removals();
        Removals(const Removals&) = delete;
        Removals& operator=(const Removals&) = delete;
        World& _world;
    };
    int _removalDepth = 0;
    float _fixedAccumulator = 0.0f;
    FramePhase _phase = FramePhase::Destruction;
    bool _timing = false;
    StepTimings _timings;
    void AddModuleTime(const WorldModule& module, FramePhase phase, double seconds);
};

}  // namespace engine
