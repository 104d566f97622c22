// The destruction kit: pieces held at rest, set loose by hits, explosions and lost support,
// each reported once by name to its receivers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PhysicsFixture.h"
#include "engine/core/Log.h"
#include "engine/physics/DestructionEventReceiverOf.h"
#include "engine/physics/DestructionKit.h"
#include "engine/physics/FracturePiece.h"
#include "support/AllocationCounter.h"
#include "support/ExpectLog.h"

namespace physics_test {
namespace {

using engine::DestructionKit;
using engine::FracturePiece;
using engine::PieceActivation;
using engine::Vector3;

/// Records the pieces a kit reports, by name, through an operation content would name.
class PieceRecorder final : public engine::Component, public engine::DestructionEventReceiverOf<PieceRecorder> {
    LONGSHOT_COMPONENT(PieceRecorder)
public:
    static void DescribeDestructionEvents(engine::DestructionEventSet<PieceRecorder>& e) {
        e.On("OnPieceLoose", &PieceRecorder::OnPieceLoose);
        e.On("Ping", &PieceRecorder::Ping);
    }
    std::vector<std::string> loose;
    int pings = 0;

private:
    void OnPieceLoose(engine::SceneObject& piece) { loose.push_back(piece.Name()); }
    void Ping() { ++pings; }
};

class DestructionKitTest : public PhysicsFixture {
protected:
    void SetUp() override {
        PhysicsFixture::SetUp();
        Box("Ground", {0, -0.5f, 0}, {40, 1, 40});
        kitObject = &scene.CreateObject("Structure");
        kit = &kitObject->AddComponent<DestructionKit>();
        recorder = &kitObject->AddComponent<PieceRecorder>();
        kit->AddActivationBinding({kitObject, "OnPieceLoose"});
    }
    /// A held box piece of `size` centred at `centre`.
    FracturePiece& Piece(const std::string& name, const Vector3& centre, const Vector3& size = Vector3(1.0f)) {
        engine::SceneObject& o = kitObject->CreateChild(name);
        o.GetTransform().SetPosition(centre);
        o.AddComponent<engine::BoxCollider>().SetSize(size);
        auto& body = o.AddComponent<engine::Rigidbody>();
        body.SetIsKinematic(true);
        body.SetMass(10.0f);
        return o.AddComponent<FracturePiece>();
    }

    void Frames(int n) { world.StepFrames(n, 0.02f); }

    int Reported(const std::string& name) const {
        return static_cast<int>(std::count(recorder->loose.begin(), recorder->loose.end(), name));
    }

