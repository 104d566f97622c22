#include "engine/render/GlRenderer.h"

#include "engine/gl/Gl.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <iterator>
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
#include "engine/render/DebugLines.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/GlDebugLines.h"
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
constexpr GLint SceneUnit = 3;

// Frames between sweeps that drop GPU copies of meshes and textures nobody holds any more.
constexpr unsigned CacheSweepFrames = 120;
// Render targets whose GPU buffers are kept at once (captures, mirrors).
constexpr std::size_t MaxTargetBuffers = 4;

// A mesh vertex as the GPU gets it.
struct MeshVertex {
    // Eight packed floats, 32 bytes in all: position at offset 0, normal at 12, uv at 24. MeshFor
    // and RebuildStaticBatches both describe this layout to GL as attributes 0, 1 and 2, so a new
    // field needs a change in both.
    float position[3];
    float normal[3];
    float uv[2];
};

// Points the bound vertex array's attributes (0 position, 1 normal, 2 uv) at the MeshVertex
// fields of the bound vertex buffer.
void SetMeshVertexLayout() {
    constexpr auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(MeshVertex, uv)));
}

// The local-to-world matrix of a transform, exact for any chain of parents (the world
// images of the origin and the three unit axes).
glm::mat4 WorldMatrixOf(const Transform& transform) {
    // TransformPoint includes the translation, so the origin's image is subtracted to leave the
    // pure axis. A transform at (5, 0, 0) with scale 2 sends (1, 0, 0) to (7, 0, 0), and the first
    // column becomes (2, 0, 0).
    const Vector3 origin = transform.TransformPoint(Vector3(0.0f));
    const Vector3 x = transform.TransformPoint(Vector3(1.0f, 0.0f, 0.0f)) - origin;
    const Vector3 y = transform.TransformPoint(Vector3(0.0f, 1.0f, 0.0f)) - origin;
    const Vector3 z = transform.TransformPoint(Vector3(0.0f, 0.0f, 1.0f)) - origin;
    return glm::mat4(glm::vec4(x, 0.0f), glm::vec4(y, 0.0f), glm::vec4(z, 0.0f), glm::vec4(origin, 1.0f));
}

// Six planes (a, b, c, d with a·x + b·y + c·z + d >= 0 inside) of a view-projection's volume.
struct Frustum {
    // Not normalised: the value of a plane at a point is no distance, and Touches relies on its
    // sign alone.
    std::array<glm::vec4, 6> planes{};

    // glm stores columns, so m[c][r] is gathered into rows first. A clip-space point is inside
    // when -w <= x <= w, and likewise for y and z, so row3 + row0 >= 0 is one side and row3 - row0
    // >= 0 the opposite one. The z pair assumes GL's depth range of -1 to 1.
    static Frustum Of(const glm::mat4& m) {
        Frustum f;
        const glm::vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
        const glm::vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
        const glm::vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
        const glm::vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
        f.planes = {row3 + row0, row3 - row0, row3 + row1, row3 - row1, row3 + row2, row3 - row2};
        return f;
    }

    // True for every box that reaches into the volume, and at times for one just outside a corner
    // of it, which costs a draw but loses nothing visible. For the plane (1, 0, 0, 5), a box with
    // max.x = -6 gives -6 + 5 = -1 and is rejected.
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

// Looks at the material's colour alone, not at its texture. An alpha of 254/255 is about 0.996 and
// counts as transparent. Collecting, the shadow pass and the batches all ask here, so a material
// falls on the same side in each of them.
bool IsTransparent(const Material& material) { return material.GetColor().a < 0.999f; }

// The distance from `eye` to the farthest point of `b`, world units.
float FarthestDistance(const Bounds& b, const glm::vec3& eye) {
    const glm::vec3 d = glm::max(glm::abs(eye - b.min), glm::abs(eye - b.max));
    return glm::length(d);
}

// Elevations of the sky dome's rings, degrees: close together where the gradient turns
// quickly (around the horizon), wide apart towards the zenith and the nadir.
std::vector<float> SkyDomeElevations() {
    std::vector<float> rings;
    for (float e = -90.0f; e < -12.0f; e += 13.0f) rings.push_back(e);
    for (float e = -12.0f; e < 12.0f; e += 2.0f) rings.push_back(e);
    for (float e = 12.0f; e < 90.0f; e += 6.0f) rings.push_back(e);
    rings.push_back(90.0f);
    return rings;
}
constexpr int SkyDomeSegments = 32;

// The cached shadow map: a ball this many times the shadow distance around the eye, so that
// it holds the part of every view the per-view map held (a ball of 0.625 times the distance,
// half the distance ahead of the eye) whichever way the camera turns.
constexpr float CachedShadowReach = 1.125f;
// Texels of the per-view map's ball per texel of the cached one, for the same detail.
constexpr float CachedShadowTexels = CachedShadowReach / 0.625f;
// Casters up to this far beyond the ball towards the sun still count, world units.
constexpr float ShadowCasterReach = 150.0f;
// The eye may move this far before the cached map is drawn again around it, world units.
constexpr float CachedShadowSlack = 2.0f;
// Side of the squares of the cached map restored after moving casters, texels.
constexpr int ShadowTile = 32;
// Frames a caster must keep still before it counts as part of the static shadow.
constexpr int StillFrames = 30;
// Side of the squares of ground the static batches are cut into, world units: small enough
// that what lies outside the view or the shadow's reach is skipped a batch at a time, and
// that a batch wholly beyond the shadows is shaded without them; large enough to keep the
// draws few.
constexpr float StaticCell = 24.0f;
// Far shading (lighting and fog per vertex) is for what lies beyond the shadows, at least
// this far from the eye (world units)...
constexpr float FarShadingStart = 30.0f;
// ...and spans at most this share of the view's height, so that none of it is seen large
// enough for the difference to show, through the scope too.
constexpr float FarShadingSpan = 0.06f;

// The distance from `eye` to the nearest point of `b`, world units (0 inside it).
float NearestDistance(const Bounds& b, const glm::vec3& eye) {
    const glm::vec3 d = glm::max(glm::max(b.min - eye, eye - b.max), glm::vec3(0.0f));
    return glm::length(d);
}

// The sun as the passes use it: from a DirectionalLight, or the default one.
struct SunValues {
    // Stays false when DrawCamera finds SceneLighting but no sun; the colour is then black and no
    // shadow pass runs.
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
    // A direction without length would leave the shadow view matrix undefined, so it becomes
    // straight down.
    if (!std::isfinite(sun.direction.x) || glm::length(sun.direction) < 1e-4f) sun.direction = glm::vec3(0.0f, -1.0f, 0.0f);
    const float k = std::max(light.Intensity(), 0.0f);
    sun.color = glm::vec3(light.GetColor().r, light.GetColor().g, light.GetColor().b) * k;
    sun.shadowStrength = std::clamp(light.ShadowStrength(), 0.0f, 1.0f);
    // At zero intensity or zero strength the shadows could not be seen, so the whole depth pass is
    // saved. A negative intensity has already become 0.
    sun.shadows = light.Shadows() && k > 0.0f && sun.shadowStrength > 0.0f;
    // SunViewProjection derives the size of its projection from this distance, and 0 would
    // collapse it.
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
    // Pitch turns the light downwards and yaw swings it about the vertical: 50 and -30 degrees
    // give roughly (-0.32, -0.77, 0.56). The shadow distance keeps its default of 80.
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
        // Does not keep the mesh alive. It tells MeshFor whether the address used as the map key
        // still means the same object, and tells SweepCaches when the copy can go.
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
        bool fog;     // reaches beyond where the fog starts
        Bounds bounds;
        int shading = 0;      // the Shading bits it is drawn with
        float nearest = 0.0f;  // from the eye to its nearest point, world units
    };
    // How a draw is shaded beyond its material (the frame savings).
    enum ShadingBit { ShadingFog = 1, ShadingShadowed = 2, ShadingFar = 4 };

    // --- Static batches ---------------------------------------------------------------------
    struct StaticMember {
        // The three pointers of a record are compared by StaticBatchesStale and never followed, so
        // they may outlive what they point to.
        const MeshRenderer* renderer;
        const Mesh* mesh;
        const Material* material;
        glm::mat4 model;
    };
    // A static batch as it is gathered, before it goes to the GPU.
    struct StaticGroup {
        const Material* material;
        glm::ivec2 cell;  // the square of ground its members' centres lie in
        std::shared_ptr<Material> keep;
        std::vector<MeshVertex> vertices;
        std::vector<std::uint32_t> indices;
        Bounds bounds;
        bool empty = true;
    };
    struct StaticBatch {
        // Read again at each draw, so a new colour or texture in the same material shows without a
        // rebuild. Only positions, normals and uvs are baked into the buffers.
        const Material* material = nullptr;
        std::shared_ptr<Material> keep;  // holds the material while the batch lives
        GLuint vao = 0;
        GLuint vbo = 0;
        GLuint ibo = 0;
        GLsizei indexCount = 0;
        Bounds bounds;
    };
    // One opaque draw in the order they are made: a static batch or a dynamic renderer.
    struct OpaqueDraw {
        const StaticBatch* batch;
        const DrawItem* item;
        const Material* material;
        int shading;
        float nearest;
        int variant = 0;  // the mesh program it is drawn with (the frame savings)
    };

    // --- Off-screen outputs -----------------------------------------------------------------
    struct TargetBuffers {
        const RenderTarget* target = nullptr;
        int width = 0;
        int height = 0;
        // The count after clamping to the driver's limit, not the one the target asked for.
        int samples = 1;
        int depthBits = 0;
        GLuint fbo = 0;         // drawn into (multisampled when samples > 1)
        GLuint color = 0;       // renderbuffer
        GLuint depth = 0;       // renderbuffer (0 without depth)
        GLuint resolveFbo = 0;  // single-sampled copy read back (samples > 1)
        GLuint resolveColor = 0;
        // Number of the frame that last used the entry; when all entries are taken, BuffersFor
        // gives up the one with the smallest.
        unsigned lastUse = 0;
    };

    // --- Programs and their uniforms ----------------------------------------------------------
    struct MeshUniforms {
        GLint model, normalMatrix, viewProjection, lightViewProjection, color, texture, unlit, sunDirection, sunColor,
            ambientSky, ambientGround, shadows, shadowStrength, shadowMap, eye, fog, fogColor, shadowBiasScale = -1,
            reachScale = -1, reachOffset = -1;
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
    // A rectangle of the screen, pixels from the bottom left.
    struct PixelBox {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    struct ScopeUniforms {
        GLint origin, screenSize, radius, softness, thin, postStart, color, reticleColor, opacity;
    };

    // The mesh programs of the frame savings, one per combination of what a draw needs.
    enum VariantBit {
        VariantLit = 1,
        VariantTextured = 2,
        VariantShadows = 4,
        VariantFog = 8,
        VariantFar = 16,  // lighting and fog per vertex
    };
    struct MeshVariant {
        GlProgram program;
        MeshUniforms u{};
        unsigned viewStamp = 0;  // the view whose values it holds
        bool made = false;
    };
    // What every mesh program of one camera's view gets.
    struct ViewValues {
        glm::mat4 viewProjection{1.0f};
        glm::mat4 lightViewProjection{1.0f};
        SunValues sun;
        bool shadows = false;
        const SceneLighting* lighting = nullptr;
        glm::vec3 eye{0.0f};
        float shadowBiasScale = 1.0f;
        glm::mat4 reachViewProjection{1.0f};
        float focal = 1.0f;  // the projection's y scale: 1 / tan(half the field of view)
    };

