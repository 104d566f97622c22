/*
 * Builds, injects, starts, ticks and drops the dependency containers behind the application-wide,
 * scene and object contexts. When a scene is built, its installers run, object contexts get
 * containers nested in the enclosing one, and injectable components are injected; initialising
 * waits until the scene is awake. ComposeClone does similar work for one cloned hierarchy and
 * returns the new containers uninitialised, ready for InitializeContexts. Scene records own the
 * scene and object containers, while _live holds bare pointers to containers for ticking, so a
 * container must leave through Retire to keep both in step. EnterBusy and LeaveBusy bracket calls
 * that may drop containers while these are in use.
 */
#include "engine/di/Composition.h"

#include <algorithm>
#include <exception>
#include <numeric>
#include <stdexcept>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/di/CompositionError.h"
#include "engine/di/IInjectable.h"

namespace engine {

namespace {

// Teardown goes on past a failing disposable: every context must still be dropped.
void DisposeLogged(DiContainer& container) {
    try {
        container.Dispose();
    } catch (const std::exception& ex) {
        Log::Error("disposing " + container.Name() + " failed: " + ex.what());
    } catch (...) {
        Log::Error("disposing " + container.Name() + " failed with a non-standard exception");
    }
}

// Gives 0 to count - 1 in rising order, so 3 gives 0, 1, 2 and 0 gives an empty list. The dispose
// and drop helpers walk such lists backwards and rely on that order.
std::vector<std::size_t> AllIndices(std::size_t count) {
    std::vector<std::size_t> indices(count);
    std::iota(indices.begin(), indices.end(), std::size_t{0});
    return indices;
}

}  // namespace

Composition::Composition(World& world) : WorldModule(world) {}

Composition::~Composition() {
    // Scenes unload before the world's modules go, so normally only the application-wide
    // context is left; it is never disposed.
    while (!_records.empty()) DropRecord(*_records.back(), false);
    // The context component may outlive this module, so its bare pointer is cleared before the
    // container goes.
    if (ProjectContext* context = _projectContext.Get()) context->_container = nullptr;
    // Goes after the records, because scene containers were made with this one as their parent.
    // Does nothing when no application-wide context was built.
    Retire(std::move(_project));
    for (auto& container : _retired) container.reset();
    _retired.clear();
}

// --- Application-wide context ---------------------------------------------------------------

void Composition::SetProjectTemplate(const Template& projectTemplate) {
    // The template is read only while the container is being built, so setting one later would
    // have no effect.
    if (_project) throw std::logic_error("the application-wide context is already built");
    // Only the address is kept: the template must still exist when EnsureProjectContainer first
    // runs.
    _projectTemplate = &projectTemplate;
}

DiContainer& Composition::EnsureProjectContainer() {
    if (_project) return *_project;
    // Set before any installer runs, so a nested call returns this container instead of starting a
    // second one.
    _project = std::make_unique<DiContainer>(nullptr, "project context");
    DiContainer& project = *_project;
    _live.push_back(&project);
    // Without a template there is no hierarchy to compose, so the container is initialised at
    // once.
    if (_projectTemplate == nullptr) {
        project.Initialize();
        return project;
    }

    World& world = GetWorld();
    // These locals sit outside the try so that the catch can tell how far composing got: a null
    // clone or record means there is nothing of that kind to undo.
    SceneObject* unfinished = nullptr;
    SceneRecord* record = nullptr;
    std::size_t firstObjectContext = 0;
    std::vector<DiContainer*> made;
    try {
        // The callback runs before any component of the clone is created, so injected members are
        // already filled in when the creation steps run.
        world.InstantiateIn(world.PersistentScene(), _projectTemplate->Root(), [&](SceneObject& clone) {
            unfinished = &clone;
            const std::vector<ProjectContext*> contexts = clone.GetComponentsInChildren<ProjectContext>(true);
            if (contexts.size() != 1) {
                throw CompositionError("the project template '" + clone.Name() + "' holds " +
                                       std::to_string(contexts.size()) + " ProjectContexts; it needs exactly one");
            }
            ProjectContext& context = *contexts.front();
            project.SetHierarchy(context.Owner());
            context._container = &project;
            _projectContext = &context;
            context.RunInstallers(project);
            record = &RecordFor(*clone.GetScene());
            // Marks where this clone's entries begin, since the persistent scene's record may
            // already hold others. With 2 entries before and 2 added, a failure drops indices 2
            // and 3 only.
            firstObjectContext = record->objectContexts.size();
            BuildObjectContexts(clone, project, *record, made);
            InjectHierarchy(clone, project);
            // The enclosing container makes its objects first, then the object contexts in the
            // order they were built, outer before inner.
            project.InstantiateNonLazy();
            for (DiContainer* container : made) container->InstantiateNonLazy();
        });
    } catch (...) {
        if (record != nullptr) {
            std::vector<std::size_t> added;
            for (std::size_t i = firstObjectContext; i < record->objectContexts.size(); ++i) added.push_back(i);
            DropObjectContexts(*record, added);
        }
        if (ProjectContext* context = _projectContext.Get()) context->_container = nullptr;
        _projectContext.Reset();
        // Leaves _project null, so the next call tries again from the start. The object containers
        // nested in it were dropped above.
        Retire(std::move(_project));
        if (unfinished != nullptr) world.Destroy(*unfinished);
        throw;
    }
    // Reached only after InstantiateIn has returned, so initialisables run once the whole clone is
    // composed.
    project.Initialize();
    InitializeContexts(made);
    return project;
}

// --- Scene contexts -------------------------------------------------------------------------

DiContainer* Composition::SceneContainer(const Scene& scene) const {
    SceneRecord* record = FindRecord(&scene);
    return record != nullptr ? record->container.get() : nullptr;
}

// Composes a scene before its components are created. A scene without a SceneContext, inactive
// ones included in the search, is left alone and does not cause the application-wide context to be
// built.
void Composition::OnSceneBuilt(Scene& scene) {
    SceneContext* first = scene.FindFirst<SceneContext>(true);
    if (first == nullptr) return;
    DiContainer& project = EnsureProjectContainer();

    SceneRecord& record = RecordFor(scene);
    try {
        SceneContext& context = *first;
        record.context = &context;
        record.container = std::make_unique<DiContainer>(&project, "scene '" + scene.Name() + "'");
        DiContainer& container = *record.container;
        _live.push_back(&container);
        container.SetHierarchy(scene);
        context._container = &container;
        context.RunInstallers(container);
        // Counted once the installers have trimmed the scene (a game scene holding every level
        // keeps one): what they took out is not walked again at every scene's start.
        const std::vector<SceneContext*> contexts = scene.FindAll<SceneContext>(true);
        if (contexts.size() > 1) {
            std::string where;
            for (const SceneContext* c : contexts) where += (where.empty() ? "'" : ", '") + c->Owner().Path() + "'";
            throw CompositionError("scene '" + scene.Name() + "' holds " + std::to_string(contexts.size()) +
                                   " SceneContexts (on " + where + "); a scene has at most one");
        }

        // Every context is in place before anyone is injected, so the order of objects in
        // the scene does not matter.
        std::vector<DiContainer*> made;
        const auto& roots = scene.RootObjects();
        // Both loops hold no iterator and read the size on each pass, because installers run
        // inside the first one.
        for (std::size_t i = 0; i < roots.size(); ++i) BuildObjectContexts(*roots[i], container, record, made);
        for (std::size_t i = 0; i < roots.size(); ++i) InjectHierarchy(*roots[i], container);
        container.InstantiateNonLazy();
        for (DiContainer* objectContainer : made) objectContainer->InstantiateNonLazy();
    } catch (...) {
        // Nothing was initialised, so nothing is disposed: the scene is simply not composed.
        DropRecord(record, false);
        // DropRecord has destroyed the record, so nothing here may touch it any more. The
        // application-wide container stays built.
        throw;
    }
}

void Composition::OnSceneAwake(Scene& scene) {
    SceneRecord* record = FindRecord(&scene);
    if (record == nullptr || !record->container) return;
    // Keeps a container that an initialisable drops alive until LeaveBusy, so the running call
    // does not return into a destroyed object.
    EnterBusy();
    try {
        record->container->Initialize();
        // The record is looked up again each time: an initializable may unload the scene.
        for (std::size_t i = 0;; ++i) {
            record = FindRecord(&scene);
            if (record == nullptr || i >= record->objectContexts.size()) break;
            record->objectContexts[i].container->Initialize();
        }
    } catch (...) {
        LeaveBusy();
        // Unlike a failing tick, a failing start reaches the caller, but only after the busy count
        // is balanced again.
        throw;
    }
    LeaveBusy();
}

void Composition::OnSceneUnloading(Scene& scene) {
    if (SceneRecord* record = FindRecord(&scene)) DropRecord(*record, true);
}

void Composition::OnObjectDestroying(SceneObject& object) {
    // Quick way out for objects destroyed while no object context exists in any scene.
    if (_objectContextCount == 0) return;
    const ObjectContext* context = object.GetComponent<ObjectContext>();
    if (context == nullptr || context->_container == nullptr) return;
    SceneRecord* record = FindRecord(object.GetScene());
    if (record == nullptr) return;
    // This context and every one inside its hierarchy.
    std::vector<std::size_t> doomed;
    const Transform& root = object.GetTransform();
    for (std::size_t i = 0; i < record->objectContexts.size(); ++i) {
        const ObjectContext* inner = record->objectContexts[i].context.Get();
        if (inner != nullptr && inner->Owner().GetTransform().IsChildOf(root)) doomed.push_back(i);
    }
    // All are disposed before any is dropped, so every container in the group still exists while
    // the disposables run.
    DisposeObjectContexts(*record, doomed);
    DropObjectContexts(*record, doomed);
}

// --- Ticking --------------------------------------------------------------------------------

void Composition::OnPhase(FramePhase phase, float deltaSeconds) {
    (void)deltaSeconds;
    if (phase != FramePhase::Update) return;
    EnterBusy();
    // Index loop: a tickable may compose new contexts (appended) or drop some (nulled).
    for (std::size_t i = 0; i < _live.size(); ++i) {
        DiContainer* container = _live[i];
        // Skips gaps left by Retire, contexts composed but not yet initialised (a scene not
        // awake), and disposed ones.
        if (container == nullptr || !container->IsInitialized() || container->IsDisposed()) continue;
        try {
            container->Tick();
        } catch (const std::exception& ex) {
            // The name can still be read if the container was dropped during its own tick, because
            // Retire parks it while busy. Logging here lets the remaining containers tick.
            Log::Error("ticking " + container->Name() + " failed: " + ex.what());
        } catch (...) {
            Log::Error("ticking " + container->Name() + " failed with a non-standard exception");
        }
    }
    LeaveBusy();
}

// --- Composing hierarchies ------------------------------------------------------------------

std::vector<DiContainer*> Composition::ComposeClone(SceneObject& clone, DiContainer& container) {
    std::vector<DiContainer*> made;
    Scene* scene = clone.GetScene();
    if (scene == nullptr) throw std::logic_error("'" + clone.Path() + "' was instantiated outside any scene");
    SceneRecord& record = RecordFor(*scene);
    const std::size_t first = record.objectContexts.size();
    try {
        BuildObjectContexts(clone, container, record, made);
        InjectHierarchy(clone, container);
        for (DiContainer* objectContainer : made) objectContainer->InstantiateNonLazy();
    } catch (...) {
        std::vector<std::size_t> added;
        // New entries are appended, so with 3 entries before and 2 added, indices 3 and 4 are
        // undone and the older ones stay.
        for (std::size_t i = first; i < record.objectContexts.size(); ++i) added.push_back(i);
        DropObjectContexts(record, added);
        throw;
    }
    return made;
}

// Initialises in the given order. The search in _live compares addresses only, so a pointer to a
// container already destroyed is never followed.
void Composition::InitializeContexts(const std::vector<DiContainer*>& contexts) {
    EnterBusy();
    try {
        for (DiContainer* container : contexts) {
            // Skip contexts already dropped again (their object destroyed meanwhile).
            if (std::find(_live.begin(), _live.end(), container) != _live.end()) container->Initialize();
        }
    } catch (...) {
        LeaveBusy();
        throw;
    }
    LeaveBusy();
}

// Walks depth first, handing each child the nearest container above it. Only containers created
// here go into `made`, so one composed earlier is not instantiated or initialised again through
// that list.
void Composition::BuildObjectContexts(SceneObject& object, DiContainer& enclosing, SceneRecord& record,
                                      std::vector<DiContainer*>& made) {
    DiContainer* inner = &enclosing;
    if (ObjectContext* context = object.GetComponent<ObjectContext>()) {
        if (context->_container != nullptr) {
            inner = context->_container;  // composed already (a clone made into a scene still being built)
        } else {
            auto container = std::make_unique<DiContainer>(&enclosing, "object context on '" + object.Path() + "'");
            inner = container.get();
            inner->SetHierarchy(object);
            // Recorded before its installers run, so if one throws, the caller's cleanup finds
            // this container too. Moving the owner leaves `inner` valid, as the container itself
            // stays where it is.
            record.objectContexts.push_back(ObjectContextEntry{Ref<ObjectContext>(context), std::move(container)});
            ++_objectContextCount;
            _live.push_back(inner);
            context->_container = inner;
            made.push_back(inner);
            context->RunInstallers(*inner);
        }
    }
    const auto& children = object.Children();
    for (std::size_t i = 0; i < children.size(); ++i) BuildObjectContexts(*children[i], *inner, record, made);
}

void Composition::InjectHierarchy(SceneObject& object, DiContainer& enclosing) {
    DiContainer* container = &enclosing;
    // An object carrying a context has its own components injected from that context's container,
    // not just its children.
    if (const ObjectContext* context = object.GetComponent<ObjectContext>(); context != nullptr && context->_container) {
        container = context->_container;
    }
    const auto& components = object.Components();
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (auto* injectable = dynamic_cast<IInjectable*>(components[i].get())) container->Inject(*injectable);
    }
    const auto& children = object.Children();
    for (std::size_t i = 0; i < children.size(); ++i) InjectHierarchy(*children[i], *container);
}

