// The shipped screens drawn by the OpenGL renderer on every shape of screen the game meets:
// landscape from 16:9 to 21:9, and a phone held upright, where the game asks to be turned.
// Every label's text fits its rectangle at the size it is drawn, nothing drawn lies off the
// screen, every button that can be pressed is the top-most thing under its own middle (the
// level list and the kill cam's view among the screens), the
// rifle's muzzle is in the view, and the captures are kept for a look
// (LONGSHOT_SCREENS_CAPTURE_DIR, when set, names the folder they are written to).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../ScreensContentFixture.h"
#include "game/ui/GameSettings.h"
#include "game/ui/UIMainMenu.h"
#include "game/ui/UILevelSelect.h"
#include "game/ui/UIPause.h"
#include "game/ui/UIQuitConfirm.h"
#include "game/ui/UISettingsWindow.h"
#include "engine/content/EngineContent.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/platform/RecordingRemoteStore.h"
#include "engine/render/Camera.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/RenderModule.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/RenderTargetPng.h"
#include "engine/storage/DataDirectory.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "support/ExpectLog.h"
#include "support/GlDriverPin.h"
#include "support/SharedGlContext.h"
#include "engine/platform/GlContext.h"

namespace screenstest {
namespace {

// The renderer and the measuring atlas both load this file, so the measured widths belong to the
// font that is drawn.
std::string FontFile() { return (kTests.parent_path() / "content/fonts/DejaVuSans.ttf").string(); }

struct ScreenShape {
    int width, height;
    const char* name;  ///< used in capture file names and test names
    bool Portrait() const { return height > width; }
};

// The shapes every screen is drawn at: a small and a common 16:9 window, the phones' 19.5:9
// and 21:9 landscape, and a phone held upright.
const ScreenShape kShapes[] = {{1280, 720, "16x9_small"}, {1920, 1080, "16x9"}, {2340, 1080, "19.5x9"},
                               {2560, 1080, "21x9"},      {1080, 2340, "portrait"}};

// On an upright screen everything lies under the panel that asks to turn the device.
constexpr const char* kRotatePanel = "Screens/RotateDevice/Panel";

// Walks up the parents and puts each name in front, giving for example
// "Screens/MainMenu/Content/Title". The result is used to pick out the screens' graphics and to
// name the culprit in failure messages.
std::string PathOf(const engine::SceneObject& object) {
    std::string path = object.Name();
    for (const engine::SceneObject* o = object.Parent(); o != nullptr; o = o->Parent()) path = o->Name() + "/" + path;
    return path;
}

/// Every label of the screens shown in `world` fits its rectangle at the size it is drawn;
/// every graphic of theirs shown lies on the screen (full-screen ones aside). Widgets that
/// follow the world (the enemies' health bars) are not the screens' and are left out.
void ExpectFits(engine::World& world, const ScreenShape& shape, engine::FontAtlas& font, const std::string& what) {
    SCOPED_TRACE(what);
    const float width = static_cast<float>(shape.width);
    const float height = static_cast<float>(shape.height);
    for (engine::Graphic* graphic : world.ActiveScene().FindAll<engine::Graphic>()) {
        if (!graphic->IsActiveAndEnabled()) continue;
        const engine::PixelRect r = graphic->ScreenRect();
        const std::string name = PathOf(graphic->Owner());
        if (name.rfind("Screens/", 0) != 0) continue;
        if (shape.Portrait() && name.rfind(kRotatePanel, 0) != 0) continue;  // covered by the panel
        const bool fullScreen = r.min.x <= 0.5f && r.min.y <= 0.5f && r.max.x >= width - 0.5f && r.max.y >= height - 0.5f;
        if (!fullScreen) {
            EXPECT_GE(r.min.x, -0.5f) << name << " starts left of the screen";
            EXPECT_GE(r.min.y, -0.5f) << name << " starts below the screen";
            EXPECT_LE(r.max.x, width + 0.5f) << name << " ends right of the screen";
            EXPECT_LE(r.max.y, height + 0.5f) << name << " ends above the screen";
        }
        auto* text = dynamic_cast<engine::Text*>(graphic);
        if (text == nullptr || text->GetText().empty()) continue;
        const float scale = engine::UiRect::ScaleOf(text->Owner());
        const int pixels = engine::FontAtlas::ClampPixelSize(static_cast<int>(std::lround(static_cast<float>(text->FontSize()) * scale)));
        const float textWidth = font.MeasureLine(text->GetText(), pixels);
        const engine::FontAtlas::LineMetrics line = font.Metrics(pixels);
        EXPECT_LE(textWidth, r.max.x - r.min.x + 0.5f) << name << ": '" << text->GetText() << "' is wider than its label";
        EXPECT_LE(line.ascent - line.descent, r.max.y - r.min.y + 0.5f) << name << ": '" << text->GetText() << "' is taller than its label";
    }
}

/// Every button shown and pressable takes a press at its own middle: it lies on the screen and
/// nothing is drawn over it there (but the dim of a window opened over it, which takes every
/// press by design). On an upright screen the turn-the-device panel covers the
/// view and takes every press instead.
void ExpectPressable(engine::World& world, const ScreenShape& shape, const std::string& what) {
    SCOPED_TRACE(what);
    engine::EventSystem& events = world.GetModule<engine::EventSystem>();
    const engine::SceneObject* panel = world.ActiveScene().Find(kRotatePanel);
    EXPECT_EQ(panel != nullptr && panel->ActiveInHierarchy(), shape.Portrait()) << "the turn-the-device panel";
    for (engine::Button* button : world.ActiveScene().FindAll<engine::Button>()) {
        if (!button->IsInteractable()) continue;
        const std::string name = PathOf(button->Owner());
        if (name.rfind("Screens/", 0) != 0) continue;
        const auto* graphic = button->Owner().GetComponent<engine::Graphic>();
        if (graphic == nullptr) continue;
        const engine::PixelRect r = graphic->ScreenRect();
        const engine::Vector2 middle{(r.min.x + r.max.x) * 0.5f, (r.min.y + r.max.y) * 0.5f};
        const engine::Graphic* top = events.Raycast(middle);
        const bool onScreen = middle.x >= 0.0f && middle.y >= 0.0f && middle.x <= static_cast<float>(shape.width) &&
                              middle.y <= static_cast<float>(shape.height);
        if (shape.Portrait()) {
            if (!onScreen) continue;  // beyond the screen's edge nothing can press it
            EXPECT_TRUE(top != nullptr && PathOf(top->Owner()).rfind(kRotatePanel, 0) == 0)
                << name << ": a press there reaches " << (top ? PathOf(top->Owner()) : std::string("nothing"));
            continue;
        }
        EXPECT_TRUE(onScreen) << name << " lies off the screen";
        // A window opened over another dims the whole screen and takes its presses, as it
        // means to; only a widget of its own size or smaller over a button is a fault.
        if (top != nullptr) {
            const engine::PixelRect t = top->ScreenRect();
            const bool coversAll = t.min.x <= 0.5f && t.min.y <= 0.5f && t.max.x >= static_cast<float>(shape.width) - 0.5f &&
                                   t.max.y >= static_cast<float>(shape.height) - 0.5f;
            if (coversAll && !top->Owner().GetTransform().IsChildOf(button->GetTransform())) continue;
        }
        EXPECT_TRUE(top != nullptr && top->Owner().GetTransform().IsChildOf(button->GetTransform()))
            << name << " is under " << (top ? PathOf(top->Owner()) : std::string("nothing"));
    }
}

class ScreensRenderTest : public ScreensContentTest, public ::testing::WithParamInterface<ScreenShape> {
protected:
    // The context is checked first, so a machine without OpenGL skips before anything is launched.
    // The screen size is set before Launch so that the screens come up at the tested shape.
    void SetUp() override {
        std::string why;
        if (testsupport::SharedGlContext(why) == nullptr) GTEST_SKIP() << "no OpenGL context on this machine: " << why;
        engine::Screen::SetSize(GetParam().width, GetParam().height);
        Launch();
        engine::GlRendererOptions options;
        options.fontPath = FontFile();
        _renderer = std::make_shared<engine::GlRenderer>(World(), options);
        World().GetModule<engine::RenderModule>().SetRenderer(_renderer);
        _font = engine::FontAtlas::Load(FontFile());
    }
    void TearDown() override {
        // The world lets go of the renderer before the fixture drops its own reference. After a
        // skipped SetUp the pointer is null and the world is left alone.
        if (_renderer) World().GetModule<engine::RenderModule>().SetRenderer(nullptr);
        _renderer.reset();
    }