    // What one camera's passes share.
    struct CameraView {
        const SceneLighting* lighting = nullptr;
        SunValues sun;
        glm::vec3 eye{0.0f};
        glm::vec3 forward{0.0f, 0.0f, 1.0f};
        glm::mat4 viewProjection{1.0f};
        Frustum frustum;
        bool shadows = false;        // the sun casts shadows in this view
        bool cachedShadows = false;  // ...kept in the cached map of the frame savings
        glm::mat4 lightViewProjection{1.0f};
    };

    Impl(World& w, GlRendererOptions o) : world(w), options(std::move(o)) {}

    World& world;
    GlRendererOptions options;
    bool es = false;

    GlProgram meshProgram, shadowProgram, skyProgram, effectProgram, uiProgram, scopeProgram, upscaleProgram;
    // The interface's programs of the frame savings: solid, sprite and text.
    std::array<GlProgram, 3> uiVariants;
    std::array<GLint, 3> uiVariantScreenSize{};
    bool uiBuilt = false;          // this frame's interface geometry is made
    bool viewClipped = false;      // the 3D view is cut to `viewBox`
    PixelBox viewBox;              // what opaque interface edges leave of the screen
    MeshUniforms meshU{};
    std::array<MeshVariant, 32> variants;
    std::vector<OpaqueDraw> opaqueDraws;  // this view's opaque draws, nearest first
    const MeshUniforms* activeU = &meshU;  // the mesh program in use
    int activeVariant = -1;                // its variant, or -1 for meshProgram
    unsigned viewStamp = 0;
    ViewValues viewValues;
    Frustum lightFrustum;  // the sun's view of the camera drawing now
    GlProgram skyDomeProgram;
    GLint skyDomeViewProjection = -1, skyDomeEye = -1, skyDomeTop = -1, skyDomeHorizon = -1, skyDomeGround = -1;
    GLuint skyDomeVao = 0, skyDomeVbo = 0, skyDomeIbo = 0;
    GLsizei skyDomeIndexCount = 0;
    ShadowUniforms shadowU{};
    SkyUniforms skyU{};
    EffectUniforms effectU{};
    UiUniforms uiU{};
    ScopeUniforms scopeU{};

    // Both maps are keyed by raw address, which may later belong to another asset, so a hit counts
    // only once the weak handle agrees.
    std::unordered_map<const Mesh*, GpuMesh> meshes;
    std::unordered_map<const Texture*, GpuTexture> textures;
    GLuint whiteTexture = 0;
    GLuint repeatSampler = 0;  // materials: repeat, mipmapped
    GLuint clampSampler = 0;   // sprites and effects: clamped, no mipmaps
    GLuint emptyVao = 0;       // for the full-screen triangles

    std::unique_ptr<FontAtlas> font;
    GLuint fontTexture = 0;
    // Starts at 0 while a FontAtlas starts at 1, so the first UploadFont always sends the pixels.
    unsigned fontVersion = 0;

    GLuint shadowFbo = 0;
    GLuint shadowMap = 0;

    // The frame savings' shadow map: the static casters drawn once into `staticShadowMap`
    // around a fixed centre, copied into `cachedShadowMap`, over which the moving casters
    // are drawn each frame; the squares they covered are copied back from the static map
    // before the next frame's.
    GLuint staticShadowFbo = 0, staticShadowMap = 0;
    GLuint cachedShadowFbo = 0, cachedShadowMap = 0;
    int cachedShadowSize = 0;
    bool cachedShadowValid = false;
    glm::vec3 cachedShadowCentre{0.0f};
    glm::mat4 cachedShadowMatrix{1.0f};
    unsigned cachedShadowFrame = ~0u;   // frame whose moving casters are in the map
    unsigned cachedShadowVersion = 0;   // static batches the map was drawn from
    unsigned staticBatchVersion = 0;    // goes up with every rebuild of the batches
    std::vector<std::uint8_t> dirtyTiles;  // squares moving casters drew into
    // Casters that are not static but keep still (resting fragments, props, barrels) join
    // the static part of the cached map once they have kept still for StillFrames frames.
    struct Stillness {
        const Mesh* mesh = nullptr;
        glm::mat4 model{1.0f};
        int frames = 0;
        unsigned seen = 0;
        bool inStatic = false;
    };
    std::unordered_map<const MeshRenderer*, Stillness> stillness;
    // Entries of casters that went, kept for the next ones so that coming and going allocates nothing.
    std::vector<std::unordered_map<const MeshRenderer*, Stillness>::node_type> spareStillness;
    std::vector<DrawItem> stillCasters;
    bool stillChanged = false;
    std::vector<float> restoreTexels;      // the squares to copy back, two triangles each
    // The moving casters merged into one draw: their corners in the world and their triangles.
    std::vector<float> casterPositions;
    std::vector<std::uint32_t> casterIndices;
    GLuint casterVao = 0, casterVbo = 0, casterIbo = 0;
    GLsizeiptr casterVboCapacity = 0, casterIboCapacity = 0;
    GlProgram shadowRestoreProgram;
    GLint shadowRestoreSize = -1;
    GLuint restoreVao = 0, restoreVbo = 0;
    GLsizeiptr restoreCapacity = 0;
    int staticShadowDraws = 0;          // times the static part was drawn (for tests)

    GLuint effectVao = 0, effectVbo = 0;
    // Bytes allocated in the buffer, not bytes in use; StreamInto keeps it up to date.
    GLsizeiptr effectCapacity = 0;
    GLuint uiVao = 0, uiVbo = 0;
    GLsizeiptr uiCapacity = 0;

    // Cleared but not freed between cameras, so their memory is reused. The contents belong to the
    // camera collected last.
    std::vector<DrawItem> opaque, transparent, casters;
    // Points into staticBatches, whose elements a rebuild destroys; DrawCamera therefore fills it
    // after CollectMeshes and uses it within the same call.
    std::vector<const StaticBatch*> transparentBatches;
    std::vector<StaticMember> staticMembers;
    std::vector<StaticBatch> staticBatches;
    unsigned staticVersion = ~0u;
    // SetBatchStatic clears this to force a rebuild, whatever the registry's version says.
    bool staticBuilt = false;

    std::vector<TargetBuffers> targets;
    GLuint captureFbo = 0;  // the screen's stand-in during CaptureScreen (0: the real screen)

    // --- What a developer asks to see over the picture (nothing unless set) --------------------
    std::shared_ptr<const DebugLines> debugLines;
    GlDebugLines debugLineDrawer;
    std::function<void(Vector2Int)> screenOverlay;

    EffectGeometry effects;
    UiGeometry ui;
    std::unique_ptr<SceneLighting> defaultLighting;

    // --- The 3D view below the screen's resolution ---------------------------------------------
    RenderScaleController scaleController;
    float scale = 1.0f;           // in force this frame
    std::chrono::steady_clock::time_point lastBegin{};
    bool timedBefore = false;
    GLuint sceneFbo = 0;
    GLuint sceneColor = 0;        // texture, sampled by the upscale
    GLuint sceneDepth = 0;        // renderbuffer
    Vector2Int sceneSize{0, 0};
    bool sceneScaled = false;     // this frame's screen cameras drew into the scene buffers

    RenderStats stats;
    RenderStats lastStats;
    unsigned frame = 0;
    bool screenDrawn = false;  // a camera drew to the screen this frame
    Vector2Int screenSize{1, 1};

    // --- Set-up -------------------------------------------------------------------------------
    void Init();
    void CompilePrograms();
    void CompileMeshVariants();
    void FindUniforms();
    void MakeSamplers();
    void MakeShadowMap();
    void MakeFontTexture();
    void MakeStreamBuffers();
    void ReserveFrameLists();
    void Shutdown();

    // --- Assets -------------------------------------------------------------------------------
    GpuMesh* MeshFor(const std::shared_ptr<const Mesh>& mesh);
    GLuint TextureFor(const std::shared_ptr<const Texture>* texture);
    void SweepCaches();
    void UploadFont();

