#pragma once

// GLSL bodies of the OpenGL renderer's programs, without their version line (GlProgram
// adds it): each compiles as GLSL 3.30 core and as GLSL ES 3.00.

namespace engine::shaders {

/// Lit and unlit meshes: sun with shadow map, hemisphere ambient, fog.
extern const char* const MeshVertex;
extern const char* const MeshFragment;
/// The same lighting with only the work a draw needs, chosen when it is compiled: LIT (sun
/// and ambient), TEXTURED (the material's texture), SHADOWS (the sun's shadow map), FOG
/// (distance fog), each defined as 0 or 1. Without a branch left to run for every pixel.
extern const char* const MeshVariantVertex;
extern const char* const MeshVariantFragment;
/// Depth only, from the sun, for the shadow map.
extern const char* const ShadowVertex;
extern const char* const ShadowFragment;
/// Copies depth from the static part of the cached shadow map into the squares given as
/// triangles (texel positions), for the moving casters to be drawn over again.
extern const char* const ShadowRestoreVertex;
extern const char* const ShadowRestoreFragment;
/// The sky gradient behind everything (a full-screen triangle at the far plane).
/// SkyDomeVertex and SkyDomeFragment draw the same gradient with its colours worked out at
/// the corners of a dome of directions around the eye, leaving the pixels only to blend.
extern const char* const SkyVertex;
extern const char* const SkyFragment;
extern const char* const SkyDomeVertex;
extern const char* const SkyDomeFragment;
/// Camera-facing effect quads (particles, billboards, trails).
extern const char* const EffectVertex;
extern const char* const EffectFragment;
/// The interface in screen pixels: images and text.
extern const char* const UiVertex;
extern const char* const UiFragment;
/// The same with only the look-up a draw needs: UI_TEXT (coverage from the font atlas),
/// UI_IMAGE (the sprite's texture), or neither (the vertex colour alone).
extern const char* const UiVariantFragment;
/// The scope's vignette and reticle (a full-screen triangle).
extern const char* const ScopeVertex;
extern const char* const ScopeFragment;
/// The 3D view drawn below the screen's resolution, stretched over the screen (a
/// full-screen triangle sampling it with a linear filter).
extern const char* const UpscaleVertex;
extern const char* const UpscaleFragment;

}  // namespace engine::shaders
