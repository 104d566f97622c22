#pragma once

namespace engine {

class Injector;

/// Something that receives its dependencies from a container: a component of a composed
/// scene or template clone, or an object the container makes. C++ cannot list fields marked
/// for injection, so the class asks for each itself:
///     void Inject(engine::Injector& injector) override {
///         _camera = &injector.Resolve<Camera>();
///         _gameController = injector.TryResolve<IGameController>();  // optional
///     }
class IInjectable {
public:
    virtual ~IInjectable() = default;

    /// Called once, before the object's creation step (components) or right after it was
    /// made (container-made objects), to fetch its dependencies.
    virtual void Inject(Injector& injector) = 0;
};

}  // namespace engine