    // --- Drawing ------------------------------------------------------------------------------
    void DrawCamera(Camera& camera, GLuint fbo, Vector2Int size, bool clearColor, bool screen);
    CameraView ViewOf(const Camera& camera) const;
    void PlaceShadows(CameraView& view, const Camera& camera);
    void DrawShadows(const CameraView& view);
    void BeginOutput(const Camera& camera, const CameraView& view, GLuint fbo, Vector2Int size, bool clearColor,
                     bool screen);
    void BeginMeshPasses(const CameraView& view);
    void DrawOpaque(const CameraView& view);
    void DrawSkyBehind(const CameraView& view);
    void DrawTransparent();
    void CollectMeshes(const glm::vec3& eye, const glm::vec3& forward, const Frustum& view, const Frustum* light);
    void CollectRenderer(const MeshRenderer& renderer, const glm::vec3& eye, const glm::vec3& forward, const Frustum& view,
                         const Frustum* light);
    void FileCaster(const MeshRenderer& renderer, const DrawItem& item);
    void ForgetGoneStillCasters();
    void SortDrawLists();
    void RebuildStaticBatches();
    void ReleaseStaticBatches();
    std::vector<StaticGroup> GroupStaticRenderers();
    static void AppendToGroup(StaticGroup& group, const Mesh& mesh, const glm::mat4& model);
    StaticBatch UploadStaticBatch(const StaticGroup& group);
    bool StaticBatchesStale(const MeshRendererRegistry& registry) const;
    glm::mat4 SunViewProjection(const SunValues& sun, const Camera& camera) const;
    void DrawShadowMap(const glm::mat4& lightViewProjection);
    glm::mat4 CachedSunViewProjection(const SunValues& sun, const glm::vec3& centre) const;
    void MakeCachedShadowMaps();
    void DrawCachedShadowMap(const glm::mat4& lightViewProjection);
    void BeginShadowPass(const glm::mat4& lightViewProjection);
    void DrawStaticShadow();
    void GatherRestoreSquares(bool redraw);
    void RestoreStaticShadow();
    void DrawMovingCasters(const glm::mat4& lightViewProjection);
    bool MergeMovingCasters(const glm::mat4& lightViewProjection);
    void MarkDirty(const Bounds& bounds, const glm::mat4& lightViewProjection);
    void SetMaterial(const Material& material);
    void UploadView(const MeshUniforms& u);
    int VariantKey(const Material& material, int shading) const;
    static bool IsVariant(int key);
    int ShadingOf(const Bounds& bounds, bool lit) const;
    bool InShadowReach(const Bounds& bounds) const;
    bool IsFar(const Bounds& bounds) const;
    void UseVariant(int key);
    void MakeVariant(int key);
    void UseMaterial(const Material& material, int shading, const Material*& current);
    void GatherOpaque(const CameraView& view);
    bool NeedsFog(const Bounds& bounds) const;
    void MakeSkyDome();
    void DrawSkyDome(const SceneLighting& lighting, const glm::mat4& viewProjection, const glm::vec3& eye);
    void DrawMesh(const GpuMesh& mesh, const glm::mat4& model);
    void DrawBatch(const StaticBatch& batch);
    void DrawSky(const SceneLighting& lighting, const glm::mat4& viewProjection, const glm::vec3& eye);
    void DrawEffects(const glm::mat4& viewProjection);
    void DrawOverlays(GLuint fbo, Vector2Int size);
    void BuildUi();
    void FindUncoveredView(Vector2Int size);
    void ClipView(Vector2Int full, Vector2Int drawn);
    Vector2Int ScaledSize(Vector2Int full) const;
    void EnsureSceneBuffers(Vector2Int size);
    void ReleaseSceneBuffers();
    void DrawUpscaledScene(GLuint fbo, Vector2Int size);
    void TimeFrame();
    void DrawScope(const ScopeOverlay& scope, Vector2Int size);
    void DrawUi(Vector2Int size);
    TargetBuffers& BuffersFor(const RenderTarget& target);
    static void ReleaseTargetBuffers(TargetBuffers& t);
    TargetBuffers& SlotFor(const RenderTarget& target);
    void MakeTargetBuffers(TargetBuffers& t, const RenderTarget& target, int samples);
    void ReadBack(TargetBuffers& buffers, RenderTarget& target);
    void CountDraw(GLsizei vertices, GLenum mode);
    static void StreamInto(GLuint vbo, GLsizeiptr& capacity, const void* data, GLsizeiptr bytes);
};

// --- Set-up -----------------------------------------------------------------------------------

// Set-up: each step leaves what it names ready to draw with, or throws (and the constructor
// releases what the earlier steps made).
void GlRenderer::Impl::Init() {
    es = !engine::gl::IsDesktop();
    CompilePrograms();      // every fixed program compiled and linked, the sky dome's uniforms found
    MakeSkyDome();          // the dome's rings in a vertex array
    CompileMeshVariants();  // every mesh program a draw can ask for, so a refusing driver says so now
    FindUniforms();         // the fixed programs' uniforms, their samplers bound to their units
    MakeSamplers();         // the white stand-in texture and the repeat and clamp samplers
    MakeShadowMap();        // the per-view depth map, a complete framebuffer
    MakeFontTexture();      // the font atlas's texture, empty until glyphs land
    MakeStreamBuffers();    // the vertex arrays the effects and the interface stream into
    ReserveFrameLists();    // room for a busy level's lists, so that drawing it allocates nothing
}

void GlRenderer::Impl::CompilePrograms() {
    meshProgram = GlProgram("mesh", shaders::MeshVertex, shaders::MeshFragment, es);
    shadowProgram = GlProgram("shadow", shaders::ShadowVertex, shaders::ShadowFragment, es);
    skyProgram = GlProgram("sky", shaders::SkyVertex, shaders::SkyFragment, es);
    effectProgram = GlProgram("effect", shaders::EffectVertex, shaders::EffectFragment, es);
    uiProgram = GlProgram("interface", shaders::UiVertex, shaders::UiFragment, es);
    scopeProgram = GlProgram("scope", shaders::ScopeVertex, shaders::ScopeFragment, es);
    const char* const uiKinds[3] = {"#define UI_TEXT 0\n#define UI_IMAGE 0\n", "#define UI_TEXT 0\n#define UI_IMAGE 1\n",
                                    "#define UI_TEXT 1\n#define UI_IMAGE 0\n"};
    for (std::size_t i = 0; i < uiVariants.size(); ++i) {
        uiVariants[i] = GlProgram("interface variant " + std::to_string(i), shaders::UiVertex, shaders::UiVariantFragment, es,
                                  uiKinds[i]);
        uiVariantScreenSize[i] = uiVariants[i].Uniform("u_screenSize");
        uiVariants[i].Use();
        glUniform1i(uiVariants[i].Uniform("u_texture"), MaterialTextureUnit);
        glUniform1i(uiVariants[i].Uniform("u_font"), FontUnit);
    }
    upscaleProgram = GlProgram("upscale", shaders::UpscaleVertex, shaders::UpscaleFragment, es);
    skyDomeProgram = GlProgram("sky dome", shaders::SkyDomeVertex, shaders::SkyDomeFragment, es);
    skyDomeViewProjection = skyDomeProgram.Uniform("u_viewProjection");
    skyDomeEye = skyDomeProgram.Uniform("u_eye");
    skyDomeTop = skyDomeProgram.Uniform("u_top");
    skyDomeHorizon = skyDomeProgram.Uniform("u_horizon");
    skyDomeGround = skyDomeProgram.Uniform("u_ground");
}

void GlRenderer::Impl::CompileMeshVariants() {
    for (int key = 0; key < static_cast<int>(variants.size()); ++key) {
        if (!IsVariant(key)) continue;
        MakeVariant(key);
    }
}

void GlRenderer::Impl::FindUniforms() {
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
    upscaleProgram.Use();
    glUniform1i(upscaleProgram.Uniform("u_scene"), SceneUnit);
    glUseProgram(0);
}

void GlRenderer::Impl::MakeSamplers() {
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
}

void GlRenderer::Impl::MakeShadowMap() {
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
}

void GlRenderer::Impl::MakeFontTexture() {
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
}

void GlRenderer::Impl::MakeStreamBuffers() {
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
}

void GlRenderer::Impl::ReserveFrameLists() {
    meshes.reserve(256);
    textures.reserve(128);
    opaque.reserve(1024);
    opaqueDraws.reserve(2048);
    transparent.reserve(256);
    casters.reserve(1024);
    stillCasters.reserve(1024);
    stillness.reserve(2048);
    spareStillness.reserve(2048);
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
    ReleaseSceneBuffers();
    const GLuint textureNames[] = {whiteTexture, fontTexture, shadowMap, staticShadowMap, cachedShadowMap};
    glDeleteTextures(5, textureNames);
    const GLuint shadowFbos[] = {staticShadowFbo, cachedShadowFbo};
    glDeleteFramebuffers(2, shadowFbos);
    glDeleteVertexArrays(1, &restoreVao);
    glDeleteBuffers(1, &restoreVbo);
    glDeleteVertexArrays(1, &casterVao);
    const GLuint casterBuffers[] = {casterVbo, casterIbo};
    glDeleteBuffers(2, casterBuffers);
    const GLuint samplers[] = {repeatSampler, clampSampler};
    glDeleteSamplers(2, samplers);
    glDeleteFramebuffers(1, &shadowFbo);
    const GLuint vaos[] = {emptyVao, effectVao, uiVao, skyDomeVao};
    glDeleteVertexArrays(4, vaos);
    const GLuint buffers[] = {effectVbo, uiVbo, skyDomeVbo, skyDomeIbo};
    glDeleteBuffers(4, buffers);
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
    SetMeshVertexLayout();
    glBindVertexArray(0);
    return &meshes.emplace(mesh.get(), std::move(gpu)).first->second;
}

// Both a null pointer and an empty handle give the white texel. Making a new texture binds it to
// whichever unit is active, so callers select MaterialTextureUnit first.
GLuint GlRenderer::Impl::TextureFor(const std::shared_ptr<const Texture>* texture) {
    if (texture == nullptr || !*texture) return whiteTexture;
    const std::shared_ptr<const Texture>& source = *texture;
    auto it = textures.find(source.get());
    if (it != textures.end()) {
        if (!it->second.source.expired() && it->second.source.lock() == source) return it->second.texture;
        // The address matched but the texture behind it has died, so the old copy is dropped
        // before a new one takes its key.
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
    // repeatSampler filters between mipmap levels; without the full chain the texture would be
    // incomplete and sample as black on meshes.
    glGenerateMipmap(GL_TEXTURE_2D);
    return textures.emplace(source.get(), std::move(gpu)).first->second.texture;
}

// Runs from BeginFrame, before the frame has any draw list that could point at an entry. The copy
// of a dead asset can therefore linger for up to CacheSweepFrames frames, unless its address is
// asked for earlier.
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
    // The version moves with each added glyph and each restart of the atlas, so frames that bring
    // no new glyphs cost only this comparison.
    if (!font || font->Version() == fontVersion) return;
    glBindTexture(GL_TEXTURE_2D, fontTexture);
    // Atlas rows are single bytes without padding. The alignment goes back to 4 afterwards, which
    // is GL's default.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, FontAtlas::AtlasSize, FontAtlas::AtlasSize, GL_RED, GL_UNSIGNED_BYTE,
                    font->Pixels().data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    fontVersion = font->Version();
}

// Replaces the contents of a vertex buffer and leaves it bound. Growth at least doubles the
// storage, so a slowly rising size does not reallocate each frame: with a capacity of 1000, a
// request for 1200 bytes makes 2000 and one for 5000 makes 5000. Both callers return early when
// there is nothing to send.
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

// Shared by all passes, shadows included, so a mesh that is seen and also casts adds its triangles
// twice.
void GlRenderer::Impl::CountDraw(GLsizei vertices, GLenum mode) {
    ++stats.drawCalls;
    if (mode == GL_TRIANGLES) stats.triangles += vertices / 3;
}

// --- Static batches ---------------------------------------------------------------------------

bool GlRenderer::Impl::StaticBatchesStale(const MeshRendererRegistry& registry) const {
    if (!staticBuilt || registry.StaticVersion() != staticVersion) return true;
    std::size_t k = 0;
    for (const MeshRenderer* renderer : registry.Renderers()) {
        if (!renderer->IsStatic() || !renderer->CastsShadows()) continue;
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

// The static renderers, merged: every one recorded as a member (so a change is seen), its
// triangles in world space in the batch of its material, each batch on the GPU with its bounds.
void GlRenderer::Impl::RebuildStaticBatches() {
    ReleaseStaticBatches();             // no batch left on the GPU, no member recorded
    std::vector<StaticGroup> groups = GroupStaticRenderers();  // the members, their triangles grouped
    for (const StaticGroup& group : groups) staticBatches.push_back(UploadStaticBatch(group));
    staticVersion = world.GetModule<MeshRendererRegistry>().StaticVersion();
    staticBuilt = true;
    ++stats.staticRebuilds;
    ++staticBatchVersion;
}

void GlRenderer::Impl::ReleaseStaticBatches() {
    for (StaticBatch& batch : staticBatches) {
        glDeleteVertexArrays(1, &batch.vao);
        glDeleteBuffers(1, &batch.vbo);
        glDeleteBuffers(1, &batch.ibo);
    }
    staticBatches.clear();
    staticMembers.clear();
}

std::vector<GlRenderer::Impl::StaticGroup> GlRenderer::Impl::GroupStaticRenderers() {
    std::vector<StaticGroup> groups;
    for (const MeshRenderer* renderer : world.GetModule<MeshRendererRegistry>().Renderers()) {
        if (!renderer->IsStatic() || !renderer->CastsShadows()) continue;
        const glm::mat4 model = WorldMatrixOf(renderer->GetTransform());
        const Material* material = &renderer->DrawMaterial();
        const std::shared_ptr<const Mesh>& mesh = renderer->SharedMesh();
        staticMembers.push_back(StaticMember{renderer, mesh.get(), material, model});
        if (!mesh || mesh->TriangleCount() == 0) continue;
        // With the frame savings each square of ground has its own batches.
        const glm::vec3 centre = renderer->WorldBounds().Center();
        const glm::ivec2 cell = options.frameSavings ? glm::ivec2(static_cast<int>(std::floor(centre.x / StaticCell)),
                                                                  static_cast<int>(std::floor(centre.z / StaticCell)))
                                                     : glm::ivec2(0);
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const StaticGroup& g) { return g.material == material && g.cell == cell; });
        if (group == groups.end()) {
            groups.push_back(StaticGroup{material, cell, renderer->SharedMaterial(), {}, {}, {}, true});
            group = groups.end() - 1;
        }
        AppendToGroup(*group, *mesh, model);
    }
    return groups;
}

void GlRenderer::Impl::AppendToGroup(StaticGroup& group, const Mesh& mesh, const glm::mat4& model) {
    const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(model));
    const auto base = static_cast<std::uint32_t>(group.vertices.size());
    const auto positions = mesh.Positions();
    const auto normals = mesh.Normals();
    const auto uvs = mesh.Uvs();
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const glm::vec3 p = glm::vec3(model * glm::vec4(positions[i], 1.0f));
        const glm::vec3 n = glm::normalize(normalMatrix * normals[i]);
        group.vertices.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}, {uvs[i].x, uvs[i].y}});
        if (group.empty) {
            group.bounds = Bounds{p, p};
            group.empty = false;
        } else {
            group.bounds.min = glm::min(group.bounds.min, p);
            group.bounds.max = glm::max(group.bounds.max, p);
        }
    }
    for (std::uint32_t index : mesh.Indices()) group.indices.push_back(base + index);
}

