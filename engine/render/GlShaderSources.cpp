/*
 * Holds the GLSL text of the passes that make up a frame: shadow map, meshes, sky, effects,
 * interface, scope overlay and the stretch to the screen. The strings carry no #version line, and
 * ES also needs a default float precision, so a prefix must go in front before compiling. The
 * variant sources also need a value for every switch they test, since an undefined name in a GLSL
 * #if is an error. Vertex outputs and fragment inputs pair by name and type, and attribute
 * locations are fixed here, so vertex arrays must follow them.
 */
#include "engine/render/GlShaderSources.h"

namespace engine::shaders {

// The normal has its own matrix so that uneven scaling need not tilt it. It is left unnormalised
// because blending across the triangle changes its length anyway; MeshFragment normalises it per
// pixel and also does the divide by w for v_lightClip.
const char* const MeshVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
uniform mat4 u_model;
uniform mat3 u_normalMatrix;
uniform mat4 u_viewProjection;
uniform mat4 u_lightViewProjection;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_lightClip;
void main() {
    vec4 world = u_model * vec4(a_position, 1.0);
    v_world = world.xyz;
    v_normal = u_normalMatrix * a_normal;
    v_uv = a_uv;
    v_lightClip = u_lightViewProjection * world;
    gl_Position = u_viewProjection * world;
}
)";

// Uniforms choose the features, so one program serves lit, unlit, fogged and shadowed draws; unlit
// ones still get fog. Points outside the shadow map count as sunlit, and surfaces turned from the
// sun skip the look-up because their sun term is zero. With strength 0.6, a fully shadowed point
// keeps 0.4 of the sun. With fog from 50 to 150, a point 100 away is half fog; the max() prevents
// a division by zero when start equals end.
const char* const MeshFragment = R"(
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_lightClip;
uniform vec4 u_color;
uniform sampler2D u_texture;
uniform int u_unlit;
uniform vec3 u_sunDirection;   // direction the light travels, unit length
uniform vec3 u_sunColor;       // colour times intensity (black without a sun)
uniform vec3 u_ambientSky;
uniform vec3 u_ambientGround;
uniform int u_shadows;
uniform float u_shadowStrength;
uniform sampler2DShadow u_shadowMap;
uniform vec3 u_eye;
uniform vec3 u_fog;            // start, end, 1 when fog is on
uniform vec3 u_fogColor;
out vec4 o_color;

float SunVisibility(float facing) {
    if (u_shadows == 0) return 1.0;
    vec3 p = v_lightClip.xyz / v_lightClip.w * 0.5 + 0.5;
    if (p.z >= 1.0 || p.x <= 0.0 || p.y <= 0.0 || p.x >= 1.0 || p.y >= 1.0) return 1.0;
    // Steeper surfaces need more bias against self-shadowing.
    float bias = 0.0008 + 0.003 * (1.0 - facing);
    // One comparison: the sampler's linear filter compares the four nearest texels and
    // blends the results, which softens the edge at a quarter of the cost of four taps.
    float lit = texture(u_shadowMap, vec3(p.xy, p.z - bias));
    return 1.0 - u_shadowStrength * (1.0 - lit);
}

void main() {
    vec4 base = u_color * texture(u_texture, v_uv);
    vec3 rgb = base.rgb;
    if (u_unlit == 0) {
        vec3 n = normalize(v_normal);
        vec3 ambient = mix(u_ambientGround, u_ambientSky, 0.5 + 0.5 * n.y);
        float facing = max(dot(n, -u_sunDirection), 0.0);
        float visible = facing > 0.0 ? SunVisibility(facing) : 1.0;
        rgb = base.rgb * (ambient + u_sunColor * (facing * visible));
    }
    if (u_fog.z > 0.5) {
        float f = clamp((distance(v_world, u_eye) - u_fog.x) / max(u_fog.y - u_fog.x, 0.0001), 0.0, 1.0);
        rgb = mix(rgb, u_fogColor, f);
    }
    o_color = vec4(rgb, base.a);
}
)";

