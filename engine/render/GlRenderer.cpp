#include "engine/render/GlRenderer.h"

#include "engine/gl/Gl.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/EffectGeometry.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/GlProgram.h"
#include "engine/render/GlShaderSources.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/MeshRendererRegistry.h"
#include "engine/render/RenderModule.h"
#include "engine/render/RenderScene.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/SceneLighting.h"
#include "engine/render/ScopeOverlay.h"
#include "engine/render/Texture.h"
#include "engine/render/UiGeometry.h"
#include "engine/ui/CanvasRegistry.h"

namespace engine {

namespace {

// Texture units the programs read from.
constexpr GLint MaterialTextureUnit = 0;
constexpr GLint ShadowMapUnit = 1;
constexpr GLint FontUnit = 2;

// Frames between sweeps that drop GPU copies of meshes and textures nobody holds any more.
constexpr unsigned CacheSweepFrames = 120;
// Render targets whose GPU buffers are kept at once (captures, mirrors).
constexpr std::size_t MaxTargetBuffers = 4;

// A mesh vertex as the GPU gets it.
struct MeshVertex {
    float position[3];
    float normal[3];
    float uv[2];
};

// The local-to-world matrix of a transform, exact for any chain of parents (the world
// images of the origin and the three unit axes).
glm::mat4 WorldMatrixOf(const Transform& transform) {
    const Vector3 origin = transform.TransformPoint(Vector3(0.0f));
    const Vector3 x = transform.TransformPoint(Vector3(1.0f, 0.0f, 0.0f)) - origin;
    const Vector3 y = transform.TransformPoint(Vector3(0.0f, 1.0f, 0.0f)) - origin;
    const Vector3 z = transform.TransformPoint(Vector3(0.0f, 0.0f, 1.0f)) - origin;
    return glm::mat4(glm::vec4(x, 0.0f), glm::vec4(y, 0.0f), glm::vec4(z, 0.0f), glm::vec4(origin, 1.0f));
}

// Six planes (a, b, c, d with a·x + b·y + c·z + d >= 0 inside) of a view-projection's volume.
struct Frustum {
    std::array<glm::vec4, 6> planes{};

    static Frustum Of(const glm::mat4& m) {
        Frustum f;
        const glm::vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
        const glm::vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
        const glm::vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
        const glm::vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
        f.planes = {row3 + row0, row3 - row0, row3 + row1, row3 - row1, row3 + row2, row3 - row2};
        return f;
    }

    bool Touches(const Bounds& b) const {
        for (const glm::vec4& p : planes) {
            // The box corner farthest along the plane's normal.
            const glm::vec3 corner(p.x >= 0.0f ? b.max.x : b.min.x, p.y >= 0.0f ? b.max.y : b.min.y,
                                   p.z >= 0.0f ? b.max.z : b.min.z);
            if (p.x * corner.x + p.y * corner.y + p.z * corner.z + p.w < 0.0f) return false;
        }
        return true;
    }
};

bool IsTransparent(const Material& material) { return material.GetColor().a < 0.999f; }

// The sun as the passes use it: from a DirectionalLight, or the default one.
struct SunValues {
    bool present = false;
    glm::vec3 direction{0.0f, -1.0f, 0.0f};  // where the light travels, unit length
    glm::vec3 color{0.0f};                   // colour times intensity
    bool shadows = false;
    float shadowStrength = 0.0f;
    float shadowDistance = 80.0f;
};

SunValues ValuesOf(const DirectionalLight& light) {
    SunValues sun;
    sun.present = true;
    sun.direction = light.Direction();
    if (!std::isfinite(sun.direction.x) || glm::length(sun.direction) < 1e-4f) sun.direction = glm::vec3(0.0f, -1.0f, 0.0f);
    const float k = std::max(light.Intensity(), 0.0f);
    sun.color = glm::vec3(light.GetColor().r, light.GetColor().g, light.GetColor().b) * k;
    sun.shadowStrength = std::clamp(light.ShadowStrength(), 0.0f, 1.0f);
    sun.shadows = light.Shadows() && k > 0.0f && sun.shadowStrength > 0.0f;
    sun.shadowDistance = std::max(light.ShadowDistance(), 1.0f);
    return sun;
}

// A scene that says nothing about its light (no DirectionalLight, no SceneLighting) gets an
// afternoon sun from behind the left shoulder, as a DirectionalLight turned (50, -30, 0) with
// its default colour would give, rather than flat ambient light.
SunValues DefaultSun() {
    SunValues sun;
    sun.present = true;
    const float pitch = glm::radians(50.0f);
    const float yaw = glm::radians(-30.0f);
    sun.direction = glm::normalize(glm::vec3(std::cos(pitch) * std::sin(yaw), -std::sin(pitch), std::cos(pitch) * std::cos(yaw)));
    sun.color = glm::vec3(1.0f, 0.96f, 0.9f);
    sun.shadows = true;
    sun.shadowStrength = 0.8f;
    return sun;
}

}  // namespace

struct GlRenderer::Impl {
    // --- GPU copies of assets ---------------------------------------------------------------
    struct GpuMesh {
        std::weak_ptr<const Mesh> source;
        GLuint vao = 0;
        GLuint vbo = 0;
        GLuint ibo = 0;
        GLsizei indexCount = 0;
    };
    struct GpuTexture {
        std::weak_ptr<const Texture> source;
        GLuint texture = 0;
    };

    // --- One frame's draw lists -------------------------------------------------------------
    struct DrawItem {
        GpuMesh* mesh;
        const Material* material;
        glm::mat4 model;
        float depth;  // along the camera's forward, world units
    };

    // --- Static batches ---------------------------------------------------------------------
    struct StaticMember {
        const MeshRenderer* renderer;
        const Mesh* mesh;
        const Material* material;
        glm::mat4 model;
    };
    struct StaticBatch {
        const Material* material = nullptr;
        std::shared_ptr<Material> keep;  // holds the material while the batch lives
        GLuint vao = 0;
        GLuint vbo = 0;
        GLuint ibo = 0;
        GLsizei indexCount = 0;
        Bounds bounds;
    };

