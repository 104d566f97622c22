// Breakable props: the warm-up that puts every fragment back, and explosions that break and
// push.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EnvironmentRig.h"
#include "engine/physics/Rigidbody.h"
#include "game/environment/BasicExplodable.h"

namespace envtest {
namespace {

using engine::Vector3;

/// A crate of 1 unit standing on the ground at `at`, pre-cut into four 0.5 x 0.5 x 1 bars
/// (one of them turned a quarter about y) under an inactive "Fragments" object.
class PropTest : public EnvironmentTest {
protected:
    void SetUp() override {
        EnvironmentTest::SetUp();
        engine::SceneObject& ground = scene.CreateObject("Ground");
        ground.GetTransform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<engine::BoxCollider>().SetSize({40, 1, 40});
    }

    game::BasicExplodable& Crate(const Vector3& at) {
        engine::SceneObject& o = scene.CreateObject("Crate");
        o.SetActive(false);  // comes to life once its fields are set, as loaded content does
        o.GetTransform().SetPosition(at);
        auto& collider = o.AddComponent<engine::BoxCollider>();
        auto& renderer = o.AddComponent<engine::MeshRenderer>();
        engine::SceneObject& parent = o.CreateChild("Fragments");
        parent.SetActive(false);
        for (int i = 0; i < 4; ++i) {
            engine::SceneObject& f = parent.CreateChild("Bar" + std::to_string(i));
            f.GetTransform().SetLocalPosition({i < 2 ? -0.25f : 0.25f, i % 2 == 0 ? -0.25f : 0.25f, 0.0f});
            if (i == 3) f.GetTransform().SetLocalRotation(engine::Angles::FromEuler({0, 90, 0}));
            f.AddComponent<engine::BoxCollider>().SetSize({0.5f, 0.5f, i == 3 ? 0.5f : 1.0f});
            f.AddComponent<engine::Rigidbody>().SetMass(2.0f);
        }
        auto& prop = o.AddComponent<game::BasicExplodable>();
        prop.Collider = &collider;
        prop.MeshRenderer = &renderer;
        prop.FragmentParent = &parent;
        o.SetActive(true);
        return prop;
    }

    static std::vector<Vector3> Positions(const game::BasicExplodable& prop) {
        std::vector<Vector3> out;
        for (const auto& f : prop.Fragments()) out.push_back(f->GetTransform().Position());
        return out;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
};

TEST_F(PropTest, AfterTheWarmUpEveryFragmentIsBackHiddenAndStill) {
    game::BasicExplodable& prop = Crate({2, 0.5f, 4});
    const std::vector<Vector3> authored{{1.75f, 0.25f, 4}, {1.75f, 0.75f, 4}, {2.25f, 0.25f, 4}, {2.25f, 0.75f, 4}};
    ASSERT_EQ(prop.Fragments().size(), 4u);

    Frames(1);  // the warm-up shows the fragments and records them
    ASSERT_TRUE(prop.FragmentParent->ActiveSelf());
    ASSERT_EQ(prop.StartPartDatas().size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(prop.StartPartDatas()[i].position, authored[i]) << i;

    Frames(3);  // pushed from the crate's centre and falling: they have moved
    const std::vector<Vector3> during = Positions(prop);
    EXPECT_NE(during, authored);
    EXPECT_GT(prop.Fragments()[0]->Velocity().x * -1.0f, 0.0f) << "the left bars go left";

    Frames(8);  // the 0.1 s are over
    EXPECT_FALSE(prop.FragmentParent->ActiveSelf());
    for (std::size_t i = 0; i < 4; ++i) {
        const engine::Rigidbody& f = *prop.Fragments()[i];
        EXPECT_EQ(f.GetTransform().Position(), prop.StartPartDatas()[i].position) << i;
        EXPECT_EQ(f.GetTransform().Rotation(), prop.StartPartDatas()[i].rotation) << i;
        EXPECT_EQ(f.Velocity(), Vector3(0.0f)) << i;
    }
    EXPECT_TRUE(prop.Collider->Enabled());
    EXPECT_TRUE(prop.MeshRenderer->Enabled());
    EXPECT_EQ(prop.StartPartDatas().size(), 4u) << "recorded once";
}

TEST_F(PropTest, AnExplodedPropPushesItsFragmentsAgainOnEveryExplosion) {
    game::BasicExplodable& prop = Crate({0, 0.5f, 0});
    Frames(12);
    // Strength 200 from 5 units to the left, radius 20: a bar 4.75 to 5.25 units away gets
    // 200 x (1 - d/20), about 150, over one 0.02 s step on 2 kg: about 1.5 units/s.
    prop.Explode({-5, 0.5f, 0}, 20.0f, 200.0f);
    EXPECT_FALSE(prop.Collider->Enabled());
    EXPECT_FALSE(prop.MeshRenderer->Enabled());
    EXPECT_TRUE(prop.FragmentParent->ActiveSelf());
    Frame();
    std::vector<float> first;
    for (const auto& f : prop.Fragments()) {
        first.push_back(f->Velocity().x);
        EXPECT_GT(f->Velocity().x, 1.0f);
    }
    prop.Explode({-5, 0.5f, 0}, 20.0f, 200.0f);
    Frame();
    for (std::size_t i = 0; i < 4; ++i) EXPECT_GT(prop.Fragments()[i]->Velocity().x, first[i] + 1.0f) << i;
    EXPECT_FALSE(prop.Collider->Enabled());
    EXPECT_FALSE(prop.MeshRenderer->Enabled());
}

TEST_F(PropTest, APropBrokenDuringItsWarmUpStaysBroken) {
    game::BasicExplodable& prop = Crate({0, 0.5f, 0});
    Frames(2);
    prop.Explode({-3, 0.5f, 0}, 20.0f, 300.0f);
    Frames(30);
    EXPECT_TRUE(prop.FragmentParent->ActiveSelf()) << "the fragments are not hidden again";
    EXPECT_FALSE(prop.MeshRenderer->Enabled());
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NE(prop.Fragments()[i]->GetTransform().Position(), prop.StartPartDatas()[i].position) << i;
    }
}

TEST_F(PropTest, APropWithoutFragmentsOnlyHidesItself) {
    engine::SceneObject& o = scene.CreateObject("Empty");
    o.SetActive(false);
    engine::SceneObject& parent = o.CreateChild("Fragments");
    parent.SetActive(false);
    auto& bare = o.AddComponent<game::BasicExplodable>();
    bare.FragmentParent = &parent;
    o.SetActive(true);
    Frames(12);
    EXPECT_TRUE(bare.StartPartDatas().empty());
    EXPECT_FALSE(parent.ActiveSelf());
    bare.Explode({0, 0, 0}, 5.0f, 100.0f);
    EXPECT_TRUE(parent.ActiveSelf());
}

}  // namespace
}  // namespace envtest
