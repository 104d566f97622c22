#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/WorldModule.h"
#include "engine/di/DiContainer.h"
#include "engine/di/ObjectContext.h"
#include "engine/di/ProjectContext.h"
#include "engine/di/SceneContext.h"

namespace engine {

class Template;

/// The world module that composes scenes (World::GetModule<Composition>()). For a scene
/// that holds a SceneContext, World::AwakeScene goes through these steps:
///
/// 1. Before anything of the scene, once per world: the application-wide context. The
///    project template is instantiated into the persistent scene, its installers run, its
///    components are injected, its non-lazy objects are made (with their on-instantiated
///    callbacks), its components run their creation steps, its initializables run.
/// 2. Still before any creation step of the scene: the scene container (inside the
///    application-wide one) and one container per ObjectContext (inside the nearest
///    enclosing object context, else the scene's) are built and their installers run; then
///    every injectable component is injected, from the container of its nearest enclosing
///    object context, else the scene's; then each context makes its non-lazy objects.
/// 3. The world runs the scene's creation steps.
/// 4. The initializables of the scene context, then of each object context in hierarchy order.
///
/// When the scene unloads (before its components are torn down), the object contexts are
/// disposed, innermost and last first, then the scene context, and their containers are
/// destroyed. An object context is disposed likewise when its object is destroyed. Tickables
/// of every context are ticked in the frame's update step. Composition errors escape
/// World::AwakeScene as CompositionError; the scene's containers are gone by then, so the
/// scene can simply be unloaded. Scenes without a SceneContext are left alone.
class Composition final : public WorldModule {
public:
    /// The module of `world`; made by World::GetModule.
    explicit Composition(World& world);
    /// Destroys the containers still standing; the application-wide one last, undisposed.
    ~Composition() override;

    // --- Application-wide context -------------------------------------------------------
    /// Names the template (holding a ProjectContext and its installers) the application-wide
    /// context is built from. Must be set before that context is built; without one the
    /// application-wide context is empty. The template must outlive the module.
    void SetProjectTemplate(const Template& projectTemplate);
    /// The application-wide container, or nullptr until it is built.
    DiContainer* ProjectContainer() const { return _project.get(); }
    /// The application-wide container, built now (step 1 above) if it does not exist yet.
    DiContainer& EnsureProjectContainer();

    // --- Scene contexts -----------------------------------------------------------------
    /// The container of a scene's SceneContext while the scene is loaded, else nullptr.
    DiContainer* SceneContainer(const Scene& scene) const;

    // --- World events -------------------------------------------------------------------
    /// Ticks every context's tickables in the update step.
    void OnPhase(FramePhase phase, float deltaSeconds) override;
    /// Builds the contexts and injects the scene (steps 1 and 2).
    void OnSceneBuilt(Scene& scene) override;
    /// Runs the scene's and its object contexts' initializables (step 4).
    void OnSceneAwake(Scene& scene) override;
    /// Disposes and destroys the scene's contexts.
    void OnSceneUnloading(Scene& scene) override;
    /// Disposes and destroys the object contexts of a destroyed hierarchy.
    void OnObjectDestroying(SceneObject& object) override;

private:
    friend class DiContainer;

    struct ObjectContextEntry {
        Ref<ObjectContext> context;
        std::unique_ptr<DiContainer> container;
    };
    // Everything composed into one scene.
    struct SceneRecord {
        Scene* scene = nullptr;
        Ref<SceneContext> context;
        std::unique_ptr<DiContainer> container;           // null when the scene has no SceneContext
        std::vector<ObjectContextEntry> objectContexts;   // in hierarchy order
    };

    // Used by DiContainer::Instantiate: composes a fresh clone (step 2 for its hierarchy)
    // and returns its new object contexts, to be initialised after its creation steps.
    std::vector<DiContainer*> ComposeClone(SceneObject& clone, DiContainer& container);
    void InitializeContexts(const std::vector<DiContainer*>& contexts);

    void BuildObjectContexts(SceneObject& object, DiContainer& enclosing, SceneRecord& record,
                             std::vector<DiContainer*>& made);
    void InjectHierarchy(SceneObject& object, DiContainer& enclosing);
    SceneRecord* FindRecord(const Scene* scene) const;
    SceneRecord& RecordFor(Scene& scene);
    void DisposeObjectContexts(SceneRecord& record, const std::vector<std::size_t>& indices);
    void DropObjectContexts(SceneRecord& record, const std::vector<std::size_t>& indices);
    void DropRecord(SceneRecord& record, bool dispose);
    void Retire(std::unique_ptr<DiContainer> container);
    // While a container's own operation runs (a tick, an initialisation) it must not be
    // destroyed, even if that operation unloads its scene: retiring is deferred till then.
    void EnterBusy() { ++_busy; }
    void LeaveBusy();

    const Template* _projectTemplate = nullptr;
    std::unique_ptr<DiContainer> _project;
    Ref<ProjectContext> _projectContext;
    std::vector<std::unique_ptr<SceneRecord>> _records;
    std::size_t _objectContextCount = 0;
    std::vector<DiContainer*> _live;                      // every container in the order built: the tick order
    std::vector<std::unique_ptr<DiContainer>> _retired;   // dropped while busy; destroyed after
    int _busy = 0;
    bool _liveHasGaps = false;
};

}  // namespace engine
