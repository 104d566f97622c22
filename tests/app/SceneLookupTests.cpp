/*
 * Compares a lookup of components by type with what the scene itself finds. Each test keeps one
 * lookup object and asks it again after objects are switched on or off, destroyed, or replaced by
 * those of another scene, so an answer remembered from an earlier call would show up as a wrong
 * list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/SceneLookup.h"
#include "engine/core/Component.h"
#include "engine/core/World.h"

namespace {

class Marker : public engine::Component {
    LONGSHOT_COMPONENT(Marker)
public:
    static void DescribeFields(engine::FieldSet<Marker>&) {}
};

// Keeps the order of the input, so comparing two results checks order as well as membership.
std::vector<std::string> Names(const std::vector<Marker*>& found) {
    std::vector<std::string> names;
    for (const Marker* marker : found) names.push_back(marker->Owner().Name());
    return names;
}

class SceneLookupTest : public ::testing::Test {
protected:
    engine::World world;
    engine::Scene& scene = world.CreateScene("Level");
    app::SceneLookup<Marker> lookup{8};

    Marker& Mark(engine::SceneObject& object) { return object.AddComponent<Marker>(); }
};

TEST_F(SceneLookupTest, ListsWhatASearchOfTheSceneFindsInItsOrderAsObjectsComeAndGoInactive) {
    engine::SceneObject& a = scene.CreateObject("A");
    engine::SceneObject& b = scene.CreateObject("B");
    engine::SceneObject& b1 = b.CreateChild("B1");
    engine::SceneObject& c = scene.CreateObject("C");
    Mark(a);
    Mark(b1);
    Mark(c);
    b.SetActive(false);  // B1 starts inside an inactive parent
    world.AwakeScene(scene);

    const auto expectSameAsSearch = [&](const std::vector<std::string>& names) {
        EXPECT_EQ(Names(lookup.Active(scene)), names);
        EXPECT_EQ(Names(scene.FindAll<Marker>()), names) << "the scene's own search agrees";
    };
    expectSameAsSearch({"A", "C"});
    // B1 wakes last but must be listed between A and C: the order is that of the scene, not of
    // activation.
    b.SetActive(true);
    expectSameAsSearch({"A", "B1", "C"});
    a.SetActive(false);
    expectSameAsSearch({"B1", "C"});
}

TEST_F(SceneLookupTest, LeavesOutWhatWasDestroyedAndSearchesAgainInANewScene) {
    engine::SceneObject& a = scene.CreateObject("A");
    Mark(a);
    Mark(scene.CreateObject("B"));
    world.AwakeScene(scene);
    ASSERT_EQ(Names(lookup.Active(scene)), (std::vector<std::string>{"A", "B"}));

    world.Destroy(a);
    world.Step(1.0f / 60.0f);  // destruction lands at the end of the frame
    EXPECT_EQ(Names(lookup.Active(scene)), (std::vector<std::string>{"B"}));

    // The first scene still holds B, so the same lookup must follow the scene it is passed.
    engine::Scene& next = world.CreateScene("Next level");
    Mark(next.CreateObject("N"));
    world.AwakeScene(next);
    EXPECT_EQ(Names(lookup.Active(next)), (std::vector<std::string>{"N"}));
}

}  // namespace
