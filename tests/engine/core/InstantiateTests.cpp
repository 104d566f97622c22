/*
 * Checks what world.Instantiate makes from a Template or from a live object: which fields are
 * copied, where references lead, and when the clone's components are created and enabled. Recorder
 * components write their label and each lifecycle step to one Journal shared by all tests, so the
 * order of steps can be compared as a list of strings. The scene is awakened in SetUp, which lets
 * active clones run their creation steps during the Instantiate call itself.
 */
#include <gtest/gtest.h>

#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "Recorder.h"

using engine::Component;
using engine::Ref;
using engine::SceneObject;
using engine::Template;
using engine::Transform;
using engine::Vector3;
using engine::World;
using enginetest::Journal;
using enginetest::Recorder;

namespace {

/// A component whose editor fields point at other parts of its hierarchy.
class Wiring : public Component {
    LONGSHOT_COMPONENT(Wiring)
public:
    int count = 0;
    std::vector<std::string> names;
    Ref<SceneObject> muzzle;
    Ref<Transform> pivot;
    Ref<Recorder> recorder;
    std::vector<Ref<SceneObject>> parts;
    Ref<SceneObject> outside;
    int runtimeOnly = 0;  // not an editor field: clones start from the default

    // Names the fields that cloning copies, each with its key. A member left out, like
    // runtimeOnly, has its default value in every clone, so a new field that clones should carry
    // has to be added here.
    static void DescribeFields(engine::FieldSet<Wiring>& f) {
        f.Field("count", &Wiring::count)
            .Field("names", &Wiring::names)
            .Field("muzzle", &Wiring::muzzle)
            .Field("pivot", &Wiring::pivot)
            .Field("recorder", &Wiring::recorder)
            .Field("parts", &Wiring::parts)
            .Field("outside", &Wiring::outside);
    }
};

class InstantiateTest : public ::testing::Test {
protected:
    // The Journal outlives a single test, so it is emptied before each one.
    void SetUp() override {
        Journal().clear();
        world.AwakeScene(scene);
    }
    World world;
    engine::Scene& scene = world.CreateScene("Test");
};

TEST_F(InstantiateTest, CloneCopiesFieldsAndPointsInternalReferencesIntoTheClone) {
    Template enemy("Enemy");
    SceneObject& root = enemy.Root();
    SceneObject& gun = root.CreateChild("Gun");
    SceneObject& muzzle = gun.CreateChild("Muzzle");
    muzzle.SetLayer(3);
    muzzle.SetTag("Muzzle");
    muzzle.GetTransform().SetLocalPosition({0, 0, 1.5f});
    auto& rec = gun.AddComponent<Recorder>();
    rec.label = "gun";
    // Lives in the scene, not under the template's root, so a reference to it has no counterpart
    // inside the clone.
    SceneObject& world_thing = scene.CreateObject("Outside");
    auto& wiring = root.AddComponent<Wiring>();
    wiring.count = 7;
    wiring.names = {"a", "b"};
    wiring.muzzle = muzzle;
    wiring.pivot = gun.GetTransform();
    wiring.recorder = rec;
    wiring.parts = {Ref<SceneObject>(gun), Ref<SceneObject>(muzzle)};
    wiring.outside = world_thing;
    wiring.runtimeOnly = 42;

    SceneObject& clone = world.Instantiate(enemy);
    auto* copy = clone.GetComponent<Wiring>();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &wiring);
    EXPECT_EQ(copy->count, 7);
    EXPECT_EQ(copy->names, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(copy->runtimeOnly, 0);

    // The path is relative to the clone's root, so it leaves out the root's name. The null test
    // lets a missing child fail at the assertion below rather than crash here.
    SceneObject* cloneMuzzle = clone.GetTransform().Find("Gun/Muzzle") ? &clone.GetTransform().Find("Gun/Muzzle")->Owner() : nullptr;
    ASSERT_NE(cloneMuzzle, nullptr);
    EXPECT_EQ(copy->muzzle.Get(), cloneMuzzle);
    EXPECT_EQ(cloneMuzzle->Layer(), 3);
    EXPECT_EQ(cloneMuzzle->Tag(), "Muzzle");
    EXPECT_FLOAT_EQ(cloneMuzzle->GetTransform().LocalPosition().z, 1.5f);
    // Must be the clone's own Gun; a plain copy of the reference would still lead to the
    // template's.
    EXPECT_EQ(copy->pivot.Get(), clone.GetTransform().Find("Gun"));
    EXPECT_EQ(copy->recorder.Get(), clone.GetTransform().Find("Gun")->Owner().GetComponent<Recorder>());
    EXPECT_EQ(copy->recorder->label, "gun");
    ASSERT_EQ(copy->parts.size(), 2u);
    EXPECT_EQ(copy->parts[1].Get(), cloneMuzzle);
    EXPECT_EQ(copy->outside.Get(), &world_thing) << "references out of the template stay as they were";
}

TEST_F(InstantiateTest, TemplateComponentsNeverRunButClonesDo) {
    Template t("T");
    t.Root().AddComponent<Recorder>().label = "t";
    // Steps the world while the template exists, to show that its Recorder gets no Create, Enable
    // or update from it.
    world.Step(0.02f);
    EXPECT_TRUE(Journal().empty());

    world.Instantiate(t);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"t.Create", "t.Enable"}));
}

