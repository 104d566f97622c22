// Objects leave their parent's children (or their scene's roots) by the slot they keep there,
// and the places they leave close once, when the list is next read. What callers see must be
// what erasing them one by one gave: the rest in order, every lookup by index or name right,
// and an object taken out of a list that still has empty places (re-parented, destroyed the
// next frame) taken from the right place.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "Recorder.h"

using engine::SceneObject;
using engine::World;

namespace {

std::string Name(int i) { return "C" + std::to_string(i); }

std::vector<std::string> Names(const std::vector<std::unique_ptr<SceneObject>>& list) {
    std::vector<std::string> names;
    for (const auto& o : list) names.push_back(o->Name());
    return names;
}

// Names C0..C{count-1} without the ones in `gone`, in order.
std::vector<std::string> Without(int count, const std::set<int>& gone) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        if (gone.count(i) == 0) names.push_back(Name(i));
    }
    return names;
}

// Writes, in its destroy step, the names its object's siblings have at that moment.
class SiblingReader : public engine::Component {
    LONGSHOT_COMPONENT(SiblingReader)
public:
    static std::vector<std::vector<std::string>>& Seen() {
        static std::vector<std::vector<std::string>> seen;
        return seen;
    }

protected:
    void OnDestroy() override { Seen().push_back(Names(Owner().Parent()->Children())); }
};

// The same checks on an object's children and on a scene's roots.
enum class Place { Children, Roots };

class SiblingDestroyTest : public ::testing::TestWithParam<Place> {
protected:
    World world;
    engine::Scene& scene = world.CreateScene("Test");
    SceneObject* parent = nullptr;
    std::vector<SceneObject*> made;

    void SetUp() override {
        world.AwakeScene(scene);
        if (GetParam() == Place::Children) parent = &scene.CreateObject("Parent");
    }
    void Make(int count) {
        for (int i = 0; i < count; ++i) made.push_back(parent != nullptr ? &parent->CreateChild(Name(i)) : &scene.CreateObject(Name(i)));
    }
    const std::vector<std::unique_ptr<SceneObject>>& List() const {
        return parent != nullptr ? parent->Children() : scene.RootObjects();
    }
    SceneObject* Find(const std::string& name) const {
        if (parent == nullptr) return scene.Find(name);
        engine::Transform* t = parent->GetTransform().Find(name);
        return t != nullptr ? &t->Owner() : nullptr;
    }
};

TEST_P(SiblingDestroyTest, ManyDestroyedInOneFrameLeaveTheRestInOrderAndFindable) {
    Make(30);
    const std::set<int> gone{0, 1, 5, 6, 7, 13, 20, 28, 29};
    for (int i : gone) world.Destroy(*made[static_cast<std::size_t>(i)]);
    world.Step(0.02f);

    const std::vector<std::string> expected = Without(30, gone);
    EXPECT_EQ(Names(List()), expected);
    for (int i = 0; i < 30; ++i) {
        SceneObject* found = Find(Name(i));
        if (gone.count(i) != 0) {
            EXPECT_EQ(found, nullptr) << Name(i);
        } else {
            EXPECT_EQ(found, made[static_cast<std::size_t>(i)]) << Name(i);
        }
    }
    if (parent != nullptr) {
        ASSERT_EQ(parent->GetTransform().ChildCount(), static_cast<int>(expected.size()));
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(parent->GetTransform().GetChild(static_cast<int>(i)).Owner().Name(), expected[i]);
        }
    }
}