    engine::SceneObject* kitObject = nullptr;
    DestructionKit* kit = nullptr;
    PieceRecorder* recorder = nullptr;
};

// Three storeys: three posts on the ground, a slab across them, two boxes on the slab.
struct Storeys {
    FracturePiece* posts[3];
    FracturePiece* slab;
    FracturePiece* top[2];
};

TEST_F(DestructionKitTest, TheStoreyAboveADestroyedOneComesDown) {
    Storeys s{};
    for (int i = 0; i < 3; ++i) s.posts[i] = &Piece("Post" + std::to_string(i), {-2.0f + 2.0f * static_cast<float>(i), 0.5f, 0}, {1, 1, 1});
    s.slab = &Piece("Slab", {0, 1.25f, 0}, {5, 0.5f, 1});
    s.top[0] = &Piece("TopA", {-1, 2.0f, 0}, {1, 1, 1});
    s.top[1] = &Piece("TopB", {1, 2.0f, 0}, {1, 1, 1});
    Frames(1);

    // The graph as built from the contacts at rest.
    for (FracturePiece* post : s.posts) {
        EXPECT_EQ(kit->SupporterCount(*post), 1) << "the ground";
        EXPECT_EQ(kit->DependentCount(*post), 1) << "the slab";
    }
    EXPECT_EQ(kit->SupporterCount(*s.slab), 3);
    EXPECT_EQ(kit->DependentCount(*s.slab), 2);
    EXPECT_EQ(kit->RestingCount(), 6);
    EXPECT_EQ(kit->ActivatedCount(), 0);
    for (FracturePiece* p : {s.posts[0], s.slab, s.top[0]}) EXPECT_TRUE(kit->IsSupported(*p));

    // One post gone: the slab still stands on the other two.
    kit->Activate(*s.posts[0]);
    s.posts[0]->Body()->SetVelocity({0, 0, 6});
    Frames(100);
    EXPECT_TRUE(kit->IsResting(*s.slab));
    EXPECT_EQ(recorder->loose, std::vector<std::string>{"Post0"});

    // The rest of the ground storey gone: the slab and then the boxes on it follow.
    s.posts[1]->Body()->SetIsKinematic(false);  // set loose by someone else
    s.posts[2]->Body()->SetIsKinematic(false);
    s.posts[1]->Body()->SetVelocity({0, 0, 6});
    s.posts[2]->Body()->SetVelocity({0, 0, -6});
    Frames(250);
    EXPECT_EQ(kit->RestingCount(), 0);
    EXPECT_EQ(kit->ActivatedCount(), 6);
    for (const char* name : {"Post0", "Post1", "Post2", "Slab", "TopA", "TopB"}) EXPECT_EQ(Reported(name), 1) << name;
    EXPECT_EQ(kit->ActivationOf(*s.posts[1]), PieceActivation::External);
    EXPECT_EQ(kit->ActivationOf(*s.slab), PieceActivation::Support);
    EXPECT_EQ(kit->ActivationOf(*s.top[1]), PieceActivation::Support);
    // Everything above came down: the slab now lies on the ground, the boxes on or by it.
    EXPECT_LT(s.slab->GetTransform().Position().y, 0.5f);
    for (FracturePiece* t : s.top) {
        EXPECT_FALSE(t->Body()->IsKinematic());
        EXPECT_LT(t->GetTransform().Position().y, 1.3f);
    }
}

TEST_F(DestructionKitTest, APieceSetLooseHoldsNothingUpEvenWhereItStands) {
    kit->SetHoldSeconds(0.25f);
    FracturePiece& base = Piece("Base", {0, 0.5f, 0});
    FracturePiece& top = Piece("Top", {0, 1.5f, 0});
    // Beside them, a kinematic block that is no piece, set loose the same way.
    engine::SceneObject& plinth = scene.CreateObject("Plinth");
    plinth.GetTransform().SetPosition({4, 0.5f, 0});
    plinth.AddComponent<engine::BoxCollider>();
    auto& plinthBody = plinth.AddComponent<engine::Rigidbody>();
    plinthBody.SetIsKinematic(true);
    FracturePiece& onPlinth = Piece("OnPlinth", {4, 1.5f, 0});
    Frames(1);
    ASSERT_EQ(kit->SupporterCount(top), 1);
    ASSERT_EQ(kit->SupporterCount(onPlinth), 1);

    // Loose but not moved: what rests on them is no longer held, and the simulation decides.
    kit->Activate(base);
    plinthBody.SetIsKinematic(false);
    Frames(10);  // 0.2 s: within the hold time
    EXPECT_TRUE(kit->IsResting(top));
    EXPECT_TRUE(kit->IsResting(onPlinth));
    Frames(5);
    EXPECT_EQ(kit->ActivationOf(top), PieceActivation::Support);
    EXPECT_EQ(kit->ActivationOf(onPlinth), PieceActivation::Support);
    EXPECT_FALSE(top.Body()->IsKinematic());
    Frames(50);
    // Square blocks stacked straight: they stay where they are, now as loose bodies.
    EXPECT_NEAR(top.GetTransform().Position().y, 1.5f, 0.05f);
    EXPECT_NEAR(onPlinth.GetTransform().Position().y, 1.5f, 0.05f);
}

TEST_F(DestructionKitTest, SideBySidePiecesDoNotHoldEachOtherUp) {
    FracturePiece& left = Piece("Left", {0, 0.5f, 0});
    FracturePiece& right = Piece("Right", {1, 0.5f, 0});
    FracturePiece& onLeft = Piece("OnLeft", {-0.2f, 1.5f, 0});  // clear of the right one's corner
    Frames(1);
    EXPECT_EQ(kit->SupporterCount(right), 1) << "only the ground, not its neighbour";
    kit->Activate(left);
    left.Body()->SetVelocity({-5, 0, 0});
    Frames(150);
    EXPECT_FALSE(kit->IsResting(onLeft)) << "its only support went";
    EXPECT_TRUE(kit->IsResting(right));
    EXPECT_EQ(right.GetTransform().Position(), Vector3(1, 0.5f, 0)) << "a held piece does not move";
}

TEST_F(DestructionKitTest, AHitHarderThanTheThresholdSetsAPieceLoose) {
    struct Row {
        float mass;
        float speed;
        bool breaks;
    };
    // Threshold 150: impulse = mass x closing speed.
    const Row rows[] = {{1.0f, 10.0f, false}, {10.0f, 10.0f, false}, {10.0f, 20.0f, true}, {50.0f, 4.0f, true}};
    std::vector<FracturePiece*> walls;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        walls.push_back(&Piece("Wall" + std::to_string(i), {6.0f * static_cast<float>(i), 0.5f, 0}));
        walls.back()->SetImpactImpulse(150.0f);
    }
    Frames(1);
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(testing::Message() << row.mass << " kg at " << row.speed);
        const float x = 6.0f * static_cast<float>(i);
        engine::Rigidbody& ball = Ball("Ball", {x, 0.5f, -3}, row.mass);
        ball.SetVelocity({0, 0, row.speed});
        Frames(30);
        EXPECT_EQ(kit->IsResting(*walls[i]), !row.breaks);
        if (row.breaks) {
            EXPECT_EQ(kit->ActivationOf(*walls[i]), PieceActivation::Impact);
        }
        ball.Owner().SetActive(false);
    }
}

