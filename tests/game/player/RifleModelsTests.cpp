// The shipped rifle models as the game loads them: each rifle config points at its own model,
// each model has the parts that make it read as a scoped bolt rifle, each drawn by a renderer
// with a shape and a material, laid out the way a rifle is (stock behind, muzzle in front,
// scope above the bore in its rings, magazine below, bolt on the right), the three in finishes
// of their own; the extruded stock meshes are closed solids facing outwards.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"
#include "engine/math/Bounds.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/ContentLibrary.h"
#include "game/agents/AgentsTestSupport.h"
#include "game/composition/GameTypes.h"
#include "game/core/WeaponConfig.h"

namespace {

struct RifleCase {
    const char* config;
    const char* model;
    std::vector<const char*> ownParts;  // what sets this rifle apart
};

const std::vector<RifleCase>& Rifles() {
    static const std::vector<RifleCase> rifles{
        {"configs/rifle_1.json", "rifle_1", {"SlingSwivelFront", "SlingSwivelRear"}},
        {"configs/rifle_2.json", "rifle_2", {"Suppressor", "CheekRest", "Handguard", "BipodL", "BipodR"}},
        {"configs/rifle_3.json", "rifle_3", {"MuzzleBrake", "BipodL", "BipodR", "Cheekpiece"}},
    };
    return rifles;
}

const std::vector<const char*> kCommonParts{
    "Stock",   "ButtPad", "Grip",      "Receiver", "Barrel",         "Muzzle",          "Magazine", "TriggerGuard",
    "Trigger", "BoltHandle", "BoltKnob", "Scope",  "ScopeRingFront", "ScopeRingRear", "Lens",     "EyeLens",
};

class RifleModels : public ::testing::Test {
protected:
    void SetUp() override { game::RegisterGameTypes(); }