GlRenderer::Impl::StaticBatch GlRenderer::Impl::UploadStaticBatch(const StaticGroup& group) {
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
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(group.vertices.size() * sizeof(MeshVertex)), group.vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, batch.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(group.indices.size() * sizeof(std::uint32_t)),
                 group.indices.data(), GL_STATIC_DRAW);
    SetMeshVertexLayout();
    glBindVertexArray(0);
    return batch;
}

// --- Collecting what a camera sees --------------------------------------------------------------

// What one camera draws this frame: each renderer in view or casting into the sun's view
// filed once, the still casters' records kept up to date, the lists in drawing order.
void GlRenderer::Impl::CollectMeshes(const glm::vec3& eye, const glm::vec3& forward, const Frustum& view,
                                     const Frustum* light) {
    opaque.clear();
    transparent.clear();
    casters.clear();
    stillCasters.clear();
    MeshRendererRegistry& registry = world.GetModule<MeshRendererRegistry>();
    // The static batches match the static renderers, which they stand for.
    if (options.batchStatic && StaticBatchesStale(registry)) RebuildStaticBatches();
    for (const MeshRenderer* renderer : registry.Renderers()) {
        if (options.batchStatic && renderer->IsStatic() && renderer->CastsShadows()) continue;
        CollectRenderer(*renderer, eye, forward, view, light);  // filed in the lists it belongs to, or culled
    }
    ForgetGoneStillCasters();  // a caster no longer seen leaves the static part of the shadow
    SortDrawLists();           // opaque by state, transparent farthest first
}

void GlRenderer::Impl::CollectRenderer(const MeshRenderer& renderer, const glm::vec3& eye, const glm::vec3& forward,
                                       const Frustum& view, const Frustum* light) {
    GpuMesh* mesh = MeshFor(renderer.SharedMesh());
    if (mesh == nullptr) return;
    const Bounds bounds = renderer.WorldBounds();
    const bool seen = view.Touches(bounds);
    const Material& material = renderer.DrawMaterial();
    const bool castsShadow = light != nullptr && renderer.CastsShadows() && !material.Unlit() && !IsTransparent(material) &&
                             light->Touches(bounds);
    if (!seen && !castsShadow) {
        ++stats.meshesCulled;
        return;
    }
    const DrawItem item{mesh,   &material, WorldMatrixOf(renderer.GetTransform()), glm::dot(bounds.Center() - eye, forward),
                        NeedsFog(bounds), bounds, ShadingOf(bounds, !material.Unlit()),
                        NearestDistance(bounds, eye)};
    if (castsShadow) {
        if (options.frameSavings && options.batchStatic) {
            FileCaster(renderer, item);
        } else {
            casters.push_back(item);
        }
    }
    if (!seen) {
        ++stats.meshesCulled;
        return;
    }
    (IsTransparent(material) ? transparent : opaque).push_back(item);
}

void GlRenderer::Impl::FileCaster(const MeshRenderer& renderer, const DrawItem& item) {
    const MeshRenderer* key = &renderer;
    auto found = stillness.find(key);
    if (found == stillness.end()) {
        if (!spareStillness.empty()) {
            auto node = std::move(spareStillness.back());
            spareStillness.pop_back();
            node.key() = key;
            node.mapped() = Stillness{};
            found = stillness.insert(std::move(node)).position;
        } else {
            found = stillness.emplace(key, Stillness{}).first;
        }
    }
    Stillness& still = found->second;
    if (still.seen != frame) {
        if (still.mesh != renderer.SharedMesh().get() ||
            std::memcmp(&still.model, &item.model, sizeof(glm::mat4)) != 0) {
            stillChanged = stillChanged || still.inStatic;
            still = Stillness{renderer.SharedMesh().get(), item.model, 0, frame, false};
        } else if (++still.frames >= StillFrames && !still.inStatic) {
            still.inStatic = true;
            stillChanged = true;
        }
        still.seen = frame;
    }
    (still.inStatic ? stillCasters : casters).push_back(item);
}

void GlRenderer::Impl::ForgetGoneStillCasters() {
    for (auto it = stillness.begin(); it != stillness.end();) {
        if (it->second.seen != frame) {
            stillChanged = stillChanged || it->second.inStatic;
            const auto next = std::next(it);
            if (spareStillness.size() < spareStillness.capacity()) {
                spareStillness.push_back(stillness.extract(it));
            } else {
                stillness.erase(it);
            }
            it = next;
        } else {
            ++it;
        }
    }
}

void GlRenderer::Impl::SortDrawLists() {
    // Opaque: grouped by material, then mesh, to change state as little as possible.
    std::sort(opaque.begin(), opaque.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.material != b.material) return a.material < b.material;
        if (a.fog != b.fog) return a.fog < b.fog;
        return a.mesh < b.mesh;
    });
    // Transparent: farthest first, so nearer surfaces blend over farther ones.
    std::sort(transparent.begin(), transparent.end(), [](const DrawItem& a, const DrawItem& b) { return a.depth > b.depth; });
}

