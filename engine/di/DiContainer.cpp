/*
 * Answers requests for objects by type, making a binding's object on first need and keeping it for
 * later requests. Find looks for a matching binding from this container outward through its
 * parents, and Provide makes the object or returns the one it has; injecting a new object can lead
 * to further requests. InstantiateNonLazy makes the eager objects up front, then Initialize, Tick
 * and Dispose walk the bindings in the order they were added. Cloned templates are composed
 * through the Composition module before their creation steps run, and their new contexts are
 * initialised afterwards.
 */
#include "engine/di/DiContainer.h"

#include <exception>
#include <stdexcept>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/di/Composition.h"
#include "engine/di/CompositionError.h"
#include "engine/di/IDisposable.h"
#include "engine/di/IInitializable.h"
#include "engine/di/ITickable.h"
#include "engine/di/Injector.h"

namespace engine {

namespace {

// Names a binding by its contracts for error messages: two contracts A and B give "Bind<A, B>",
// followed by the receiver type when the binding has a condition.
std::string DescribeBinding(const detail::Binding& binding) {
    std::string out = "Bind<";
    for (std::size_t i = 0; i < binding.contracts.size(); ++i) {
        if (i > 0) out += ", ";
        out += *binding.contracts[i].name;
    }
    out += ">";
    if (binding.conditionName != nullptr) out += " (when injected into " + *binding.conditionName + ")";
    return out;
}

// "in scene 'Level'", or "in 'Enemy' and its children (object context on 'Enemy')".
std::string Where(const DiContainer& container) {
    // The container's name is added only when it differs from the hierarchy's description;
    // otherwise the message would say the same thing twice.
    const std::string hierarchy = container.Hierarchy().Describe();
    return hierarchy == container.Name() ? "in " + hierarchy : "in " + hierarchy + " (" + container.Name() + ")";
}

}  // namespace

namespace detail {

// Lists where the candidates sit so that a duplicate can be located: two matches read "found 2 (on
// 'A', 'B')". An object that is not a Component has no owner path and shows as "?".
void ThrowComponentCount(const DiContainer& container, const Binding& binding, const std::vector<const Object*>& found,
                         bool exactlyOne) {
    std::string message = exactlyOne ? "expected exactly one " : "expected at least one ";
    message += binding.Name() + " " + Where(container) + ", found ";
    if (found.empty()) {
        message += "none";
    } else {
        message += std::to_string(found.size()) + " (on ";
        for (std::size_t i = 0; i < found.size(); ++i) {
            if (i > 0) message += ", ";
            const auto* component = dynamic_cast<const Component*>(found[i]);
            message += component != nullptr ? "'" + component->Owner().Path() + "'" : std::string("?");
        }
        message += ")";
    }
    throw CompositionError(message + ", for " + DescribeBinding(binding));
}

void ThrowNoHierarchy(const DiContainer& container, const Binding& binding) {
    throw CompositionError(DescribeBinding(binding) + " in " + container.Name() +
                           " takes its object from the context's hierarchy, but the context has none");
}

void ThrowGetterReturnedNothing(const DiContainer& container, const Binding& binding) {
    throw CompositionError("the getter of " + DescribeBinding(binding) + " in " + container.Name() + " returned nothing");
}

void ThrowBadBinding(const std::string& context, const Binding& binding, const std::string& problem) {
    throw CompositionError(DescribeBinding(binding) + " in " + context + ": " + problem);
}

void ThrowBadBinding(const DiContainer& container, const Binding& binding, const std::string& problem) {
    ThrowBadBinding(container.Name(), binding, problem);
}

}  // namespace detail

DiContainer::DiContainer(DiContainer* parent, std::string name) : _parent(parent), _name(std::move(name)) {}

// Popping one by one fixes the destruction order, which the vector's own destructor leaves open.
// IDisposable roles are not run here; that takes an earlier call to Dispose.
DiContainer::~DiContainer() {
    // Last made first: later objects may hold on to earlier ones.
    while (!_owned.empty()) _owned.pop_back();
}

// Falls back to the current world when the hierarchy yields no scene, as when none was set or its
// root object has been destroyed.
World& DiContainer::GetWorld() const {
    if (Scene* scene = _hierarchy.GetScene()) return scene->GetWorld();
    return World::Current();
}

// --- Bindings -------------------------------------------------------------------------------

detail::Binding& DiContainer::AddBinding(std::vector<detail::Contract> contracts) {
    auto binding = std::make_unique<detail::Binding>();
    binding->contracts = std::move(contracts);
    const std::size_t index = _bindings.size();
    // Files the binding under each contract type, with the contract's position so that Find can
    // pick the right cast. A third binding with two contracts adds {2, 0} under its first type and
    // {2, 1} under its second.
    for (std::size_t i = 0; i < binding->contracts.size(); ++i) {
        const std::type_index type = binding->contracts[i].type;
        // The role flags depend on the contracts alone: a class that implements ITickable but is
        // not bound as ITickable does not get ticked by the container.
        binding->initializable = binding->initializable || type == std::type_index(typeid(IInitializable));
        binding->disposable = binding->disposable || type == std::type_index(typeid(IDisposable));
        binding->tickable = binding->tickable || type == std::type_index(typeid(ITickable));
        _index[type].push_back(IndexEntry{index, i});
    }
    _bindings.push_back(std::move(binding));
    // Makes the next Tick rebuild its list, so a tickable bound after start-up is picked up too. A
    // tick loop already running keeps its present list.
    _tickablesReady = false;
    return *_bindings.back();
}

// --- Requests -------------------------------------------------------------------------------

void* DiContainer::Find(std::type_index type, const std::string& typeName, const Injector* receiver, bool required) {
    // Without a receiver there is nothing to test a condition against, so a direct request sees
    // only unconditional bindings.
    const IInjectable* target = receiver != nullptr ? &receiver->Receiver() : nullptr;
    // The nearest container with a usable binding wins and hides those further out. A container
    // whose bindings for the type all have conditions that fail is passed over like one with no
    // entry.
    for (DiContainer* container = this; container != nullptr; container = container->_parent) {
        auto it = container->_index.find(type);
        if (it == container->_index.end()) continue;
        // A binding restricted to this receiver wins over a general one of the same context.
        const IndexEntry* restricted = nullptr;
        // Holds the last match only; that is enough, since a count above one throws before the
        // pointer is used.
        const IndexEntry* general = nullptr;
        int restrictedCount = 0;
        int generalCount = 0;
        for (const IndexEntry& entry : it->second) {
            const detail::Binding& binding = *container->_bindings[entry.binding];
            if (binding.condition == nullptr) {
                general = &entry;
                ++generalCount;
            } else if (target != nullptr && binding.condition(target)) {
                restricted = &entry;
                ++restrictedCount;
            }
        }
        // Duplicates count only within the winning group: one restricted and two general bindings
        // give a count of 1 and succeed, while the same two general ones alone give 2 and throw.
        const IndexEntry* chosen = restrictedCount > 0 ? restricted : general;
        const int count = restrictedCount > 0 ? restrictedCount : generalCount;
        if (chosen == nullptr) continue;
        if (count > 1) {
            throw CompositionError(typeName + " is bound " + std::to_string(count) + " times in " + container->_name +
                                   (receiver != nullptr ? " (needed by " + receiver->ReceiverName() + ")" : ""));
        }
        // Provided by the container that holds the binding, not the one asked, so an outer object
        // is built and injected from the outer context and shared by the contexts inside it.
        detail::Binding& binding = *container->_bindings[chosen->binding];
        void* concrete = container->Provide(binding);
        // The concrete address may differ from that of the requested base, so the contract's own
        // cast must turn it into the pointer the caller will read as that type.
        return binding.contracts[chosen->contract].cast(concrete);
    }
    if (!required) return nullptr;
    if (receiver != nullptr) {
        throw CompositionError("nothing bound for " + typeName + " (needed by " + receiver->ReceiverName() + ", in " +
                               _name + ")");
    }
    throw CompositionError("nothing bound for " + typeName + " (requested from " + _name + ")");
}

// Returns the binding's single object, running the provider only while none has been made.
void* DiContainer::Provide(detail::Binding& binding) {
    if (binding.made) {
        // An anchor exists only for objects tied to a scene object; once its target is gone the
        // stored pointer must not be handed out.
        if (binding.anchor && binding.anchor->target == nullptr) {
            throw CompositionError("the " + binding.Name() + " of " + DescribeBinding(binding) + " in " + _name +
                                   " has been destroyed");
        }
        return binding.instance;
    }
    if (!binding.provide) detail::ThrowBadBinding(_name, binding, "nothing says what provides it (To or From...)");
    // The flag covers the provider call alone, so this catches a provider that needs its own
    // result. A circle that closes during injection finds the binding already made and gets the
    // instance.
    if (binding.providing) {
        throw CompositionError("circular request: providing " + DescribeBinding(binding) + " in " + _name +
                               " needs that same binding");
    }
    binding.providing = true;
    detail::Provided provided;
    try {
        provided = binding.provide(*this, _hierarchy, binding);
    } catch (...) {
        // Cleared on failure as well, or a later attempt would be reported as circular instead of
        // running the provider again.
        binding.providing = false;
        throw;
    }
    binding.providing = false;
    // Recorded before injection, so that two objects made here may refer to each other.
    binding.instance = provided.instance;
    binding.made = true;
    if (provided.object != nullptr) binding.anchor = provided.object->Anchor();
    // Objects owned here that the provider itself requested were stored before this one, so the
    // destructor, working from the back, removes them after it.
    if (provided.owned) _owned.push_back(std::move(provided.owned));
    if (provided.injectable != nullptr) Inject(*provided.injectable);
    if (binding.onInstantiated) binding.onInstantiated(binding.instance);
    return binding.instance;
}

// For callers that hold a binding rather than a type request. The role loops pass a type whose
// flag came from the contracts, so a miss means a wrong call, not bad wiring, hence logic_error.
void* DiContainer::ProvideAs(detail::Binding& binding, const std::type_info& type) {
    void* concrete = Provide(binding);
    for (const detail::Contract& contract : binding.contracts) {
        if (contract.type == std::type_index(type)) return contract.cast(concrete);
    }
    throw std::logic_error(DescribeBinding(binding) + " is not bound as " + TypeName(type));
}

void DiContainer::Inject(IInjectable& target) {
    Injector injector(*this, target);
    target.Inject(injector);
}

template <class F>
SceneObject& DiContainer::InstantiateComposed(F&& instantiate) {
    // Both steps around the clone's creation are handled here: the hook composes it before its
    // creation steps, and its new contexts are initialised once it stands.
    World& world = GetWorld();
    Composition& composition = world.GetModule<Composition>();
    // What the hook fills in, reached through one pointer: a hook that small is held inside
    // the world's callback itself, so an enemy's bullet made through a factory allocates
    // nothing here beyond its own objects.
    struct Pending {
        Composition& composition;
        DiContainer& container;
        std::vector<DiContainer*> contexts;
        SceneObject* unfinished = nullptr;
    } pending{composition, *this, {}, nullptr};
    try {
        // The clone is noted before ComposeClone runs, so that if composing throws, the handler
        // below knows what to destroy. The hook points into this stack frame and must not be run
        // after instantiate returns.
        SceneObject& clone = instantiate(World::BeforeCreate([state = &pending](SceneObject& fresh) {
            state->unfinished = &fresh;
            state->contexts = state->composition.ComposeClone(fresh, state->container);
        }));
        // Alive now: a failing initialisation leaves it standing, like any other start-up error.
        pending.unfinished = nullptr;
        composition.InitializeContexts(pending.contexts);
        return clone;
    } catch (...) {
        // A clone that could not be composed never runs a step; take it away again.
        if (pending.unfinished != nullptr) world.Destroy(*pending.unfinished);
        throw;
    }
}

// The overloads differ only in how the world places the clone; composing and cleaning up are
// shared.
SceneObject& DiContainer::Instantiate(const SceneObject& templateRoot, Transform* parent) {
    return InstantiateComposed([&](const World::BeforeCreate& hook) -> SceneObject& {
        return GetWorld().Instantiate(templateRoot, parent, hook);
    });
}

SceneObject& DiContainer::Instantiate(const SceneObject& templateRoot, const Vector3& position,
                                      const Quaternion& rotation, Transform* parent) {
    return InstantiateComposed([&](const World::BeforeCreate& hook) -> SceneObject& {
        return GetWorld().Instantiate(templateRoot, position, rotation, parent, hook);
    });
}

// --- Roles ----------------------------------------------------------------------------------

template <class F>
void DiContainer::RunRole(const char* step, const detail::Binding& binding, F&& call) const {
    // One failing object does not stop the others; broken wiring still stops the start.
    try {
        call();
    } catch (const CompositionError&) {
        // Must come before the std::exception handler: CompositionError derives from it and would
        // otherwise be logged and swallowed.
        throw;
    } catch (const std::exception& ex) {
        Log::Error(std::string(step) + " of " + binding.Name() + " in " + _name + " failed: " + ex.what());
    } catch (...) {
        Log::Error(std::string(step) + " of " + binding.Name() + " in " + _name + " failed with a non-standard exception");
    }
}

// Checks every binding for a provider, lazy ones included, so an incomplete binding stops
// composition instead of failing at its first request. Bindings with a role are made now even when
// not marked non-lazy.
void DiContainer::InstantiateNonLazy() {
    for (std::size_t i = 0; i < _bindings.size(); ++i) {
        detail::Binding& binding = *_bindings[i];
        if (!binding.provide) detail::ThrowBadBinding(_name, binding, "nothing says what provides it (To or From...)");
        if (binding.nonLazy || binding.initializable || binding.disposable || binding.tickable) Provide(binding);
    }
}

void DiContainer::Initialize() {
    if (_initialized) return;
    // Set before the loop, so a call made from within an initializable returns at once.
    _initialized = true;
    for (std::size_t i = 0; i < _bindings.size(); ++i) {
        detail::Binding& binding = *_bindings[i];
        if (!binding.initializable) continue;
        // Fetched outside RunRole: an error while making the object escapes to the caller, whereas
        // an ordinary exception from its Initialize is only logged.
        auto* role = static_cast<IInitializable*>(ProvideAs(binding, typeid(IInitializable)));
        RunRole("Initialize", binding, [role] { role->Initialize(); });
    }
}

void DiContainer::Tick() {
    if (_disposed) return;
    if (!_tickablesReady) {
        _tickables.clear();
        for (std::size_t i = 0; i < _bindings.size(); ++i) {
            detail::Binding& binding = *_bindings[i];
            if (!binding.tickable) continue;
            _tickables.emplace_back(static_cast<ITickable*>(ProvideAs(binding, typeid(ITickable))), &binding);
        }
        // Set only once the whole list is built; if providing a tickable throws, the next Tick
        // starts over from an empty list.
        _tickablesReady = true;
    }
    // A tickable may tear its own context down; stop at once then.
    for (std::size_t i = 0; i < _tickables.size() && !_disposed; ++i) {
        ITickable* role = _tickables[i].first;
        RunRole("Tick", *_tickables[i].second, [role] { role->Tick(); });
    }
}

void DiContainer::Dispose() {
    if (_disposed) return;
    // Set first, so that a nested Dispose does nothing and a running Tick stops before its next
    // object.
    _disposed = true;
    for (std::size_t i = 0; i < _bindings.size(); ++i) {
        detail::Binding& binding = *_bindings[i];
        // Objects nobody requested are skipped, as ProvideAs would otherwise create them just to
        // dispose of them.
        if (!binding.disposable || !binding.made) continue;
        // Provide throws for a destroyed object, which would end the loop and leave the remaining
        // bindings undisposed.
        if (binding.anchor && binding.anchor->target == nullptr) continue;  // a component already gone
        auto* role = static_cast<IDisposable*>(ProvideAs(binding, typeid(IDisposable)));
        RunRole("Dispose", binding, [role] { role->Dispose(); });
    }
}

}  // namespace engine
