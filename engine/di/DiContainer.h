#pragma once

// The game wires its objects with field injection into components the engine creates, in
// contexts that follow the scene hierarchy (application, scene, one object), with bindings
// that look components up in that hierarchy. The injection libraries packaged for C++ wire
// constructor arguments of plain classes at compile time and know nothing of scenes, so the
// container is ours.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/di/Binding.h"
#include "engine/di/BindingBuilder.h"
#include "engine/di/ContextHierarchy.h"
#include "engine/di/FactoryBuilder.h"
#include "engine/di/TypeName.h"

namespace engine {

class IInjectable;
class ITickable;
class Injector;

/// One dependency context: a list of bindings, each giving one object for one or more
/// types, and an optional parent context. A request looks in this container first, then in
/// its parent, and so on outwards; an outer container never sees inner bindings.
///
/// Life of a context: bindings are declared (by installers), the receivers are injected,
/// InstantiateNonLazy makes the objects that must exist from the start, Initialize runs the
/// initializable ones, Tick runs the tickable ones every frame, Dispose the disposable ones
/// at teardown; destroying the container destroys the objects it made, last made first.
/// The Composition module does all this for the contexts of scenes; a container can also be
/// used on its own.
class DiContainer {
public:
    /// A context inside `parent` (nullptr for the outermost), described by `name` in
    /// messages ("scene 'Level'").
    explicit DiContainer(DiContainer* parent = nullptr, std::string name = "container");
    /// Destroys the objects the container made, last made first (after Dispose, if any).
    ~DiContainer();
    DiContainer(const DiContainer&) = delete;
    DiContainer& operator=(const DiContainer&) = delete;

    // --- Context ---------------------------------------------------------------------------
    /// The enclosing context requests fall back to, or nullptr.
    DiContainer* Parent() const { return _parent; }
    /// What this context is, for messages.
    const std::string& Name() const { return _name; }
    /// Makes `scene` the hierarchy that From...ComponentInHierarchy bindings search.
    void SetHierarchy(Scene& scene) { _hierarchy.Set(scene); }
    /// Makes `root` and its descendants the hierarchy that bindings search.
    void SetHierarchy(SceneObject& root) { _hierarchy.Set(root); }
    /// The hierarchy bindings search.
    const ContextHierarchy& Hierarchy() const { return _hierarchy; }
    /// The world of the context's hierarchy, else the current world.
    World& GetWorld() const;

    // --- Bindings --------------------------------------------------------------------------
    /// Declares a binding answering requests for each of `Contracts` with one and the same
    /// object; continue with To / From... to say what provides it. A binding that lists
    /// IInitializable, IDisposable or ITickable takes that role.
    template <class... Contracts>
    BindingBuilder<Contracts...> Bind() {
        static_assert(sizeof...(Contracts) > 0, "a binding is bound as at least one type");
        detail::Binding& binding = AddBinding({detail::Contract{typeid(Contracts), &TypeName<Contracts>()}...});
        return BindingBuilder<Contracts...>(binding, _name);
    }
    /// Declares factory class F (deriving TemplateFactory<T>), bound as itself; continue
    /// with FromTemplate.
    template <class T, class F>
    FactoryBuilder<T, F> BindFactory() {
        detail::Binding& binding = AddBinding({detail::Contract{typeid(F), &TypeName<F>()}});
        return FactoryBuilder<T, F>(binding, _name);
    }

    // --- Requests --------------------------------------------------------------------------
    /// The object bound for T here or in an enclosing context. Throws CompositionError when
    /// nothing is bound. Bindings restricted to some receivers do not answer.
    template <class T>
    T& Resolve() {
        return *static_cast<T*>(Find(typeid(T), TypeName<T>(), nullptr, true));
    }
    /// The object bound for T, or nullptr when nothing is bound (a binding that exists but
    /// cannot provide its object still throws CompositionError).
    template <class T>
    T* TryResolve() {
        return static_cast<T*>(Find(typeid(T), TypeName<T>(), nullptr, false));
    }
    /// Lets `target` fetch its dependencies from this context.
    void Inject(IInjectable& target);
    /// Clones `templateRoot` (see World::Instantiate) and injects the whole clone from this
    /// context before any of its creation steps; object contexts inside the clone get their
    /// own containers, initialised after the creation steps.
    SceneObject& Instantiate(const SceneObject& templateRoot, Transform* parent = nullptr);
    /// Clones and places the clone at a world position (world units) and rotation.
    SceneObject& Instantiate(const SceneObject& templateRoot, const Vector3& position, const Quaternion& rotation,
                             Transform* parent = nullptr);

    // --- Roles -----------------------------------------------------------------------------
    /// Makes, in binding order, the objects that must exist from the start: instances,
    /// components from the hierarchy, role bindings and bindings marked NonLazy. A binding
    /// that cannot provide its object throws CompositionError here.
    void InstantiateNonLazy();
    /// Runs Initialize of every binding that lists IInitializable, in binding order (once).
    void Initialize();
    /// Runs Tick of every binding that lists ITickable, in binding order.
    void Tick();
    /// Runs Dispose of every binding that lists IDisposable and whose object exists, in
    /// binding order (once). Afterwards nothing is ticked.
    void Dispose();
    /// True once Initialize has run.
    bool IsInitialized() const { return _initialized; }
    /// True once Dispose has run.
    bool IsDisposed() const { return _disposed; }

private:
    friend class Injector;

    detail::Binding& AddBinding(std::vector<detail::Contract> contracts);
    // The object bound for `type`, cast to it; walks outwards. Null when nothing is bound
    // and the request is optional.
    void* Find(std::type_index type, const std::string& typeName, const Injector* receiver, bool required);
    void* Provide(detail::Binding& binding);
    void* ProvideAs(detail::Binding& binding, const std::type_info& type);
    template <class F>
    void RunRole(const char* step, const detail::Binding& binding, F&& call) const;
    // `instantiate(hook)` clones through the world, calling `hook` on the fresh clone.
    template <class F>
    SceneObject& InstantiateComposed(F&& instantiate);

    struct IndexEntry {
        std::size_t binding;   // index in _bindings
        std::size_t contract;  // index in that binding's contracts
    };

    DiContainer* _parent;
    std::string _name;
    ContextHierarchy _hierarchy;
    std::vector<std::unique_ptr<detail::Binding>> _bindings;
    std::unordered_map<std::type_index, std::vector<IndexEntry>> _index;
    std::vector<std::shared_ptr<void>> _owned;  // objects made here, in the order made
    std::vector<std::pair<ITickable*, const detail::Binding*>> _tickables;
    bool _tickablesReady = false;
    bool _initialized = false;
    bool _disposed = false;
};

}  // namespace engine
