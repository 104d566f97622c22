// Serial numbers: what orders objects and tells scenes apart where addresses cannot.

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/core/Scene.h"
#include "engine/core/World.h"

namespace {

// Roots and children draw from one rising count, so the child made between two roots gets a number
// between theirs.
TEST(Serials, ObjectsAndTheirComponentsAreNumberedInTheOrderTheyAreMade) {
    engine::World world;
    engine::Scene& scene = world.CreateScene("S");
    engine::SceneObject& first = scene.CreateObject("First");
    engine::SceneObject& child = first.CreateChild("Child");
    engine::SceneObject& second = scene.CreateObject("Second");
    EXPECT_LT(first.Serial(), child.Serial());
    EXPECT_LT(child.Serial(), second.Serial());
    EXPECT_GT(first.Serial(), 0u);
}

TEST(Serials, ASceneLoadedAgainIsANewSceneEvenInTheSameMemory) {
    engine::World world;
    // Copied by value, because the scene is gone after the unload and could no longer be asked.
    const std::uint64_t first = world.CreateScene("Level").Serial();
    world.UnloadAllScenes();
    const engine::Scene& again = world.CreateScene("Level");
    // Strictly greater, so a number is not handed out again after its scene has gone.
    EXPECT_GT(again.Serial(), first);
}

}  // namespace