// LIT, FAR, FOG, TEXTURED and SHADOWS must have the same values here and in MeshVariantFragment,
// or the varyings no longer match. The FAR path normalises the normal here because the fragment
// stage receives only the two numbers derived from it.
const char* const MeshVariantVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
uniform mat4 u_model;
uniform mat3 u_normalMatrix;
uniform mat4 u_viewProjection;
uniform mat4 u_lightViewProjection;
#if FAR
// Far away the light and the fog are worked out at the corners and blended between them: what
// is drawn so is too small on the screen for the difference to show.
uniform vec3 u_sunDirection;
#endif
#if FAR
uniform vec3 u_eye;
uniform vec3 u_fog;
#endif
#if LIT && FAR
out vec2 v_light;  // the normal's height (for the ambient) and how squarely it faces the sun
#elif LIT
out vec3 v_normal;
#endif
#if FOG && FAR
out float v_fogShare;
#elif FOG
out vec3 v_world;
#endif
#if TEXTURED
out vec2 v_uv;
#endif
#if SHADOWS
out vec3 v_shadow;  // the point in the shadow map, 0 to 1 (the sun's view is orthographic: w is 1)
#endif
void main() {
    vec4 world = u_model * vec4(a_position, 1.0);
#if LIT && FAR
    vec3 n = normalize(u_normalMatrix * a_normal);
    v_light = vec2(n.y, max(dot(n, -u_sunDirection), 0.0));
#elif LIT
    v_normal = u_normalMatrix * a_normal;
#endif
#if FOG && FAR
    v_fogShare = clamp((distance(world.xyz, u_eye) - u_fog.x) / max(u_fog.y - u_fog.x, 0.0001), 0.0, 1.0);
#elif FOG
    v_world = world.xyz;
#endif
#if TEXTURED
    v_uv = a_uv;
#endif
#if SHADOWS
    v_shadow = (u_lightViewProjection * world).xyz * 0.5 + 0.5;
#endif
    gl_Position = u_viewProjection * world;
}
)";

// A point is shadowed only if it lies inside both the map and the reach. With a reach scale of 2
// and offset of -0.5, map x from 0.25 to 0.75 becomes 0 to 1, and anything beyond is sunlit. The
// bias runs from 0.0008 facing the sun to 0.0038 edge-on, times u_shadowBiasScale, so that it
// stays in step with the map's depth range. Shadows are sampled only inside LIT. Uniforms a
// variant does not use have location -1, which glUniform calls ignore.
const char* const MeshVariantFragment = R"(
#if LIT && FAR
in vec2 v_light;
#elif LIT
in vec3 v_normal;
#endif
#if FOG && FAR
in float v_fogShare;
#elif FOG
in vec3 v_world;
#endif
#if TEXTURED
in vec2 v_uv;
#endif
#if SHADOWS
in vec3 v_shadow;
#endif
uniform vec4 u_color;
uniform sampler2D u_texture;
uniform vec3 u_sunDirection;
uniform vec3 u_sunColor;
uniform vec3 u_ambientSky;
uniform vec3 u_ambientGround;
uniform float u_shadowStrength;
uniform sampler2DShadow u_shadowMap;
uniform float u_shadowBiasScale;  // the map's depth units per the per-view map's
uniform vec3 u_reachScale;        // the shadow map's point to where the shadows reach, 0 to 1:
uniform vec3 u_reachOffset;       // both views look along the sun, so it is a scale and a shift
uniform vec3 u_eye;
uniform vec3 u_fog;
uniform vec3 u_fogColor;
out vec4 o_color;