    /// Draws a frame and keeps the capture under `what` when a folder is named.
    void Capture(const std::string& what) {
        // A frame runs first so that changes made just before the call, such as a window switched
        // on, are in the picture. Checks that follow Capture rely on that frame as well.
        Frames(1);
        engine::RenderTarget target(GetParam().width, GetParam().height);
        _renderer->CaptureScreen(target);
        // Only the writing depends on the variable; the screen is drawn and captured either way.
        if (const char* dir = std::getenv("LONGSHOT_SCREENS_CAPTURE_DIR")) {
            std::filesystem::create_directories(dir);
            engine::WritePng(std::filesystem::path(dir) / (what + "-" + GetParam().name + ".png"), target);
        }
    }

    /// Every label shown fits its rectangle; every graphic shown lies on the screen.
    void ExpectEverythingFits(const std::string& what) {
        ExpectFits(World(), GetParam(), *_font, what);
        ExpectPressable(World(), GetParam(), what);
    }

    std::shared_ptr<engine::GlRenderer> _renderer;
    std::unique_ptr<engine::FontAtlas> _font;
};

TEST_P(ScreensRenderTest, EveryScreenFitsAndIsDrawn) {
    Capture("menu");
    ExpectEverythingFits("main menu");

    Tap("Screens/MainMenu/Content/ArsenalButton");
    Capture("arsenal");
    ExpectEverythingFits("arsenal");
    Tap("Screens/Arsenal/Window/Panel/CloseButton");

    // The level list over the main menu, its first level current and the rest locked.
    auto* levels = Get("Screens/Levels").GetComponent<game::UILevelSelect>();
    ASSERT_NE(levels, nullptr);
    levels->Show();
    Capture("levels");
    ExpectEverythingFits("level list");
    levels->Hide();

    // The back key's question on the main menu, and its button that plays on.
    auto* question = Get("Screens/QuitConfirm").GetComponent<game::UIQuitConfirm>();
    ASSERT_NE(question, nullptr);
    question->Show();
    Capture("quit");
    ExpectEverythingFits("quit question");
    if (GetParam().Portrait()) {
        question->Hide();  // upright, every press goes to the turn-the-device panel
    } else {
        Tap("Screens/QuitConfirm/Window/Panel/StayButton");
        EXPECT_FALSE(question->IsShown());
    }

    Tap("Screens/Hud/LookArea");
    Capture("hud");
    ExpectEverythingFits("hud");

    // The pause window, and the settings window over it (opened by hand: upright, every press
    // goes to the turn-the-device panel).
    game::UIPause* pause = game::UIPause::Current();
    ASSERT_NE(pause, nullptr);
    if (GetParam().Portrait()) game::UIMainMenu::Current()->HideOnStartPlay();
    ASSERT_TRUE(pause->Open());
    Capture("pause");
    ExpectEverythingFits("pause window");
    ASSERT_NE(game::UISettingsWindow::Current(), nullptr);
    game::UISettingsWindow::Current()->Open();
    Capture("settings");
    ExpectEverythingFits("settings window");
    pause->Resume();
    EXPECT_FALSE(game::UISettingsWindow::Current()->IsOpen());

    // What the kill cam shows over the view.
    Get("Screens/KillCam/View").SetActive(true);
    Capture("kill-cam");
    ExpectEverythingFits("kill cam");
    Get("Screens/KillCam/View").SetActive(false);

    // The scope's view as the rifle raises it.
    engine::SceneObject& scope = Get("Screens/Hud/AimScreen");
    scope.SetActive(true);
    scope.GetComponent<engine::CanvasGroup>()->SetAlpha(1.0f);
    Capture("scope");
    ExpectEverythingFits("scope");
    scope.SetActive(false);

    // Numbers as large as a long game makes them, in the labels that grow.
    game::SaveManager::Current()->AddCoins(987654);
    KillTheEnemies();
    Capture("kill");
    ExpectEverythingFits("kill feedback");
    Seconds(2.1f);
    Seconds(1.5f);
    Capture("victory");
    ExpectEverythingFits("victory");

    // The announcement, and the defeat window with the longer reason.
    Get("Screens/NewRifle").SetActive(true);
    Capture("new-rifle");
    ExpectEverythingFits("new rifle");
    Get("Screens/NewRifle").SetActive(false);
    Get("Screens/Victory").SetActive(false);
    game::UINavigation::Current()->victoryWindowObj.Reset();
    Get("Screens/Hud").SetActive(true);
    Get("Screens/Defeat").SetActive(true);
    Get("Screens/Defeat/Panel/Reason").GetComponent<engine::Text>()->SetText("YOU'VE BEEN KILLED");
    Capture("defeat");
    ExpectEverythingFits("defeat");
}

TEST_P(ScreensRenderTest, TheSaveWarningFitsTheMainMenu) {
    ASSERT_NE(Find("Screens/MainMenu/Content/SaveWarning"), nullptr);
    EXPECT_FALSE(Find("Screens/MainMenu/Content/SaveWarning")->ActiveSelf()) << "hidden while progress is saved";
    // The data directory lies under a plain file: progress cannot be saved.
    { std::ofstream(data.Path() / "plain") << "x"; }
    engine::DataDirectory::SetOverride(data.Path() / "plain" / "longshot");
    engine::DataDirectory::ForgetCheck();
    {
        testsupport::ExpectLogLine said(engine::LogLevel::Warning, "plain");
        engine::SceneObject* menu = Find("Screens/MainMenu");
        ASSERT_NE(menu, nullptr);
        // The menu came up while saving still worked. Switching it off and on makes it appear anew
        // and ask again, now with the unusable directory.
        menu->SetActive(false);
        menu->SetActive(true);
        Capture("menu-save-warning");
        engine::SceneObject* warning = Find("Screens/MainMenu/Content/SaveWarning");
        ASSERT_NE(warning, nullptr);
        // Read after Capture because that call steps the frame in which the menu updates.
        // ActiveInHierarchy also requires the parents to be active, so the warning is really on
        // show.
        EXPECT_TRUE(warning->ActiveInHierarchy());
        EXPECT_EQ(Find("Screens/MainMenu/Content/SaveWarning/Label")->GetComponent<engine::Text>()->GetText(),
                  "Progress cannot be saved");
        ExpectEverythingFits("main menu with the save warning");
    }
    // Puts the static override back to the test's own directory, after the block has ended the log
    // expectation.
    engine::DataDirectory::SetOverride(data.Path());
    engine::DataDirectory::ForgetCheck();
}

// The left-handed layout at every shape: the fire button, the magazine and the arsenal button on
// the other side, each exactly where the mirror puts it, and everything still fitting.
TEST_P(ScreensRenderTest, TheLeftHandedLayoutMirrorsTheFireButtonTheMagazineAndTheArsenalButton) {
    const char* mirrored[] = {"Screens/MainMenu/Content/ArsenalButton", "Screens/Hud/FireButton",
                              "Screens/Hud/Info/BulletsBar", "Screens/Hud/Info/ReloadBar"};
    // Laid out though not yet shown (the reload bar shows only while the rifle reloads).
    Get("Screens/Hud/Info").SetActive(true);
    Get("Screens/Hud/Info/ReloadBar").SetActive(true);
    Frames(1);
    std::vector<engine::PixelRect> right;
    for (const char* path : mirrored) right.push_back(engine::UiRect::ScreenRectOf(Get(path)));
    const engine::PixelRect firstBullet =
        engine::UiRect::ScreenRectOf(*Get("Screens/Hud/Info/BulletsBar/Row").Children().front());
    Get("Screens/Hud/Info/ReloadBar").SetActive(false);
    Get("Screens/Hud/Info").SetActive(false);

    game::GameSettings::Set(game::ESetting::LeftHanded, true, World());
    Capture("menu-left-handed");
    ExpectEverythingFits("main menu, left-handed");
    if (GetParam().Portrait()) {
        Get("Screens/Hud/Info").SetActive(true);  // upright, the press would go to the turn-the-device panel
    } else {
        Tap("Screens/Hud/LookArea");
    }
    Capture("hud-left-handed");
    ExpectEverythingFits("hud, left-handed");

    const float width = static_cast<float>(GetParam().width);
    for (std::size_t i = 0; i < std::size(mirrored); ++i) {
        SCOPED_TRACE(mirrored[i]);
        const engine::PixelRect left = engine::UiRect::ScreenRectOf(Get(mirrored[i]));
        EXPECT_NEAR(left.min.x, width - right[i].max.x, 0.5f);
        EXPECT_NEAR(left.max.x, width - right[i].min.x, 0.5f);
        EXPECT_NEAR(left.min.y, right[i].min.y, 0.5f) << "at the same height";
    }
    // The magazine's bullets line up from the outer edge, as the right-handed row does from its own.
    const engine::PixelRect outerBullet =
        engine::UiRect::ScreenRectOf(*Get("Screens/Hud/Info/BulletsBar/Row").Children().back());
    EXPECT_NEAR(outerBullet.max.x, width - firstBullet.min.x, 0.5f);
    if (!GetParam().Portrait()) {
        EXPECT_LT(engine::UiRect::ScreenRectOf(Get("Screens/Hud/FireButton")).max.x, width * 0.5f);
    }

    game::GameSettings::Set(game::ESetting::LeftHanded, false, World());
    Frames(1);
    for (std::size_t i = 0; i < std::size(mirrored); ++i) {
        const engine::PixelRect back = engine::UiRect::ScreenRectOf(Get(mirrored[i]));
        EXPECT_NEAR(back.min.x, right[i].min.x, 0.5f) << mirrored[i] << " back in its authored place";
    }
}

// The game scene as shipped (content/scenes/game.json), its first level under the main menu.
class ShippedSceneRenderTest : public ::testing::TestWithParam<ScreenShape> {
protected:
    // Skips when there is no OpenGL context or no scene file, before any static state is changed.
    void SetUp() override {
        std::string why;
        if (testsupport::SharedGlContext(why) == nullptr) GTEST_SKIP() << "no OpenGL context on this machine: " << why;
        if (!fs::exists(kShipped / "scenes/game.json")) GTEST_SKIP() << "no game scene in content/ yet";
        engine::Screen::SetSize(GetParam().width, GetParam().height);
        game::RegisterGameTypes();
        game::PPSerialization::SetRemoteStore(remote);
    }
    void TearDown() override {
        // Looked up with a null check because a skipped test never asked for a render module. The
        // remote store, physics layers and screen size below are static state that later tests
        // would otherwise inherit.
        if (auto* render = world.FindModule<engine::RenderModule>()) render->SetRenderer(nullptr);
        game::PPSerialization::SetRemoteStore(nullptr);
        engine::PhysicsLayers::Reset();
        engine::Screen::SetSize(1280, 720);
    }

