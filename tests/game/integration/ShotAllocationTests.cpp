// The rifle's whole cycle, through the real gun, HUD and level code, allocates nothing once
// warmed up except the bullet visual each shot clones: raising the scope (field of view,
// overlay and widget fades), the shot (ray cast, bullet flight, recoil sequence, delayed
// lowering timer), the hit, the reload bar and its routine. Allocation counts are
// deterministic, so any callback or storage that starts allocating again fails here.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "support/AllocationCounter.h"
#include "engine/content/EngineContent.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/di/Composition.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/ScopedDataDirectory.h"
#include "game/composition/GameTypes.h"
#include "game/gun/GunController.h"

namespace {

const std::filesystem::path kContent = std::filesystem::path(LONGSHOT_TEST_SOURCE_DIR) / "game/integration/content";
constexpr float kFrame = 1.0f / 60.0f;

/// The small test level with a wall of boxes in the line of fire, so every shot hits.
class ShotAllocationTest : public ::testing::Test {
protected:
    void SetUp() override {
        game::RegisterGameTypes();
        engine::EngineContent::LoadLayers(*content, "layers.json");
        auto& manager = world.GetModule<engine::SceneManager>();
        manager.SetContent(content);
        manager.SetBuildList({{"Boot", "scenes/boot.json"}, {"Level", "scenes/level.json"}});
        project = content->Load<engine::Template>("templates/project.json");
        world.GetModule<engine::Composition>().SetProjectTemplate(*project);
        manager.LoadSceneNow("Boot");
        manager.LoadSceneNow("Level");
        for (int i = 0; i < 100; ++i) {
            engine::SceneObject& box = world.ActiveScene().CreateObject("Box");
            box.GetTransform().SetPosition(
                {static_cast<float>(i % 10) * 2.0f - 10.0f, static_cast<float>(i / 10) * 2.0f - 10.0f, 40.0f});
            box.AddComponent<engine::BoxCollider>().SetSize({1.9f, 1.9f, 1.9f});
        }
        world.StepFrames(5, kFrame);
        gun = game::GunController::Current();
        ASSERT_NE(gun, nullptr);
        bullet = content->Load<engine::Template>("templates/bullet.json");
    }

    /// Steps until the gun is in `state`, counting what each step allocates.
    void StepUntil(game::EGunState state) {
        for (int i = 0; i < 600 && gun->State().Value() != state; ++i) Step();
        ASSERT_EQ(gun->State().Value(), state);
    }

    /// One frame; what it allocates is added to the trace when it is not 0.
    void Step() {
        testsupport::AllocationCounter allocations;
        world.Step(kFrame);
        Note("frame", allocations.Count());
        ++framesInCycle;
    }

    void Note(const char* what, std::uint64_t count) {
        if (count == 0) return;
        unexpected += count;
        trace << what << " (cycle " << cycle << ", " << framesInCycle << " frames in): " << count << " allocations\n";
    }

    /// Press, scope up, release (a shot when loaded), then recoil, flight and the lowering
    /// or the reload. Returns true when a bullet left.
    bool Cycle(std::uint64_t bulletAllocations) {
        framesInCycle = 0;
        StepUntil(game::EGunState::Idle);
        {
            testsupport::AllocationCounter press;
            gun->OnPointerDown();
            Note("press", press.Count());
        }
        StepUntil(game::EGunState::Zoomed);
        const bool loaded = !gun->IsOutOfAmmo();
        std::uint64_t release = 0;
        {
            testsupport::AllocationCounter counter;
            gun->OnPointerUp();
            release = counter.Count();
        }
        // A shot clones the bullet visual; that, and nothing else, may allocate.
        const std::uint64_t expected = loaded ? bulletAllocations : 0;
        if (release != expected) {
            Note("release beyond the bullet visual", release > expected ? release - expected : 0);
            if (release < expected) trace << "release of cycle " << cycle << " allocated less than a bullet\n";
        }
        for (int i = 0; i < 30; ++i) {
            Step();
            if (gun->State().Value() == game::EGunState::Reloading && !wasReloading) ++reloads;
            wasReloading = gun->State().Value() == game::EGunState::Reloading;
        }
        ++cycle;
        return loaded;
    }

    engine::ScopedDataDirectory data;
    std::shared_ptr<engine::ContentLibrary> content = std::make_shared<engine::ContentLibrary>(kContent);
    std::shared_ptr<engine::Template> project;
    std::shared_ptr<engine::Template> bullet;
    engine::World world;
    game::GunController* gun = nullptr;

    std::ostringstream trace;
    std::uint64_t unexpected = 0;
    int cycle = 0;
    int framesInCycle = 0;
    int reloads = 0;
    bool wasReloading = false;
};

TEST_F(ShotAllocationTest, TheGunsWholeCycleAllocatesNothingButTheBulletVisual) {
    // What instantiating one bullet visual allocates on its own (after one clone has sized the
    // clone's scratch storage): its new scene object and components.
    world.Destroy(world.Instantiate(*bullet));
    world.Step(kFrame);
    std::uint64_t bulletAllocations = 0;
    {
        testsupport::AllocationCounter counter;
        engine::SceneObject& visual = world.Instantiate(*bullet);
        bulletAllocations = counter.Count();
        world.Destroy(visual);
    }
    world.Step(kFrame);
    ASSERT_GT(bulletAllocations, 0u);  // else the release check below could not tell a shot

    // Warm-up: two magazines of the test rifle (five rounds) with their reloads, so pools,
    // free lists and scratch storage reach their working size.
    for (int i = 0; i < 12; ++i) Cycle(bulletAllocations);
    trace.str("");
    unexpected = 0;
    reloads = 0;

    int shots = 0;
    for (int i = 0; i < 12; ++i) shots += Cycle(bulletAllocations) ? 1 : 0;

    // The measured cycles covered shots and reloads, not an idle gun.
    EXPECT_EQ(shots, 12);
    EXPECT_EQ(reloads, 2);
    EXPECT_EQ(unexpected, 0u) << trace.str();
}

}  // namespace
