// The capture drawn by the OpenGL renderer on a hidden context: a 1200 × 900 PNG in the data
// directory showing what the main camera sees, and the camera drawing to the screen after.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/GlContext.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Texture.h"
#include "engine/storage/ScopedDataDirectory.h"
#include "game/util/SavePng.h"
#include "engine/render/gl/GlRenderTestSupport.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t BigEndian(const std::vector<std::uint8_t>& b, std::size_t at) {
    return (std::uint32_t{b.at(at)} << 24) | (std::uint32_t{b.at(at + 1)} << 16) | (std::uint32_t{b.at(at + 2)} << 8) |
           std::uint32_t{b.at(at + 3)};
}

TEST(SavePngGlTest, TheCaptureShowsWhatTheMainCameraSeesAt1200By900) {
    std::string why;
    if (engine::test::SharedGlContext::Get(why) == nullptr) GTEST_SKIP() << "no OpenGL context on this machine: " << why;
    engine::Screen::SetSize(320, 180);

    engine::ScopedDataDirectory data;
    {
        engine::World world;
        world.GetModule<engine::RenderModule>().SetRenderer(std::make_shared<engine::GlRenderer>(world));
        engine::Scene& scene = world.CreateScene("Level");
        world.AwakeScene(scene);
        engine::SceneObject& eye = scene.CreateObject("Main Camera");
        eye.SetTag(engine::Camera::MainCameraTag);
        auto& camera = eye.AddComponent<engine::Camera>();
        camera.SetBackgroundColor(engine::Color::Black());
        // An unlit red box filling the middle of the view, 5 units ahead.
        engine::SceneObject& box = scene.CreateObject("Box");
        box.GetTransform().SetPosition({0.0f, 0.0f, 5.0f});
        box.AddComponent<engine::MeshRenderer>().SetMaterial(
            std::make_shared<engine::Material>(engine::Color{1.0f, 0.0f, 0.0f, 1.0f}, nullptr, true));
        auto& tools = scene.CreateObject("Tools").AddComponent<game::SavePng>();
        world.Step(0.02f);

        tools.TakeSquarePngFromOurVirtualThingy();
        EXPECT_EQ(camera.TargetTexture(), nullptr) << "the camera draws to the screen again";
        world.Step(0.02f);  // and a frame to the screen still draws
    }

    const fs::path file = data.Path() / "p.png";
    const std::vector<std::uint8_t> bytes = ReadFile(file);
    ASSERT_GE(bytes.size(), 33u) << file;
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");
    EXPECT_EQ(BigEndian(bytes, 16), 1200u);
    EXPECT_EQ(BigEndian(bytes, 20), 900u);
    const engine::Texture image = engine::Texture::LoadPng(file);
    // The box (1 unit wide at 5 units, under a 60-degree view) covers the centre; the
    // corners are beyond it.
    const auto centre = image.GetPixel(600, 450);
    EXPECT_GE(centre[0], 240);
    EXPECT_LE(centre[1], 15);
    EXPECT_LE(centre[2], 15);
    const auto corner = image.GetPixel(5, 5);
    EXPECT_FALSE(corner[0] >= 240 && corner[1] <= 15 && corner[2] <= 15) << "the box does not reach the corner";
}

}  // namespace