// --- Records --------------------------------------------------------------------------------

Composition::SceneRecord* Composition::FindRecord(const Scene* scene) const {
    if (scene == nullptr) return nullptr;
    for (const auto& record : _records) {
        if (record->scene == scene) return record.get();
    }
    return nullptr;
}

Composition::SceneRecord& Composition::RecordFor(Scene& scene) {
    if (SceneRecord* record = FindRecord(&scene)) return *record;
    // Records are held by pointer, so a reference to one survives the list growing while other
    // scenes are added.
    _records.push_back(std::make_unique<SceneRecord>());
    _records.back()->scene = &scene;
    return *_records.back();
}

void Composition::DisposeObjectContexts(SceneRecord& record, const std::vector<std::size_t>& indices) {
    // Inner and later contexts first: they lean on the ones around them, not the reverse.
    for (std::size_t k = indices.size(); k-- > 0;) DisposeLogged(*record.objectContexts[indices[k]].container);
}

// Needs rising indices and erases from the back, so the remaining ones stay right. For 1 and 3,
// erasing 1 first would make 3 name the entry that was at 4.
void Composition::DropObjectContexts(SceneRecord& record, const std::vector<std::size_t>& indices) {
    for (std::size_t k = indices.size(); k-- > 0;) {
        const auto at = record.objectContexts.begin() + static_cast<std::ptrdiff_t>(indices[k]);
        if (ObjectContext* context = at->context.Get()) context->_container = nullptr;
        // Taken out before the erase, so the record and the count are already up to date when
        // destroying the container runs other destructors.
        std::unique_ptr<DiContainer> container = std::move(at->container);
        record.objectContexts.erase(at);
        --_objectContextCount;
        Retire(std::move(container));
    }
}

