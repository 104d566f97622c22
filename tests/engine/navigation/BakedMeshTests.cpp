// Navigation meshes baked when content is made: the file round trip, damage refused with a
// reason, and a surface that uses its baked mesh only when it fits the level in place.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/navigation/NavMeshData.h"
#include "engine/navigation/NavMeshSurface.h"
#include "NavigationFixture.h"
#include "support/ExpectLog.h"

namespace {

using navigation_test::NavigationFixture;

// Tests bake a mesh from the geometry standing in the fixture's scene, turn it into bytes, alter
// those bytes or the scene, and check what reading or using the result does. BakeNow and
// SourceHashOf work from the sources collected at the moment of the call, so whether the wall is
// moved before or after them decides if a bake fits. Tests of a surface prepare it with Surface
// while its object is inactive, then call Start, and only after that ask which mesh is in use.
// Reseal lets altered bytes get past the checksum to the later checks.
class BakedMeshTest : public NavigationFixture {
protected:
    engine::NavMeshData BakeNow() { return engine::NavMeshData::Bake(Navigation().CollectSources(), Navigation().Settings()); }

    // The object is switched off before the component is added, so that the surface already holds
    // its baked mesh when Start activates it. A null pointer is not tried here.
    engine::NavMeshSurface& Surface(std::shared_ptr<const engine::NavMeshData> baked) {
        engine::SceneObject& o = scene.CreateObject("Level");
        o.SetActive(false);
        auto& surface = o.AddComponent<engine::NavMeshSurface>();
        surface.SetBakedMesh(std::move(baked));
        return surface;
    }
    void Start(engine::NavMeshSurface& surface) {
        surface.Owner().SetActive(true);
        world.Step(FrameSecondsForTest);
    }
    static constexpr float FrameSecondsForTest = navigation_test::FrameSeconds;
};

// Rewrites the trailing checksum of a file's bytes, so that a change inside it reaches the
// checks behind the checksum.
void Reseal(std::vector<unsigned char>& bytes) {
    // This is 64-bit FNV-1a: start from the offset basis, then for each byte XOR first and
    // multiply by the prime second. Swapping the two steps gives another hash, and the files would
    // be refused for their checksum instead of the damage under test.
    std::uint64_t h = 0xcbf29ce484222325ULL;
    // The last 8 bytes hold the checksum and are not hashed. The subtraction is unsigned, so the
    // input must have at least 8 bytes.
    const std::size_t body = bytes.size() - 8;
    for (std::size_t i = 0; i < body; ++i) {
        h ^= bytes[i];
        h *= 0x100000001b3ULL;
    }
    // Stored lowest byte first: i = 0 writes bits 0 to 7 and i = 7 writes bits 56 to 63.
    for (int i = 0; i < 8; ++i) bytes[body + static_cast<std::size_t>(i)] = static_cast<unsigned char>(h >> (8 * i));
}

TEST_F(BakedMeshTest, ABakeIsTheSameBytesEveryTimeAndReadsBackAsItWasWritten) {
    Wall();
    const engine::NavMeshData first = BakeNow();
    ASSERT_TRUE(first.Problem().empty()) << first.Problem();
    const std::vector<unsigned char> bytes = first.ToBytes();
    EXPECT_EQ(BakeNow().ToBytes(), bytes) << "the same geometry bakes to the same file";

    const engine::NavMeshData read = engine::NavMeshData::FromBytes(bytes);
    ASSERT_TRUE(read.Problem().empty()) << read.Problem();
    EXPECT_EQ(read.SourceHash(), first.SourceHash());
    EXPECT_EQ(read.PolygonCount(), first.PolygonCount());
    EXPECT_EQ(read.ToBytes(), bytes);

    // The wall moved by a hair is other geometry.
    world.Step(0.0f);
    scene.Find("Wall")->GetTransform().SetPosition({0.0f, 1.0f, 0.001f});
    EXPECT_NE(engine::NavMeshData::SourceHashOf(Navigation().CollectSources(), Navigation().Settings()), first.SourceHash());
    engine::NavMeshBuildSettings coarser = Navigation().Settings();
    coarser.cellSize = 0.3f;
    // Both hashes are taken with the wall already moved, so the cell size is the only difference
    // between them.
    EXPECT_NE(engine::NavMeshData::SourceHashOf(Navigation().CollectSources(), coarser),
              engine::NavMeshData::SourceHashOf(Navigation().CollectSources(), Navigation().Settings()))
        << "other settings are another mesh";
}

TEST_F(BakedMeshTest, DamagedFilesAreRefusedWithTheirReason) {
    Wall();
    const std::vector<unsigned char> good = BakeNow().ToBytes();
    ASSERT_FALSE(good.empty());
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        const char* reason;
    };
    // Each edit works on a fresh copy of the good file, so damage does not add up from case to
    // case. Without resealing, the checksum is what should catch the change.
    auto edited = [&good](auto&& edit, bool reseal) {
        std::vector<unsigned char> b = good;
        edit(b);
        if (reseal) Reseal(b);
        return b;
    };
    // Offsets into the tile count from here in 4-byte fields: the polygon count is field 6, at 28
    // + 24 = 52, and the vertex count is field 7, at 56. Byte 55 is the top byte of the polygon
    // count, so 0x7F there makes it more than two billion.
    const std::size_t tileAt = 28;  // after the file's own header
    // The order of the checks matters to the reasons: the file cut to 100 bytes is not resealed,
    // yet must be refused for its length, not its checksum.
    const Case cases[] = {
        {"empty", {}, "too short"},
        {"cut short", std::vector<unsigned char>(good.begin(), good.begin() + 100), "length"},
        {"another kind of file", edited([](auto& b) { b[0] = 'X'; }, true), "not a baked navigation mesh"},
        {"a later format", edited([](auto& b) { b[8] = 2; }, true), "format version 2"},
        {"one byte flipped", edited([](auto& b) { b[b.size() / 2] ^= 0x40; }, false), "checksum"},
        {"a longer mesh than the file", edited([](auto& b) { b[24] ^= 0x10; }, true), "length"},
        {"not a Detour tile", edited([tileAt](auto& b) { b[tileAt] ^= 0xFF; }, true), "not a Detour tile"},
        // The tile's header starts with magic, version, x, y, layer, user id, then the polygon
        // and vertex counts.
        {"more polygons than the tile holds", edited([tileAt](auto& b) { b[tileAt + 24] += 1; }, true), "off-mesh"},
        {"more vertices than the tile holds", edited([tileAt](auto& b) { b[tileAt + 28] += 1; }, true), "size does not match"},
        {"a polygon count out of range", edited([tileAt](auto& b) { b[tileAt + 27] = 0x7F; }, true), "out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const engine::NavMeshData read = engine::NavMeshData::FromBytes(c.bytes);
        // An accepted file has an empty problem text, in which no reason is found, so it fails
        // here too.
        EXPECT_NE(read.Problem().find(c.reason), std::string::npos) << read.Problem();
        EXPECT_TRUE(read.ToBytes().empty());
    }
}

TEST_F(BakedMeshTest, NoSingleDamagedByteBehindAGoodChecksumReachesDetourUnchecked) {
    // Every byte of the mesh changed in turn, the checksum made to fit: each file is either
    // refused with a reason or a mesh Detour takes and searches without a fault (the sanitizers
    // watch the searches).
    Wall();
    const std::vector<unsigned char> good = BakeNow().ToBytes();
    int refused = 0;
    // Starts after the 28-byte file header and stops before the checksum, which Reseal would
    // overwrite anyway.
    for (std::size_t i = 28; i + 8 < good.size(); ++i) {
        std::vector<unsigned char> bytes = good;
        // The mask runs from 0x55 to 0x5B and is never zero, so the byte really changes; at i =
        // 34, 34 % 7 = 6 gives 0x5B.
        bytes[i] ^= static_cast<unsigned char>(0x55 + i % 7);
        Reseal(bytes);
        const engine::NavMeshData read = engine::NavMeshData::FromBytes(bytes);
        if (!read.Problem().empty()) {
            ++refused;
            continue;
        }
        engine::LogCapture quiet;  // a tile Detour itself refuses is a warning, and fine here
        if (Navigation().UseBakedMesh(read)) {
            Navigation().SamplePosition({3.0f, 0.0f, 3.0f}, 2.0f);
            Navigation().CalculatePath({-5.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f});
        }
    }
    EXPECT_GT(refused, 0);
}

TEST_F(BakedMeshTest, ASurfaceUsesItsBakedMeshWhenItFitsTheGeometryInPlace) {
    Wall();
    auto baked = std::make_shared<engine::NavMeshData>(BakeNow());
    baked->SetPath("scenes/navmesh/test.navmesh");
    engine::NavMeshSurface& surface = Surface(baked);
    Start(surface);
    EXPECT_TRUE(surface.IsBuilt());
    EXPECT_TRUE(surface.UsedBakedMesh());
    EXPECT_EQ(Navigation().PolygonCount(), baked->PolygonCount());

    // It gives the paths the build gives.
    const std::vector<engine::Vector3> onBaked = Navigation().CalculatePath({-5.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f});
    // Replaces the baked mesh with one built from the same sources, so the path on the baked mesh
    // has to be taken before this.
    ASSERT_TRUE(Navigation().Build());
    EXPECT_EQ(Navigation().CalculatePath({-5.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f}), onBaked);
    EXPECT_GT(onBaked.size(), 2u) << "the path bends around the wall";
}

TEST_F(BakedMeshTest, ASurfaceWhoseBakedMeshDoesNotFitBuildsOneAndSaysSo) {
    struct Case {
        const char* name;
        bool moveWall;
        bool damage;
        const char* warning;
    };
    const Case cases[] = {
        {"the level changed since the bake", true, false, "was made from other level geometry"},
        {"the file is damaged", false, true, "cannot be used (the file is damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::NavMeshSource& wall = Wall();
        std::vector<unsigned char> bytes = BakeNow().ToBytes();
        // Not resealed, so the checksum no longer fits and the surface is handed data that carries
        // a problem.
        if (c.damage) bytes[bytes.size() / 2] ^= 1;
        auto baked = std::make_shared<engine::NavMeshData>(engine::NavMeshData::FromBytes(bytes));
        baked->SetPath("scenes/navmesh/test.navmesh");
        // Must come after the bake: the file then describes a wall at x = 0 while the level has it
        // at x = 2.
        if (c.moveWall) wall.GetTransform().SetPosition({2.0f, 1.0f, 0.0f});
        engine::NavMeshSurface& surface = Surface(baked);
        {
            testsupport::ExpectLogLine warned(engine::LogLevel::Warning, c.warning, 1);
            Start(surface);
        }
        EXPECT_TRUE(surface.IsBuilt()) << "the mesh is built instead";
        EXPECT_FALSE(surface.UsedBakedMesh());
        const std::vector<engine::Vector3> path = Navigation().CalculatePath({-5.0f, 0.0f, 1.0f}, {5.0f, 0.0f, 1.0f});
        ASSERT_FALSE(path.empty());
        for (const engine::Vector3& corner : path) {
            // Measured from where the wall is now: once moved to x = 2 it covers x from 1.5 to
            // 2.5, which the fixture's InsideWall, fixed at the origin, would miss.
            EXPECT_FALSE(std::abs(corner.x - wall.GetTransform().Position().x) < 0.5f && std::abs(corner.z) < 4.0f)
                << "the mesh in use is the one of the wall where it stands";
        }
        // Clears the level for the next case, whose bake would otherwise collect this wall as well
        // as its own.
        world.Destroy(surface.Owner());
        world.Destroy(wall.Owner());
        world.Step(FrameSecondsForTest);
    }
}

}  // namespace
