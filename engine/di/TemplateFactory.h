#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/di/CompositionError.h"
#include "engine/di/DiContainer.h"
#include "engine/di/TypeName.h"

namespace engine {

/// Base of a factory that spawns injected copies of a template: each Create() instantiates
/// the template, injects the whole new hierarchy from the container that bound the factory
/// (before any of its creation steps) and returns the copy's T. A game class declares its
/// own factory type, so that receivers ask for exactly the factory they need:
///     class BulletView : public engine::Component, ... {
///     public:
///         class Factory : public engine::TemplateFactory<BulletView> {};
///     };
///     container.BindFactory<BulletView, BulletView::Factory>().FromTemplate(bulletTemplate);
template <class T>
class TemplateFactory {
public:
    TemplateFactory() = default;
    virtual ~TemplateFactory() = default;
    TemplateFactory(const TemplateFactory&) = delete;
    TemplateFactory& operator=(const TemplateFactory&) = delete;

    // --- Spawning --------------------------------------------------------------------------
    /// A new product under `parent` (keeping the template's local placement), or as a root
    /// of the active scene.
    T& Create(Transform* parent = nullptr) { return Product(Container().Instantiate(TemplateRoot(), parent)); }
    /// A new product placed at a world position (world units) and rotation.
    T& Create(const Vector3& position, const Quaternion& rotation, Transform* parent = nullptr) {
        return Product(Container().Instantiate(TemplateRoot(), position, rotation, parent));
    }

    // --- Set-up ----------------------------------------------------------------------------
    /// The root of the template products are cloned from. Fails loudly when the template
    /// has been destroyed.
    const SceneObject& TemplateRoot() const {
        if (_template == nullptr) throw std::logic_error(TypeName(typeid(*this)) + " has not been bound to a template");
        if (_templateAnchor->target == nullptr) {
            throw CompositionError("the template of " + TypeName(typeid(*this)) + " has been destroyed");
        }
        return *_template;
    }

private:
    template <class, class>
    friend class FactoryBuilder;

    void SetUp(DiContainer& container, const SceneObject& templateRoot) {
        _container = &container;
        _template = &templateRoot;
        _templateAnchor = templateRoot.Anchor();
    }

    DiContainer& Container() const {
        if (_container == nullptr) throw std::logic_error(TypeName(typeid(*this)) + " was not made by a container");
        return *_container;
    }

    T& Product(SceneObject& clone) const {
        if (T* product = clone.GetComponent<T>()) return *product;
        // The template lost its product after it was bound: do not leave a stray copy.
        Container().GetWorld().Destroy(clone);
        throw CompositionError("a copy of '" + clone.Name() + "' made by " + TypeName(typeid(*this)) + " has no " +
                               TypeName<T>() + " on its root");
    }

    DiContainer* _container = nullptr;
    const SceneObject* _template = nullptr;
    std::shared_ptr<detail::ObjectAnchor> _templateAnchor;
};

}  // namespace engine