    // --- Off-screen outputs -----------------------------------------------------------------
    struct TargetBuffers {
        const RenderTarget* target = nullptr;
        int width = 0;
        int height = 0;
        int samples = 1;
        int depthBits = 0;
        GLuint fbo = 0;         // drawn into (multisampled when samples > 1)
        GLuint color = 0;       // renderbuffer
        GLuint depth = 0;       // renderbuffer (0 without depth)
        GLuint resolveFbo = 0;  // single-sampled copy read back (samples > 1)
        GLuint resolveColor = 0;
        unsigned lastUse = 0;
    };

    // --- Programs and their uniforms ----------------------------------------------------------
    struct MeshUniforms {
        GLint model, normalMatrix, viewProjection, lightViewProjection, color, texture, unlit, sunDirection, sunColor,
            ambientSky, ambientGround, shadows, shadowStrength, shadowMap, eye, fog, fogColor;
    };
    struct ShadowUniforms {
        GLint model, lightViewProjection;
    };
    struct SkyUniforms {
        GLint inverseViewProjection, eye, top, horizon, ground;
    };
    struct EffectUniforms {
        GLint viewProjection, texture;
    };
    struct UiUniforms {
        GLint screenSize, texture, font;
    };
    struct ScopeUniforms {
        GLint origin, screenSize, radius, softness, thin, postStart, color, reticleColor, opacity;
    };

    Impl(World& w, GlRendererOptions o) : world(w), options(std::move(o)) {}

    World& world;
    GlRendererOptions options;
    bool es = false;

    GlProgram meshProgram, shadowProgram, skyProgram, effectProgram, uiProgram, scopeProgram;
    MeshUniforms meshU{};
    ShadowUniforms shadowU{};
    SkyUniforms skyU{};
    EffectUniforms effectU{};
    UiUniforms uiU{};
    ScopeUniforms scopeU{};

    std::unordered_map<const Mesh*, GpuMesh> meshes;
    std::unordered_map<const Texture*, GpuTexture> textures;
    GLuint whiteTexture = 0;
    GLuint repeatSampler = 0;  // materials: repeat, mipmapped
    GLuint clampSampler = 0;   // sprites and effects: clamped, no mipmaps
    GLuint emptyVao = 0;       // for the full-screen triangles

    std::unique_ptr<FontAtlas> font;
    GLuint fontTexture = 0;
    unsigned fontVersion = 0;

    GLuint shadowFbo = 0;
    GLuint shadowMap = 0;

    GLuint effectVao = 0, effectVbo = 0;
    GLsizeiptr effectCapacity = 0;
    GLuint uiVao = 0, uiVbo = 0;
    GLsizeiptr uiCapacity = 0;

    std::vector<DrawItem> opaque, transparent, casters;
    std::vector<const StaticBatch*> transparentBatches;
    std::vector<StaticMember> staticMembers;
    std::vector<StaticBatch> staticBatches;
    unsigned staticVersion = ~0u;
    bool staticBuilt = false;

    std::vector<TargetBuffers> targets;
    GLuint captureFbo = 0;  // the screen's stand-in during CaptureScreen (0: the real screen)

    EffectGeometry effects;
    UiGeometry ui;
    std::unique_ptr<SceneLighting> defaultLighting;

    RenderStats stats;
    RenderStats lastStats;
    unsigned frame = 0;
    bool screenDrawn = false;  // a camera drew to the screen this frame
    Vector2Int screenSize{1, 1};

    // --- Set-up -------------------------------------------------------------------------------
    void Init();
    void Shutdown();

    // --- Assets -------------------------------------------------------------------------------
    GpuMesh* MeshFor(const std::shared_ptr<const Mesh>& mesh);
    GLuint TextureFor(const std::shared_ptr<const Texture>* texture);
    void SweepCaches();
    void UploadFont();