TEST_F(DestructionKitTest, AnExplosionSetsLooseAndThrowsWhatItsForceReaches) {
    // Strength 1000, radius 10, falling off linearly with the distance to each piece's
    // nearest point; pieces need a force of 500.
    FracturePiece& near = Piece("Near", {3.5f, 0.5f, 0});     // nearest point 3 away: 700
    FracturePiece& edge = Piece("Edge", {6.5f, 0.5f, 0});     // 6 away: 400
    FracturePiece& far = Piece("Far", {-12.5f, 0.5f, 0});     // 12 away: out of reach
    for (FracturePiece* p : {&near, &edge, &far}) p->SetExplosionForce(500.0f);
    Frames(1);
    Physics().Explosion(1000.0f, {0, 0.5f, 0}, 10.0f);
    EXPECT_FALSE(kit->IsResting(near));
    EXPECT_EQ(kit->ActivationOf(near), PieceActivation::Explosion);
    EXPECT_TRUE(kit->IsResting(edge));
    EXPECT_TRUE(kit->IsResting(far));
    EXPECT_EQ(recorder->loose, std::vector<std::string>{"Near"}) << "reported at once";
    Frames(1);
    EXPECT_GT(near.Body()->Velocity().x, 0.5f) << "thrown away from the centre";

    // A radius of 0 reaches everything at full strength.
    Physics().Explosion(1000.0f, {0, 0.5f, 0}, 0.0f);
    EXPECT_FALSE(kit->IsResting(edge));
    EXPECT_FALSE(kit->IsResting(far));
    Physics().Explosion(1000.0f, {0, 0.5f, 0}, 0.0f);
    EXPECT_EQ(recorder->loose.size(), 3u) << "each piece reported once";
}

TEST_F(DestructionKitTest, EveryBindingHearsEachActivationWithThePiece) {
    engine::SceneObject& other = scene.CreateObject("Listener");
    auto& second = other.AddComponent<PieceRecorder>();
    kit->AddActivationBinding({&other, "OnPieceLoose"});
    kit->AddActivationBinding({&other, "Ping"});
    FracturePiece& a = Piece("A", {0, 0.5f, 0});
    Piece("B", {3, 0.5f, 0});
    Frames(1);
    kit->Activate(a);
    kit->Activate(a);
    EXPECT_EQ(recorder->loose, std::vector<std::string>{"A"});
    EXPECT_EQ(second.loose, std::vector<std::string>{"A"});
    EXPECT_EQ(second.pings, 1);
}

