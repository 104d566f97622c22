/*
 * Chooses what a mesh object is drawn with and keeps the world's registry informed. Enabling lists
 * the component there and disabling takes it out. In between, setters that alter static geometry
 * raise the registry's static version, which tells a batching renderer to rebuild. The fallbacks
 * for mesh and material are resolved on each query, so nothing derived is stored here.
 */
#include "engine/render/MeshRenderer.h"

#include <cmath>

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/MeshRendererRegistry.h"
#include "engine/render/PrimitiveMesh.h"

namespace engine {

// OnDisable clears the pointer, so this acts only on a renderer destroyed while still listed; the
// registry holds raw pointers and would keep a dangling one.
MeshRenderer::~MeshRenderer() {
    if (_registeredWith != nullptr) _registeredWith->Unregister(*this);
}

// --- Mesh ---------------------------------------------------------------------------------

const std::shared_ptr<const Mesh>& MeshRenderer::SharedMesh() const {
    // A mesh of its own hides the primitive without erasing it, so SetMesh(nullptr) brings the
    // last primitive back.
    return _mesh ? _mesh : PrimitiveMesh::Get(_primitive);
}

void MeshRenderer::SetPrimitive(PrimitiveType primitive) {
    _primitive = primitive;
    NoteStaticChange();
}

void MeshRenderer::SetMesh(std::shared_ptr<const Mesh> mesh) {
    _mesh = std::move(mesh);
    NoteStaticChange();
}

// --- Material -----------------------------------------------------------------------------

void MeshRenderer::SetMaterial(std::shared_ptr<Material> material) {
    _material = std::move(material);
    NoteStaticChange();
}

const Material& MeshRenderer::DrawMaterial() const { return _material ? *_material : *Material::Default(); }

// --- Extent -------------------------------------------------------------------------------

Bounds MeshRenderer::WorldBounds() const {
    const Transform& transform = GetTransform();
    const std::shared_ptr<const Mesh>& mesh = SharedMesh();
    if (!mesh) {
        // Without a mesh the box has no size but still has a place, so callers need no special
        // case.
        const Vector3 position = transform.Position();
        return {position, position};
    }
    // The local box's centre and its three half-axes taken to the world: the transform is
    // affine, so the world box's half size is the sum of the half-axes' absolute values.
    const Bounds& local = mesh->LocalBounds();
    const Vector3 centre = local.Center();
    const Vector3 extents = local.Extents();
    const Vector3 worldCentre = transform.TransformPoint(centre);
    const Vector3 axisX = transform.TransformPoint(centre + Vector3(extents.x, 0.0f, 0.0f)) - worldCentre;
    const Vector3 axisY = transform.TransformPoint(centre + Vector3(0.0f, extents.y, 0.0f)) - worldCentre;
    const Vector3 axisZ = transform.TransformPoint(centre + Vector3(0.0f, 0.0f, extents.z)) - worldCentre;
    // For example, half extents (1, 1, 1) turned 45 degrees about y give x and z axes of 0.707 in
    // both x and z, so the world half size is (1.414, 1, 1.414).
    const Vector3 worldExtents = glm::abs(axisX) + glm::abs(axisY) + glm::abs(axisZ);
    return {worldCentre - worldExtents, worldCentre + worldExtents};
}

// --- Batching -----------------------------------------------------------------------------

void MeshRenderer::SetStatic(bool isStatic) {
    if (_static == isStatic) return;
    _static = isStatic;
    // Calls the registry directly: the private NoteStaticChange skips non-static renderers, and
    // would miss one that has just stopped being static.
    if (_registeredWith != nullptr) _registeredWith->NoteStaticChange();
}

void MeshRenderer::NoteStaticChange() {
    // Changes made while unregistered need no count, since registering a static renderer raises
    // the version itself.
    if (_static && _registeredWith != nullptr) _registeredWith->NoteStaticChange();
}

// --- Registration -------------------------------------------------------------------------

void MeshRenderer::OnEnable() {
    MeshRendererRegistry& registry = GetWorld().GetModule<MeshRendererRegistry>();
    registry.Register(*this);
    // Kept so that leaving needs no module look-up, and so that a null pointer means not listed.
    _registeredWith = &registry;
}

void MeshRenderer::OnDisable() {
    if (_registeredWith != nullptr) _registeredWith->Unregister(*this);
    _registeredWith = nullptr;
}

void MeshRenderer::SetCastsShadows(bool casts) {
    if (casts == _castShadows) return;
    _castShadows = casts;
    // A static renderer moves into or out of the static batches, which hold only casters.
    if (_static) NoteStaticChange();
}

// --- Editor fields ------------------------------------------------------------------------

void MeshRenderer::DescribeFields(FieldSet<MeshRenderer>& f) {
    f.Optional("primitive", &MeshRenderer::_primitive)
        .Optional("material", &MeshRenderer::_material)
        .Optional("mesh", &MeshRenderer::_mesh)
        .Optional("static", &MeshRenderer::_static)
        .Optional("castShadows", &MeshRenderer::_castShadows);
}

}  // namespace engine
