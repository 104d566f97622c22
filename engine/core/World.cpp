/*
 * Runs a game world: keeps its scenes, brings objects to life, drives a frame through its phases,
 * and destroys what was queued. Creation and enabling pass from BringToLife through
 * CreateAndEnable to EnableComponent, which puts frame-loop components on one shared update list.
 * That list may change while it is being walked, so removals leave null gaps and compaction waits
 * until no pass is running. Destroy only queues an anchor, and the last part of Step tears the
 * target down and frees it. Component steps and module phases run behind exception handlers, so a
 * failure is logged and the frame goes on.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>
#include <exception>
#include <stdexcept>
#include <string>

#include "engine/core/Keyboard.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

World* g_currentWorld = nullptr;
// Kept in construction order, so the back is the newest world still alive; the destructor relies
// on this when it picks the next current world.
std::vector<World*>& LiveWorlds() {
    static std::vector<World*> worlds;
    return worlds;
}

// Most physics steps one frame may run; a long stall drops time instead of spiralling.
constexpr int MaxFixedStepsPerFrame = 8;

// Rethrows the stored exception because that is the way to get its type back: a std::exception can
// give its text, anything else gets a generic line.
void LogFailure(const std::string& where, const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& ex) {
        Log::Error(where + " failed: " + ex.what());
    } catch (...) {
        Log::Error(where + " failed with a non-standard exception");
    }
}

std::string ReadableTypeName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, so it must go back through free, which accepts
    // null after a failure. The name is copied into a std::string before that.
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : type.name();
    std::free(demangled);
    return name;
}

}  // namespace

World::World() {
    LiveWorlds().push_back(this);
    g_currentWorld = this;
    _clock.MakeCurrent();
    _updateList.reserve(256);
}

// UnloadAllScenes passes over the persistent scene; the loop after it takes that one, and also
// scenes created by destroy steps in the meantime.
World::~World() {
    // Components' destroy steps may still use modules, so scenes go first; the surviving
    // objects go last, since the scenes' destroy steps may still reach them.
    UnloadAllScenes();
    while (!_scenes.empty()) UnloadScene(*_scenes.back());
    while (!_modules.empty()) _modules.pop_back();
    auto& live = LiveWorlds();
    live.erase(std::find(live.begin(), live.end(), this));
    // Worlds may end in any order: the newest one still alive becomes current.
    if (g_currentWorld == this) g_currentWorld = live.empty() ? nullptr : live.back();
}

World& World::Current() {
    if (g_currentWorld == nullptr) throw std::logic_error("no world is running");
    return *g_currentWorld;
}

bool World::HasCurrent() { return g_currentWorld != nullptr; }

// --- Scenes ---------------------------------------------------------------------------------

Scene& World::CreateScene(std::string name, int buildIndex) {
    _scenes.push_back(std::make_unique<Scene>(*this, std::move(name), buildIndex));
    Scene& scene = *_scenes.back();
    // The first scene created becomes the active one. The persistent scene is not built through
    // here, so it cannot become active this way.
    if (_activeScene == nullptr) _activeScene = &scene;
    return scene;
}

void World::AwakeScene(Scene& scene) {
    if (scene._awake) return;
    for (std::size_t i = 0; i < _modules.size(); ++i) _modules[i]->OnSceneBuilt(scene);
    // Set before the roots are visited, so that objects added by a creation step land in a scene
    // that already counts as awake. It also makes a second call return at the top.
    scene._awake = true;
    // A creation step may add roots (they come to life as they are added) or move its own
    // root elsewhere, so walk a snapshot and skip what left the scene or died meanwhile.
    std::vector<std::shared_ptr<detail::ObjectAnchor>> roots;
    roots.reserve(scene._roots.Size());
    for (const auto& root : scene._roots.Items()) roots.push_back(root->Anchor());
    for (const auto& anchor : roots) {
        auto* root = static_cast<SceneObject*>(anchor->target);
        // A null target means the object died; the other two tests skip a root that moved to
        // another scene or was put under a parent.
        if (root == nullptr || root->_scene != &scene || root->_parent != nullptr) continue;
        if (root->ActiveInHierarchy()) BringToLife(*root);
    }
    for (std::size_t i = 0; i < _modules.size(); ++i) _modules[i]->OnSceneAwake(scene);
}

// Brackets a batch of removals for the modules. The depth counter lets batches nest: if a destroy
// step inside ProcessDestruction unloads a scene, the depth goes 1, 2, 1, 0 and the modules get
// one begin and one end.
World::Removals::Removals(World& world) : _world(world) {
    if (_world._removalDepth++ > 0) return;
    for (std::size_t i = 0; i < _world._modules.size(); ++i) _world._modules[i]->OnRemovalsBegin();
}

World::Removals::~Removals() {
    if (--_world._removalDepth > 0) return;
    for (std::size_t i = 0; i < _world._modules.size(); ++i) _world._modules[i]->OnRemovalsEnd();
}

void World::UnloadScene(Scene& scene) {
    const Removals removals(*this);
    for (std::size_t i = 0; i < _modules.size(); ++i) _modules[i]->OnSceneUnloading(scene);
    // Roots are torn down while still in the list, last one first, and the loop runs until the
    // list is empty, so roots added by destroy steps are taken too.
    while (!scene._roots.Empty()) {
        SceneObject& root = scene._roots.Back();
        TearDown(root);
        // The root may have moved scenes during its own teardown: it goes only if still here.
        scene._roots.Take(root).reset();
    }
    CompactUpdateList();
    if (_persistentScene == &scene) _persistentScene = nullptr;
    auto it = std::find_if(_scenes.begin(), _scenes.end(), [&scene](const auto& s) { return s.get() == &scene; });
    if (it == _scenes.end()) return;
    // Holds the scene beyond its removal from the list, so the address comparison below is still
    // made against a living object. Being declared after `removals`, it is released first, and the
    // modules hear of the end of removals once the scene is gone.
    std::unique_ptr<Scene> keep = std::move(*it);
    _scenes.erase(it);
    if (_activeScene == &scene) {
        _activeScene = nullptr;
        // The first remaining ordinary scene takes over. If there is none, the active scene stays
        // null and ActiveScene throws until one is created or set.
        for (const auto& s : _scenes) {
            if (s.get() != _persistentScene) {
                _activeScene = s.get();
                break;
            }
        }
    }
}

void World::UnloadAllScenes() {
    for (std::size_t i = _scenes.size(); i-- > 0;) {
        // The bound is checked again because unloading one scene may unload others. With three
        // scenes, if unloading index 2 also removes index 1, one is left: index 1 is skipped and
        // index 0 is still unloaded.
        if (i < _scenes.size() && _scenes[i].get() != _persistentScene) UnloadScene(*_scenes[i]);
    }
}

Scene& World::ActiveScene() const {
    if (_activeScene == nullptr) throw std::logic_error("no scene is loaded");
    return *_activeScene;
}

void World::SetActiveScene(Scene& scene) {
    if (&scene == _persistentScene) throw std::logic_error("the scene of surviving objects cannot be the active scene");
    _activeScene = &scene;
}

// Created on first use and marked awake at once, so objects moved in can come to life immediately.
// For the same reason AwakeScene returns early for it and sends no built or awake notice.
Scene& World::PersistentScene() {
    if (_persistentScene == nullptr) {
        _scenes.push_back(std::make_unique<Scene>(*this, "Persistent", -1));
        _persistentScene = _scenes.back().get();
        _persistentScene->_awake = true;
    }
    return *_persistentScene;
}

void World::KeepAcrossScenes(SceneObject& object) {
    SceneObject& root = object.GetTransform().Root().Owner();
    Scene& persistent = PersistentScene();
    if (root._scene == &persistent) return;
    if (root._scene == nullptr) throw std::logic_error("'" + root.Path() + "' is not in a scene");
    // Read before the move: afterwards the root belongs to an awake scene, and one that still
    // needs its creation steps could no longer be told apart.
    const bool wasLive = root.IsLive();
    std::unique_ptr<SceneObject> owned;
    root._scene->DetachRoot(root, owned);
    persistent.SetSceneRecursive(root);
    persistent._roots.PushBack(std::move(owned));
    // Taken out of a scene still being built: the surviving objects' scene is always awake.
    if (!wasLive && root.ActiveInHierarchy()) BringToLife(root);
}

// --- Objects --------------------------------------------------------------------------------

SceneObject& World::Instantiate(const SceneObject& original, Transform* parent, const BeforeCreate& beforeCreate) {
    // The clone is linked into its scene and parent first, then handed to `beforeCreate`, and only
    // then brought to life, so creation steps see the final setup. In a scene that is not awake
    // yet, creation is left to AwakeScene. `ref` stays valid because moving the unique_ptr does
    // not move the object.
    std::unique_ptr<SceneObject> clone = original.Clone();
    SceneObject& ref = *clone;
    Scene* scene = parent != nullptr ? parent->Owner().GetScene() : &ActiveScene();
    if (scene == nullptr) throw std::logic_error("cannot instantiate under the detached object '" + parent->Owner().Path() + "'");
    scene->SetSceneRecursive(ref);
    if (parent != nullptr) {
        ref._parent = &parent->Owner();
        // The clone's world placement now depends on its new parent, so cached world values must
        // be marked stale.
        ref._transform.Invalidate();
        parent->Owner()._children.PushBack(std::move(clone));
    } else {
        scene->_roots.PushBack(std::move(clone));
    }
    if (beforeCreate) beforeCreate(ref);
    if (ref.IsLive() && ref.ActiveInHierarchy()) BringToLife(ref);
    return ref;
}

SceneObject& World::InstantiateIn(Scene& scene, const SceneObject& original, const BeforeCreate& beforeCreate) {
    std::unique_ptr<SceneObject> clone = original.Clone();
    SceneObject& ref = *clone;
    scene.SetSceneRecursive(ref);
    scene._roots.PushBack(std::move(clone));
    if (beforeCreate) beforeCreate(ref);
    if (ref.IsLive() && ref.ActiveInHierarchy()) BringToLife(ref);
    return ref;
}

SceneObject& World::Instantiate(const SceneObject& original, const Vector3& position, const Quaternion& rotation,
                                Transform* parent, const BeforeCreate& beforeCreate) {
    // Place before the creation steps run, as if the object had been authored there.
    auto place = [&](SceneObject& clone) {
        // The parent link already exists here, so the world placement is resolved against the
        // right parent. The caller's own callback runs afterwards and may still change it.
        clone.GetTransform().SetPositionAndRotation(position, rotation);
        if (beforeCreate) beforeCreate(clone);
    };
    return Instantiate(original, parent, place);
}

void World::Destroy(SceneObject& object) {
    // The flag keeps an object from being queued twice. Until the queue is processed the object
    // stays in its scene and keeps running.
    if (object._pendingDestroy) return;
    object._pendingDestroy = true;
    _destroyQueue.push_back(object.Anchor());
}

void World::Destroy(SceneObject& object, float delaySeconds) {
    if (delaySeconds <= 0.0f) {
        Destroy(object);
        return;
    }
    // Captures the anchor rather than the object, since the object may be gone before the delay
    // ends; its target is then null and the timer does nothing.
    _clock.Timers().Schedule(delaySeconds, [this, anchor = object.Anchor()] {
        if (anchor->target != nullptr) Destroy(*static_cast<SceneObject*>(anchor->target));
    });
}

void World::DestroyBeforeAwake(SceneObject& object) {
    if (object.IsLive()) {
        throw std::logic_error("'" + object.Path() + "' is in a scene that has come to life; destroy it with Destroy");
    }
    // Deletes immediately instead of queuing, so references to the object are invalid on return.
    DestroyNow(object);
}

void World::Destroy(Component& component) {
    if (component._pendingDestroy) return;
    component._pendingDestroy = true;
    _destroyQueue.push_back(component.Anchor());
}

// --- Lifecycle ------------------------------------------------------------------------------

template <class F>
void World::Guard(Component& component, const char* step, F&& call) {
    // Keeps one component's exception from stopping the rest. Callers set their state flags before
    // the call, so a failed step is not retried: a component whose OnCreate throws still counts as
    // created and goes on to be enabled.
    try {
        call();
    } catch (...) {
        LogFailure(component.Describe() + " " + step, std::current_exception());
    }
}

// Works depth first, parents before children. A component is created and enabled before the next
// one on the same object is created, so the second one's OnCreate already finds the first enabled.
void World::BringToLife(SceneObject& object) {
    if (!object.ActiveInHierarchy()) return;
    // Index loops throughout: a creation step may add components or children.
    for (std::size_t i = 0; i < object._components.size(); ++i) {
        if (!object.ActiveInHierarchy()) return;  // a step deactivated it again
        CreateAndEnable(*object._components[i]);
    }
    for (std::size_t i = 0; i < object._children.Size(); ++i) {
        SceneObject& child = object._children[i];
        if (child._activeSelf) BringToLife(child);
    }
}

void World::CreateAndEnable(Component& component) {
    if (component._pendingDestroy || component._destroyed) return;
    if (!component._created) {
        component._created = true;
        Guard(component, "OnCreate", [&] { component.OnCreate(); });
    }
    // `_enabled` is the wish, `_isEnabledState` what has been carried out. Checked after OnCreate,
    // which may have switched the component off or deactivated its object.
    if (component._enabled && !component._isEnabledState && component.Owner().ActiveInHierarchy()) {
        EnableComponent(component);
    }
}

void World::EnableComponent(Component& component) {
    if (component._isEnabledState || component._destroyed) return;
    // State and list slot are set before OnEnable, so a component that disables itself inside that
    // step is undone properly. Its slot lies beyond the count taken by a running pass, so that
    // pass does not visit it.
    component._isEnabledState = true;
    if (component._updateSlot < 0 && component.InFrameLoop()) {
        component._updateSlot = static_cast<int>(_updateList.size());
        _updateList.push_back(&component);
    }
    Guard(component, "OnEnable", [&] { component.OnEnable(); });
}

void World::DisableComponent(Component& component) {
    if (!component._isEnabledState) return;
    component._isEnabledState = false;
    RemoveFromUpdateList(component);
    Guard(component, "OnDisable", [&] { component.OnDisable(); });
}

void World::PutToSleep(SceneObject& object) {
    for (std::size_t i = 0; i < object._components.size(); ++i) {
        Component& c = *object._components[i];
        c.StopAllRoutines();  // deactivating an object ends its components' routines
        DisableComponent(c);
    }
    for (std::size_t i = 0; i < object._children.Size(); ++i) {
        SceneObject& child = object._children[i];
        // Children switched off themselves were asleep already. Their own flags are left alone, so
        // BringToLife later wakes the same set again.
        if (child._activeSelf) PutToSleep(child);
    }
}

// Runs the destroy steps but frees nothing; the caller unlinks and releases the object. Modules
// are told before its components are disabled. A component that was never created gets no
// OnDestroy, and inactive children are torn down too.
void World::TearDown(SceneObject& object) {
    for (std::size_t i = 0; i < _modules.size(); ++i) _modules[i]->OnObjectDestroying(object);
    object._pendingDestroy = true;
    for (std::size_t i = 0; i < object._components.size(); ++i) {
        Component& c = *object._components[i];
        c.StopAllRoutines();
        DisableComponent(c);
        if (c._created && !c._destroyed) {
            c._destroyed = true;
            Guard(c, "OnDestroy", [&] { c.OnDestroy(); });
        }
    }
    for (std::size_t i = 0; i < object._children.Size(); ++i) TearDown(object._children[i]);
}

void World::DestroyNow(SceneObject& object) {
    TearDown(object);
    std::unique_ptr<SceneObject> owned;
    // The parent is read after TearDown, because a destroy step may have moved the object and it
    // must be taken from where it is now.
    if (SceneObject* parent = object._parent) {
        // By its slot: siblings destroyed in one frame leave in linear time, in order.
        owned = parent->_children.Take(object);
    } else if (object._scene != nullptr) {
        object._scene->DetachRoot(object, owned);
    }
    owned.reset();
}

void World::DestroyNow(Component& component) {
    component.StopAllRoutines();
    DisableComponent(component);
    if (component._created && !component._destroyed) {
        component._destroyed = true;
        Guard(component, "OnDestroy", [&] { component.OnDestroy(); });
    }
    auto& list = component._owner->_components;
    auto it = std::find_if(list.begin(), list.end(), [&component](const auto& c) { return c.get() == &component; });
    if (it != list.end()) list.erase(it);
}

void World::ProcessDestruction() {
    if (_destroyQueue.empty()) {
        // Components disabled during the frame leave gaps even when nothing was destroyed.
        CompactUpdateList();
        return;
    }
    const Removals removals(*this);
    // Destroy steps may destroy more: keep going until nothing is left.
    while (!_destroyQueue.empty()) {
        // Swapping lets destroy steps queue more without disturbing the loop. If destroying A
        // queues B, the first round handles A and the next one B. Clearing the batch keeps its
        // capacity for reuse.
        _destroyBatch.swap(_destroyQueue);
        for (auto& anchor : _destroyBatch) {
            Object* target = anchor->target;
            if (target == nullptr) continue;  // went with an ancestor already
            if (auto* object = dynamic_cast<SceneObject*>(target)) {
                DestroyNow(*object);
            } else if (auto* component = dynamic_cast<Component*>(target)) {
                DestroyNow(*component);
            }
        }
        _destroyBatch.clear();
    }
    CompactUpdateList();
}

void World::RemoveFromUpdateList(Component& component) {
    if (component._updateSlot < 0) return;
    // Nulled in place, not erased, so a pass walking the list by index neither skips nor repeats a
    // neighbour.
    _updateList[static_cast<std::size_t>(component._updateSlot)] = nullptr;
    component._updateSlot = -1;
    // Compacted once per batch (after updates, destruction and unloading), not per removal:
    // a scene of thousands unloads in linear time.
    _updateListHasGaps = true;
}

void World::CompactUpdateList() {
    if (!_updateListHasGaps || _iteratingUpdateList > 0) return;
    // Closes the gaps while keeping the order. From A, null, B, C the components get slots 0, 1, 2
    // and the list shrinks to three. During a pass this would shift entries under its index, hence
    // the early return.
    std::size_t out = 0;
    for (std::size_t i = 0; i < _updateList.size(); ++i) {
        Component* c = _updateList[i];
        if (c == nullptr) continue;
        c->_updateSlot = static_cast<int>(out);
        _updateList[out++] = c;
    }
    _updateList.resize(out);
    _updateListHasGaps = false;
}

// --- Frame loop -----------------------------------------------------------------------------

void World::RunStarts() {
    ++_iteratingUpdateList;
    const std::size_t count = _updateList.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = _updateList[i];
        if (c == nullptr || c->_started || !c->_isEnabledState) continue;
        // Set before the call and not cleared on disabling, so OnStart runs once even if it throws
        // or the component is enabled again later.
        c->_started = true;
        Guard(*c, "OnStart", [c] { c->OnStart(); });
    }
    --_iteratingUpdateList;
}

void World::RunUpdates(bool late) {
    ++_iteratingUpdateList;
    // Components enabled during this pass wait for the next frame.
    const std::size_t count = _updateList.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = _updateList[i];
        // A component enabled by another's OnStart is already in the list but not started, so it
        // is passed over until the next frame's RunStarts.
        if (c == nullptr || !c->_started || !c->_isEnabledState) continue;
        if (late) {
            Guard(*c, "OnLateUpdate", [c] { c->OnLateUpdate(); });
        } else {
            Guard(*c, "OnUpdate", [c] { c->OnUpdate(); });
        }
    }
    --_iteratingUpdateList;
    CompactUpdateList();
}

double World::StepTimings::ModuleSeconds(const std::type_info* module) const {
    double total = 0.0;
    for (const ModuleTime& m : modules) {
        // A null `module` adds up all modules; testing it first keeps the null pointer from being
        // dereferenced.
        if (module == nullptr || m.module == std::type_index(*module)) total += m.seconds;
    }
    return total;
}

double World::StepTimings::PhaseSeconds(FramePhase phase) const {
    double total = 0.0;
    for (const ModuleTime& m : modules) {
        if (m.phase == phase) total += m.seconds;
    }
    return total;
}

// Keeps one entry per module type and phase. Three fixed steps in a frame add to the same entry,
// and two modules of the same type share one.
void World::AddModuleTime(const WorldModule& module, FramePhase phase, double seconds) {
    const std::type_index type(typeid(module));
    for (StepTimings::ModuleTime& m : _timings.modules) {
        if (m.module == type && m.phase == phase) {
            m.seconds += seconds;
            return;
        }
    }
    _timings.modules.push_back({type, phase, seconds});
}

namespace {
using TimingClock = std::chrono::steady_clock;
double SecondsSince(TimingClock::time_point start) {
    return std::chrono::duration<double>(TimingClock::now() - start).count();
}
}  // namespace

void World::RunModules(FramePhase phase, float deltaSeconds) {
    _phase = phase;
    for (std::size_t i = 0; i < _modules.size(); ++i) {
        // The handler sits inside the loop, so the modules after a failing one still run. A phase
        // that throws adds no time to the timings.
        try {
            if (_timing) {
                const auto start = TimingClock::now();
                _modules[i]->OnPhase(phase, deltaSeconds);
                AddModuleTime(*_modules[i], phase, SecondsSince(start));
                continue;
            }
            _modules[i]->OnPhase(phase, deltaSeconds);
        } catch (...) {
            const WorldModule& module = *_modules[i];
            LogFailure("engine module " + ReadableTypeName(typeid(module)), std::current_exception());
        }
    }
}

void World::Step(float realDeltaSeconds) {
    // Another world may have been created or stepped since the last frame, so this one makes
    // itself and its clock current again.
    _clock.MakeCurrent();
    g_currentWorld = this;
    _clock.BeginFrame(realDeltaSeconds);
    Keyboard::BeginFrame();
    const float dt = _clock.DeltaTime();

    RunModules(FramePhase::Input, dt);

    _fixedAccumulator += dt;
    int steps = 0;
    // Time short of a full step carries over: with a step of 0.02 s, 0.05 s would run two steps
    // and leave 0.01 s. The small tolerance lets a sum that rounding left just under a full step
    // still count.
    while (_fixedAccumulator + 1e-6f >= Clock::FixedDeltaTime && steps < MaxFixedStepsPerFrame) {
        RunModules(FramePhase::FixedStep, Clock::FixedDeltaTime);
        _fixedAccumulator -= Clock::FixedDeltaTime;
        ++steps;
    }
    // At the limit the backlog is dropped. With a step of 0.02 s, 1 s of backlog would run 8
    // steps, 0.16 s, and discard the other 0.84 s.
    if (steps == MaxFixedStepsPerFrame) _fixedAccumulator = 0.0f;

    // With step timing on, each part's wall time is added to its total.
    auto part = [this](double StepTimings::*total, auto&& run) {
        if (!_timing) {
            run();
            return;
        }
        const auto start = TimingClock::now();
        run();
        _timings.*total += SecondsSince(start);
    };
    if (_timing) ++_timings.frames;

    _phase = FramePhase::Update;
    // Starts come before updates, so a component gets its OnStart and its first OnUpdate in the
    // same frame.
    part(&StepTimings::components, [this] {
        RunStarts();
        RunUpdates(false);
    });
    RunModules(FramePhase::Update, dt);

    _phase = FramePhase::Routines;
    part(&StepTimings::routines, [this] { _clock.Routines().ResumeTimed(); });

    RunModules(FramePhase::Tweens, dt);
    // Delayed Destroy calls fire here, early enough for the queue to be emptied at the end of this
    // same step.
    part(&StepTimings::timers, [this] { _clock.Timers().Tick(); });

    RunModules(FramePhase::Animation, dt);

    _phase = FramePhase::LateUpdate;
    part(&StepTimings::components, [this] { RunUpdates(true); });
    RunModules(FramePhase::LateUpdate, dt);

    RunModules(FramePhase::Render, dt);

    _phase = FramePhase::EndOfFrame;
    part(&StepTimings::routines, [this] { _clock.Routines().ResumeEndOfFrame(); });

    _phase = FramePhase::Destruction;
    // Comes after rendering and the end-of-frame routines, so whatever they queue still goes this
    // frame. Anything the modules queue in the Destruction phase below waits for the next step.
    ProcessDestruction();
    RunModules(FramePhase::Destruction, dt);
}

void World::StepFrames(int frames, float realDeltaSeconds) {
    for (int i = 0; i < frames; ++i) Step(realDeltaSeconds);
}

}  // namespace engine
