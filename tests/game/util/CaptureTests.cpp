// Screen capture and the collider helper: the 1200 × 900 capture in the data directory,
// replaced atomically; numbered screenshots; halved box colliders.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Keyboard.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/IRenderer.h"
#include "engine/render/RenderModule.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Texture.h"
#include "engine/storage/DataDirectory.h"
#include "engine/storage/ScopedDataDirectory.h"
#include "game/util/Helper.h"
#include "game/util/SavePng.h"
#include "game/util/Screenshot.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;
namespace fs = std::filesystem;

/// Stands in for the GPU: fills a camera's target with one colour (or with noise, which
/// makes a large PNG) and remembers what it was asked to draw.
class FillRenderer : public engine::IRenderer {
public:
    // Every call is counted before the target is looked at, so calls covers screen frames as well,
    // while the later fields change only when there is a target to fill.
    void Render(engine::Camera& camera, engine::RenderTarget* target) override {
        ++calls;
        if (target == nullptr) return;
        ++captures;
        depthBits = target->DepthBits();
        antiAliasing = target->AntiAliasing();
        if (!noise) {
            target->Fill(colour);
            return;
        }
        // The seed is fixed, so each noisy capture of the same size holds the same bytes. The
        // arithmetic wraps modulo 2^32, and the top byte is used because the low bits of such a
        // generator repeat after short periods, which PNG compression would squeeze small.
        std::uint32_t state = 12345;
        for (std::uint8_t& byte : target->Pixels()) {
            state = state * 1664525u + 1013904223u;
            byte = static_cast<std::uint8_t>(state >> 24);
        }
        (void)camera;
    }
    // Counted apart from Render, so a whole-screen picture leaves calls and captures alone.
    void CaptureScreen(engine::RenderTarget& target) override {
        ++screenCaptures;
        target.Fill(screenColour);
    }
    engine::Color colour{1.0f, 0.0f, 0.0f, 1.0f};
    engine::Color screenColour{0.0f, 0.5f, 1.0f, 1.0f};
    int screenCaptures = 0;
    bool noise = false;
    int calls = 0;     ///< every camera drawn, to the screen or a target
    int captures = 0;  ///< those drawn into a target
    // Stays -1 until a camera is drawn into a target, which no real depth setting could be
    // mistaken for.
    int depthBits = -1;
    int antiAliasing = -1;
};

// A file that cannot be opened gives an empty vector rather than an exception, so callers check
// the size before they index.
std::vector<std::uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// PNG stores its numbers with the high byte first: 00 00 04 B0 reads as 4 × 256 + 176 = 1200.
// Reading past the end throws through at() instead of returning garbage.
std::uint32_t BigEndian(const std::vector<std::uint8_t>& b, std::size_t at) {
    return (std::uint32_t{b.at(at)} << 24) | (std::uint32_t{b.at(at + 1)} << 16) | (std::uint32_t{b.at(at + 2)} << 8) |
           std::uint32_t{b.at(at + 3)};
}

class CaptureTest : public ::testing::Test {
protected:
    // The renderer is installed first, and the scene is awakened while still empty, so the camera
    // and the tool are added to a scene that is already awake.
    CaptureTest() {
        world.GetModule<engine::RenderModule>().SetRenderer(renderer);
        world.AwakeScene(scene);
        engine::SceneObject& cameraObject = scene.CreateObject("Main Camera");
        cameraObject.SetTag(engine::Camera::MainCameraTag);
        camera = &cameraObject.AddComponent<engine::Camera>();
        tools = &scene.CreateObject("Tools").AddComponent<game::SavePng>();
    }
    fs::path CaptureFile() const { return data.Path() / "p.png"; }

    // The member order matters: the data directory is made before the world and outlives it, and
    // scene can only be initialised once world exists.
    engine::ScopedDataDirectory data;
    // Shared with the render module, so a test can change the colour or read the counters after
    // the renderer has been handed over.
    std::shared_ptr<FillRenderer> renderer = std::make_shared<FillRenderer>();
    engine::World world;
    engine::Scene& scene = world.CreateScene("Level");
    engine::Camera* camera = nullptr;
    game::SavePng* tools = nullptr;
};