    // --- Drawing ------------------------------------------------------------------------------
    void DrawCamera(Camera& camera, GLuint fbo, Vector2Int size, bool clearColor);
    void CollectMeshes(const glm::vec3& eye, const glm::vec3& forward, const Frustum& view, const Frustum* light);
    void RebuildStaticBatches();
    bool StaticBatchesStale(const MeshRendererRegistry& registry) const;
    glm::mat4 SunViewProjection(const SunValues& sun, const Camera& camera) const;
    void DrawShadowMap(const glm::mat4& lightViewProjection);
    void SetMaterial(const Material& material);
    void DrawMesh(const GpuMesh& mesh, const glm::mat4& model);
    void DrawBatch(const StaticBatch& batch);
    void DrawSky(const SceneLighting& lighting, const glm::mat4& viewProjection, const glm::vec3& eye);
    void DrawEffects(const glm::mat4& viewProjection);
    void DrawOverlays(GLuint fbo, Vector2Int size);
    void DrawScope(const ScopeOverlay& scope, Vector2Int size);
    void DrawUi(Vector2Int size);
    TargetBuffers& BuffersFor(const RenderTarget& target);
    void ReadBack(TargetBuffers& buffers, RenderTarget& target);
    void CountDraw(GLsizei vertices, GLenum mode);
    static void StreamInto(GLuint vbo, GLsizeiptr& capacity, const void* data, GLsizeiptr bytes);
};

// --- Set-up -----------------------------------------------------------------------------------

void GlRenderer::Impl::Init() {
    es = !engine::gl::IsDesktop();
    meshProgram = GlProgram("mesh", shaders::MeshVertex, shaders::MeshFragment, es);
    shadowProgram = GlProgram("shadow", shaders::ShadowVertex, shaders::ShadowFragment, es);
    skyProgram = GlProgram("sky", shaders::SkyVertex, shaders::SkyFragment, es);
    effectProgram = GlProgram("effect", shaders::EffectVertex, shaders::EffectFragment, es);
    uiProgram = GlProgram("interface", shaders::UiVertex, shaders::UiFragment, es);
    scopeProgram = GlProgram("scope", shaders::ScopeVertex, shaders::ScopeFragment, es);

    const GlProgram& m = meshProgram;
    meshU = {m.Uniform("u_model"),         m.Uniform("u_normalMatrix"),   m.Uniform("u_viewProjection"),
             m.Uniform("u_lightViewProjection"), m.Uniform("u_color"),   m.Uniform("u_texture"),
             m.Uniform("u_unlit"),         m.Uniform("u_sunDirection"),   m.Uniform("u_sunColor"),
             m.Uniform("u_ambientSky"),    m.Uniform("u_ambientGround"),  m.Uniform("u_shadows"),
             m.Uniform("u_shadowStrength"), m.Uniform("u_shadowMap"),
             m.Uniform("u_eye"),           m.Uniform("u_fog"),            m.Uniform("u_fogColor")};
    shadowU = {shadowProgram.Uniform("u_model"), shadowProgram.Uniform("u_lightViewProjection")};
    skyU = {skyProgram.Uniform("u_inverseViewProjection"), skyProgram.Uniform("u_eye"), skyProgram.Uniform("u_top"),
            skyProgram.Uniform("u_horizon"), skyProgram.Uniform("u_ground")};
    effectU = {effectProgram.Uniform("u_viewProjection"), effectProgram.Uniform("u_texture")};
    uiU = {uiProgram.Uniform("u_screenSize"), uiProgram.Uniform("u_texture"), uiProgram.Uniform("u_font")};
    const GlProgram& s = scopeProgram;
    scopeU = {s.Uniform("u_origin"),    s.Uniform("u_screenSize"), s.Uniform("u_radius"),
              s.Uniform("u_softness"),  s.Uniform("u_thin"),       s.Uniform("u_postStart"),
              s.Uniform("u_color"),     s.Uniform("u_reticleColor"), s.Uniform("u_opacity")};

    meshProgram.Use();
    glUniform1i(meshU.texture, MaterialTextureUnit);
    glUniform1i(meshU.shadowMap, ShadowMapUnit);
    effectProgram.Use();
    glUniform1i(effectU.texture, MaterialTextureUnit);
    uiProgram.Use();
    glUniform1i(uiU.texture, MaterialTextureUnit);
    glUniform1i(uiU.font, FontUnit);
    glUseProgram(0);

    // A white texel stands in for "no texture", so one program serves both.
    glGenTextures(1, &whiteTexture);
    glBindTexture(GL_TEXTURE_2D, whiteTexture);
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenSamplers(1, &repeatSampler);
    glSamplerParameteri(repeatSampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(repeatSampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glSamplerParameteri(repeatSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(repeatSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glGenSamplers(1, &clampSampler);
    glSamplerParameteri(clampSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(clampSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(clampSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(clampSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    glGenVertexArrays(1, &emptyVao);

    // The sun's shadow map: a depth texture compared in the sampler (hardware PCF).
    const GLsizei shadowSize = std::clamp(options.shadowMapSize, 256, 8192);
    options.shadowMapSize = shadowSize;
    glGenTextures(1, &shadowMap);
    glBindTexture(GL_TEXTURE_2D, shadowMap);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize, shadowSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        throw std::runtime_error("the GL driver cannot draw the shadow map");
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    // The font atlas, uploaded whenever new glyphs land in it.
    glGenTextures(1, &fontTexture);
    glBindTexture(GL_TEXTURE_2D, fontTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, FontAtlas::AtlasSize, FontAtlas::AtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);

    // Streamed vertex buffers for effects and the interface.
    const auto attribute = [](GLuint index, GLint size, GLsizei stride, std::size_t offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
    };
    glGenVertexArrays(1, &effectVao);
    glGenBuffers(1, &effectVbo);
    glBindVertexArray(effectVao);
    glBindBuffer(GL_ARRAY_BUFFER, effectVbo);
    constexpr auto effectStride = static_cast<GLsizei>(sizeof(EffectGeometry::Vertex));
    attribute(0, 3, effectStride, offsetof(EffectGeometry::Vertex, x));
    attribute(1, 2, effectStride, offsetof(EffectGeometry::Vertex, u));
    attribute(2, 4, effectStride, offsetof(EffectGeometry::Vertex, r));
    attribute(3, 1, effectStride, offsetof(EffectGeometry::Vertex, soft));
    glGenVertexArrays(1, &uiVao);
    glGenBuffers(1, &uiVbo);
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    constexpr auto uiStride = static_cast<GLsizei>(sizeof(UiGeometry::Vertex));
    attribute(0, 2, uiStride, offsetof(UiGeometry::Vertex, x));
    attribute(1, 2, uiStride, offsetof(UiGeometry::Vertex, u));
    attribute(2, 4, uiStride, offsetof(UiGeometry::Vertex, r));
    attribute(3, 1, uiStride, offsetof(UiGeometry::Vertex, text));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    meshes.reserve(256);
    textures.reserve(128);
    opaque.reserve(1024);
    transparent.reserve(256);
    casters.reserve(1024);
    transparentBatches.reserve(16);
    targets.reserve(MaxTargetBuffers);
    defaultLighting = std::make_unique<SceneLighting>();
}

void GlRenderer::Impl::Shutdown() {
    for (auto& [key, mesh] : meshes) {
        glDeleteVertexArrays(1, &mesh.vao);
        glDeleteBuffers(1, &mesh.vbo);
        glDeleteBuffers(1, &mesh.ibo);
    }
    meshes.clear();
    for (auto& [key, texture] : textures) glDeleteTextures(1, &texture.texture);
    textures.clear();
    for (StaticBatch& batch : staticBatches) {
        glDeleteVertexArrays(1, &batch.vao);
        glDeleteBuffers(1, &batch.vbo);
        glDeleteBuffers(1, &batch.ibo);
    }
    staticBatches.clear();
    for (TargetBuffers& t : targets) {
        glDeleteFramebuffers(1, &t.fbo);
        glDeleteRenderbuffers(1, &t.color);
        if (t.depth != 0) glDeleteRenderbuffers(1, &t.depth);
        if (t.resolveFbo != 0) glDeleteFramebuffers(1, &t.resolveFbo);
        if (t.resolveColor != 0) glDeleteRenderbuffers(1, &t.resolveColor);
    }
    targets.clear();
    const GLuint textureNames[] = {whiteTexture, fontTexture, shadowMap};
    glDeleteTextures(3, textureNames);
    const GLuint samplers[] = {repeatSampler, clampSampler};
    glDeleteSamplers(2, samplers);
    glDeleteFramebuffers(1, &shadowFbo);
    const GLuint vaos[] = {emptyVao, effectVao, uiVao};
    glDeleteVertexArrays(3, vaos);
    const GLuint buffers[] = {effectVbo, uiVbo};
    glDeleteBuffers(2, buffers);
}

// --- Assets -------------------------------------------------------------------------------------

GlRenderer::Impl::GpuMesh* GlRenderer::Impl::MeshFor(const std::shared_ptr<const Mesh>& mesh) {
    if (!mesh || mesh->TriangleCount() == 0) return nullptr;
    auto it = meshes.find(mesh.get());
    if (it != meshes.end()) {
        // The address may belong to a new mesh if the old one died: the weak handle tells.
        if (!it->second.source.expired() && it->second.source.lock() == mesh) return &it->second;
        glDeleteVertexArrays(1, &it->second.vao);
        glDeleteBuffers(1, &it->second.vbo);
        glDeleteBuffers(1, &it->second.ibo);
        meshes.erase(it);
    }
    std::vector<MeshVertex> vertices(static_cast<std::size_t>(mesh->VertexCount()));
    const auto positions = mesh->Positions();
    const auto normals = mesh->Normals();
    const auto uvs = mesh->Uvs();
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        vertices[i] = {{positions[i].x, positions[i].y, positions[i].z},
                       {normals[i].x, normals[i].y, normals[i].z},
                       {uvs[i].x, uvs[i].y}};
    }
    GpuMesh gpu;
    gpu.source = mesh;
    gpu.indexCount = static_cast<GLsizei>(mesh->Indices().size());
    glGenVertexArrays(1, &gpu.vao);
    glGenBuffers(1, &gpu.vbo);
    glGenBuffers(1, &gpu.ibo);
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)), vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->Indices().size_bytes()), mesh->Indices().data(),
                 GL_STATIC_DRAW);
    constexpr auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(MeshVertex, uv)));
    glBindVertexArray(0);
    return &meshes.emplace(mesh.get(), std::move(gpu)).first->second;
}

GLuint GlRenderer::Impl::TextureFor(const std::shared_ptr<const Texture>* texture) {
    if (texture == nullptr || !*texture) return whiteTexture;
    const std::shared_ptr<const Texture>& source = *texture;
    auto it = textures.find(source.get());
    if (it != textures.end()) {
        if (!it->second.source.expired() && it->second.source.lock() == source) return it->second.texture;
        glDeleteTextures(1, &it->second.texture);
        textures.erase(it);
    }
    GpuTexture gpu;
    gpu.source = source;
    glGenTextures(1, &gpu.texture);
    glBindTexture(GL_TEXTURE_2D, gpu.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Texture rows are bottom first, which is what GL takes as its first row.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, source->Width(), source->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 source->Pixels().data());
    glGenerateMipmap(GL_TEXTURE_2D);
    return textures.emplace(source.get(), std::move(gpu)).first->second.texture;
}

void GlRenderer::Impl::SweepCaches() {
    for (auto it = meshes.begin(); it != meshes.end();) {
        if (it->second.source.expired()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            it = meshes.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures.begin(); it != textures.end();) {
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.texture);
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
}

void GlRenderer::Impl::UploadFont() {
    if (!font || font->Version() == fontVersion) return;
    glBindTexture(GL_TEXTURE_2D, fontTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, FontAtlas::AtlasSize, FontAtlas::AtlasSize, GL_RED, GL_UNSIGNED_BYTE,
                    font->Pixels().data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    fontVersion = font->Version();
}

void GlRenderer::Impl::StreamInto(GLuint vbo, GLsizeiptr& capacity, const void* data, GLsizeiptr bytes) {
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    if (bytes > capacity) {
        capacity = std::max(bytes, capacity * 2);
        glBufferData(GL_ARRAY_BUFFER, capacity, nullptr, GL_STREAM_DRAW);
    } else {
        // Orphan the old storage so the driver need not wait for the last frame's draws.
        glBufferData(GL_ARRAY_BUFFER, capacity, nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, data);
}

void GlRenderer::Impl::CountDraw(GLsizei vertices, GLenum mode) {
    ++stats.drawCalls;
    if (mode == GL_TRIANGLES) stats.triangles += vertices / 3;
}

// --- Static batches ---------------------------------------------------------------------------

bool GlRenderer::Impl::StaticBatchesStale(const MeshRendererRegistry& registry) const {
    if (!staticBuilt || registry.StaticVersion() != staticVersion) return true;
    std::size_t k = 0;
    for (const MeshRenderer* renderer : registry.Renderers()) {
        if (!renderer->IsStatic()) continue;
        if (k >= staticMembers.size()) return true;
        const StaticMember& member = staticMembers[k++];
        if (member.renderer != renderer || member.mesh != renderer->SharedMesh().get() ||
            member.material != &renderer->DrawMaterial()) {
            return true;
        }
        const glm::mat4 model = WorldMatrixOf(renderer->GetTransform());
        if (std::memcmp(&model, &member.model, sizeof(glm::mat4)) != 0) return true;
    }
    return k != staticMembers.size();
}

void GlRenderer::Impl::RebuildStaticBatches() {
    MeshRendererRegistry& registry = world.GetModule<MeshRendererRegistry>();
    for (StaticBatch& batch : staticBatches) {
        glDeleteVertexArrays(1, &batch.vao);
        glDeleteBuffers(1, &batch.vbo);
        glDeleteBuffers(1, &batch.ibo);
    }
    staticBatches.clear();
    staticMembers.clear();

    struct Group {
        const Material* material;
        std::shared_ptr<Material> keep;
        std::vector<MeshVertex> vertices;
        std::vector<std::uint32_t> indices;
        Bounds bounds;
        bool empty = true;
    };
    std::vector<Group> groups;
    for (const MeshRenderer* renderer : registry.Renderers()) {
        if (!renderer->IsStatic()) continue;
        const glm::mat4 model = WorldMatrixOf(renderer->GetTransform());
        const Material* material = &renderer->DrawMaterial();
        const std::shared_ptr<const Mesh>& mesh = renderer->SharedMesh();
        staticMembers.push_back(StaticMember{renderer, mesh.get(), material, model});
        if (!mesh || mesh->TriangleCount() == 0) continue;
        auto group = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.material == material; });
        if (group == groups.end()) {
            groups.push_back(Group{material, renderer->SharedMaterial(), {}, {}, {}, true});
            group = groups.end() - 1;
        }
        const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(model));
        const auto base = static_cast<std::uint32_t>(group->vertices.size());
        const auto positions = mesh->Positions();
        const auto normals = mesh->Normals();
        const auto uvs = mesh->Uvs();
        for (std::size_t i = 0; i < positions.size(); ++i) {
            const glm::vec3 p = glm::vec3(model * glm::vec4(positions[i], 1.0f));
            const glm::vec3 n = glm::normalize(normalMatrix * normals[i]);
            group->vertices.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}, {uvs[i].x, uvs[i].y}});
            if (group->empty) {
                group->bounds = Bounds{p, p};
                group->empty = false;
            } else {
                group->bounds.min = glm::min(group->bounds.min, p);
                group->bounds.max = glm::max(group->bounds.max, p);
            }
        }
        for (std::uint32_t index : mesh->Indices()) group->indices.push_back(base + index);
    }
    for (Group& group : groups) {
        StaticBatch batch;
        batch.material = group.material;
        batch.keep = group.keep;
        batch.bounds = group.bounds;
        batch.indexCount = static_cast<GLsizei>(group.indices.size());
        glGenVertexArrays(1, &batch.vao);
        glGenBuffers(1, &batch.vbo);
        glGenBuffers(1, &batch.ibo);
        glBindVertexArray(batch.vao);
        glBindBuffer(GL_ARRAY_BUFFER, batch.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(group.vertices.size() * sizeof(MeshVertex)),
                     group.vertices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, batch.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(group.indices.size() * sizeof(std::uint32_t)),
                     group.indices.data(), GL_STATIC_DRAW);
        constexpr auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(MeshVertex, uv)));
        glBindVertexArray(0);
        staticBatches.push_back(std::move(batch));
    }
    staticVersion = registry.StaticVersion();
    staticBuilt = true;
    ++stats.staticRebuilds;
}