    const fs::path kShipped = kTests.parent_path() / "content";
    engine::ScopedDataDirectory data;
    std::shared_ptr<engine::RecordingRemoteStore> remote = std::make_shared<engine::RecordingRemoteStore>();
    // Declared last and therefore destroyed first, while the data directory and the remote store
    // still exist.
    engine::World world;
};

TEST_P(ShippedSceneRenderTest, TheMainMenuOverTheFirstLevelFitsTheScreen) {
    engine::GlRendererOptions options;
    options.fontPath = FontFile();
    auto renderer = std::make_shared<engine::GlRenderer>(world, options);
    world.GetModule<engine::RenderModule>().SetRenderer(renderer);
    auto content = std::make_shared<engine::ContentLibrary>(kShipped);
    engine::EngineContent::LoadLayers(*content, "layers.json");
    auto& manager = world.GetModule<engine::SceneManager>();
    manager.SetContent(content);
    manager.SetBuildList({{"Loading", "scenes/loading.json"}, {"Game", "scenes/game.json"}});
    auto project = content->Load<engine::Template>("templates/project.json");
    world.GetModule<engine::Composition>().SetProjectTemplate(*project);
    manager.LoadSceneNow("Loading");
    manager.LoadSceneNow("Game");
    world.StepFrames(90, kFrame);  // the first frames: the level chosen, the black patch faded
    EXPECT_EQ(world.ActiveScene().Find("Screens/MainMenu/Content/Title")->GetComponent<engine::Text>()->GetText(), "Level 1");
    // The enemy count of the first level, as the level generator's summary lists it.
    std::ifstream summaryFile(kTests.parent_path() / "tools/levels/summary.json");
    if (summaryFile) {
        const nlohmann::json summary = nlohmann::json::parse(summaryFile);
        const int enemies = summary.at("levels").at(0).at("enemies").get<int>();
        EXPECT_EQ(world.ActiveScene().Find("Screens/MainMenu/Content/Targets/Count")->GetComponent<engine::Text>()->GetText(),
                  "x" + std::to_string(enemies));
    }
    engine::RenderTarget target(GetParam().width, GetParam().height);
    renderer->CaptureScreen(target);
    if (const char* dir = std::getenv("LONGSHOT_SCREENS_CAPTURE_DIR")) {
        fs::create_directories(dir);
        engine::WritePng(fs::path(dir) / (std::string("shipped-menu-") + GetParam().name + ".png"), target);
    }
    auto font = engine::FontAtlas::Load(FontFile());
    ExpectFits(world, GetParam(), *font, "shipped main menu");
    ExpectPressable(world, GetParam(), "shipped main menu");

    // The rifle the player holds shows its muzzle end in the view (the turned-away upright
    // screen aside, where the view is covered and stands still).
    if (GetParam().Portrait()) return;
    engine::Camera* camera = engine::Camera::Main();
    ASSERT_NE(camera, nullptr);
    const engine::SceneObject* muzzle = nullptr;
    for (const engine::MeshRenderer* part : world.ActiveScene().FindAll<engine::MeshRenderer>()) {
        if (part->Owner().Name() == "Muzzle") muzzle = &part->Owner();
    }
    ASSERT_NE(muzzle, nullptr) << "no rifle shown";
    const engine::Vector3 at = camera->WorldToViewportPoint(muzzle->GetTransform().Position());
    EXPECT_GT(at.z, 0.0f) << "the muzzle is in front of the eye";
    EXPECT_TRUE(at.x > 0.02f && at.x < 0.98f && at.y > 0.02f && at.y < 0.98f)
        << "the muzzle is at (" << at.x << ", " << at.y << ") of the view";
}

INSTANTIATE_TEST_SUITE_P(Shapes, ScreensRenderTest, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<ScreenShape>& shape) {
                             std::string name = shape.param.name;
                             for (char& c : name) c = c == '.' ? '_' : c;
                             return "Screen" + name;
                         });

INSTANTIATE_TEST_SUITE_P(Shapes, ShippedSceneRenderTest, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<ScreenShape>& shape) {
                             std::string name = shape.param.name;
                             for (char& c : name) c = c == '.' ? '_' : c;
                             return "Screen" + name;
                         });

}  // namespace
}  // namespace screenstest