#if SHADOWS
float SunVisibility(float facing) {
    vec3 p = v_shadow;
    if (p.z >= 1.0 || p.x <= 0.0 || p.y <= 0.0 || p.x >= 1.0 || p.y >= 1.0) return 1.0;
    vec3 r = p * u_reachScale + u_reachOffset;
    if (r.z >= 1.0 || r.x <= 0.0 || r.y <= 0.0 || r.x >= 1.0 || r.y >= 1.0) return 1.0;
    float bias = (0.0008 + 0.003 * (1.0 - facing)) * u_shadowBiasScale;
    float lit = texture(u_shadowMap, vec3(p.xy, p.z - bias));
    return 1.0 - u_shadowStrength * (1.0 - lit);
}
#endif

void main() {
#if TEXTURED
    vec4 base = u_color * texture(u_texture, v_uv);
#else
    vec4 base = u_color;
#endif
    vec3 rgb = base.rgb;
#if LIT
#if FAR
    float height = v_light.x;
    float facing = v_light.y;
#else
    vec3 n = normalize(v_normal);
    float height = n.y;
    float facing = max(dot(n, -u_sunDirection), 0.0);
#endif
    vec3 ambient = mix(u_ambientGround, u_ambientSky, 0.5 + 0.5 * height);
#if SHADOWS
    float visible = facing > 0.0 ? SunVisibility(facing) : 1.0;
#else
    float visible = 1.0;
#endif
    rgb = base.rgb * (ambient + u_sunColor * (facing * visible));
#endif
#if FOG
#if FAR
    float f = v_fogShare;
#else
    float f = clamp((distance(v_world, u_eye) - u_fog.x) / max(u_fog.y - u_fog.x, 0.0001), 0.0, 1.0);
#endif
    rgb = mix(rgb, u_fogColor, f);
#endif
    o_color = vec4(rgb, base.a);
}
)";

// Uses the same light matrix product as the mesh shaders; the stored depths compare correctly only
// if both passes get the same matrix for a given map.
const char* const ShadowVertex = R"(
layout(location = 0) in vec3 a_position;
uniform mat4 u_model;
uniform mat4 u_lightViewProjection;
void main() {
    gl_Position = u_lightViewProjection * (u_model * vec4(a_position, 1.0));
}
)";

// The rasteriser writes the depth, which is the useful result; the colour is a constant.
const char* const ShadowFragment = R"(
out vec4 o_color;
void main() {
    o_color = vec4(1.0);
}
)";

// Takes corners in shadow map texels, so a part of the map can be restored as well as the whole.
// At size 1024, texel 0 lands on -1, 512 on 0 and 1024 on 1. The z of 0 has no effect on the
// result, as the fragment stage writes the depth.
const char* const ShadowRestoreVertex = R"(
layout(location = 0) in vec2 a_texel;
uniform vec2 u_size;
void main() {
    gl_Position = vec4(a_texel / u_size * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Copies depth texel for texel without filtering, so source and target must line up. highp matters
// on ES, where sampler2D defaults to lowp. Depth is written only with the depth test enabled, and
// the compare function must let the copied value replace what is there.
const char* const ShadowRestoreFragment = R"(
uniform highp sampler2D u_static;
out vec4 o_color;
void main() {
    gl_FragDepth = texelFetch(u_static, ivec2(gl_FragCoord.xy), 0).r;
    o_color = vec4(1.0);
}
)";

// Needs no vertex buffer: vertex IDs 0, 1 and 2 give (-1,-1), (3,-1) and (-1,3). Depth comes out
// as exactly 1, so over a cleared depth buffer the test must accept equal values.
const char* const SkyVertex = R"(
out vec2 v_ndc;
void main() {
    // One triangle that covers the screen, at the far plane.
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    v_ndc = corner;
    gl_Position = vec4(corner, 1.0, 1.0);
}
)";