TEST_P(SiblingDestroyTest, OneTakenOutBeforeThePlacesCloseIsTakenFromItsOwnPlace) {
    Make(12);
    world.Destroy(*made[2]);
    world.Destroy(*made[3]);
    world.Destroy(*made[8]);
    world.Step(0.02f);
    // No read in between: the next ones leave a list that still has the empty places.
    world.Destroy(*made[9]);
    world.Destroy(*made[4]);
    world.Step(0.02f);
    SceneObject& other = scene.CreateObject("Other");
    made[6]->GetTransform().SetParent(&other.GetTransform());
    std::vector<std::string> left{"C0", "C1", "C5", "C7", "C10", "C11"};
    if (parent == nullptr) left.push_back("Other");  // a root of its own
    EXPECT_EQ(Names(List()), left);
    ASSERT_EQ(other.Children().size(), 1u);
    EXPECT_EQ(other.Children()[0].get(), made[6]);

    // New ones go last, and the slots given out after the places closed are right too.
    SceneObject& late = parent != nullptr ? parent->CreateChild("Late") : scene.CreateObject("Late");
    world.Destroy(*made[7]);
    world.Destroy(*made[0]);
    world.Step(0.02f);
    std::vector<std::string> expected{"C1", "C5", "C10", "C11", "Late"};
    if (parent == nullptr) expected.insert(expected.begin() + 4, "Other");  // a root made before Late
    EXPECT_EQ(Names(List()), expected);
    world.Destroy(late);
    world.Step(0.02f);
    expected.pop_back();
    EXPECT_EQ(Names(List()), expected);
}

TEST_P(SiblingDestroyTest, EachDestroyedObjectIsToldOnceAndItsReferencesEnd) {
    Make(10);
    std::vector<engine::Ref<SceneObject>> refs;
    for (int i = 0; i < 10; ++i) {
        made[static_cast<std::size_t>(i)]->AddComponent<enginetest::Recorder>(Name(i));
        refs.emplace_back(*made[static_cast<std::size_t>(i)]);
    }
    // A child of a doomed object destroyed too, before and after its parent.
    SceneObject& inner = made[4]->CreateChild("Inner");
    inner.AddComponent<enginetest::Recorder>("Inner");
    world.Step(0.02f);
    enginetest::Journal().clear();
    for (int i : {3, 4, 5}) world.Destroy(*made[static_cast<std::size_t>(i)]);
    world.Destroy(inner);
    world.Step(0.02f);
    std::vector<std::string> endings;
    for (const std::string& line : enginetest::Journal()) {
        if (line.ends_with(".Disable") || line.ends_with(".Destroy")) endings.push_back(line);
    }
    EXPECT_EQ(endings, (std::vector<std::string>{"C3.Disable", "C3.Destroy", "C4.Disable", "C4.Destroy",
                                                               "Inner.Disable", "Inner.Destroy", "C5.Disable",
                                                               "C5.Destroy"}));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(static_cast<bool>(refs[static_cast<std::size_t>(i)]), i < 3 || i > 5) << i;
    EXPECT_EQ(Names(List()), Without(10, {3, 4, 5}));

    // Unloading the scene afterwards tells every object left, once.
    enginetest::Journal().clear();
    world.UnloadScene(scene);
    std::size_t destroys = 0;
    for (const std::string& line : enginetest::Journal()) destroys += line.ends_with(".Destroy") ? 1 : 0;
    EXPECT_EQ(destroys, 7u);
}

INSTANTIATE_TEST_SUITE_P(Places, SiblingDestroyTest, ::testing::Values(Place::Children, Place::Roots),
                         [](const auto& param) { return param.param == Place::Children ? "Children" : "Roots"; });

// A destroy step that reads its siblings sees the ones destroyed before it in the frame gone
// and the ones after it still there, as when each left at once.
TEST(SiblingDestroy, ADestroyStepSeesTheSiblingsDestroyedBeforeItGone) {
    World world;
    engine::Scene& scene = world.CreateScene("Test");
    world.AwakeScene(scene);
    SceneObject& parent = scene.CreateObject("Parent");
    std::vector<SceneObject*> children;
    for (int i = 0; i < 6; ++i) children.push_back(&parent.CreateChild(Name(i)));
    for (int i : {1, 2, 4}) children[static_cast<std::size_t>(i)]->AddComponent<SiblingReader>();
    world.Step(0.02f);
    SiblingReader::Seen().clear();
    for (int i : {1, 2, 4}) world.Destroy(*children[static_cast<std::size_t>(i)]);
    world.Step(0.02f);
    const std::vector<std::vector<std::string>> expected{
        {"C0", "C1", "C2", "C3", "C4", "C5"},
        {"C0", "C2", "C3", "C4", "C5"},
        {"C0", "C3", "C4", "C5"},
    };
    EXPECT_EQ(SiblingReader::Seen(), expected);
    EXPECT_EQ(Names(parent.Children()), (std::vector<std::string>{"C0", "C3", "C5"}));
}

}  // namespace