// Builds an orthographic view along the sun's direction around a ball in front of the camera. For
// a shadow distance of 80 the radius is 50 and the centre lies 40 units ahead, so along the view
// axis the ball spans -10 to 90 units.
glm::mat4 GlRenderer::Impl::SunViewProjection(const SunValues& sun, const Camera& camera) const {
    const float distance = sun.shadowDistance;
    const Transform& transform = camera.GetTransform();
    const glm::vec3 eye = transform.Position();
    const glm::vec3 forward = transform.Forward();
    // A ball around the part of the view the shadows cover, seen from the sun.
    const float radius = distance * 0.5f * 1.25f;
    const glm::vec3 centre = eye + forward * (distance * 0.5f);
    const glm::vec3 direction = sun.direction;
    // With a sun almost straight overhead, the usual up vector would be parallel to the view
    // direction and lookAt could not form its axes, so x takes over.
    const glm::vec3 up = std::abs(direction.y) > 0.99f ? glm::vec3(1.0f, 0.0f, 0.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
    const float reach = radius + 150.0f;  // casters up to this far towards the sun still count
    glm::mat4 view = glm::lookAtRH(centre - direction * reach, centre, up);
    // Whole shadow-map texels only, so the shadows' edges do not crawl as the camera turns.
    const float texel = 2.0f * radius / static_cast<float>(options.shadowMapSize);
    const glm::vec4 origin = view * glm::vec4(centre, 1.0f);
    const glm::vec2 snapped(std::floor(origin.x / texel) * texel, std::floor(origin.y / texel) * texel);
    view = glm::translate(glm::mat4(1.0f), glm::vec3(snapped.x - origin.x, snapped.y - origin.y, 0.0f)) * view;
    // The eye sits reach units before the centre, so the far plane at reach + radius just encloses
    // the ball: for a radius of 50 that is 200 + 50 = 250. The NO variant fixes the depth range at
    // -1 to 1, as GL and Frustum::Of expect, whatever glm is configured to use.
    const glm::mat4 projection = glm::orthoRH_NO(-radius, radius, -radius, radius, 0.0f, reach + radius);
    return projection * view;
}

// --- Passes -------------------------------------------------------------------------------------

void GlRenderer::Impl::DrawShadowMap(const glm::mat4& lightViewProjection) {
    // Needs the casters and batches of a finished CollectMeshes. It leaves its own framebuffer,
    // viewport and culling state behind, which DrawCamera replaces straight afterwards.
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, options.shadowMapSize, options.shadowMapSize);
    // glClear obeys the depth mask, so writing must be on before the clear or old depths would
    // survive.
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
    // Batches are in world space and use the identity matrix set above, so they must come before
    // the casters, which overwrite that uniform. They are not tested against the light's volume.
    if (options.batchStatic) {
        for (const StaticBatch& batch : staticBatches) {
            // The same rule as castsShadow in CollectMeshes, so batching a renderer does not
            // change whether it casts.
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

glm::mat4 GlRenderer::Impl::CachedSunViewProjection(const SunValues& sun, const glm::vec3& centre) const {
    const float radius = sun.shadowDistance * CachedShadowReach;
    const glm::vec3 direction = sun.direction;
    const glm::vec3 up = std::abs(direction.y) > 0.99f ? glm::vec3(1.0f, 0.0f, 0.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
    const float reach = radius + ShadowCasterReach;
    glm::mat4 view = glm::lookAtRH(centre - direction * reach, centre, up);
    const float texel = 2.0f * radius / static_cast<float>(cachedShadowSize);
    const glm::vec4 origin = view * glm::vec4(centre, 1.0f);
    const glm::vec2 snapped(std::floor(origin.x / texel) * texel, std::floor(origin.y / texel) * texel);
    view = glm::translate(glm::mat4(1.0f), glm::vec3(snapped.x - origin.x, snapped.y - origin.y, 0.0f)) * view;
    const glm::mat4 projection = glm::orthoRH_NO(-radius, radius, -radius, radius, 0.0f, reach + radius);
    return projection * view;
}

void GlRenderer::Impl::MakeCachedShadowMaps() {
    if (cachedShadowFbo != 0) return;
    cachedShadowSize = std::clamp(static_cast<int>(std::lround(static_cast<float>(options.shadowMapSize) * CachedShadowTexels)),
                                  256, 4096);
    const auto make = [&](GLuint& texture, GLuint& fbo, bool sampled) {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, cachedShadowSize, cachedShadowSize, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, sampled ? GL_LINEAR : GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, sampled ? GL_LINEAR : GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        if (sampled) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        }
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (status != GL_FRAMEBUFFER_COMPLETE) throw std::runtime_error("the GL driver cannot draw the cached shadow map");
    };
    make(staticShadowMap, staticShadowFbo, false);
    make(cachedShadowMap, cachedShadowFbo, true);
    glBindTexture(GL_TEXTURE_2D, 0);
    shadowRestoreProgram = GlProgram("shadow restore", shaders::ShadowRestoreVertex, shaders::ShadowRestoreFragment, es);
    shadowRestoreSize = shadowRestoreProgram.Uniform("u_size");
    shadowRestoreProgram.Use();
    glUniform1i(shadowRestoreProgram.Uniform("u_static"), ShadowMapUnit);
    glGenVertexArrays(1, &restoreVao);
    glGenBuffers(1, &restoreVbo);
    glBindVertexArray(restoreVao);
    glBindBuffer(GL_ARRAY_BUFFER, restoreVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    restoreTexels.reserve(4096);
    casterPositions.reserve(3 * 65536);
    casterIndices.reserve(3 * 65536);
    const int tiles = (cachedShadowSize + ShadowTile - 1) / ShadowTile;
    dirtyTiles.assign(static_cast<std::size_t>(tiles * tiles), 0);
}

void GlRenderer::Impl::MarkDirty(const Bounds& bounds, const glm::mat4& lightViewProjection) {
    glm::vec2 lo(1e30f), hi(-1e30f);
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 corner((i & 1) != 0 ? bounds.max.x : bounds.min.x, (i & 2) != 0 ? bounds.max.y : bounds.min.y,
                               (i & 4) != 0 ? bounds.max.z : bounds.min.z);
        const glm::vec4 clip = lightViewProjection * glm::vec4(corner, 1.0f);
        const glm::vec2 texel = (glm::vec2(clip) / clip.w * 0.5f + 0.5f) * static_cast<float>(cachedShadowSize);
        lo = glm::min(lo, texel);
        hi = glm::max(hi, texel);
    }
    const int tiles = (cachedShadowSize + ShadowTile - 1) / ShadowTile;
    const auto tileOf = [&](float texel) { return std::clamp(static_cast<int>(std::floor(texel / ShadowTile)), 0, tiles - 1); };
    // A texel of margin: the rasteriser may touch the texel a corner lies on.
    const int x0 = tileOf(lo.x - 1.0f), x1 = tileOf(hi.x + 1.0f), y0 = tileOf(lo.y - 1.0f), y1 = tileOf(hi.y + 1.0f);
    if (hi.x + 1.0f < 0.0f || hi.y + 1.0f < 0.0f || lo.x - 1.0f > static_cast<float>(cachedShadowSize) ||
        lo.y - 1.0f > static_cast<float>(cachedShadowSize)) {
        return;
    }
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) dirtyTiles[static_cast<std::size_t>(y * tiles + x)] = 1;
    }
}

// Each frame: the static part once when it is stale, then the cached map back to it where
// last frame's moving casters drew, then this frame's moving casters over it.
void GlRenderer::Impl::DrawCachedShadowMap(const glm::mat4& lightViewProjection) {
    BeginShadowPass(lightViewProjection);  // depth only, both faces, pushed back against acne
    const bool redraw = !cachedShadowValid;
    if (redraw) DrawStaticShadow();        // the static map holds every static and still caster
    GatherRestoreSquares(redraw);          // the squares of the cached map that differ from it
    RestoreStaticShadow();                 // the cached map equals the static one again
    DrawMovingCasters(lightViewProjection);  // ...with this frame's moving casters over it
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindVertexArray(0);
}

void GlRenderer::Impl::BeginShadowPass(const glm::mat4& lightViewProjection) {
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    shadowProgram.Use();
    glUniformMatrix4fv(shadowU.lightViewProjection, 1, GL_FALSE, glm::value_ptr(lightViewProjection));
}

void GlRenderer::Impl::DrawStaticShadow() {
    const int size = cachedShadowSize;
    // The static part, once: every static caster, into the map kept for copying back.
    glBindFramebuffer(GL_FRAMEBUFFER, staticShadowFbo);
    glViewport(0, 0, size, size);
    glClear(GL_DEPTH_BUFFER_BIT);
    const glm::mat4 identity(1.0f);
    glUniformMatrix4fv(shadowU.model, 1, GL_FALSE, glm::value_ptr(identity));
    for (const StaticBatch& batch : staticBatches) {
        if (batch.material->Unlit() || IsTransparent(*batch.material) || !lightFrustum.Touches(batch.bounds)) continue;
        glBindVertexArray(batch.vao);
        glDrawElements(GL_TRIANGLES, batch.indexCount, GL_UNSIGNED_INT, nullptr);
        CountDraw(batch.indexCount, GL_TRIANGLES);
        ++stats.shadowCasters;
    }
    for (const DrawItem& item : stillCasters) {
        glUniformMatrix4fv(shadowU.model, 1, GL_FALSE, glm::value_ptr(item.model));
        glBindVertexArray(item.mesh->vao);
        glDrawElements(GL_TRIANGLES, item.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
        CountDraw(item.mesh->indexCount, GL_TRIANGLES);
        ++stats.shadowCasters;
    }
    ++staticShadowDraws;
    ++stats.staticShadowRedraws;
    cachedShadowValid = true;
    std::fill(dirtyTiles.begin(), dirtyTiles.end(), std::uint8_t{0});
}

void GlRenderer::Impl::GatherRestoreSquares(bool redraw) {
    // Back to the static part: all of it after a redraw, else the squares last frame's
    // moving casters drew over, a run of squares in a row at a time, all in one draw.
    const int size = cachedShadowSize;
    const int tiles = (size + ShadowTile - 1) / ShadowTile;
    restoreTexels.clear();
    const auto square = [&](int x0, int y0, int x1, int y1) {
        const float a = static_cast<float>(x0), b = static_cast<float>(y0), c = static_cast<float>(x1),
                    d = static_cast<float>(y1);
        restoreTexels.insert(restoreTexels.end(), {a, b, c, b, c, d, a, b, c, d, a, d});
    };
    if (redraw) {
        square(0, 0, size, size);
    } else {
        for (int y = 0; y < tiles; ++y) {
            for (int x = 0; x < tiles;) {
                if (dirtyTiles[static_cast<std::size_t>(y * tiles + x)] == 0) {
                    ++x;
                    continue;
                }
                int end = x;
                while (end < tiles && dirtyTiles[static_cast<std::size_t>(y * tiles + end)] != 0) {
                    dirtyTiles[static_cast<std::size_t>(y * tiles + end)] = 0;
                    ++end;
                }
                square(x * ShadowTile, y * ShadowTile, std::min(end * ShadowTile, size), std::min((y + 1) * ShadowTile, size));
                x = end;
            }
        }
    }
}

void GlRenderer::Impl::RestoreStaticShadow() {
    const int size = cachedShadowSize;
    glBindFramebuffer(GL_FRAMEBUFFER, cachedShadowFbo);
    glViewport(0, 0, size, size);
    if (!restoreTexels.empty()) {
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDepthFunc(GL_ALWAYS);
        shadowRestoreProgram.Use();
        glUniform2f(shadowRestoreSize, static_cast<float>(size), static_cast<float>(size));
        glActiveTexture(GL_TEXTURE0 + ShadowMapUnit);
        glBindTexture(GL_TEXTURE_2D, staticShadowMap);
        glBindVertexArray(restoreVao);
        StreamInto(restoreVbo, restoreCapacity, restoreTexels.data(),
                   static_cast<GLsizeiptr>(restoreTexels.size() * sizeof(float)));
        const auto vertices = static_cast<GLsizei>(restoreTexels.size() / 2);
        glDrawArrays(GL_TRIANGLES, 0, vertices);
        CountDraw(vertices, GL_TRIANGLES);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDepthFunc(GL_LESS);
        glEnable(GL_POLYGON_OFFSET_FILL);
        shadowProgram.Use();
    }
}

void GlRenderer::Impl::DrawMovingCasters(const glm::mat4& lightViewProjection) {
    if (MergeMovingCasters(lightViewProjection)) return;
    for (const DrawItem& item : casters) {
        glUniformMatrix4fv(shadowU.model, 1, GL_FALSE, glm::value_ptr(item.model));
        glBindVertexArray(item.mesh->vao);
        glDrawElements(GL_TRIANGLES, item.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
        CountDraw(item.mesh->indexCount, GL_TRIANGLES);
        ++stats.shadowCasters;
        MarkDirty(item.bounds, lightViewProjection);
    }
}

bool GlRenderer::Impl::MergeMovingCasters(const glm::mat4& lightViewProjection) {
    // One draw for them all: the depth pass needs only where the corners are, so they are
    // put in the world here and streamed together.
    casterPositions.clear();
    casterIndices.clear();
    for (const DrawItem& item : casters) {
        const std::shared_ptr<const Mesh> mesh = item.mesh->source.lock();
        if (!mesh) return false;  // a mesh gone since it was collected: drawn one by one from the GPU's copies
        const auto base = static_cast<std::uint32_t>(casterPositions.size() / 3);
        for (const Vector3& p : mesh->Positions()) {
            const glm::vec4 w = item.model * glm::vec4(p, 1.0f);
            casterPositions.insert(casterPositions.end(), {w.x, w.y, w.z});
        }
        for (std::uint32_t index : mesh->Indices()) casterIndices.push_back(base + index);
    }
    if (casterIndices.empty()) return true;
    const glm::mat4 identity(1.0f);
    glUniformMatrix4fv(shadowU.model, 1, GL_FALSE, glm::value_ptr(identity));
    if (casterVao == 0) {
        glGenVertexArrays(1, &casterVao);
        glGenBuffers(1, &casterVbo);
        glGenBuffers(1, &casterIbo);
        glBindVertexArray(casterVao);
        glBindBuffer(GL_ARRAY_BUFFER, casterVbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    }
    glBindVertexArray(casterVao);
    StreamInto(casterVbo, casterVboCapacity, casterPositions.data(),
               static_cast<GLsizeiptr>(casterPositions.size() * sizeof(float)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, casterIbo);
    const auto indexBytes = static_cast<GLsizeiptr>(casterIndices.size() * sizeof(std::uint32_t));
    if (indexBytes > casterIboCapacity) casterIboCapacity = std::max(indexBytes, casterIboCapacity * 2);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, casterIboCapacity, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, indexBytes, casterIndices.data());
    const auto count = static_cast<GLsizei>(casterIndices.size());
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
    CountDraw(count, GL_TRIANGLES);
    for (const DrawItem& item : casters) {
        ++stats.shadowCasters;
        MarkDirty(item.bounds, lightViewProjection);
    }
    return true;
}

void GlRenderer::Impl::SetMaterial(const Material& material) {
    const Color& c = material.GetColor();
    glUniform4f(activeU->color, c.r, c.g, c.b, c.a);
    glUniform1i(activeU->unlit, material.Unlit() ? 1 : 0);
    glActiveTexture(GL_TEXTURE0 + MaterialTextureUnit);
    glBindTexture(GL_TEXTURE_2D, TextureFor(material.GetTexture() ? &material.GetTexture() : nullptr));
}

void GlRenderer::Impl::DrawMesh(const GpuMesh& mesh, const glm::mat4& model) {
    const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(model));
    glUniformMatrix4fv(activeU->model, 1, GL_FALSE, glm::value_ptr(model));
    glUniformMatrix3fv(activeU->normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
    glBindVertexArray(mesh.vao);
    glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
    CountDraw(mesh.indexCount, GL_TRIANGLES);
    ++stats.meshesDrawn;
}

void GlRenderer::Impl::DrawBatch(const StaticBatch& batch) {
    const glm::mat4 identity(1.0f);
    const glm::mat3 identity3(1.0f);
    glUniformMatrix4fv(activeU->model, 1, GL_FALSE, glm::value_ptr(identity));
    glUniformMatrix3fv(activeU->normalMatrix, 1, GL_FALSE, glm::value_ptr(identity3));
    glBindVertexArray(batch.vao);
    glDrawElements(GL_TRIANGLES, batch.indexCount, GL_UNSIGNED_INT, nullptr);
    CountDraw(batch.indexCount, GL_TRIANGLES);
    ++stats.staticBatches;
}

void GlRenderer::Impl::UploadView(const MeshUniforms& u) {
    const SceneLighting& lighting = *viewValues.lighting;
    const SunValues& sun = viewValues.sun;
    glUniformMatrix4fv(u.viewProjection, 1, GL_FALSE, glm::value_ptr(viewValues.viewProjection));
    glUniformMatrix4fv(u.lightViewProjection, 1, GL_FALSE, glm::value_ptr(viewValues.lightViewProjection));
    glUniform3f(u.sunDirection, sun.direction.x, sun.direction.y, sun.direction.z);
    glUniform3f(u.sunColor, sun.color.x, sun.color.y, sun.color.z);
    glUniform3f(u.ambientSky, lighting.ambientSkyColor.r, lighting.ambientSkyColor.g, lighting.ambientSkyColor.b);
    glUniform3f(u.ambientGround, lighting.ambientGroundColor.r, lighting.ambientGroundColor.g, lighting.ambientGroundColor.b);
    glUniform1i(u.shadows, viewValues.shadows ? 1 : 0);
    glUniform1f(u.shadowStrength, viewValues.shadows ? sun.shadowStrength : 0.0f);
    glUniform3f(u.eye, viewValues.eye.x, viewValues.eye.y, viewValues.eye.z);
    glUniform3f(u.fog, lighting.fogStart, lighting.fogEnd, lighting.fog ? 1.0f : 0.0f);
    glUniform3f(u.fogColor, lighting.fogColor.r, lighting.fogColor.g, lighting.fogColor.b);
    glUniform1f(u.shadowBiasScale, viewValues.shadowBiasScale);
    // From the shadow map's 0-to-1 cube to the reach's: both views look along the sun, so only
    // the diagonal and the shift of the change are not (to rounding) zero.
    const glm::dmat4 toUnit = glm::translate(glm::dmat4(1.0), glm::dvec3(0.5)) * glm::scale(glm::dmat4(1.0), glm::dvec3(0.5));
    const glm::dmat4 change = toUnit * glm::dmat4(viewValues.reachViewProjection) *
                              glm::inverse(glm::dmat4(viewValues.lightViewProjection)) * glm::inverse(toUnit);
    glUniform3f(u.reachScale, static_cast<float>(change[0][0]), static_cast<float>(change[1][1]),
                static_cast<float>(change[2][2]));
    glUniform3f(u.reachOffset, static_cast<float>(change[3][0]), static_cast<float>(change[3][1]),
                static_cast<float>(change[3][2]));
}

bool GlRenderer::Impl::NeedsFog(const Bounds& bounds) const {
    if (!options.frameSavings) return true;
    const SceneLighting* lighting = viewValues.lighting;
    if (lighting == nullptr || !lighting->fog) return false;
    // The fog's share is 0 up to its start, so what lies wholly nearer has none to add.
    return FarthestDistance(bounds, viewValues.eye) > lighting->fogStart;
}

int GlRenderer::Impl::VariantKey(const Material& material, int shading) const {
    int key = 0;
    if (!material.Unlit()) {
        key |= VariantLit;
        if (viewValues.shadows && (shading & ShadingShadowed) != 0) key |= VariantShadows;
        if ((key & VariantShadows) == 0 && (shading & ShadingFar) != 0) key |= VariantFar;
    }
    if (material.GetTexture()) key |= VariantTextured;
    if ((shading & ShadingFog) != 0 && viewValues.lighting != nullptr && viewValues.lighting->fog) key |= VariantFog;
    return key;
}

bool GlRenderer::Impl::IsVariant(int key) {
    if ((key & VariantShadows) != 0 && (key & VariantLit) == 0) return false;  // unlit draws take no shadow
    // Far shading (lighting and fog per vertex) is for lit draws beyond the shadows.
    return (key & VariantFar) == 0 || ((key & VariantLit) != 0 && (key & VariantShadows) == 0);
}

int GlRenderer::Impl::ShadingOf(const Bounds& bounds, bool lit) const {
    int shading = NeedsFog(bounds) ? ShadingFog : 0;
    if (!options.frameSavings) return shading | ShadingShadowed;
    if (viewValues.shadows && InShadowReach(bounds)) return shading | ShadingShadowed;
    if (lit && IsFar(bounds)) shading |= ShadingFar;
    return shading;
}

bool GlRenderer::Impl::InShadowReach(const Bounds& bounds) const {
    // As the programs test it: within the sun's view of the shadows' reach, short of its far
    // side (the view is orthographic, so the box's image is the box of its corners' images).
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 corner((i & 1) != 0 ? bounds.max.x : bounds.min.x, (i & 2) != 0 ? bounds.max.y : bounds.min.y,
                               (i & 4) != 0 ? bounds.max.z : bounds.min.z);
        const glm::vec3 p = glm::vec3(viewValues.reachViewProjection * glm::vec4(corner, 1.0f));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return hi.x > -1.0f && lo.x < 1.0f && hi.y > -1.0f && lo.y < 1.0f && lo.z < 1.0f;
}

bool GlRenderer::Impl::IsFar(const Bounds& bounds) const {
    const float nearest = NearestDistance(bounds, viewValues.eye);
    if (nearest < FarShadingStart) return false;
    // Its radius against the half-height of the view at its distance.
    const float radius = 0.5f * glm::length(bounds.max - bounds.min);
    return radius * viewValues.focal < FarShadingSpan * 2.0f * nearest;
}

void GlRenderer::Impl::MakeVariant(int key) {
    MeshVariant& v = variants[static_cast<std::size_t>(key)];
    if (!v.made) {
        std::string defines;
        defines += std::string("#define LIT ") + ((key & VariantLit) != 0 ? "1\n" : "0\n");
        defines += std::string("#define TEXTURED ") + ((key & VariantTextured) != 0 ? "1\n" : "0\n");
        defines += std::string("#define SHADOWS ") + ((key & VariantShadows) != 0 ? "1\n" : "0\n");
        defines += std::string("#define FOG ") + ((key & VariantFog) != 0 ? "1\n" : "0\n");
        defines += std::string("#define FAR ") + ((key & VariantFar) != 0 ? "1\n" : "0\n");
        v.program = GlProgram("mesh variant " + std::to_string(key), shaders::MeshVariantVertex,
                              shaders::MeshVariantFragment, es, defines);
        const GlProgram& m = v.program;
        v.u = {m.Uniform("u_model"),         m.Uniform("u_normalMatrix"),   m.Uniform("u_viewProjection"),
               m.Uniform("u_lightViewProjection"), m.Uniform("u_color"),   m.Uniform("u_texture"),
               m.Uniform("u_unlit"),         m.Uniform("u_sunDirection"),   m.Uniform("u_sunColor"),
               m.Uniform("u_ambientSky"),    m.Uniform("u_ambientGround"),  m.Uniform("u_shadows"),
               m.Uniform("u_shadowStrength"), m.Uniform("u_shadowMap"),
               m.Uniform("u_eye"),           m.Uniform("u_fog"),            m.Uniform("u_fogColor"),
               m.Uniform("u_shadowBiasScale"), m.Uniform("u_reachScale"),  m.Uniform("u_reachOffset")};
        m.Use();
        glUniform1i(v.u.texture, MaterialTextureUnit);
        glUniform1i(v.u.shadowMap, ShadowMapUnit);
        v.made = true;
    }
}

void GlRenderer::Impl::UseVariant(int key) {
    MeshVariant& v = variants[static_cast<std::size_t>(key)];
    if (!v.made) MakeVariant(key);
    v.program.Use();
    if (v.viewStamp != viewStamp) {
        UploadView(v.u);
        v.viewStamp = viewStamp;
    }
    activeU = &v.u;
    activeVariant = key;
}

void GlRenderer::Impl::UseMaterial(const Material& material, int shading, const Material*& current) {
    if (options.frameSavings) {
        const int key = VariantKey(material, shading);
        if (key != activeVariant) {
            UseVariant(key);
            current = nullptr;
        }
        if ((key & VariantFar) != 0) ++stats.farDraws;
    }
    if (&material != current) {
        SetMaterial(material);
        current = &material;
    }
}

void GlRenderer::Impl::MakeSkyDome() {
    const std::vector<float> rings = SkyDomeElevations();
    std::vector<float> directions;
    directions.reserve(rings.size() * (SkyDomeSegments + 1) * 3);
    for (float elevation : rings) {
        const float e = glm::radians(elevation);
        for (int i = 0; i <= SkyDomeSegments; ++i) {
            const float a = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(SkyDomeSegments);
            directions.push_back(std::cos(e) * std::cos(a));
            directions.push_back(std::sin(e));
            directions.push_back(std::cos(e) * std::sin(a));
        }
    }
    std::vector<std::uint16_t> indices;
    const auto row = static_cast<std::uint16_t>(SkyDomeSegments + 1);
    for (std::size_t r = 0; r + 1 < rings.size(); ++r) {
        for (int i = 0; i < SkyDomeSegments; ++i) {
            const auto a = static_cast<std::uint16_t>(r * row + static_cast<std::size_t>(i));
            const auto b = static_cast<std::uint16_t>(a + row);
            // Both windings: the dome is seen from inside and the pass does not cull.
            indices.insert(indices.end(), {a, b, static_cast<std::uint16_t>(a + 1), static_cast<std::uint16_t>(a + 1), b,
                                           static_cast<std::uint16_t>(b + 1)});
        }
    }
    skyDomeIndexCount = static_cast<GLsizei>(indices.size());
    glGenVertexArrays(1, &skyDomeVao);
    glGenBuffers(1, &skyDomeVbo);
    glGenBuffers(1, &skyDomeIbo);
    glBindVertexArray(skyDomeVao);
    glBindBuffer(GL_ARRAY_BUFFER, skyDomeVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(directions.size() * sizeof(float)), directions.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, skyDomeIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint16_t)), indices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void GlRenderer::Impl::DrawSkyDome(const SceneLighting& lighting, const glm::mat4& viewProjection, const glm::vec3& eye) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    skyDomeProgram.Use();
    glUniformMatrix4fv(skyDomeViewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3f(skyDomeEye, eye.x, eye.y, eye.z);
    glUniform3f(skyDomeTop, lighting.skyTopColor.r, lighting.skyTopColor.g, lighting.skyTopColor.b);
    glUniform3f(skyDomeHorizon, lighting.skyHorizonColor.r, lighting.skyHorizonColor.g, lighting.skyHorizonColor.b);
    glUniform3f(skyDomeGround, lighting.skyGroundColor.r, lighting.skyGroundColor.g, lighting.skyGroundColor.b);
    glBindVertexArray(skyDomeVao);
    glDrawElements(GL_TRIANGLES, skyDomeIndexCount, GL_UNSIGNED_SHORT, nullptr);
    CountDraw(skyDomeIndexCount, GL_TRIANGLES);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

// Comes after the opaque geometry, so pixels already covered fail the depth test and are not
// shaded again. It changes the program and turns culling off, and the caller has to set both
// again.
void GlRenderer::Impl::DrawSky(const SceneLighting& lighting, const glm::mat4& viewProjection, const glm::vec3& eye) {
    // Where nothing was drawn: the triangle lies on the far plane and passes only there.
    glEnable(GL_DEPTH_TEST);
    // The depth buffer was cleared to 1.0, which is the depth of the far plane itself, so GL_LESS
    // would reject the triangle everywhere.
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
    // Back to the state the later passes and clears expect: depth writes on and GL_LESS.
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

// Draws the quads that effects.Build prepared for this camera. All of them go up in one upload,
// and each Draw then picks its range by first and count.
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
    // Solid geometry still hides effects through the depth test, but effects write no depth and so
    // cannot cut holes into one another.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0 + MaterialTextureUnit);
    glBindSampler(MaterialTextureUnit, clampSampler);
    for (const EffectGeometry::Draw& draw : effects.Draws()) {
        if (draw.additive) {
            // Additive effects add their colour and leave the alpha of the output as it was.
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

// One camera's view, as a list of passes: each leaves the GL state the next one sets again.
void GlRenderer::Impl::DrawCamera(Camera& camera, GLuint fbo, Vector2Int size, bool clearColor, bool screen) {
    CameraView view = ViewOf(camera);        // the camera's eye, volume, lighting and sun
    PlaceShadows(view, camera);              // the sun's view for this camera, and what it values
    CollectMeshes(view.eye, view.forward, view.frustum, view.shadows ? &lightFrustum : nullptr);
    DrawShadows(view);                       // the shadow map holds every caster in the sun's view
    BeginOutput(camera, view, fbo, size, clearColor, screen);  // cleared, depth-tested, culling back faces
    BeginMeshPasses(view);                   // the mesh programs get this view's values on first use
    DrawOpaque(view);                        // static batches in view, then the dynamic renderers
    if (view.lighting->sky) DrawSkyBehind(view);  // the sky only where nothing opaque was drawn
    DrawTransparent();                       // blended over the opaque, farthest first
    effects.Build(world.GetModule<RenderScene>(), view.eye, camera.GetTransform().Right(), camera.GetTransform().Up(),
                  view.forward, world.GetClock().Time());
    DrawEffects(view.viewProjection);        // the particles, billboards and trails, over it all
    if (screen && debugLines) stats.drawCalls += debugLineDrawer.Draw(*debugLines, view.viewProjection, es);
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
}

GlRenderer::Impl::CameraView GlRenderer::Impl::ViewOf(const Camera& camera) const {
    const RenderScene& scene = world.GetModule<RenderScene>();
    CameraView view;
    view.lighting = scene.Lighting() != nullptr ? scene.Lighting() : defaultLighting.get();
    view.sun = scene.Sun() != nullptr        ? ValuesOf(*scene.Sun())
               : scene.Lighting() == nullptr ? DefaultSun()
                                             : SunValues{};
    const Transform& transform = camera.GetTransform();
    view.eye = transform.Position();
    view.forward = transform.Forward();
    view.viewProjection = camera.ViewProjectionMatrix();
    view.frustum = Frustum::Of(view.viewProjection);
    view.shadows = view.sun.present && view.sun.shadows;
    view.cachedShadows = view.shadows && options.frameSavings && options.batchStatic;
    return view;
}

void GlRenderer::Impl::PlaceShadows(CameraView& view, const Camera& camera) {
    const SunValues& sun = view.sun;
    view.lightViewProjection = glm::mat4(1.0f);
    lightFrustum = Frustum{};
    float shadowBiasScale = 1.0f;
    if (view.cachedShadows) {
        MakeCachedShadowMaps();
        if (!cachedShadowValid || glm::distance(cachedShadowCentre, view.eye) > CachedShadowSlack) {
            cachedShadowCentre = view.eye;
            cachedShadowValid = false;
        }
        view.lightViewProjection = CachedSunViewProjection(sun, cachedShadowCentre);
        if (std::memcmp(&view.lightViewProjection, &cachedShadowMatrix, sizeof(glm::mat4)) != 0) {
            cachedShadowMatrix = view.lightViewProjection;
            cachedShadowValid = false;
        }
        lightFrustum = Frustum::Of(view.lightViewProjection);
        // The same bias in world units as the per-view map's, whose depth range is shorter.
        const float radius = sun.shadowDistance * CachedShadowReach;
        const float viewRadius = sun.shadowDistance * 0.625f;
        shadowBiasScale = (2.0f * viewRadius + ShadowCasterReach) / (2.0f * radius + ShadowCasterReach);
    } else if (view.shadows) {
        view.lightViewProjection = SunViewProjection(sun, camera);
        lightFrustum = Frustum::Of(view.lightViewProjection);
    }
    ++viewStamp;
    // Shadows fall where the per-view map would have held them, whichever map holds them.
    const glm::mat4 reach = view.cachedShadows ? SunViewProjection(sun, camera) : view.lightViewProjection;
    viewValues = ViewValues{view.viewProjection, view.lightViewProjection, sun,         view.shadows, view.lighting,
                            view.eye,           shadowBiasScale,          reach,       camera.ProjectionMatrix()[1][1]};
}

void GlRenderer::Impl::DrawShadows(const CameraView& view) {
    if (view.cachedShadows) {
        if (staticBatchVersion != cachedShadowVersion || stillChanged) {
            cachedShadowVersion = staticBatchVersion;
            cachedShadowValid = false;
            stillChanged = false;
        }
        // A second camera at the same eye in the same frame finds the map already made.
        if (!cachedShadowValid || cachedShadowFrame != frame) DrawCachedShadowMap(view.lightViewProjection);
        cachedShadowFrame = frame;
    } else if (view.shadows) {
        DrawShadowMap(view.lightViewProjection);
    }
}

void GlRenderer::Impl::BeginOutput(const Camera& camera, const CameraView& view, GLuint fbo, Vector2Int size,
                                   bool clearColor, bool screen) {
    const SceneLighting& lighting = *view.lighting;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, size.x, size.y);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    if (screen) ClipView(screenSize, size);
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
}

void GlRenderer::Impl::BeginMeshPasses(const CameraView& view) {
    // Per-view values of the mesh program (of each variant as it is first used).
    meshProgram.Use();
    UploadView(meshU);
    activeU = &meshU;
    activeVariant = -1;
    glActiveTexture(GL_TEXTURE0 + ShadowMapUnit);
    glBindTexture(GL_TEXTURE_2D, view.cachedShadows ? cachedShadowMap : shadowMap);
    glBindSampler(MaterialTextureUnit, repeatSampler);
}

void GlRenderer::Impl::DrawOpaque(const CameraView& view) {
    GatherOpaque(view);
    const Material* current = nullptr;
    for (const OpaqueDraw& draw : opaqueDraws) {
        UseMaterial(*draw.material, draw.shading, current);
        if (draw.batch != nullptr) {
            DrawBatch(*draw.batch);
        } else {
            DrawMesh(*draw.item->mesh, draw.item->model);
        }
    }
}

void GlRenderer::Impl::GatherOpaque(const CameraView& view) {
    transparentBatches.clear();
    opaqueDraws.clear();
    if (options.batchStatic) {
        for (const StaticBatch& batch : staticBatches) {
            if (!view.frustum.Touches(batch.bounds)) continue;
            if (IsTransparent(*batch.material)) {
                transparentBatches.push_back(&batch);
                continue;
            }
            opaqueDraws.push_back(OpaqueDraw{&batch, nullptr, batch.material,
                                             ShadingOf(batch.bounds, !batch.material->Unlit()),
                                             NearestDistance(batch.bounds, view.eye)});
        }
    }
    for (const DrawItem& item : opaque) opaqueDraws.push_back(OpaqueDraw{nullptr, &item, item.material, item.shading, item.nearest});
    // With the frame savings by program, then material (each change of either costs the
    // driver more than the depth test saves by drawing nearer things first), then nearest
    // first; before them, static batches then dynamic renderers by material.
    if (options.frameSavings) {
        for (OpaqueDraw& draw : opaqueDraws) draw.variant = VariantKey(*draw.material, draw.shading);
        std::sort(opaqueDraws.begin(), opaqueDraws.end(), [](const OpaqueDraw& a, const OpaqueDraw& b) {
            if (a.variant != b.variant) return a.variant < b.variant;
            if (a.material != b.material) return a.material < b.material;
            return a.nearest < b.nearest;
        });
    }
}

void GlRenderer::Impl::DrawSkyBehind(const CameraView& view) {
    if (options.frameSavings) {
        DrawSkyDome(*view.lighting, view.viewProjection, view.eye);
    } else {
        DrawSky(*view.lighting, view.viewProjection, view.eye);
    }
    meshProgram.Use();
    activeU = &meshU;
    activeVariant = -1;
}

void GlRenderer::Impl::DrawTransparent() {
    if (!transparent.empty() || !transparentBatches.empty()) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        const Material* current = nullptr;
        for (const StaticBatch* batch : transparentBatches) {
            UseMaterial(*batch->material, ShadingOf(batch->bounds, !batch->material->Unlit()), current);
            DrawBatch(*batch);
        }
        for (const DrawItem& item : transparent) {
            UseMaterial(*item.material, item.shading, current);
            DrawMesh(*item.mesh, item.model);
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glBindSampler(MaterialTextureUnit, 0);
}

// --- Overlays -----------------------------------------------------------------------------------

void GlRenderer::Impl::DrawScope(const ScopeOverlay& scope, Vector2Int size) {
    // A scope faded out completely costs no draw.
    const float opacity = std::clamp(scope.opacity, 0.0f, 1.0f);
    if (opacity <= 0.0f) return;
    const float h = static_cast<float>(size.y);
    scopeProgram.Use();
    glUniform2f(scopeU.origin, 0.0f, 0.0f);
    glUniform2f(scopeU.screenSize, static_cast<float>(size.x), h);
    // Sizes of the scope are fractions of the output height, so it keeps its proportions at any
    // resolution: a radius of 0.45 on 1080 rows is 486 pixels, and a postStart of 0.5 then begins
    // at 243.
    const float radius = std::max(scope.radius, 0.0f) * h;
    glUniform1f(scopeU.radius, radius);
    // The lower limits keep edge and lines visible on small outputs: a thickness of 0.001 on 480
    // rows would be 0.48 pixels and is raised to 1.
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

void GlRenderer::Impl::BuildUi() {
    ui.Clear();
    if (font) ui.AddCanvases(world.GetModule<CanvasRegistry>(), *font);
    uiBuilt = true;
}

void GlRenderer::Impl::FindUncoveredView(Vector2Int size) {
    // Opaque plain rectangles that span the screen from an edge (the scope's side masks,
    // bars) hide the 3D view behind them: what is left is a rectangle the view is cut to.
    float left = 0.0f, right = static_cast<float>(size.x), bottom = 0.0f, top = static_cast<float>(size.y);
    const std::vector<UiGeometry::Vertex>& vertices = ui.Vertices();
    for (int pass = 0; pass < 2; ++pass) {
        for (const UiGeometry::Draw& draw : ui.Draws()) {
            if (draw.text || draw.texture != nullptr) continue;
            for (int q = draw.first; q + 6 <= draw.first + draw.count; q += 6) {
                float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
                bool solid = true;
                for (int k = q; k < q + 6; ++k) {
                    const UiGeometry::Vertex& v = vertices[static_cast<std::size_t>(k)];
                    solid = solid && v.a >= 1.0f;
                    x0 = std::min(x0, v.x);
                    x1 = std::max(x1, v.x);
                    y0 = std::min(y0, v.y);
                    y1 = std::max(y1, v.y);
                }
                if (!solid) continue;
                // Only a rectangle that stands square to the screen covers all it spans.
                bool square = true;
                for (int k = q; k < q + 6; ++k) {
                    const UiGeometry::Vertex& v = vertices[static_cast<std::size_t>(k)];
                    square = square && (v.x == x0 || v.x == x1) && (v.y == y0 || v.y == y1);
                }
                if (!square) continue;
                if (y0 <= bottom && y1 >= top) {
                    if (x0 <= left && x1 > left) left = x1;
                    if (x1 >= right && x0 < right) right = x0;
                }
                if (x0 <= left && x1 >= right) {
                    if (y0 <= bottom && y1 > bottom) bottom = y1;
                    if (y1 >= top && y0 < top) top = y0;
                }
            }
        }
    }
    viewClipped = left > 0.0f || bottom > 0.0f || right < static_cast<float>(size.x) || top < static_cast<float>(size.y);
    viewBox = PixelBox{static_cast<int>(std::floor(left)), static_cast<int>(std::floor(bottom)),
                       static_cast<int>(std::ceil(right)), static_cast<int>(std::ceil(top))};
}

void GlRenderer::Impl::ClipView(Vector2Int full, Vector2Int drawn) {
    if (!viewClipped) return;
    // Into the drawn image's pixels, rounded outwards, with a pixel for the stretch's filter.
    const float sx = static_cast<float>(drawn.x) / static_cast<float>(full.x);
    const float sy = static_cast<float>(drawn.y) / static_cast<float>(full.y);
    const int margin = drawn == full ? 0 : 1;
    const int x0 = std::max(0, static_cast<int>(std::floor(static_cast<float>(viewBox.x0) * sx)) - margin);
    const int y0 = std::max(0, static_cast<int>(std::floor(static_cast<float>(viewBox.y0) * sy)) - margin);
    const int x1 = std::min(drawn.x, static_cast<int>(std::ceil(static_cast<float>(viewBox.x1) * sx)) + margin);
    const int y1 = std::min(drawn.y, static_cast<int>(std::ceil(static_cast<float>(viewBox.y1) * sy)) + margin);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
}

void GlRenderer::Impl::DrawUi(Vector2Int size) {
    if (!uiBuilt) BuildUi();
    uiBuilt = false;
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
    int program = -1;
    for (const UiGeometry::Draw& draw : ui.Draws()) {
        if (draw.count == 0) continue;
        if (options.frameSavings) {
            const int kind = draw.text ? 2 : draw.texture != nullptr ? 1 : 0;
            if (kind != program) {
                uiVariants[static_cast<std::size_t>(kind)].Use();
                glUniform2f(uiVariantScreenSize[static_cast<std::size_t>(kind)], static_cast<float>(size.x),
                            static_cast<float>(size.y));
                program = kind;
            }
        }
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
    // What opaque interface rectangles cover needs no scope drawn under them either.
    ClipView(size, size);
    for (const ScopeOverlay* scope : scene.ScopeOverlays()) DrawScope(*scope, size);
    glDisable(GL_SCISSOR_TEST);
    DrawUi(size);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    glUseProgram(0);
}

// --- The 3D view below the screen's resolution ----------------------------------------------------

Vector2Int GlRenderer::Impl::ScaledSize(Vector2Int full) const {
    if (scale >= RenderScale::Max) return full;
    return {std::max(1, static_cast<int>(std::lround(static_cast<float>(full.x) * scale))),
            std::max(1, static_cast<int>(std::lround(static_cast<float>(full.y) * scale)))};
}

void GlRenderer::Impl::ReleaseSceneBuffers() {
    if (sceneFbo != 0) glDeleteFramebuffers(1, &sceneFbo);
    if (sceneColor != 0) glDeleteTextures(1, &sceneColor);
    if (sceneDepth != 0) glDeleteRenderbuffers(1, &sceneDepth);
    sceneFbo = sceneColor = sceneDepth = 0;
    sceneSize = {0, 0};
}

void GlRenderer::Impl::EnsureSceneBuffers(Vector2Int size) {
    if (sceneFbo != 0 && sceneSize == size) return;
    ReleaseSceneBuffers();
    glGenTextures(1, &sceneColor);
    glBindTexture(GL_TEXTURE_2D, sceneColor);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenRenderbuffers(1, &sceneDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, size.x, size.y);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &sceneFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        ReleaseSceneBuffers();
        throw std::runtime_error("the GL driver cannot draw the 3D view into a " + std::to_string(size.x) + "x" +
                                 std::to_string(size.y) + " image (framebuffer status " + std::to_string(status) + ")");
    }
    sceneSize = size;
}

void GlRenderer::Impl::DrawUpscaledScene(GLuint fbo, Vector2Int size) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, size.x, size.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    ClipView(size, size);  // nothing stretched where opaque interface rectangles go
    glDepthMask(GL_FALSE);
    upscaleProgram.Use();
    glActiveTexture(GL_TEXTURE0 + SceneUnit);
    glBindTexture(GL_TEXTURE_2D, sceneColor);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    CountDraw(3, GL_TRIANGLES);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0 + MaterialTextureUnit);
    glDepthMask(GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
}

void GlRenderer::Impl::TimeFrame() {
    const auto now = std::chrono::steady_clock::now();
    if (options.renderScale.automatic) {
        if (timedBefore && scaleController.AddFrame(std::chrono::duration<double>(now - lastBegin).count())) {
            char line[96];
            std::snprintf(line, sizeof line, "render scale: %.2f (automatic; frames took %.1f ms)",
                          static_cast<double>(scaleController.Scale()), scaleController.LastMedian() * 1000.0);
            Log::Info(line);
        }
        scale = scaleController.Scale();
    } else {
        scale = options.renderScale.fixed;
    }
    lastBegin = now;
    timedBefore = true;
}

// --- Off-screen outputs -------------------------------------------------------------------------

// The GPU buffers a target is drawn into: the ones it had when they still fit it, else new
// ones in its old slot, a free one or the one unused the longest.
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
    TargetBuffers& t = SlotFor(target);     // empty, in the target's old slot or another
    MakeTargetBuffers(t, target, samples);  // complete at the target's size, or released and thrown
    return t;
}

void GlRenderer::Impl::ReleaseTargetBuffers(TargetBuffers& t) {
    glDeleteFramebuffers(1, &t.fbo);
    glDeleteRenderbuffers(1, &t.color);
    if (t.depth != 0) glDeleteRenderbuffers(1, &t.depth);
    if (t.resolveFbo != 0) glDeleteFramebuffers(1, &t.resolveFbo);
    if (t.resolveColor != 0) glDeleteRenderbuffers(1, &t.resolveColor);
    t = TargetBuffers{};
}

GlRenderer::Impl::TargetBuffers& GlRenderer::Impl::SlotFor(const RenderTarget& target) {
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
        ReleaseTargetBuffers(*slot);
    } else {
        targets.emplace_back();
        slot = &targets.back();
    }
    return *slot;
}

void GlRenderer::Impl::MakeTargetBuffers(TargetBuffers& t, const RenderTarget& target, int samples) {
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
        ReleaseTargetBuffers(t);
        throw std::runtime_error("the GL driver cannot draw into a " + std::to_string(target.Width()) + "x" +
                                 std::to_string(target.Height()) + " target with " + std::to_string(samples) +
                                 " samples (framebuffer status " + std::to_string(status) + ")");
    }
}

// Copies the drawn image into the target's CPU pixels, which must have room for width * height * 4
// bytes. glReadPixels into client memory waits until the GPU has finished, so each render to a
// target stalls there.
void GlRenderer::Impl::ReadBack(TargetBuffers& buffers, RenderTarget& target) {
    GLuint source = buffers.fbo;
    if (buffers.samples > 1) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, buffers.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, buffers.resolveFbo);
        // Resolves the samples. Both rectangles are equal because a multisampled blit may not
        // scale.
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
    SetRenderScale(_impl->options.renderScale);
}

// The GL context must still be current, both for Shutdown and for the programs that go with Impl
// afterwards.
GlRenderer::~GlRenderer() { _impl->Shutdown(); }

void GlRenderer::BeginFrame() {
    Impl& r = *_impl;
    ++r.frame;
    r.stats = {};
    r.screenDrawn = false;
    r.sceneScaled = false;
    r.screenSize = Screen::Size();
    // A capture draws outside the frame's rhythm: it neither counts as a frame nor moves the scale.
    if (r.captureFbo == 0) r.TimeFrame();
    r.stats.renderScale = r.scale;
    r.viewClipped = false;
    r.uiBuilt = false;
    if (r.options.frameSavings) {
        // The interface is known before the cameras draw: what it hides of the view is not drawn.
        r.BuildUi();
        r.FindUncoveredView(r.screenSize);
    }
    if (r.frame % CacheSweepFrames == 0) r.SweepCaches();
}

void GlRenderer::Render(Camera& camera, RenderTarget* target) {
    Impl& r = *_impl;
    if (target == nullptr) {
        // The screen's size now: a camera may be drawn outside a frame too.
        r.screenSize = Screen::Size();
        const Vector2Int size = r.ScaledSize(r.screenSize);
        if (size == r.screenSize) {
            // Mixing direct and scaled drawing in one frame would hide the direct one.
            if (r.sceneScaled) {
                r.DrawCamera(camera, r.sceneFbo, r.sceneSize, false, true);
            } else {
                r.DrawCamera(camera, r.captureFbo, r.screenSize, !r.screenDrawn, true);
            }
        } else {
            r.EnsureSceneBuffers(size);
            r.DrawCamera(camera, r.sceneFbo, size, !r.sceneScaled, true);
            r.sceneScaled = true;
        }
        r.screenDrawn = true;
        return;
    }
    Impl::TargetBuffers& buffers = r.BuffersFor(*target);
    r.DrawCamera(camera, buffers.fbo, target->Size(), true, false);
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
    if (r.sceneScaled) r.DrawUpscaledScene(r.captureFbo, r.screenSize);
    r.DrawOverlays(r.captureFbo, r.screenSize);
    if (r.screenOverlay) {
        glBindFramebuffer(GL_FRAMEBUFFER, r.captureFbo);
        glViewport(0, 0, r.screenSize.x, r.screenSize.y);
        r.screenOverlay(r.screenSize);
    }
    r.lastStats = r.stats;
}

// Runs a whole frame of its own into the target's buffers, through the same BeginFrame, Render and
// EndFrame as the screen. The frame counter advances and LastFrameStats describes the capture
// afterwards.
void GlRenderer::CaptureScreen(RenderTarget& target) {
    Impl& r = *_impl;
    // The screen is the target for the length of the capture: cameras take its aspect and
    // the canvases lay out for its size.
    const Vector2Int previous = Screen::Size();
    Screen::SetSize(target.Width(), target.Height());
    // The reference stays good through the capture because the cameras below are rendered with a
    // null target and so never reach BuffersFor.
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
                // Takes the first 16 that qualify and leaves out any beyond. Inactive cameras and
                // those with a target texture of their own are not part of the screen.
                if (n < order.size() && camera->IsActiveAndEnabled() && !camera->TargetTexture()) order[n++] = camera;
            }
            // Lower depth is drawn first. A stable sort keeps cameras of equal depth in the
            // module's order, so the picture does not depend on chance.
            std::stable_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(n),
                             [](const Camera* a, const Camera* b) { return a->Depth() < b->Depth(); });
            for (std::size_t i = 0; i < n; ++i) Render(*order[i], nullptr);
        }
        EndFrame();
        // Has to wait for EndFrame, which draws the scopes and the interface into the same
        // buffers.
        r.ReadBack(buffers, target);
    } catch (...) {
        // A failed capture must not leave later frames drawing off-screen or the screen with the
        // target's size, so both are put back before the error goes on.
        r.captureFbo = 0;
        Screen::SetSize(previous.x, previous.y);
        throw;
    }
    r.captureFbo = 0;
    Screen::SetSize(previous.x, previous.y);
}