// Object containers go before the scene container they are nested in, both when disposing and when
// dropping. Without `dispose`, as after a failed composition, the disposables are not called.
void Composition::DropRecord(SceneRecord& record, bool dispose) {
    const std::vector<std::size_t> all = AllIndices(record.objectContexts.size());
    if (dispose) {
        DisposeObjectContexts(record, all);
        if (record.container) DisposeLogged(*record.container);
    }
    DropObjectContexts(record, all);
    if (SceneContext* context = record.context.Get()) context->_container = nullptr;
    Retire(std::move(record.container));
    // Looked up only now, since disposables run above and may have changed the list. The erase
    // destroys `record`, so callers must not use it afterwards.
    auto it = std::find_if(_records.begin(), _records.end(), [&record](const auto& r) { return r.get() == &record; });
    if (it != _records.end()) _records.erase(it);
}

void Composition::Retire(std::unique_ptr<DiContainer> container) {
    if (!container) return;
    auto it = std::find(_live.begin(), _live.end(), container.get());
    if (it != _live.end()) {
        // While busy, the slot is nulled instead of erased, so the index loop in OnPhase neither
        // skips nor repeats a container.
        if (_busy > 0) {
            *it = nullptr;
            _liveHasGaps = true;
        } else {
            _live.erase(it);
        }
    }
    if (_busy > 0) _retired.push_back(std::move(container));
    // Otherwise it goes here, destroying what it made.
}

void Composition::LeaveBusy() {
    // Only the outermost leave settles things: if a tick calls InitializeContexts, the count goes
    // 1, 2, 1 and nothing is freed until the tick loop itself ends.
    if (--_busy > 0) return;
    // Reset one by one to destroy them in the order they were retired, inner before enclosing, an
    // order that clearing the vector does not promise.
    for (auto& container : _retired) container.reset();
    _retired.clear();
    if (_liveHasGaps) {
        _live.erase(std::remove(_live.begin(), _live.end(), nullptr), _live.end());
        _liveHasGaps = false;
    }
}

}  // namespace engine