// Turns the pixel back into a world direction by unprojecting its far-plane point; the divide by w
// must come before the eye is subtracted. Upwards the top colour is full from y 0.7; downwards the
// ground colour is full from y -1/6, so -0.1 gives 60% ground.
const char* const SkyFragment = R"(
in vec2 v_ndc;
uniform mat4 u_inverseViewProjection;
uniform vec3 u_eye;
uniform vec3 u_top;
uniform vec3 u_horizon;
uniform vec3 u_ground;
out vec4 o_color;
void main() {
    vec4 far = u_inverseViewProjection * vec4(v_ndc, 1.0, 1.0);
    vec3 direction = normalize(far.xyz / far.w - u_eye);
    vec3 rgb;
    if (direction.y >= 0.0) {
        rgb = mix(u_horizon, u_top, smoothstep(0.0, 0.7, direction.y));
    } else {
        rgb = mix(u_horizon, u_ground, clamp(-direction.y * 6.0, 0.0, 1.0));
    }
    o_color = vec4(rgb, 1.0);
}
)";

// The same gradient as SkyFragment, worked out at the dome's corners, so its smoothness depends on
// how finely the dome is divided near the horizon. Adding u_eye keeps the dome centred on the
// camera. Replacing z also keeps the near plane from cutting a dome only one unit in radius.
const char* const SkyDomeVertex = R"(
layout(location = 0) in vec3 a_direction;  // unit length, world space
uniform mat4 u_viewProjection;
uniform vec3 u_eye;
uniform vec3 u_top;
uniform vec3 u_horizon;
uniform vec3 u_ground;
out vec3 v_color;
void main() {
    float y = a_direction.y;
    if (y >= 0.0) {
        v_color = mix(u_horizon, u_top, smoothstep(0.0, 0.7, y));
    } else {
        v_color = mix(u_horizon, u_ground, clamp(-y * 6.0, 0.0, 1.0));
    }
    // On the far plane, whatever the camera's clip distances.
    // Just inside it, so that no triangle needs clipping against it.
    vec4 clip = u_viewProjection * vec4(u_eye + a_direction, 1.0);
    gl_Position = vec4(clip.xy, clip.w * 0.99999, clip.w);
}
)";

// The colour arrives already mixed, which leaves no direction or gradient to compute per pixel.
const char* const SkyDomeFragment = R"(
in vec3 v_color;
out vec4 o_color;
void main() {
    o_color = vec4(v_color, 1.0);
}
)";

// Positions are already in world space and there is no model matrix, so quads of different effects
// can share one draw. a_soft should be equal at all corners of a quad, since the fragment stage
// tests its blended value.
const char* const EffectVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in float a_soft;
uniform mat4 u_viewProjection;
out vec2 v_uv;
out vec4 v_color;
out float v_soft;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    v_soft = a_soft;
    gl_Position = u_viewProjection * vec4(a_position, 1.0);
}
)";

// Soft quads ignore the texture and fade as a round spot: alpha is full at the centre, 0.5625 of
// it halfway out, and zero from the edge to the corners. Nearly invisible pixels are discarded,
// which saves blending them.
const char* const EffectFragment = R"(
in vec2 v_uv;
in vec4 v_color;
in float v_soft;
uniform sampler2D u_texture;
out vec4 o_color;
void main() {
    vec4 c = v_color;
    if (v_soft > 0.5) {
        vec2 d = v_uv * 2.0 - 1.0;
        float r = clamp(1.0 - dot(d, d), 0.0, 1.0);
        c.a *= r * r;
    } else {
        c *= texture(u_texture, v_uv);
    }
    if (c.a <= 0.002) discard;
    o_color = c;
}
)";

// Positions are pixels with the origin at the bottom left: on a 1920-wide screen, x 960 maps to 0.
// Everything gets the same depth, so overlap is decided by draw order.
const char* const UiVertex = R"(
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in float a_text;
uniform vec2 u_screenSize;
out vec2 v_uv;
out vec4 v_color;
out float v_text;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    v_text = a_text;
    gl_Position = vec4(a_position / u_screenSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Text takes its colour from the vertex and only its coverage from the font's red channel; images
// multiply all four channels. The per-vertex flag lets both kinds share a draw, with both textures
// bound.
const char* const UiFragment = R"(
in vec2 v_uv;
in vec4 v_color;
in float v_text;
uniform sampler2D u_texture;
uniform sampler2D u_font;
out vec4 o_color;
void main() {
    if (v_text > 0.5) {
        o_color = vec4(v_color.rgb, v_color.a * texture(u_font, v_uv).r);
    } else {
        o_color = v_color * texture(u_texture, v_uv);
    }
}
)";