// Takes effect at the next CollectMeshes. When switched off, the old batches stay in memory
// unused, since each pass checks the option before it reads them; when switched on, the cleared
// flag forces a rebuild before they are drawn again.
void GlRenderer::SetBatchStatic(bool on) {
    _impl->options.batchStatic = on;
    _impl->staticBuilt = false;
}

void GlRenderer::SetFrameSavings(bool on) {
    _impl->options.frameSavings = on;
    _impl->staticBuilt = false;
}

void GlRenderer::SetRenderScale(RenderScale scale) {
    Impl& r = *_impl;
    if (!scale.automatic) scale = RenderScale::Fixed(scale.fixed);
    if (scale.automatic && !r.options.renderScale.automatic) r.scaleController.Reset();
    r.options.renderScale = scale;
    r.scale = scale.automatic ? r.scaleController.Scale() : scale.fixed;
}

RenderScale GlRenderer::GetRenderScale() const { return _impl->options.renderScale; }

float GlRenderer::CurrentRenderScale() const { return _impl->scale; }

const RenderStats& GlRenderer::LastFrameStats() const { return _impl->lastStats; }

bool GlRenderer::IsEs() const { return _impl->es; }

void GlRenderer::SetDebugLines(std::shared_ptr<const DebugLines> lines) { _impl->debugLines = std::move(lines); }

void GlRenderer::SetScreenOverlay(std::function<void(Vector2Int size)> overlay) {
    _impl->screenOverlay = std::move(overlay);
}

}  // namespace engine
