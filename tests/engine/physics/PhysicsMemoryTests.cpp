// Bullet's blocks come from engine::PhysicsMemory: what Bullet frees it gets back, so a world
// whose bodies come and go, pile up and part again takes nothing more from the system heap
// once it has held the most it holds; every block is aligned as asked and keeps what is written.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "PhysicsFixture.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsMemory.h"


namespace physics_test {
namespace {

TEST(PhysicsMemory, BlocksAreAlignedAsAskedAndKeepTheirContentsWhileOthersComeAndGo) {
    struct Block {
        unsigned char* p;
        std::size_t size;
        unsigned char fill;
    };
    std::vector<Block> live;
    for (int round = 0; round < 3; ++round) {
        for (std::size_t size : {1u, 15u, 16u, 17u, 48u, 100u, 1000u, 1024u, 1025u, 5000u}) {
            for (int alignment : {4, 16, 64}) {
                auto* p = static_cast<unsigned char*>(btAlignedAlloc(size, alignment));
                ASSERT_NE(p, nullptr);
                EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % static_cast<std::uintptr_t>(alignment), 0u) << size;
                const auto fill = static_cast<unsigned char>(live.size() * 7 + 1);
                std::memset(p, fill, size);
                live.push_back(Block{p, size, fill});
            }
        }
        // Every other one goes back; the rest must be untouched by the blocks handed out next.
        std::vector<Block> kept;
        for (std::size_t i = 0; i < live.size(); ++i) {
            if (i % 2 == 0) {
                btAlignedFree(live[i].p);
            } else {
                kept.push_back(live[i]);
            }
        }
        live = kept;
    }
    for (const Block& b : live) {
        for (std::size_t i = 0; i < b.size; ++i) ASSERT_EQ(b.p[i], b.fill) << "block of " << b.size;
        btAlignedFree(b.p);
    }
}

class PhysicsMemoryWorld : public PhysicsFixture {
protected:
    // A body of two boxes (a compound with two children, as a ragdoll's bone or a rifle is).
    engine::Rigidbody& Crate(const std::string& name, const engine::Vector3& position) {
        engine::BoxCollider& box = Box(name, position, engine::Vector3(0.8f));
        engine::SceneObject& lid = box.Owner().CreateChild("Lid");
        lid.GetTransform().SetLocalPosition(engine::Vector3(0.0f, 0.5f, 0.0f));
        lid.AddComponent<engine::BoxCollider>().SetSize(engine::Vector3(0.8f, 0.2f, 0.8f));
        auto& body = box.Owner().AddComponent<engine::Rigidbody>();
        return body;
    }
};

// As in a level: crates fall on a floor and pile up, are switched off (a bullet back in its
// pool, a ragdoll gone), come back where they started and fall again, round after round.
TEST_F(PhysicsMemoryWorld, AWorldWhoseBodiesComeAndGoTakesNothingFromTheHeapOnceWarm) {
    Box("Floor", engine::Vector3(0.0f, -0.5f, 0.0f), engine::Vector3(40.0f, 1.0f, 40.0f));
    std::vector<engine::Rigidbody*> crates;
    for (int i = 0; i < 24; ++i) {
        const float x = static_cast<float>(i % 4) * 1.1f;
        const float y = 1.0f + static_cast<float>(i / 4) * 1.2f;
        crates.push_back(&Crate("Crate" + std::to_string(i), engine::Vector3(x, y, static_cast<float>(i % 3) * 0.3f)));
    }
    const auto round = [&] {
        for (std::size_t i = 0; i < crates.size(); ++i) {
            engine::Rigidbody& body = *crates[i];
            body.SetEnabled(false);
            const float x = static_cast<float>(i % 4) * 1.1f;
            const float y = 1.0f + static_cast<float>(i / 4) * 1.2f;
            body.GetTransform().SetPosition(engine::Vector3(x, y, static_cast<float>(i % 3) * 0.3f));
            body.GetTransform().SetRotation(engine::IdentityRotation());
            body.SetVelocity(engine::Vector3(0.0f));
            body.SetAngularVelocity(engine::Vector3(0.0f));
            body.SetEnabled(true);
        }
        world.StepFrames(90, 1.0f / 60.0f);
    };
    round();  // the most the world holds: every block it needs made once
    round();
    const std::uint64_t before = engine::PhysicsMemory::HeapAllocations();
    for (int i = 0; i < 4; ++i) round();
    EXPECT_EQ(engine::PhysicsMemory::HeapAllocations(), before);
    float highest = 0.0f;
    for (const engine::Rigidbody* body : crates) highest = std::max(highest, body->Position().y);
    EXPECT_LT(highest, 6.0f) << "the crates fell and piled up: the steps did their work";
    EXPECT_GT(engine::PhysicsMemory::KeptBytes(), 0u) << "blocks freed in the rounds wait for reuse";
}

}  // namespace
}  // namespace physics_test
