/*
 * Checks a material's defaults and how its described fields are filled from JSON. Each field
 * description carries a name, an optional flag and a read function; the test calls three of those
 * functions with a reader that records the asset request and returns a texture it already holds,
 * so the material can be compared with what the reader saw.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>

#include <nlohmann/json.hpp>

#include "engine/render/Material.h"

using engine::Color;
using engine::Material;
using engine::Texture;

namespace {

class AssetReader final : public engine::FieldReader {
public:
    // Throwing keeps the noreturn promise and makes a rejected value fail the test.
    [[noreturn]] void Fail(const std::string& problem) override { throw std::runtime_error(problem); }
    void ResolveObjectLater(std::string, std::function<void(engine::Object&)>) override {}
    std::shared_ptr<void> LoadAsset(std::type_index type, const std::string& path) override {
        requestedType = type;
        requestedPath = path;
        // The conversion to a void pointer shares ownership but drops the type, which is why the
        // requested type is recorded for checking.
        return texture;
    }
    int LayerIndex(std::string_view) override { return -1; }

    std::shared_ptr<Texture> texture = std::make_shared<Texture>(2, 2);
    // A type_index has no default constructor, so it starts as void, which cannot pass for a
    // Texture request.
    std::type_index requestedType = std::type_index(typeid(void));
    std::string requestedPath;
};

TEST(Material, DefaultsToWhiteUntexturedAndLit) {
    const Material fresh;
    const Material& shared = *Material::Default();
    for (const Material* material : {&fresh, &shared}) {
        EXPECT_EQ(material->GetColor(), Color::White());
        EXPECT_EQ(material->GetTexture(), nullptr);
        EXPECT_FALSE(material->Unlit());
    }
    EXPECT_EQ(Material::Default(), Material::Default()) << "one default, shared";
}

TEST(Material, IsAnAssetWithOptionalFields) {
    const std::vector<engine::FieldInfo> fields = engine::DescribeFieldsOf<Material>();
    // The fixed indexes further down rely on this count and on the name order checked in the loop.
    ASSERT_EQ(fields.size(), 4u);
    const char* names[] = {"color", "texture", "unlit", "metallic"};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(fields[i].name, names[i]);
        EXPECT_TRUE(fields[i].optional) << names[i];
        ASSERT_TRUE(fields[i].read) << names[i];
    }

    Material material;
    AssetReader reader;
    // The last two hex digits are alpha: 0x80 is 128, so 128/255 or about 0.502 is expected, while
    // FF gives red 1 and 00 gives green 0.
    fields[0].read(&material, nlohmann::json("#FF000080"), reader);
    fields[1].read(&material, nlohmann::json("textures/brick.png"), reader);
    fields[2].read(&material, nlohmann::json(true), reader);
    EXPECT_FLOAT_EQ(material.GetColor().r, 1.0f);
    EXPECT_FLOAT_EQ(material.GetColor().g, 0.0f);
    EXPECT_NEAR(material.GetColor().a, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(reader.requestedType, std::type_index(typeid(Texture))) << "the texture is loaded as a Texture asset";
    EXPECT_EQ(reader.requestedPath, "textures/brick.png");
    EXPECT_EQ(material.GetTexture(), reader.texture);
    EXPECT_TRUE(material.Unlit());
}

}  // namespace