TEST_F(InstantiateTest, InactiveTemplateGivesInactiveCloneThatWaitsForActivation) {
    Template t("T");
    t.Root().SetActive(false);
    t.Root().AddComponent<Recorder>().label = "t";
    SceneObject& clone = world.Instantiate(t);
    EXPECT_FALSE(clone.ActiveSelf());
    // An inactive clone gets neither Create nor Enable; activating it runs both, in that order.
    EXPECT_TRUE(Journal().empty());
    clone.SetActive(true);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"t.Create", "t.Enable"}));
}

TEST_F(InstantiateTest, BeforeCreateHookRunsBeforeAnyCreationStep) {
    Template t("T");
    t.Root().AddComponent<Recorder>().label = "t";
    // The hook is given the clone before Create runs, so values set there are in place when its
    // components start.
    world.Instantiate(t, nullptr, [](SceneObject&) { Journal().push_back("hook"); });
    EXPECT_EQ(Journal(), (std::vector<std::string>{"hook", "t.Create", "t.Enable"}));
}

TEST_F(InstantiateTest, PlacedCloneUnderParent) {
    SceneObject& parent = scene.CreateObject("Parent");
    parent.GetTransform().SetPosition({10, 0, 0});
    Template t("Bullet");
    SceneObject& clone = world.Instantiate(t.Root(), Vector3{1, 2, 3}, engine::Angles::FromEuler({0, 90, 0}),
                                           &parent.GetTransform());
    EXPECT_EQ(clone.Parent(), &parent);
    // The position passed in is a world position even with a parent: world x stays 1, so local x
    // is 1 - 10 = -9.
    EXPECT_NEAR(clone.GetTransform().Position().x, 1.0f, 1e-5f);
    EXPECT_NEAR(clone.GetTransform().LocalPosition().x, -9.0f, 1e-5f);
    EXPECT_NEAR(clone.GetTransform().EulerAngles().y, 90.0f, 1e-3f);
}

TEST_F(InstantiateTest, CloningALiveObjectCopiesItsEnabledFlags) {
    SceneObject& original = scene.CreateObject("Original");
    auto& r = original.AddComponent<Recorder>();
    r.label = "o";
    r.SetEnabled(false);
    // Drops what the original logged while it was set up, so only the clone's steps remain.
    Journal().clear();
    SceneObject& clone = world.Instantiate(original);
    EXPECT_FALSE(clone.GetComponent<Recorder>()->Enabled());
    // A disabled component is still created, just not enabled. The "o" shows that the label was
    // copied before Create ran.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"o.Create"}));
}

}  // namespace
