#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/math/Bounds.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/PrimitiveType.h"

namespace engine {

class MeshRendererRegistry;

/// Draws a mesh with a material at its object's transform. The mesh is a built-in shape
/// named by `primitive` (what content authors), unless code has set a mesh of its own,
/// which then wins. The renderer draws it while the component is enabled and its object
/// active (Component::SetEnabled hides it); the world's MeshRendererRegistry lists those.
class MeshRenderer : public Component {
    LONGSHOT_COMPONENT(MeshRenderer)
public:
    /// A renderer showing the default box with the default material.
    MeshRenderer() = default;
    ~MeshRenderer() override;

    // --- Mesh -------------------------------------------------------------------------------
    /// The built-in shape shown when no mesh was set from code.
    PrimitiveType Primitive() const { return _primitive; }
    void SetPrimitive(PrimitiveType primitive);
    /// Shows `mesh` instead of the primitive; nullptr goes back to the primitive.
    void SetMesh(std::shared_ptr<const Mesh> mesh);
    /// The mesh drawn: the one set from code, else the shared primitive; nullptr when
    /// there is neither (primitive None).
    const std::shared_ptr<const Mesh>& SharedMesh() const;

    // --- Material ---------------------------------------------------------------------------
    /// The material, shared with every renderer holding the same one; nullptr for the default.
    const std::shared_ptr<Material>& SharedMaterial() const { return _material; }
    void SetMaterial(std::shared_ptr<Material> material);
    /// The material to draw with: SharedMaterial(), or Material::Default() when there is none.
    const Material& DrawMaterial() const;

    // --- Batching ---------------------------------------------------------------------------
    /// True for level geometry that stays where it is: the renderer merges static renderers
    /// of one material into a few large draws. Moving a static object still shows (the
    /// renderer notices and rebuilds its batches), but costs a rebuild each time.
    bool IsStatic() const { return _static; }
    void SetStatic(bool isStatic);

    // --- Shadows ----------------------------------------------------------------------------
    /// True (the default) when the mesh casts the sun's shadow. A first-person body or rifle
    /// turns it off: the view shows its arms, but its shadow on the ground below would be a
    /// stray figure in the player's view. A static renderer that casts none is drawn on its
    /// own, outside the static batches.
    bool CastsShadows() const { return _castShadows; }
    void SetCastsShadows(bool casts);

    // --- Extent -----------------------------------------------------------------------------
    /// The world-space box around the drawn mesh under the object's full transform (position,
    /// rotation and scale of the whole parent chain); a point box at the object's world
    /// position when there is no mesh. It may be larger than the mesh itself when rotated,
    /// as it encloses the rotated local box.
    Bounds WorldBounds() const;

    // --- Editor fields ----------------------------------------------------------------------
    /// primitive, material, mesh, static, castShadows (all optional). `mesh` is the path of a mesh asset; it is a
    /// field too so that cloning a template keeps a mesh set from code.
    static void DescribeFields(FieldSet<MeshRenderer>& f);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // Tells the registry that what static batches hold has changed.
    void NoteStaticChange();

    PrimitiveType _primitive = PrimitiveType::Box;
    std::shared_ptr<const Mesh> _mesh;
    std::shared_ptr<Material> _material;
    bool _static = false;
    bool _castShadows = true;
    MeshRendererRegistry* _registeredWith = nullptr;
    friend class MeshRendererRegistry;
    int _registrySlot = -1;  ///< index in the registry's list while registered
};

}  // namespace engine