// --- Collecting what a camera sees --------------------------------------------------------------

void GlRenderer::Impl::CollectMeshes(const glm::vec3& eye, const glm::vec3& forward, const Frustum& view,
                                     const Frustum* light) {
    opaque.clear();
    transparent.clear();
    casters.clear();
    MeshRendererRegistry& registry = world.GetModule<MeshRendererRegistry>();
    const bool batching = options.batchStatic;
    if (batching && StaticBatchesStale(registry)) RebuildStaticBatches();
    for (const MeshRenderer* renderer : registry.Renderers()) {
        if (batching && renderer->IsStatic()) continue;
        GpuMesh* mesh = MeshFor(renderer->SharedMesh());
        if (mesh == nullptr) continue;
        const Bounds bounds = renderer->WorldBounds();
        const bool seen = view.Touches(bounds);
        const Material& material = renderer->DrawMaterial();
        const bool castsShadow = light != nullptr && !material.Unlit() && !IsTransparent(material) && light->Touches(bounds);
        if (!seen && !castsShadow) {
            ++stats.meshesCulled;
            continue;
        }
        const DrawItem item{mesh, &material, WorldMatrixOf(renderer->GetTransform()),
                            glm::dot(bounds.Center() - eye, forward)};
        if (castsShadow) casters.push_back(item);
        if (!seen) {
            ++stats.meshesCulled;
            continue;
        }
        (IsTransparent(material) ? transparent : opaque).push_back(item);
    }
    // Opaque: grouped by material, then mesh, to change state as little as possible.
    std::sort(opaque.begin(), opaque.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.material != b.material) return a.material < b.material;
        return a.mesh < b.mesh;
    });
    // Transparent: farthest first, so nearer surfaces blend over farther ones.
    std::sort(transparent.begin(), transparent.end(), [](const DrawItem& a, const DrawItem& b) { return a.depth > b.depth; });
}