    engine::ContentLibrary content{agentstest::ShippedContent()};
};

const engine::MeshRenderer* Renderer(const engine::SceneObject& model, const char* part) {
    engine::Transform* t = model.GetTransform().Find(part);
    return t != nullptr ? t->Owner().GetComponent<engine::MeshRenderer>() : nullptr;
}

engine::Bounds Box(const engine::SceneObject& model, const char* part) {
    const engine::MeshRenderer* renderer = Renderer(model, part);
    return renderer != nullptr ? renderer->WorldBounds() : engine::Bounds{};
}

bool Overlap(const engine::Bounds& a, const engine::Bounds& b) {
    for (int i = 0; i < 3; ++i) {
        if (a.max[i] < b.min[i] || b.max[i] < a.min[i]) return false;
    }
    return true;
}

TEST_F(RifleModels, EachConfigSpawnsItsOwnModelWithEveryPartDrawn) {
    for (const RifleCase& rifle : Rifles()) {
        SCOPED_TRACE(rifle.config);
        auto config = content.Load<game::WeaponConfig>(rifle.config);
        ASSERT_NE(config->Template, nullptr);
        const engine::SceneObject& model = config->Template->Root();
        EXPECT_EQ(model.Name(), rifle.model);
        std::vector<const char*> parts = kCommonParts;
        parts.insert(parts.end(), rifle.ownParts.begin(), rifle.ownParts.end());
        for (const char* part : parts) {
            const engine::MeshRenderer* renderer = Renderer(model, part);
            ASSERT_NE(renderer, nullptr) << part << " is missing or has no renderer";
            EXPECT_NE(renderer->SharedMesh(), nullptr) << part << " draws no shape";
            EXPECT_NE(renderer->SharedMaterial(), nullptr) << part << " falls back to the default white";
            if (renderer->SharedMaterial()) {
                EXPECT_FALSE(renderer->SharedMaterial()->Unlit()) << part;
            }
        }
    }
}

TEST_F(RifleModels, PartsSitWhereARifleHasThem) {
    for (const RifleCase& rifle : Rifles()) {
        SCOPED_TRACE(rifle.model);
        auto model = content.Load<engine::Template>(std::string("templates/player/") + rifle.model + ".json");
        const engine::SceneObject& m = model->Root();
        const engine::Bounds stock = Box(m, "Stock"), receiver = Box(m, "Receiver"), barrel = Box(m, "Barrel"),
                             muzzle = Box(m, "Muzzle"), scope = Box(m, "Scope"), magazine = Box(m, "Magazine"),
                             grip = Box(m, "Grip"), knob = Box(m, "BoltKnob"), lens = Box(m, "Lens"),
                             eye = Box(m, "EyeLens");
        // Along the rifle (z towards the muzzle): butt, grip, action, barrel, muzzle.
        EXPECT_LT(stock.min.z, receiver.min.z - 0.3f) << "a shoulder stock behind the action";
        EXPECT_LT(grip.Center().z, receiver.Center().z);
        EXPECT_GT(barrel.max.z, receiver.max.z + 0.3f) << "a long barrel ahead of the action";
        EXPECT_GE(muzzle.Center().z, barrel.max.z - 0.02f) << "the muzzle at the barrel's end";
        EXPECT_GT(muzzle.Center().z, scope.max.z);
        // Across it: the scope above the bore, the magazine and grip below, the bolt on the right.
        EXPECT_GT(scope.min.y, barrel.max.y);
        EXPECT_LT(magazine.min.y, receiver.min.y);
        EXPECT_LT(grip.min.y, receiver.min.y - 0.05f) << "a grip the hand can close on";
        EXPECT_GT(knob.Center().x, receiver.max.x);
        // The scope's glass at its two ends, its rings on its tube and over the receiver.
        EXPECT_GE(lens.Center().z, scope.max.z);
        EXPECT_LE(eye.Center().z, scope.min.z);
        for (const char* ring : {"ScopeRingFront", "ScopeRingRear"}) {
            const engine::Bounds b = Box(m, ring);
            EXPECT_TRUE(Overlap(b, scope)) << ring << " does not hold the scope";
            EXPECT_GT(b.Center().z, scope.min.z) << ring;
            EXPECT_LT(b.Center().z, scope.max.z) << ring;
        }
        EXPECT_LT(Box(m, "ScopeRingRear").Center().z, Box(m, "ScopeRingFront").Center().z);
    }
}

TEST_F(RifleModels, EachRifleHasAFinishOfItsOwn) {
    std::set<std::tuple<float, float, float>> stocks;
    std::set<std::string> stockMeshes;
    for (const RifleCase& rifle : Rifles()) {
        auto model = content.Load<engine::Template>(std::string("templates/player/") + rifle.model + ".json");
        const engine::MeshRenderer* stock = Renderer(model->Root(), "Stock");
        ASSERT_NE(stock, nullptr) << rifle.model;
        ASSERT_NE(stock->SharedMaterial(), nullptr) << rifle.model;
        const engine::Color& c = stock->SharedMaterial()->GetColor();
        stocks.emplace(c.r, c.g, c.b);
        ASSERT_NE(stock->SharedMesh(), nullptr) << rifle.model;
        stockMeshes.insert(stock->SharedMesh()->Name());
    }
    EXPECT_EQ(stocks.size(), Rifles().size()) << "two rifles share a stock colour";
    EXPECT_EQ(stockMeshes.size(), Rifles().size()) << "two rifles share a stock shape";
}

TEST_F(RifleModels, StockMeshesAreClosedSolidsFacingOutwards) {
    for (const char* file : {"templates/player/meshes/rifle_1_stock.json", "templates/player/meshes/rifle_2_stock.json",
                             "templates/player/meshes/rifle_2_chassis.json", "templates/player/meshes/rifle_2_grip.json",
                             "templates/player/meshes/rifle_3_stock.json"}) {
        SCOPED_TRACE(file);
        auto mesh = content.Load<engine::Mesh>(file);
        const auto p = mesh->Positions();
        const auto n = mesh->Normals();
        const auto idx = mesh->Indices();
        ASSERT_GT(mesh->TriangleCount(), 12);
        // Signed volumes, in double so the shifted sum below is not lost to rounding.
        const auto signedVolume = [&](const glm::dvec3& origin) {
            double sum = 0.0;
            for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
                const glm::dvec3 a = glm::dvec3(p[idx[i]]) - origin, b = glm::dvec3(p[idx[i + 1]]) - origin,
                                 c = glm::dvec3(p[idx[i + 2]]) - origin;
                sum += glm::dot(a, glm::cross(c, b)) / 6.0;
            }
            return sum;
        };
        int inward = 0;
        for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
            const engine::Vector3 a = p[idx[i]], b = p[idx[i + 1]], c = p[idx[i + 2]];
            // Front faces wind so that this cross product points into the solid.
            const engine::Vector3 out = -glm::cross(b - a, c - a);
            if (glm::dot(out, n[idx[i]]) <= 0.0f) ++inward;
        }
        const double volume = signedVolume(glm::dvec3(0.0));
        EXPECT_EQ(inward, 0) << "triangles wound against their normals would be culled";
        EXPECT_GT(volume, 0.0) << "the faces enclose the solid from outside";
        // The signed volume of a closed surface does not depend on where the origin is.
        const double shifted = signedVolume(glm::dvec3(1.0, -2.0, 3.0));
        EXPECT_NEAR(shifted, volume, 1e-6 * volume) << "the surface has a hole";
    }
}

}  // namespace