TEST_F(CaptureTest, TheCaptureIsA1200By900PngInTheDataDirectoryAndTheCameraGoesBackToTheScreen) {
    LogCapture log;
    tools->TakeSquarePngFromOurVirtualThingy();

    const std::vector<std::uint8_t> bytes = ReadFile(CaptureFile());
    // 33 bytes are the 8-byte signature plus a whole IHDR chunk (4 length, 4 type, 13 data, 4
    // checksum). Stopping here when the file is shorter keeps the fixed offsets below in range.
    ASSERT_GE(bytes.size(), 33u) << "no capture at " << CaptureFile();
    const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(std::equal(signature, signature + 8, bytes.begin()));
    // The chunk type follows the signature and the 4-byte length, at 8 + 4 = 12. The header data
    // starts at 16: width, then height at 20, bit depth at 24 and colour type at 25.
    EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), "IHDR");
    EXPECT_EQ(BigEndian(bytes, 16), 1200u);
    EXPECT_EQ(BigEndian(bytes, 20), 900u);
    EXPECT_EQ(bytes[24], 8) << "8 bits per channel";
    EXPECT_EQ(bytes[25], 6) << "RGBA";

    auto image = engine::Texture::LoadPng(CaptureFile());
    EXPECT_EQ(image.GetPixel(600, 450), (engine::RenderTarget::Rgba8{255, 0, 0, 255})) << "what the camera drew";

    // The world is never stepped in this test, so the single draw is the capture itself.
    EXPECT_EQ(renderer->calls, 1);
    EXPECT_EQ(renderer->depthBits, 24);
    EXPECT_EQ(renderer->antiAliasing, 16);
    EXPECT_EQ(camera->TargetTexture(), nullptr) << "the camera draws to the screen again";
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Image location: " + data.Path().string() + "/p.png"));
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(CaptureTest, ASecondCaptureReplacesTheFirst) {
    tools->TakeSquarePngFromOurVirtualThingy();
    renderer->colour = {0.0f, 0.0f, 1.0f, 1.0f};
    tools->TakeSquarePngFromOurVirtualThingy();
    EXPECT_EQ(engine::Texture::LoadPng(CaptureFile()).GetPixel(10, 10), (engine::RenderTarget::Rgba8{0, 0, 255, 255}));
    int files = 0;
    // The bool adds 0 or 1, so any leftover regular file, whatever its name, raises the count
    // above one.
    for (const auto& entry : fs::directory_iterator(data.Path())) files += entry.is_regular_file();
    EXPECT_EQ(files, 1) << "only ever one capture file, and no temporary left beside it";
}

TEST_F(CaptureTest, AFailedWriteNamesTheFileAndLeavesTheEarlierCaptureWhole) {
    tools->TakeSquarePngFromOurVirtualThingy();
    const std::vector<std::uint8_t> earlier = ReadFile(CaptureFile());
    ASSERT_FALSE(earlier.empty());

    // A file-size limit the noisy picture (megabytes of PNG) cannot fit under: the write
    // fails part-way, as on a full disk. Root ignores permissions, but not this.
    renderer->noise = true;
    // Kept so that the limit can be put back. Only the soft limit is lowered below; lowering the
    // hard one could not be undone without privileges.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the code under test has to handle.
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    // The limit follows the size of the one-colour capture: a file like that one would still fit,
    // the noisy one does not.
    limited.rlim_cur = earlier.size() + 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    LogCapture log;
    tools->TakeSquarePngFromOurVirtualThingy();  // must not throw
    // Both settings apply to the whole process, so they are restored before any assertion can
    // report or a later capture can write.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(log.Count(LogLevel::Error), 1);  // expected: the failed write is reported
    EXPECT_TRUE(log.Contains(LogLevel::Error, CaptureFile().string()));
    // Compared byte for byte, because a write straight into p.png would already have truncated the
    // earlier picture by the time it failed.
    EXPECT_EQ(ReadFile(CaptureFile()), earlier) << "the earlier capture is whole";
    EXPECT_EQ(camera->TargetTexture(), nullptr);

    // A frame and then a successful capture show that the failure left nothing behind that blocks
    // either.
    world.Step(0.02f);  // the game goes on
    renderer->noise = false;
    renderer->colour = {0.0f, 1.0f, 0.0f, 1.0f};
    tools->TakeSquarePngFromOurVirtualThingy();
    EXPECT_EQ(engine::Texture::LoadPng(CaptureFile()).GetPixel(0, 0), (engine::RenderTarget::Rgba8{0, 255, 0, 255}));
}

TEST_F(CaptureTest, WithoutAMainCameraNothingIsWritten) {
    // The camera stays in the scene and loses only its tag, so the test covers finding the main
    // camera, not a scene without cameras.
    camera->Owner().SetTag("Untagged");
    LogCapture log;
    tools->TakeSquarePngFromOurVirtualThingy();
    EXPECT_FALSE(fs::exists(CaptureFile()));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no main camera"));  // expected
    EXPECT_EQ(renderer->calls, 0);
}

TEST_F(CaptureTest, WithoutAWritableDataDirectoryNothingIsCapturedAndOnlyOneWarningIsLogged) {
    // A regular file stands where the path needs a directory, so longshot cannot be created
    // beneath it by any user, root included.
    std::ofstream(data.Path() / "plain") << "x";
    engine::DataDirectory::SetOverride(data.Path() / "plain" / "longshot");
    engine::DataDirectory::ForgetCheck();
    LogCapture log;
    tools->TakeSquarePngFromOurVirtualThingy();
    tools->TakeSquarePngFromOurVirtualThingy();
    EXPECT_EQ(renderer->calls, 0);
    // Two attempts and one warning in total: the second attempt must be silent, and neither may
    // reach the renderer.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Nothing will be saved this run"));
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_EQ(camera->TargetTexture(), nullptr);
}