glm::mat4 GlRenderer::Impl::SunViewProjection(const SunValues& sun, const Camera& camera) const {
    const float distance = sun.shadowDistance;
    const Transform& transform = camera.GetTransform();
    const glm::vec3 eye = transform.Position();
    const glm::vec3 forward = transform.Forward();
    // A ball around the part of the view the shadows cover, seen from the sun.
    const float radius = distance * 0.5f * 1.25f;
    const glm::vec3 centre = eye + forward * (distance * 0.5f);
    const glm::vec3 direction = sun.direction;
    const glm::vec3 up = std::abs(direction.y) > 0.99f ? glm::vec3(1.0f, 0.0f, 0.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
    const float reach = radius + 150.0f;  // casters up to this far towards the sun still count
    glm::mat4 view = glm::lookAtRH(centre - direction * reach, centre, up);
    // Whole shadow-map texels only, so the shadows' edges do not crawl as the camera turns.
    const float texel = 2.0f * radius / static_cast<float>(options.shadowMapSize);
    const glm::vec4 origin = view * glm::vec4(centre, 1.0f);
    const glm::vec2 snapped(std::floor(origin.x / texel) * texel, std::floor(origin.y / texel) * texel);
    view = glm::translate(glm::mat4(1.0f), glm::vec3(snapped.x - origin.x, snapped.y - origin.y, 0.0f)) * view;
    const glm::mat4 projection = glm::orthoRH_NO(-radius, radius, -radius, radius, 0.0f, reach + radius);
    return projection * view;
}

// --- Passes -------------------------------------------------------------------------------------

void GlRenderer::Impl::DrawShadowMap(const glm::mat4& lightViewProjection) {
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, options.shadowMapSize, options.shadowMapSize);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Both faces, pushed back a little: thin walls and planes cast too, without acne.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    shadowProgram.Use();
    glUniformMatrix4fv(shadowU.lightViewProjection, 1, GL_FALSE, glm::value_ptr(lightViewProjection));
    const glm::mat4 identity(1.0f);
    glUniformMatrix4fv(shadowU.model, 1, GL_FALSE, glm::value_ptr(identity));
    if (options.batchStatic) {
        for (const StaticBatch& batch : staticBatches) {
            if (batch.material->Unlit() || IsTransparent(*batch.material)) continue;
            glBindVertexArray(batch.vao);
            glDrawElements(GL_TRIANGLES, batch.indexCount, GL_UNSIGNED_INT, nullptr);
            CountDraw(batch.indexCount, GL_TRIANGLES);
        }
    }
    for (const DrawItem& item : casters) {
        glUniformMatrix4fv(shadowU.model, 1, GL_FALSE, glm::value_ptr(item.model));
        glBindVertexArray(item.mesh->vao);
        glDrawElements(GL_TRIANGLES, item.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
        CountDraw(item.mesh->indexCount, GL_TRIANGLES);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindVertexArray(0);
}

void GlRenderer::Impl::SetMaterial(const Material& material) {
    const Color& c = material.GetColor();
    glUniform4f(meshU.color, c.r, c.g, c.b, c.a);
    glUniform1i(meshU.unlit, material.Unlit() ? 1 : 0);
    glActiveTexture(GL_TEXTURE0 + MaterialTextureUnit);
    glBindTexture(GL_TEXTURE_2D, TextureFor(material.GetTexture() ? &material.GetTexture() : nullptr));
}

void GlRenderer::Impl::DrawMesh(const GpuMesh& mesh, const glm::mat4& model) {
    const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(model));
    glUniformMatrix4fv(meshU.model, 1, GL_FALSE, glm::value_ptr(model));
    glUniformMatrix3fv(meshU.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
    glBindVertexArray(mesh.vao);
    glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
    CountDraw(mesh.indexCount, GL_TRIANGLES);
    ++stats.meshesDrawn;
}

void GlRenderer::Impl::DrawBatch(const StaticBatch& batch) {
    const glm::mat4 identity(1.0f);
    const glm::mat3 identity3(1.0f);
    SetMaterial(*batch.material);
    glUniformMatrix4fv(meshU.model, 1, GL_FALSE, glm::value_ptr(identity));
    glUniformMatrix3fv(meshU.normalMatrix, 1, GL_FALSE, glm::value_ptr(identity3));
    glBindVertexArray(batch.vao);
    glDrawElements(GL_TRIANGLES, batch.indexCount, GL_UNSIGNED_INT, nullptr);
    CountDraw(batch.indexCount, GL_TRIANGLES);
    ++stats.staticBatches;
}

void GlRenderer::Impl::DrawSky(const SceneLighting& lighting, const glm::mat4& viewProjection, const glm::vec3& eye) {
    // Where nothing was drawn: the triangle lies on the far plane and passes only there.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    skyProgram.Use();
    const glm::mat4 inverse = glm::inverse(viewProjection);
    glUniformMatrix4fv(skyU.inverseViewProjection, 1, GL_FALSE, glm::value_ptr(inverse));
    glUniform3f(skyU.eye, eye.x, eye.y, eye.z);
    glUniform3f(skyU.top, lighting.skyTopColor.r, lighting.skyTopColor.g, lighting.skyTopColor.b);
    glUniform3f(skyU.horizon, lighting.skyHorizonColor.r, lighting.skyHorizonColor.g, lighting.skyHorizonColor.b);
    glUniform3f(skyU.ground, lighting.skyGroundColor.r, lighting.skyGroundColor.g, lighting.skyGroundColor.b);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    CountDraw(3, GL_TRIANGLES);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

void GlRenderer::Impl::DrawEffects(const glm::mat4& viewProjection) {
    const std::vector<EffectGeometry::Vertex>& vertices = effects.Vertices();
    stats.effectQuads += effects.QuadCount();
    if (vertices.empty()) return;
    glBindVertexArray(effectVao);
    StreamInto(effectVbo, effectCapacity, vertices.data(),
               static_cast<GLsizeiptr>(vertices.size() * sizeof(EffectGeometry::Vertex)));
    effectProgram.Use();
    glUniformMatrix4fv(effectU.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0 + MaterialTextureUnit);
    glBindSampler(MaterialTextureUnit, clampSampler);
    for (const EffectGeometry::Draw& draw : effects.Draws()) {
        if (draw.additive) {
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        } else {
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        }
        glBindTexture(GL_TEXTURE_2D, TextureFor(draw.texture));
        glDrawArrays(GL_TRIANGLES, draw.first, draw.count);
        CountDraw(draw.count, GL_TRIANGLES);
    }
    glBindSampler(MaterialTextureUnit, 0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void GlRenderer::Impl::DrawCamera(Camera& camera, GLuint fbo, Vector2Int size, bool clearColor) {
    RenderScene& scene = world.GetModule<RenderScene>();
    const SceneLighting& lighting = scene.Lighting() != nullptr ? *scene.Lighting() : *defaultLighting;
    const SunValues sun = scene.Sun() != nullptr   ? ValuesOf(*scene.Sun())
                          : scene.Lighting() == nullptr ? DefaultSun()
                                                        : SunValues{};

    const Transform& transform = camera.GetTransform();
    const glm::vec3 eye = transform.Position();
    const glm::vec3 forward = transform.Forward();
    const glm::mat4 viewProjection = camera.ViewProjectionMatrix();
    const Frustum view = Frustum::Of(viewProjection);

    const bool shadows = sun.present && sun.shadows;
    glm::mat4 lightViewProjection(1.0f);
    Frustum light;
    if (shadows) {
        lightViewProjection = SunViewProjection(sun, camera);
        light = Frustum::Of(lightViewProjection);
    }
    CollectMeshes(eye, forward, view, shadows ? &light : nullptr);
    if (shadows) DrawShadowMap(lightViewProjection);

    // The output.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, size.x, size.y);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    if (clearColor) {
        const Color& background = lighting.sky ? lighting.skyHorizonColor : camera.BackgroundColor();
        glClearColor(background.r, background.g, background.b, lighting.sky ? 1.0f : background.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);

    // Per-view values of the mesh program.
    meshProgram.Use();
    glUniformMatrix4fv(meshU.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniformMatrix4fv(meshU.lightViewProjection, 1, GL_FALSE, glm::value_ptr(lightViewProjection));
    glUniform3f(meshU.sunDirection, sun.direction.x, sun.direction.y, sun.direction.z);
    glUniform3f(meshU.sunColor, sun.color.x, sun.color.y, sun.color.z);
    glUniform3f(meshU.ambientSky, lighting.ambientSkyColor.r, lighting.ambientSkyColor.g, lighting.ambientSkyColor.b);
    glUniform3f(meshU.ambientGround, lighting.ambientGroundColor.r, lighting.ambientGroundColor.g,
                lighting.ambientGroundColor.b);
    glUniform1i(meshU.shadows, shadows ? 1 : 0);
    glUniform1f(meshU.shadowStrength, shadows ? sun.shadowStrength : 0.0f);
    glUniform3f(meshU.eye, eye.x, eye.y, eye.z);
    glUniform3f(meshU.fog, lighting.fogStart, lighting.fogEnd, lighting.fog ? 1.0f : 0.0f);
    glUniform3f(meshU.fogColor, lighting.fogColor.r, lighting.fogColor.g, lighting.fogColor.b);
    glActiveTexture(GL_TEXTURE0 + ShadowMapUnit);
    glBindTexture(GL_TEXTURE_2D, shadowMap);
    glBindSampler(MaterialTextureUnit, repeatSampler);

    // Opaque geometry: the static batches, then the dynamic renderers.
    transparentBatches.clear();
    if (options.batchStatic) {
        for (const StaticBatch& batch : staticBatches) {
            if (!view.Touches(batch.bounds)) continue;
            if (IsTransparent(*batch.material)) {
                transparentBatches.push_back(&batch);
                continue;
            }
            DrawBatch(batch);
        }
    }
    const Material* current = nullptr;
    for (const DrawItem& item : opaque) {
        if (item.material != current) {
            SetMaterial(*item.material);
            current = item.material;
        }
        DrawMesh(*item.mesh, item.model);
    }

    if (lighting.sky) {
        DrawSky(lighting, viewProjection, eye);
        meshProgram.Use();
    }

    // Transparent geometry, farthest first, over everything opaque.
    if (!transparent.empty() || !transparentBatches.empty()) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        for (const StaticBatch* batch : transparentBatches) DrawBatch(*batch);
        current = nullptr;
        for (const DrawItem& item : transparent) {
            if (item.material != current) {
                SetMaterial(*item.material);
                current = item.material;
            }
            DrawMesh(*item.mesh, item.model);
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glBindSampler(MaterialTextureUnit, 0);

    // Effects.
    effects.Build(scene, eye, transform.Right(), transform.Up(), forward, world.GetClock().Time());
    DrawEffects(viewProjection);

    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_CULL_FACE);
}

// --- Overlays -----------------------------------------------------------------------------------

void GlRenderer::Impl::DrawScope(const ScopeOverlay& scope, Vector2Int size) {
    const float opacity = std::clamp(scope.opacity, 0.0f, 1.0f);
    if (opacity <= 0.0f) return;
    const float h = static_cast<float>(size.y);
    scopeProgram.Use();
    glUniform2f(scopeU.origin, 0.0f, 0.0f);
    glUniform2f(scopeU.screenSize, static_cast<float>(size.x), h);
    const float radius = std::max(scope.radius, 0.0f) * h;
    glUniform1f(scopeU.radius, radius);
    glUniform1f(scopeU.softness, std::max(scope.softness * h, 0.5f));
    glUniform1f(scopeU.thin, std::max(scope.reticleThickness * h, 1.0f));
    glUniform1f(scopeU.postStart, std::clamp(scope.postStart, 0.0f, 1.0f) * radius);
    glUniform4f(scopeU.color, scope.color.r, scope.color.g, scope.color.b, scope.color.a);
    glUniform4f(scopeU.reticleColor, scope.reticleColor.r, scope.reticleColor.g, scope.reticleColor.b,
                scope.reticleColor.a);
    glUniform1f(scopeU.opacity, opacity);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // the program gives premultiplied colour
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    CountDraw(3, GL_TRIANGLES);
}

void GlRenderer::Impl::DrawUi(Vector2Int size) {
    ui.Clear();
    if (font) ui.AddCanvases(world.GetModule<CanvasRegistry>(), *font);
    const std::vector<UiGeometry::Vertex>& vertices = ui.Vertices();
    stats.uiVertices += static_cast<int>(vertices.size());
    if (vertices.empty()) return;
    UploadFont();
    glBindVertexArray(uiVao);
    StreamInto(uiVbo, uiCapacity, vertices.data(), static_cast<GLsizeiptr>(vertices.size() * sizeof(UiGeometry::Vertex)));
    uiProgram.Use();
    glUniform2f(uiU.screenSize, static_cast<float>(size.x), static_cast<float>(size.y));
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0 + FontUnit);
    glBindTexture(GL_TEXTURE_2D, fontTexture);
    glActiveTexture(GL_TEXTURE0 + MaterialTextureUnit);
    glBindSampler(MaterialTextureUnit, clampSampler);
    for (const UiGeometry::Draw& draw : ui.Draws()) {
        if (draw.count == 0) continue;
        glBindTexture(GL_TEXTURE_2D, TextureFor(draw.texture));
        glDrawArrays(GL_TRIANGLES, draw.first, draw.count);
        CountDraw(draw.count, GL_TRIANGLES);
    }
    glBindSampler(MaterialTextureUnit, 0);
}

void GlRenderer::Impl::DrawOverlays(GLuint fbo, Vector2Int size) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, size.x, size.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    RenderScene& scene = world.GetModule<RenderScene>();
    for (const ScopeOverlay* scope : scene.ScopeOverlays()) DrawScope(*scope, size);
    DrawUi(size);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    glUseProgram(0);
}

// --- Off-screen outputs -------------------------------------------------------------------------

GlRenderer::Impl::TargetBuffers& GlRenderer::Impl::BuffersFor(const RenderTarget& target) {
    GLint maxSamples = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    const int samples = std::clamp(target.AntiAliasing(), 1, std::max(maxSamples, 1));
    for (TargetBuffers& t : targets) {
        if (t.target == &target && t.width == target.Width() && t.height == target.Height() && t.samples == samples &&
            t.depthBits == target.DepthBits()) {
            t.lastUse = frame;
            return t;
        }
    }
    const auto release = [](TargetBuffers& t) {
        glDeleteFramebuffers(1, &t.fbo);
        glDeleteRenderbuffers(1, &t.color);
        if (t.depth != 0) glDeleteRenderbuffers(1, &t.depth);
        if (t.resolveFbo != 0) glDeleteFramebuffers(1, &t.resolveFbo);
        if (t.resolveColor != 0) glDeleteRenderbuffers(1, &t.resolveColor);
        t = TargetBuffers{};
    };
    // Reuse the entry of this target (its size changed) or the one unused the longest.
    TargetBuffers* slot = nullptr;
    for (TargetBuffers& t : targets) {
        if (t.target == &target) slot = &t;
    }
    if (slot == nullptr && targets.size() >= MaxTargetBuffers) {
        slot = &*std::min_element(targets.begin(), targets.end(),
                                  [](const TargetBuffers& a, const TargetBuffers& b) { return a.lastUse < b.lastUse; });
    }
    if (slot != nullptr) {
        release(*slot);
    } else {
        targets.emplace_back();
        slot = &targets.back();
    }
    TargetBuffers& t = *slot;
    t.target = &target;
    t.width = target.Width();
    t.height = target.Height();
    t.samples = samples;
    t.depthBits = target.DepthBits();
    t.lastUse = frame;
    const GLenum depthFormat = target.DepthBits() > 24 ? GL_DEPTH_COMPONENT32F
                               : target.DepthBits() > 16 ? GL_DEPTH24_STENCIL8
                                                         : GL_DEPTH_COMPONENT16;
    const GLenum depthAttachment = depthFormat == GL_DEPTH24_STENCIL8 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glGenRenderbuffers(1, &t.color);
    glBindRenderbuffer(GL_RENDERBUFFER, t.color);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples > 1 ? samples : 0, GL_RGBA8, t.width, t.height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color);
    if (target.DepthBits() > 0) {
        glGenRenderbuffers(1, &t.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples > 1 ? samples : 0, depthFormat, t.width, t.height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, depthAttachment, GL_RENDERBUFFER, t.depth);
    }
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (samples > 1) {
        glGenFramebuffers(1, &t.resolveFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, t.resolveFbo);
        glGenRenderbuffers(1, &t.resolveColor);
        glBindRenderbuffer(GL_RENDERBUFFER, t.resolveColor);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, t.width, t.height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.resolveColor);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        release(t);
        throw std::runtime_error("the GL driver cannot draw into a " + std::to_string(target.Width()) + "x" +
                                 std::to_string(target.Height()) + " target with " + std::to_string(samples) +
                                 " samples (framebuffer status " + std::to_string(status) + ")");
    }
    return t;
}

void GlRenderer::Impl::ReadBack(TargetBuffers& buffers, RenderTarget& target) {
    GLuint source = buffers.fbo;
    if (buffers.samples > 1) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, buffers.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, buffers.resolveFbo);
        glBlitFramebuffer(0, 0, buffers.width, buffers.height, 0, 0, buffers.width, buffers.height, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        source = buffers.resolveFbo;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Both keep the bottom row first, so the rows land where the target expects them.
    glReadPixels(0, 0, buffers.width, buffers.height, GL_RGBA, GL_UNSIGNED_BYTE, target.Pixels().data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// --- GlRenderer -----------------------------------------------------------------------------------

GlRenderer::GlRenderer(World& world, GlRendererOptions options) : _impl(std::make_unique<Impl>(world, std::move(options))) {
    if (!_impl->options.fontPath.empty()) _impl->font = FontAtlas::Load(_impl->options.fontPath);
    try {
        _impl->Init();
    } catch (...) {
        _impl->Shutdown();
        throw;
    }
    if (!_impl->font) Log::Warning("the renderer has no font: text labels are not drawn");
}

GlRenderer::~GlRenderer() { _impl->Shutdown(); }

void GlRenderer::BeginFrame() {
    Impl& r = *_impl;
    ++r.frame;
    r.stats = {};
    r.screenDrawn = false;
    r.screenSize = Screen::Size();
    if (r.frame % CacheSweepFrames == 0) r.SweepCaches();
}

void GlRenderer::Render(Camera& camera, RenderTarget* target) {
    Impl& r = *_impl;
    if (target == nullptr) {
        // The screen's size now: a camera may be drawn outside a frame too.
        r.screenSize = Screen::Size();
        r.DrawCamera(camera, r.captureFbo, r.screenSize, !r.screenDrawn);
        r.screenDrawn = true;
        return;
    }
    Impl::TargetBuffers& buffers = r.BuffersFor(*target);
    r.DrawCamera(camera, buffers.fbo, target->Size(), true);
    r.ReadBack(buffers, *target);
}

void GlRenderer::EndFrame() {
    Impl& r = *_impl;
    if (!r.screenDrawn) {
        // No camera drew to the screen (a loading screen, say): the interface goes on black.
        glBindFramebuffer(GL_FRAMEBUFFER, r.captureFbo);
        glViewport(0, 0, r.screenSize.x, r.screenSize.y);
        glDepthMask(GL_TRUE);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    r.DrawOverlays(r.captureFbo, r.screenSize);
    r.lastStats = r.stats;
}

void GlRenderer::CaptureScreen(RenderTarget& target) {
    Impl& r = *_impl;
    // The screen is the target for the length of the capture: cameras take its aspect and
    // the canvases lay out for its size.
    const Vector2Int previous = Screen::Size();
    Screen::SetSize(target.Width(), target.Height());
    Impl::TargetBuffers& buffers = r.BuffersFor(target);
    r.captureFbo = buffers.fbo;
    try {
        BeginFrame();
        RenderModule* module = r.world.FindModule<RenderModule>();
        if (module != nullptr) {
            // The screen cameras, in the order the frame draws them.
            std::array<Camera*, 16> order{};
            std::size_t n = 0;
            for (Camera* camera : module->Cameras()) {
                if (n < order.size() && camera->IsActiveAndEnabled() && !camera->TargetTexture()) order[n++] = camera;
            }
            std::stable_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(n),
                             [](const Camera* a, const Camera* b) { return a->Depth() < b->Depth(); });
            for (std::size_t i = 0; i < n; ++i) Render(*order[i], nullptr);
        }
        EndFrame();
        r.ReadBack(buffers, target);
    } catch (...) {
        r.captureFbo = 0;
        Screen::SetSize(previous.x, previous.y);
        throw;
    }
    r.captureFbo = 0;
    Screen::SetSize(previous.x, previous.y);
}

void GlRenderer::SetBatchStatic(bool on) {
    _impl->options.batchStatic = on;
    _impl->staticBuilt = false;
}

const RenderStats& GlRenderer::LastFrameStats() const { return _impl->lastStats; }

bool GlRenderer::IsEs() const { return _impl->es; }

}  // namespace engine
