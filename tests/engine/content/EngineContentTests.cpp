/*
 * Loads one working example of the engine's asset kinds from a temporary folder and checks what
 * arrives in the objects, then feeds the same loaders small broken files and checks the error
 * text. The fixture writes the sprite, sound, animator, material and layer table before a test
 * starts; a test adds its own scene or clip files and creates its own library over the folder. The
 * layer table has to be loaded before a scene that refers to a layer by name. The refusal tests
 * follow one pattern: write a file, load it, and search the error for the file name and the
 * reason.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/math/Angles.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/EngineContent.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Png.h"
#include "engine/scene/ContentLibrary.h"
#include "engine/storage/ScopedDataDirectory.h"
#include "engine/ui/Image.h"

using namespace engine;

namespace {

/// A content folder holding one of each engine asset kind, written by the test itself.
class EngineContentTest : public ::testing::Test {
protected:
    // Leaves a complete set of valid assets behind, so a test adds just the file it is about.
    // Registration and the layer reset act on static state and come first, which keeps the tests
    // independent of their order.
    void SetUp() override {
        EngineContent::RegisterAll();
        PhysicsLayers::Reset();
        const auto root = dir.Path();
        std::filesystem::create_directories(root / "sprites");
        std::filesystem::create_directories(root / "sounds");
        std::filesystem::create_directories(root / "scenes");
        // Four pixels of four bytes, red, green, blue and white, each fully opaque. The 16 bytes
        // have to match the 2 × 2 size passed to the writer.
        const std::uint8_t pixels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        Png::Write(root / "sprites/aim.png", 2, 2, pixels);
        WriteWav(root / "sounds/shot.wav");
        Write("animators/agent.json", R"({
            "animator": "Agent",
            "parameters": [{"name": "Offset", "type": "Float", "default": 0.25}, {"name": "Alert", "type": "Trigger"}],
            "states": [{"name": "Idle", "length": 2.0, "loop": true, "cycleOffsetParameter": "Offset"},
                       {"name": "Shoot", "length": 1.0, "loop": true, "events": [{"time": 0.4, "operation": "OnShot"}]}],
            "transitions": [{"from": "Idle", "to": "Shoot", "trigger": "Alert", "duration": 0.2}]})");
        Write("materials/red.json", R"({"asset": "Material", "fields": {"color": "#FF0000"}})");
        Write("layers.json", R"({"layers": {"8": "Building", "9": "ExplosionDetection"}})");
    }

    // Replaces a file that is already there, which the tables below depend on when they write one
    // path again and again. The stream closes within the statement, so a following load sees the
    // full text.
    void Write(const std::string& path, const std::string& text) {
        std::filesystem::create_directories((dir.Path() / path).parent_path());
        std::ofstream(dir.Path() / path) << text;
    }

    // Writes the smallest useful WAV by hand: a 44-byte header and 8 bytes of samples, 52 in all,
    // so the sound test needs no file from outside.
    static void WriteWav(const std::filesystem::path& file) {
        // 16-bit mono PCM, 4 samples.
        const std::int16_t samples[] = {0, 1000, -1000, 0};
        // Copies the value's bytes in the machine's own order. WAV fields are little-endian, so
        // the header comes out right on a little-endian machine.
        auto u32 = [](std::ofstream& o, std::uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [](std::ofstream& o, std::uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
        std::ofstream o(file, std::ios::binary);
        o.write("RIFF", 4);
        // The RIFF size counts what follows this field: 4 bytes for WAVE, 24 for the format chunk,
        // 8 for the data chunk's header and then the samples, 36 + 8 = 44 here.
        u32(o, 36 + sizeof samples);
        o.write("WAVEfmt ", 8);
        // The format chunk is 16 bytes long: format 1 for plain PCM, one channel, 22,050 samples a
        // second, 44,100 bytes a second, 2 bytes per frame and 16 bits per sample. The rates and
        // sizes must agree with each other.
        u32(o, 16);
        u16(o, 1);
        u16(o, 1);
        u32(o, 22050);
        u32(o, 22050 * 2);
        u16(o, 2);
        u16(o, 16);
        o.write("data", 4);
        u32(o, sizeof samples);
        o.write(reinterpret_cast<const char*>(samples), sizeof samples);
    }

    // Outlives the libraries, which are locals of the test bodies and are gone before the fixture
    // is destroyed.
    ScopedDataDirectory dir;
};

TEST_F(EngineContentTest, SceneUsesEveryEngineAssetKind) {
    ContentLibrary content(dir.Path());
    // Must run before the scene is loaded, because the Wall object names its layer "Building" and
    // that name gets its number from this table.
    EngineContent::LoadLayers(content, "layers.json");
    Write("scenes/s.json", R"({"scene": "S", "objects": [
        {"name": "Wall", "layer": "Building", "components": [
            {"type": "MeshRenderer", "fields": {"primitive": "Box", "material": "materials/red.json"}},
            {"type": "BoxCollider", "fields": {"size": [4, 3, 0.5]}}]},
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Aim", "components": [{"type": "UiRect"}, {"type": "Image", "fields": {"sprite": "sprites/aim.png"}}]}]},
        {"name": "Agent", "components": [{"type": "Animator", "fields": {"controller": "animators/agent.json"}},
                                          {"type": "AudioSource", "fields": {"clip": "sounds/shot.wav"}}]}]})");
    PreparedScene scene = content.LoadScene("scenes/s.json");
    // Stops the test on a wrong count, since the lines below index the roots directly.
    ASSERT_EQ(scene.roots.size(), 3u);

    SceneObject& wall = *scene.roots[0];
    EXPECT_EQ(wall.Layer(), 8);
    // The material's "#FF0000" carries no alpha, and the colour comes out with alpha 1.
    EXPECT_EQ(wall.GetComponent<MeshRenderer>()->SharedMaterial()->GetColor(), (Color{1, 0, 0, 1}));

    // The image sits on a child object, so it is reached by name through the canvas's transform
    // and then back to the object owning the found transform.
    auto* image = scene.roots[1]->GetTransform().Find("Aim")->Owner().GetComponent<Image>();
    ASSERT_NE(image->GetSprite(), nullptr);
    EXPECT_EQ(image->GetSprite()->Size(), Vector2Int(2, 2));

    auto* animator = scene.roots[2]->GetComponent<Animator>();
    ASSERT_NE(animator->Controller(), nullptr);
    EXPECT_GE(animator->Controller()->FindState("Shoot"), 0);
    auto* source = scene.roots[2]->GetComponent<AudioSource>();
    ASSERT_NE(source->Clip(), nullptr);
    // Four 16-bit samples on one channel make four frames.
    EXPECT_EQ(source->Clip()->FrameCount(), 4);
    // "Water" is in no table and adds no bit, so the mask is 256 + 512 = 768 from layers 8 and 9.
    EXPECT_EQ(PhysicsLayers::GetMask({"Building", "ExplosionDetection", "Water"}), (1 << 8) | (1 << 9));
}

TEST_F(EngineContentTest, BadAssetFilesAreRefusedNamingTheFile) {
    ContentLibrary content(dir.Path());
    // The flag selects the loader, as the cases mix animators with a sprite. For the sprite the
    // mention is just the file name, so its reason is left unchecked here.
    struct Case {
        const char* file;
        const char* text;
        const char* mention;
        bool animator;
    } cases[] = {
        {"animators/unknown-state.json",
         R"({"animator": "A", "states": [{"name": "Idle", "length": 1, "loop": true}],
             "transitions": [{"from": "Idle", "to": "Nowhere", "trigger": "T"}], "parameters": [{"name": "T", "type": "Trigger"}]})",
         "Nowhere", true},
        {"animators/bad-type.json", R"({"animator": "A", "parameters": [{"name": "X", "type": "Int"}]})", "\"Float\" or \"Trigger\"", true},
        {"animators/extra.json", R"({"animator": "A", "loops": 3})", "loops", true},
        {"sprites/fake.png", "not a picture", "sprites/fake.png", false},
    };
    for (const Case& c : cases) {
        Write(c.file, c.text);
        try {
            if (c.animator) {
                content.Load<AnimatorController>(c.file);
            } else {
                content.Load<Sprite>(c.file);
            }
            ADD_FAILURE() << c.file << " was accepted";
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(c.file), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.mention), std::string::npos) << e.what();
        }
    }
}

// Covers how a state takes over a clip file: length, looping and bones come from the clip, while
// events given on the state are added to the clip's own.
TEST_F(EngineContentTest, ClipFilesPoseBonesAndAreValidated) {
    ContentLibrary content(dir.Path());
    Write("clips/aim.json", R"({"clip": "Aim", "length": 0.8, "loop": true,
        "events": [{"time": 0.3, "operation": "OnShot"}],
        "bones": {"Hips/Spine/ArmR": {"rotation": [[0, [0, 0, 0]], [0.4, [-80, 0, 0]]]},
                  "Hips": {"position": [[0, [0, 1, 0]]]}}})");
    Write("animators/shooter.json", R"({"animator": "Shooter",
        "states": [{"name": "Aim", "clip": "clips/aim.json", "events": [{"time": 0.7, "operation": "OnShot"}]}]})");
    auto controller = content.Load<AnimatorController>("animators/shooter.json");
    const AnimatorState& aim = controller->States().at(0);
    EXPECT_FLOAT_EQ(aim.clip.length, 0.8f);
    EXPECT_TRUE(aim.clip.loop);
    EXPECT_EQ(aim.clip.events.size(), 2u) << "the clip's event and the state's own";
    ASSERT_EQ(controller->BonePaths().size(), 2u);
    // Picks the arm curve by its path, so the test does not depend on the order in which the two
    // bones are stored.
    const BoneCurve& arm = aim.clip.bones.at(0).path == "Hips" ? aim.clip.bones.at(1) : aim.clip.bones.at(0);
    ASSERT_EQ(arm.rotations.size(), 2u);
    // Compares by the angle between the rotations, with a small tolerance, because the value has
    // been through a conversion from Euler angles.
    EXPECT_NEAR(Angles::Between(arm.rotations[1].value, Angles::FromEuler({-80.0f, 0.0f, 0.0f})), 0.0f, 0.01f);

    // Each file breaks one rule: a key at time 2 in a clip of length 1, a rotation with two
    // numbers instead of three, a missing length, and a key the format does not know.
    struct Case {
        const char* file;
        const char* text;
        const char* mention;
    } cases[] = {
        {"clips/late-key.json", R"({"clip": "C", "length": 1, "loop": false, "bones": {"Hips": {"rotation": [[2, [0, 0, 0]]]}}})",
         "outside the clip"},
        {"clips/bad-key.json", R"({"clip": "C", "length": 1, "loop": false, "bones": {"Hips": {"rotation": [[0, [0, 0]]]}}})",
         "[x, y, z]"},
        {"clips/no-length.json", R"({"clip": "C", "loop": true})", "length"},
        {"clips/extra.json", R"({"clip": "C", "length": 1, "loop": true, "curves": {}})", "curves"},
    };
    for (const Case& c : cases) {
        Write(c.file, c.text);
        try {
            content.Load<AnimationClip>(c.file);
            ADD_FAILURE() << c.file << " was accepted";
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(c.file), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.mention), std::string::npos) << e.what();
        }
    }
    // The clip already settles length and looping, so a state that names a clip and also gives its
    // own is refused.
    Write("animators/both.json", R"({"animator": "B", "states": [{"name": "Aim", "clip": "clips/aim.json", "length": 2, "loop": true}]})");
    EXPECT_THROW(content.Load<AnimatorController>("animators/both.json"), ContentError);
}

// A clip far shorter than a frame, or one that asks for more events than a clip carries, is
// refused with the file, the field and the bound, whether it is a clip file or a state's own
// timeline; the bounds themselves are accepted.
TEST_F(EngineContentTest, ClipLengthsAndEventCountsOutsideTheirBoundsAreRefusedWithTheBound) {
    ContentLibrary content(dir.Path());
    std::string manyEvents;
    // The bound is inclusive, so the loop makes MaxEvents + 1 = 65 events, one more than allowed.
    // The comma goes before every entry but the first to keep the list valid JSON.
    for (std::size_t i = 0; i <= AnimationClip::MaxEvents; ++i) {
        manyEvents += std::string(i == 0 ? "" : ", ") + R"({"time": 0.5, "operation": "OnShot"})";
    }
    // Owning strings are needed here because the long event list is joined into the text at run
    // time.
    struct Case {
        std::string file;
        std::string text;
        std::string mention;  // empty: accepted
    } cases[] = {
        {"clips/tiny.json", R"({"clip": "C", "length": 1e-30, "loop": true, "events": [{"time": 0, "operation": "OnShot"}]})",
         "clips/tiny.json: \"length\" is 1e-30 s; a clip lasts from 0.01 to 3600 s"},
        {"clips/shortest.json", R"({"clip": "C", "length": 0.01, "loop": true})", ""},
        {"clips/endless.json", R"({"clip": "C", "length": 1e9, "loop": false})", "a clip lasts from 0.01 to 3600 s"},
        {"clips/chatty.json", R"({"clip": "C", "length": 1, "loop": true, "events": [)" + manyEvents + "]}",
         "clips/chatty.json: \"events\" holds 65 events; a clip carries at most 64"},
        {"animators/tiny.json", R"({"animator": "T", "states": [{"name": "S", "length": 1e-30, "loop": true}]})",
         "animators/tiny.json: states[0], field 'length': is 1e-30 s; a clip lasts from 0.01 to 3600 s"},
        {"animators/chatty.json", R"({"animator": "T", "states": [{"name": "S", "length": 1, "loop": true, "events": [)" +
                                      manyEvents + "]}]}",
         "field 'events': holds 65 events"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Write(c.file, c.text);
        try {
            if (c.file.starts_with("clips/")) content.Load<AnimationClip>(c.file);
            else content.Load<AnimatorController>(c.file);
            // Reached when the load succeeded, which is right just for a case without a mention,
            // such as the clip of exactly 0.01 s.
            EXPECT_TRUE(c.mention.empty()) << c.file << " was accepted";
        } catch (const ContentError& e) {
            // An empty mention is found in any string, so the search below would pass for a case
            // that should have loaded; this check is the one that catches it.
            EXPECT_FALSE(c.mention.empty()) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.mention), std::string::npos) << e.what();
        }
    }
}

TEST_F(EngineContentTest, LayerTableIsValidated) {
    ContentLibrary content(dir.Path());
    // The tables try layer 0, an index above 31, a key that is not a number, one name for two
    // layers, and a file without the "layers" key.
    const char* bad[] = {R"({"layers": {"0": "Floor"}})", R"({"layers": {"40": "Far"}})", R"({"layers": {"x": "Odd"}})",
                         R"({"layers": {"8": "Twice", "9": "Twice"}})", R"({"names": {}})"};
    for (const char* text : bad) {
        Write("layers-bad.json", text);
        EXPECT_THROW(EngineContent::LoadLayers(content, "layers-bad.json"), ContentError) << text;
    }
}

}  // namespace

namespace {

TEST_F(EngineContentTest, BuildListIsReadInIndexOrderAndValidated) {
    // Both scene files have to exist before the list is read, because an entry whose file is
    // missing is refused, as the scenes/gone.json case shows.
    Write("scenes/a.json", R"({"scene": "A", "objects": []})");
    Write("scenes/b.json", R"({"scene": "B", "objects": []})");
    Write("build.json", R"({"scenes": [{"name": "A", "file": "scenes/a.json"}, {"name": "B", "file": "scenes/b.json"}]})");
    engine::ContentLibrary content(dir.Path());
    const auto entries = engine::EngineContent::LoadBuildList(content, "build.json");
    // Ends the test on a wrong count before the entries are indexed. The order matters as well as
    // the content: an entry's place in the list is its scene index.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "A");
    EXPECT_EQ(entries[0].file, "scenes/a.json");
    EXPECT_EQ(entries[1].name, "B");

    // Apart from the missing name and the empty list, the entries look complete, so the fault lies
    // in an extra key, a repeated name or the file path. The last path climbs out of the content
    // folder.
    struct Case {
        const char* text;
        const char* says;
    } cases[] = {
        {R"({"scenes": []})", "needs a \"scenes\" list"},
        {R"({"scenes": [{"name": "A", "file": "scenes/a.json"}], "extra": 1})", "unknown key \"extra\""},
        {R"({"scenes": [{"file": "scenes/a.json"}]})", "scene 0 needs a \"name\""},
        {R"({"scenes": [{"name": "A", "file": "scenes/a.json"}, {"name": "A", "file": "scenes/b.json"}]})", "'A' is used twice"},
        {R"({"scenes": [{"name": "A", "file": "scenes/gone.json"}]})", "no scene file 'scenes/gone.json'"},
        {R"({"scenes": [{"name": "A", "file": "../outside.json"}]})", "outside.json"},
    };
    for (const Case& c : cases) {
        // Overwrites the list that the same library has already read successfully, so the expected
        // refusals also require the file to be read afresh.
        Write("build.json", c.text);
        try {
            engine::EngineContent::LoadBuildList(content, "build.json");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const engine::ContentError& error) {
            const std::string what = error.what();
            EXPECT_NE(what.find("build.json"), std::string::npos) << what;
            EXPECT_NE(what.find(c.says), std::string::npos) << what;
        }
    }
}

}  // namespace