// The kind is fixed at compile time, so a draw must hold just one kind of triangle. UI_TEXT wins
// if both switches are set; with neither, the plain vertex colour is drawn without a texture read.
// v_text stays declared but is not read.
const char* const UiVariantFragment = R"(
in vec2 v_uv;
in vec4 v_color;
in float v_text;
uniform sampler2D u_texture;
uniform sampler2D u_font;
out vec4 o_color;
void main() {
#if UI_TEXT
    o_color = vec4(v_color.rgb, v_color.a * texture(u_font, v_uv).r);
#elif UI_IMAGE
    o_color = v_color * texture(u_texture, v_uv);
#else
    o_color = v_color;
#endif
}
)";

// The same buffer-free covering triangle as the sky's, but at middle depth, so a depth test
// against the scene could hide it.
const char* const ScopeVertex = R"(
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    gl_Position = vec4(corner, 0.0, 1.0);
}
)";

// Works in pixels from the centre; u_origin is subtracted because gl_FragCoord counts from the
// framebuffer's corner. u_softness must be above 0, as smoothstep is undefined when its edges
// meet. Line() gives a half-width of 0.5 full coverage at the middle, half at 0.5 pixels and none
// at 1. With u_thin 2, lines are 2 pixels wide near the centre and 8 beyond u_postStart. The
// result needs premultiplied blending (ONE, ONE_MINUS_SRC_ALPHA), which is why u_opacity scales
// all four channels.
const char* const ScopeFragment = R"(
uniform vec2 u_origin;       // bottom-left pixel of the output
uniform vec2 u_screenSize;   // pixels
uniform float u_radius;      // pixels
uniform float u_softness;    // pixels
uniform float u_thin;        // pixels, width of the thin lines
uniform float u_postStart;   // pixels from the centre
uniform vec4 u_color;
uniform vec4 u_reticleColor;
uniform float u_opacity;
out vec4 o_color;

// Coverage of a line of half-width w at distance x from its middle, antialiased over a pixel.
float Line(float x, float w) {
    return clamp(w - x + 0.5, 0.0, 1.0);
}

void main() {
    vec2 p = gl_FragCoord.xy - u_origin - u_screenSize * 0.5;
    float d = length(p);
    float outside = smoothstep(u_radius - u_softness, u_radius, d);
    float ax = abs(p.x);
    float ay = abs(p.y);
    float horizontal = Line(ay, ax > u_postStart ? u_thin * 2.0 : u_thin * 0.5);
    float vertical = Line(ax, ay > u_postStart ? u_thin * 2.0 : u_thin * 0.5);
    float line = max(horizontal, vertical) * u_reticleColor.a;
    // Premultiplied: the reticle, with the vignette over it.
    float va = outside * u_color.a;
    vec3 rgb = u_color.rgb * va + u_reticleColor.rgb * line * (1.0 - va);
    float a = va + line * (1.0 - va);
    o_color = vec4(rgb, a) * u_opacity;
}
)";

// v_uv runs from 0 to 2 over the oversized triangle, so the part on the screen covers exactly 0 to
// 1 of the scene image.
const char* const UpscaleVertex = R"(
out vec2 v_uv;
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    v_uv = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The stretching is done by the texture's own filter: a 960-pixel image on a 1920-pixel screen
// spreads each texel over two pixels. Alpha is copied as well, so blending would mix the picture
// with what is already there.
const char* const UpscaleFragment = R"(
in vec2 v_uv;
uniform sampler2D u_scene;
out vec4 o_color;
void main() {
    o_color = texture(u_scene, v_uv);
}
)";

}  // namespace engine::shaders
