/*
 * Builds a navigation mesh from box and triangle sources in a live world, then checks it by
 * sampling positions and asking for paths. Queries read the mesh in use, so a source that is
 * added, moved or switched off shows up only after a further build. Path size serves as the probe
 * for the wall: two corners mean a straight line, three or more mean a detour. Background builds
 * add one more stage, in which the result has to be taken over by FinishBuild or a world step
 * before queries see it.
 */
#include <chrono>
#include <cmath>
#include <thread>
#include <optional>

#include "NavigationFixture.h"

namespace navigation_test {
namespace {

using engine::NavMeshSourceKind;
using engine::Vector3;

using MeshTests = NavigationFixture;

// Every point of the polyline, sampled every few centimetres.
template <class F>
void ForEachPointAlong(const std::vector<Vector3>& corners, F&& visit) {
    // Starting at 1 means a path of zero or one corner visits nothing and its checks would pass
    // unseen, so callers first assert the path's size.
    for (std::size_t i = 1; i < corners.size(); ++i) {
        // Both ends are included, so inner corners are visited twice. Spacing follows segment
        // length: a 5 unit segment is sampled every 0.1.
        for (int s = 0; s <= 50; ++s) visit(glm::mix(corners[i - 1], corners[i], static_cast<float>(s) / 50.0f));
    }
}

TEST_F(MeshTests, NothingBuiltFromNoGround) {
    // This must come before the crate is added, while the floor is the only source FindFirst can
    // return.
    world.FindFirst<engine::NavMeshSource>()->SetEnabled(false);  // the floor
    Box("Crate", {0.0f, 0.5f, 0.0f}, Vector3(1.0f), NavMeshSourceKind::Obstacle);
    EXPECT_FALSE(Navigation().Build());
    EXPECT_FALSE(Navigation().IsBuilt());
    EXPECT_FALSE(Navigation().SamplePosition({0.0f, 0.0f, 0.0f}, 5.0f).has_value());
    EXPECT_TRUE(Navigation().CalculatePath({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}).empty());
}

TEST_F(MeshTests, SamplePositionFindsTheGroundAndNotTheObstacle) {
    Wall();
    ASSERT_TRUE(Navigation().Build());
    EXPECT_TRUE(Navigation().IsBuilt());
    EXPECT_GT(Navigation().PolygonCount(), 0);

    struct Case {
        const char* what;
        Vector3 point;
        float maxDistance;
        bool found;
    };
    // The wall case fails by reach: ground starts about 1.0 from the wall's centre line (0.5 half
    // thickness plus 0.5 agent radius), beyond the 0.6 allowed.
    const Case cases[] = {
        {"above open floor", {3.0f, 1.0f, 2.0f}, 1.5f, true},
        {"on open floor", {-6.0f, 0.0f, -6.0f}, 0.2f, true},
        {"above the floor, out of reach", {3.0f, 3.0f, 2.0f}, 1.5f, false},
        {"inside the wall", {0.0f, 0.5f, 0.0f}, 0.6f, false},
        {"far off the floor", {40.0f, 0.0f, 40.0f}, 5.0f, false},
        {"negative distance", {3.0f, 0.0f, 2.0f}, -1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<Vector3> hit = Navigation().SamplePosition(c.point, c.maxDistance);
        ASSERT_EQ(hit.has_value(), c.found);
        if (!hit) continue;
        EXPECT_NEAR(hit->y, 0.0f, 0.15f);
        // On flat ground the nearest point is straight below, so x and z must barely shift.
        EXPECT_NEAR(hit->x, c.point.x, 0.05f);
        EXPECT_NEAR(hit->z, c.point.z, 0.05f);
        EXPECT_LE(glm::distance(*hit, c.point), c.maxDistance + 1e-3f);
    }

    // From inside the wall with room to search, the answer lies outside the wall and the
    // agents' radius around it.
    const std::optional<Vector3> beside = Navigation().SamplePosition({0.2f, 0.5f, 0.0f}, 3.0f);
    ASSERT_TRUE(beside.has_value());
    // Half the wall's thickness plus the agent radius, less 0.2 of tolerance, gives 0.8; abs
    // accepts either side.
    EXPECT_GE(std::abs(beside->x), 0.5f + 0.5f - 0.2f);
}

TEST_F(MeshTests, PathGoesRoundTheWall) {
    Wall();
    ASSERT_TRUE(Navigation().Build());
    const Vector3 from{-5.0f, 0.0f, 1.0f};
    const Vector3 to{5.0f, 0.0f, -1.0f};
    const std::vector<Vector3> path = Navigation().CalculatePath(from, to);
    // Also guards front() and back() below, which need a path that is not empty.
    ASSERT_GE(path.size(), 3u) << "a straight line would cross the wall";
    EXPECT_NEAR(glm::distance(path.front(), from), 0.0f, 0.15f);
    EXPECT_NEAR(glm::distance(path.back(), to), 0.0f, 0.15f);
    float widest = 0.0f;
    ForEachPointAlong(path, [&](const Vector3& p) {
        EXPECT_FALSE(InsideWall(p)) << p.x << ", " << p.z;
        widest = std::max(widest, std::abs(p.z));
    });
    // The wall ends at z = -4 and 4, while the straight line between these points never leaves -1
    // to 1.
    EXPECT_GT(widest, 4.0f) << "the path passes an end of the wall";
}

TEST_F(MeshTests, ObstacleTallerThanAnAgentLeavesNoGroundInside) {
    // Its faces alone would enclose a patch of floor with headroom for an agent.
    Box("Block", {5.0f, 1.25f, -5.0f}, {4.0f, 2.5f, 4.0f}, NavMeshSourceKind::Obstacle);
    ASSERT_TRUE(Navigation().Build());
    // The block reaches 2 units from its centre each way, so a search of 1.0 cannot stray onto the
    // floor outside.
    EXPECT_FALSE(Navigation().SamplePosition({5.0f, 0.0f, -5.0f}, 1.0f).has_value());
    EXPECT_FALSE(Navigation().SamplePosition({5.0f, 2.6f, -5.0f}, 0.5f).has_value()) << "nor on its top";
    // The block's face is at z = -3, so this point is 1.0 away and clear of the agent radius.
    EXPECT_TRUE(Navigation().SamplePosition({5.0f, 0.0f, -2.0f}, 0.5f).has_value()) << "floor beside it";
}

TEST_F(MeshTests, RotatedAndScaledBoxesArePlacedByTheirTransform) {
    // The same wall as a unit box, turned 90 degrees and scaled to 8 x 2 x 1.
    engine::NavMeshSource& wall = Box("Wall", {0.0f, 1.0f, 0.0f}, Vector3(1.0f), NavMeshSourceKind::Obstacle);
    // The turn about y lays the 8 unit side along world z, which gives Wall()'s footprint and lets
    // InsideWall judge this box too.
    wall.GetTransform().SetEulerAngles({0.0f, 90.0f, 0.0f});
    wall.GetTransform().SetLocalScale({8.0f, 2.0f, 1.0f});
    ASSERT_TRUE(Navigation().Build());
    const std::vector<Vector3> path = Navigation().CalculatePath({-5.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f});
    ASSERT_GE(path.size(), 3u);
    ForEachPointAlong(path, [&](const Vector3& p) { EXPECT_FALSE(InsideWall(p)) << p.x << ", " << p.z; });
}

TEST_F(MeshTests, RaisedWalkableBoxIsGroundAtItsTop) {
    // A platform 0.3 high (a step an agent climbs) on the floor: its top is ground.
    Box("Step", {5.0f, 0.15f, 5.0f}, {3.0f, 0.3f, 3.0f}, NavMeshSourceKind::Walkable);
    ASSERT_TRUE(Navigation().Build());
    const std::optional<Vector3> top = Navigation().SamplePosition({5.0f, 0.5f, 5.0f}, 0.5f);
    ASSERT_TRUE(top.has_value());
    // The tolerance is half the step's height, so a hit on the floor at y = 0 would fail.
    EXPECT_NEAR(top->y, 0.3f, 0.15f);
}

TEST_F(MeshTests, TrianglesFromCodeAreGround) {
    // A floating ramp-less deck of two triangles, far from the floor.
    auto& deck = scene.CreateObject("Deck").AddComponent<engine::NavMeshSource>();
    deck.GetTransform().SetPosition({40.0f, 5.0f, 0.0f});
    // Corners are local to the object: with the position above, the deck spans x 37 to 43 and z -3
    // to 3 at height 5.
    deck.SetTriangles({{-3.0f, 0.0f, -3.0f}, {-3.0f, 0.0f, 3.0f}, {3.0f, 0.0f, 3.0f}, {3.0f, 0.0f, -3.0f}},
                      {0, 1, 2, 0, 2, 3});
    ASSERT_TRUE(deck.HasTriangles());
    ASSERT_TRUE(Navigation().Build());
    const std::optional<Vector3> onDeck = Navigation().SamplePosition({40.0f, 5.5f, 1.0f}, 1.0f);
    ASSERT_TRUE(onDeck.has_value());
    EXPECT_NEAR(onDeck->y, 5.0f, 0.15f);
    // Not connected to the floor.
    const std::vector<Vector3> across = Navigation().CalculatePath({0.0f, 0.0f, 0.0f}, {40.0f, 5.0f, 1.0f});
    // An unreachable goal may give no path or one that stops short; either passes.
    EXPECT_TRUE(across.empty() || glm::distance(across.back(), Vector3(40.0f, 5.0f, 1.0f)) > 1.0f);
    // One corner makes indices 1 and 2 out of range.
    EXPECT_THROW(deck.SetTriangles({{0.0f, 0.0f, 0.0f}}, {0, 1, 2}), std::out_of_range);
}

TEST_F(MeshTests, InactiveAndDisabledSourcesAreLeftOut) {
    engine::NavMeshSource& wall = Wall();
    wall.SetEnabled(false);
    ASSERT_TRUE(Navigation().Build());
    EXPECT_EQ(Navigation().CalculatePath({-5.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f}).size(), 2u);
    wall.SetEnabled(true);
    // The component is enabled again first, so only the inactive owner can keep the wall out.
    wall.Owner().SetActive(false);
    ASSERT_TRUE(Navigation().Build());
    EXPECT_EQ(Navigation().CalculatePath({-5.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f}).size(), 2u);
    wall.Owner().SetActive(true);
    ASSERT_TRUE(Navigation().Build());
    // Shows that the wall does bend the path once both switches are on.
    EXPECT_GE(Navigation().CalculatePath({-5.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f}).size(), 3u);
}

TEST_F(MeshTests, BackgroundBuildKeepsTheOldMeshUntilItIsPutIntoUse) {
    ASSERT_TRUE(Navigation().Build());
    Wall();
    Navigation().BuildAsync();
    EXPECT_TRUE(Navigation().IsBuilding());
    // The wall is not in the mesh in use until the build is taken over on this thread.
    EXPECT_EQ(Navigation().CalculatePath({-5.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f}).size(), 2u);
    // Moving the wall away now does not change what the build sees: it works on a snapshot.
    for (engine::NavMeshSource* s : world.FindAll<engine::NavMeshSource>()) {
        // The floor is Walkable, so the kind check moves the wall alone.
        if (s->Kind() == NavMeshSourceKind::Obstacle) s->GetTransform().SetPosition({100.0f, 0.0f, 0.0f});
    }
    EXPECT_TRUE(Navigation().FinishBuild());
    EXPECT_FALSE(Navigation().IsBuilding());
    // The detour remains although the wall now stands at x = 100, which proves the snapshot.
    EXPECT_GE(Navigation().CalculatePath({-5.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f}).size(), 3u);
}

TEST_F(MeshTests, BackgroundBuildIsTakenOverInTheUpdateStep) {
    Wall();
    Navigation().BuildAsync();
    // The build runs on its own thread: give it up to ten seconds of wall time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Nothing was built beforehand, so IsBuilt turns true only through a takeover inside Step.
    while (!Navigation().IsBuilt() && std::chrono::steady_clock::now() < deadline) {
        world.Step(FrameSeconds);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(Navigation().IsBuilt());
    EXPECT_FALSE(Navigation().IsBuilding());
    EXPECT_GE(Navigation().CalculatePath({-5.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f}).size(), 3u);
}

TEST_F(MeshTests, ClearDropsTheMesh) {
    ASSERT_TRUE(Navigation().Build());
    Navigation().Clear();
    EXPECT_FALSE(Navigation().IsBuilt());
    EXPECT_FALSE(Navigation().SamplePosition({0.0f, 0.0f, 0.0f}, 1.0f).has_value());
}

}  // namespace
}  // namespace navigation_test