TEST_F(DestructionKitTest, AnOperationNoComponentAnswersIsReported) {
    kit->AddActivationBinding({kitObject, "NoSuchOperation"});
    Piece("A", {0, 0.5f, 0});
    testsupport::ExpectLogLine expected(engine::LogLevel::Error, "answers the operation 'NoSuchOperation'", 1);
    Frames(1);
}

TEST_F(DestructionKitTest, APieceWithNothingUnderItHangsOnForTheHoldTimeThenFalls) {
    kit->SetHoldSeconds(0.25f);
    FracturePiece& floating = Piece("Floating", {0, 5, 0});
    FracturePiece& standing = Piece("Standing", {3, 0.5f, 0});
    Frames(12);  // 0.22 s
    EXPECT_TRUE(kit->IsResting(floating));
    Frames(2);
    EXPECT_EQ(kit->ActivationOf(floating), PieceActivation::Support);
    EXPECT_TRUE(kit->IsResting(standing));
    Frames(100);
    EXPECT_LT(floating.GetTransform().Position().y, 1.0f);
}

TEST_F(DestructionKitTest, ASupportBackWithinTheHoldTimeKeepsThePieceUp) {
    // A held block resting on a kinematic body that is not one of the kit's pieces.
    engine::SceneObject& lift = scene.CreateObject("Lift");
    lift.GetTransform().SetPosition({0, 0.5f, 0});
    lift.AddComponent<engine::BoxCollider>();
    lift.AddComponent<engine::Rigidbody>().SetIsKinematic(true);
    FracturePiece& block = Piece("Block", {0, 1.5f, 0});
    Frames(1);
    ASSERT_EQ(kit->SupporterCount(block), 1);
    lift.GetTransform().SetPosition({0, 0.5f, 2});  // away for 0.1 s...
    Frames(5);
    lift.GetTransform().SetPosition({0, 0.5f, 0});  // ...and back
    Frames(30);
    EXPECT_TRUE(kit->IsResting(block));
    lift.GetTransform().SetPosition({0, 0.5f, 2});  // away for good
    Frames(30);
    EXPECT_EQ(kit->ActivationOf(block), PieceActivation::Support);
}

TEST_F(DestructionKitTest, ARestingStructureCostsNoAllocationsAndNoMovement) {
    for (int i = 0; i < 5; ++i) Piece("P" + std::to_string(i), {0, 0.5f + static_cast<float>(i), 0});
    Frames(3);
    const long long changes = Physics().ChangeCount();
    testsupport::AllocationCounter allocations;
    Frames(50);
    EXPECT_EQ(allocations.Count(), 0u);
    EXPECT_EQ(Physics().ChangeCount(), changes);
    EXPECT_EQ(kit->RestingCount(), 5);
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

TEST_F(DestructionKitTest, AnExplosionForceEqualToAPiecesThresholdSetsItLoose) {
    // Strength 1000 over a radius of 10 has fallen to exactly 500 at 5 units; the piece
    // needs 500 (at least that much breaks it), its neighbour one more.
    FracturePiece& equal = Piece("Equal", {5.5f, 0.5f, 0});    // nearest point 5 away
    FracturePiece& short_ = Piece("Short", {-5.5f, 0.5f, 0});  // the same distance on the other side
    equal.SetExplosionForce(500.0f);
    short_.SetExplosionForce(500.5f);
    Frames(1);
    Physics().Explosion(1000.0f, {0, 0.5f, 0}, 10.0f);
    EXPECT_FALSE(kit->IsResting(equal)) << "a force equal to the threshold must break the piece";
    EXPECT_TRUE(kit->IsResting(short_)) << "a force just under the threshold must not";
}

}  // namespace
}  // namespace physics_test