TEST_F(CaptureTest, F12SavesNumberedScreenshotsAtTheScreenSize) {
    // Screen size and keys are set through static calls, not through this fixture's world, so the
    // end of the test puts them back for the tests that follow.
    engine::Screen::SetSize(320, 200);
    engine::Keyboard::Reset();
    auto& shooter = scene.CreateObject("Screenshot").AddComponent<game::Screenshot>();
    shooter.ScreenshotName = "shot.png";
    world.Step(0.02f);  // first frame: nothing pressed
    EXPECT_EQ(renderer->screenCaptures, 0);

    // Each pass steps once with the key down and once with it up, so the second press is a new one
    // and takes the next number.
    for (int i = 0; i < 2; ++i) {
        engine::Keyboard::Press(engine::Key::F12);
        world.Step(0.02f);
        engine::Keyboard::Release(engine::Key::F12);
        world.Step(0.02f);
    }
    EXPECT_TRUE(fs::exists(data.Path() / "shot-1.png"));
    EXPECT_TRUE(fs::exists(data.Path() / "shot-2.png"));
    EXPECT_FALSE(fs::exists(data.Path() / "shot-3.png"));
    EXPECT_EQ(renderer->screenCaptures, 2) << "one per press, not one per frame held";
    auto image = engine::Texture::LoadPng(data.Path() / "shot-2.png");
    EXPECT_EQ(image.Width(), 320);
    EXPECT_EQ(image.Height(), 200);
    // The renderer's green of 0.5 gives 0.5 × 255 = 127.5, stored as 128.
    EXPECT_EQ(image.GetPixel(160, 100), (engine::RenderTarget::Rgba8{0, 128, 255, 255})) << "the whole screen's picture";
    engine::Screen::SetSize(1280, 720);
    engine::Keyboard::Reset();
}

TEST(ScreenshotNameTest, NumberedFilesStayInTheFolder) {
    const fs::path folder = fs::temp_directory_path() / "longshot-screenshot-names";
    // Leftovers of an interrupted run would shift the numbering: an old screen-1.png would make
    // the first answer screen-2.png.
    fs::remove_all(folder);
    fs::create_directories(folder);
    struct Row {
        const char* name;
        const char* first;
    } rows[] = {{"screen.png", "screen-1.png"}, {"../../escape.png", "escape-1.png"}, {"photo", "photo-1.png"},
                {"", "screen-1.png"}, {"/etc/passwd", "passwd-1.png"}};
    for (const Row& row : rows) {
        // No file is created while the rows run, so the number stays 1. A path such as
        // ../../escape.png keeps only its last part, and a name without an extension gains .png.
        EXPECT_EQ(game::Screenshot::NextFile(folder, row.name), folder / row.first) << row.name;
    }
    // The temporary stream closes at the end of the statement, so the file is on disk when the
    // next name is chosen.
    std::ofstream(folder / "screen-1.png") << "taken";
    EXPECT_EQ(game::Screenshot::NextFile(folder, "screen.png"), folder / "screen-2.png");
    fs::remove_all(folder);
}

TEST(HelperTest, HalvesEveryBoxColliderBelowItInactiveOnesIncludedAndKeepsCentres) {
    engine::World world;
    engine::Scene& scene = world.CreateScene("Authoring");
    world.AwakeScene(scene);
    engine::SceneObject& root = scene.CreateObject("Building");
    auto& helper = root.AddComponent<game::Helper>();
    auto& own = root.AddComponent<engine::BoxCollider>();
    own.SetSize({2.0f, 4.0f, 8.0f});
    engine::SceneObject& wing = root.CreateChild("Wing");
    // A search that skips inactive objects would miss this child and leave its collider at full
    // size.
    wing.SetActive(false);
    auto& hidden = wing.AddComponent<engine::BoxCollider>();
    hidden.SetSize({1.0f, 1.0f, 1.0f});
    hidden.SetCenter({0.0f, 3.0f, 0.0f});
    // A separate object in the same scene, not below Building, which shows that the halving stops
    // at the helper's own subtree.
    auto& outside = scene.CreateObject("Elsewhere").AddComponent<engine::BoxCollider>();
    outside.SetSize({6.0f, 6.0f, 6.0f});

    helper.Do();
    EXPECT_EQ(own.Size(), engine::Vector3(1.0f, 2.0f, 4.0f));
    EXPECT_EQ(hidden.Size(), engine::Vector3(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(hidden.Center(), engine::Vector3(0.0f, 3.0f, 0.0f));
    EXPECT_EQ(outside.Size(), engine::Vector3(6.0f, 6.0f, 6.0f));
    // The operation keeps no memory of earlier runs: x goes 2, 1, 0.5, so running it twice by
    // mistake changes the authored sizes again.
    helper.Do();
    EXPECT_EQ(own.Size(), engine::Vector3(0.5f, 1.0f, 2.0f)) << "twice quarters";
}

}  // namespace
