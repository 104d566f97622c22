/*
 * Drives the content loaders with deliberately faulty or extreme files and checks the text of the
 * refusal, so that an author can find the mistake from the message alone. The fixture owns a
 * temporary folder and a content library rooted in it; a test writes files there, loads through
 * the library, and passes the load to a helper that turns the thrown content error into a string
 * to search. Most tests are tables of cases that reuse the same file names, so the library's cache
 * has to be cleared before the next case is written and loaded. A second part builds PNG bytes by
 * hand, patching header fields and checksum, to reach size limits without large pictures. Layer
 * names live behind static calls, which is why the fixture resets them before a test starts.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/animation/AnimatorController.h"
#include "engine/content/EngineContent.h"
#include "engine/core/Template.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/render/Material.h"
#include "engine/render/Png.h"
#include "engine/render/Texture.h"
#include "engine/scene/ContentLibrary.h"
#include "engine/storage/ScopedDataDirectory.h"
#include "engine/ui/Sprite.h"

using namespace engine;

namespace {

/// A content folder the test writes file by file, with every engine type registered.
class ContentErrorTest : public ::testing::Test {
protected:
    // Registration comes before any load, since scenes name their components by type string. The
    // layer names are reset because they are process-wide and would otherwise carry over from an
    // earlier test.
    void SetUp() override {
        EngineContent::RegisterAll();
        PhysicsLayers::Reset();
    }

    // Creates the parent folders first, because opening a stream does not create them. An existing
    // file is replaced. Binary mode keeps the bytes as given, and the temporary stream closes at
    // the end of its statement, so the file is complete before a load reads it.
    void Write(const std::string& path, const std::string& text) {
        std::filesystem::create_directories((dir.Path() / path).parent_path());
        std::ofstream(dir.Path() / path, std::ios::binary) << text;
    }

    /// The message of the content error `load` throws; a failure when it throws anything else
    /// (or nothing).
    static std::string ErrorOf(const std::function<void()>& load) {
        // Handlers are tried in order, so the content error is picked out before the general
        // handler can take it.
        try {
            load();
        } catch (const ContentError& e) {
            return e.what();
        } catch (const std::exception& e) {
            // Records a failure without stopping the test. The empty string returned then fails
            // the caller's searches too, and a table loop still goes on to its next case.
            ADD_FAILURE() << "not a content error: " << e.what();
            return {};
        }
        ADD_FAILURE() << "accepted";
        return {};
    }

    /// `depth` objects each the only child of the one before, the innermost named "Deepest".
    static std::string NestedObjects(int depth) {
        // Built with loops, so the generator itself uses no deep recursion. The loops run depth -
        // 1 times because the innermost object has no children list: depth 3 gives N1 holding N2
        // holding Deepest. An object with children costs two levels of JSON nesting, one for its
        // braces and one for its list.
        std::string text;
        for (int i = 1; i < depth; ++i) text += R"({"name": "N)" + std::to_string(i) + R"(", "children": [)";
        text += R"({"name": "Deepest"})";
        for (int i = 1; i < depth; ++i) text += "]}";
        return text;
    }

    /// Lists nested `depth` deep.
    static std::string NestedLists(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

    // Declared before the library because members are initialised in declaration order and the
    // library takes its root from this folder. Destruction runs the other way, so the library goes
    // before the folder does.
    ScopedDataDirectory dir;
    ContentLibrary content{dir.Path()};
};

// Whatever fails underneath, the author gets our content error, with the file and, where
// there is one, the object, the component and the field; a nested asset's error also names
// the file and field that wanted it.
TEST_F(ContentErrorTest, EveryLoadErrorNamesTheFileObjectComponentAndField) {
    // The last path component is 5,004 characters long, far above the 255 bytes common file
    // systems allow for a name, so the failure comes from the operating system and not from a
    // missing file.
    const std::string longName = "sprites/" + std::string(5000, 'a') + ".png";
    // The files are written first, then the load runs, and its message must contain every string
    // in the mentions. One message can be checked for both the outer file and the nested asset
    // this way.
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        std::function<void(ContentLibrary&)> load;
        std::vector<std::string> mentions;
    };
    auto scene = [](ContentLibrary& c) { (void)c.LoadScene("scenes/s.json"); };
    auto animator = [](ContentLibrary& c) { (void)c.Load<AnimatorController>("animators/a.json"); };
    // A fragment shared by the two transition cases. It ends with a comma, so another key must
    // follow it. State Idle and trigger T are declared here so that the transition's target and
    // trigger resolve and the wrongly typed flag is the one fault left to report.
    const std::string states = R"("states": [{"name": "Idle", "length": 1, "loop": true}],)"
                               R"("parameters": [{"name": "T", "type": "Trigger"}],)";
    // The numbers are picked to fail at different stages. 1e999 is above the largest double, about
    // 1.8e308, so the JSON itself is refused and no object can be named. 1e300 is a valid double
    // but above the largest float, about 3.4e38, so the message can name the field. 4294967304 is
    // 2^32 + 8 and would turn into the valid layer 8 if it were cut to 32 bits before the range
    // check. Indexes in messages count from zero, hence element 1 for the middle of [0, -1e300,
    // 0].
    const Case cases[] = {
        {"a number no double holds",
         {{"scenes/s.json", R"({"scene": "S", "objects": [{"name": "Cam", "components": [
             {"type": "Camera", "fields": {"fieldOfView": 1e999}}]}]})"}},
         scene,
         {"scenes/s.json", "not valid JSON", "1e999"}},
        {"a number no double holds, in a nested asset",
         {{"scenes/s.json", R"({"scene": "S", "objects": [{"name": "Agent", "components": [
             {"type": "Animator", "fields": {"controller": "animators/a.json"}}]}]})"},
          {"animators/a.json", R"({"animator": "A", "states": [{"name": "Idle", "length": 1e999, "loop": true}]})"}},
         scene,
         {"scenes/s.json", "object 'Agent'", "component 'Animator'", "field 'controller'", "cannot load 'animators/a.json'",
          "animators/a.json: not valid JSON", "1e999"}},
        {"a number too large for a float field",
         {{"scenes/s.json", R"({"scene": "S", "objects": [{"name": "Cam", "components": [
             {"type": "Camera", "fields": {"fieldOfView": 1e300}}]}]})"}},
         scene,
         {"scenes/s.json", "object 'Cam'", "component 'Camera'", "field 'fieldOfView'", "out of range"}},
        {"a number too large for a vector",
         {{"scenes/s.json", R"({"scene": "S", "objects": [{"name": "Far", "position": [0, -1e300, 0]}]})"}},
         scene,
         {"scenes/s.json", "object 'Far'", "field 'position'", "element 1 is out of range"}},
        {"a layer number beyond any int",
         {{"scenes/s.json", R"({"scene": "S", "objects": [{"name": "Odd", "layer": 4294967304}]})"}},
         scene,
         {"scenes/s.json", "object 'Odd'", "field 'layer'", "layer 4294967304 is outside 0..31"}},
        {"anyState that is not a boolean",
         {{"animators/a.json", R"({"animator": "A", )" + states +
                                   R"("transitions": [{"anyState": 1, "to": "Idle", "trigger": "T"}]})"}},
         animator,
         {"animators/a.json", "transitions[0]", "field 'anyState'", "expected true or false, found a whole number"}},
        {"canTransitionToSelf that is not a boolean",
         {{"animators/a.json", R"({"animator": "A", )" + states +
                                   R"("transitions": [{"anyState": true, "to": "Idle", "trigger": "T",
                                       "canTransitionToSelf": "yes"}]})"}},
         animator,
         {"animators/a.json", "transitions[0]", "field 'canTransitionToSelf'", "expected true or false, found a string"}},
        {"an event time that is not a number",
         {{"animators/a.json", R"({"animator": "A", "states": [{"name": "Idle", "length": 1, "loop": true,
                                    "events": [{"time": "soon", "operation": "OnShot"}]}]})"}},
         animator,
         {"animators/a.json", "states[0].events[0]", "field 'time'", "expected a number"}},
        {"a clip that cannot be loaded, named by an animator",
         {{"animators/a.json", R"({"animator": "A", "states": [{"name": "Idle", "clip": "clips/missing.json"}]})"}},
         animator,
         {"animators/a.json", "states[0]", "field 'clip'", "cannot load 'clips/missing.json'",
          "clips/missing.json: the file does not exist"}},
        {"a clip key too large for a float",
         {{"animators/a.json", R"({"animator": "A", "states": [{"name": "Idle", "clip": "clips/c.json"}]})"},
          {"clips/c.json", R"({"clip": "C", "length": 1, "loop": true,
                               "bones": {"Hips": {"position": [[0, [0, 1e300, 0]]]}}})"}},
         animator,
         {"animators/a.json", "field 'clip'", "cannot load 'clips/c.json'", "bone 'Hips' position", "out of range"}},
        {"a looping clip far shorter than a frame, named by an animator",
         {{"animators/a.json", R"({"animator": "A", "states": [{"name": "Idle", "clip": "clips/c.json"}]})"},
          {"clips/c.json", R"({"clip": "C", "length": 1e-30, "loop": true, "events": [{"time": 0, "operation": "OnShot"}]})"}},
         animator,
         {"animators/a.json", "field 'clip'", "cannot load 'clips/c.json'", "\"length\" is 1e-30 s", "from 0.01 to 3600 s"}},
        {"a particle count that asks for more particles than a burst may hold",
         {{"scenes/s.json", R"({"scene": "S", "objects": [{"name": "Smoke", "components": [
             {"type": "ParticleBurst", "fields": {"count": 2000000000}}]}]})"}},
         scene,
         {"scenes/s.json", "object 'Smoke'", "component 'ParticleBurst'", "field 'count'",
          "the value 2e+09 is outside its bound, 0 to 10000"}},
        {"a particle rate beyond its bound",
         {{"scenes/s.json", R"({"scene": "S", "objects": [{"name": "Smoke", "components": [
             {"type": "ParticleBurst", "fields": {"emissionRate": 1e30}}]}]})"}},
         scene,
         {"scenes/s.json", "object 'Smoke'", "field 'emissionRate'", "outside its bound, 0 to 10000"}},
        {"an animator list that is not a list",
         {{"animators/a.json", R"({"animator": "A", "states": {"name": "Idle"}})"}},
         animator,
         {"animators/a.json", "field 'states'", "expected a list"}},
        {"an asset path longer than the file system allows",
         {{"scenes/s.json", R"({"scene": "S", "objects": [{"name": "Aim", "components": [{"type": "UiRect"},
             {"type": "Image", "fields": {"sprite": ")" + longName + R"("}}]}]})"}},
         scene,
         {"scenes/s.json", "object 'Aim'", "component 'Image'", "field 'sprite'", "cannot load 'sprites/aaaa",
          "File name too long"}},
        {"a template path longer than the file system allows",
         {{"scenes/s.json", R"({"scene": "S", "objects": [{"name": "Enemy", "instance": "templates/)" +
                                std::string(5000, 'e') + R"(.json"}]})"}},
         scene,
         {"scenes/s.json", "object 'Enemy'", "cannot load 'templates/eeee", "File name too long"}},
        {"a PNG that is not one, in a nested asset",
         {{"scenes/s.json", R"({"scene": "S", "objects": [{"name": "Aim", "components": [{"type": "UiRect"},
             {"type": "Image", "fields": {"sprite": "sprites/fake.png"}}]}]})"},
          {"sprites/fake.png", "not a picture"}},
         scene,
         {"scenes/s.json", "object 'Aim'", "field 'sprite'", "cannot load 'sprites/fake.png'", "not a PNG"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share paths such as animators/a.json and clips/c.json, so an asset cached by
        // an earlier case could otherwise be returned in place of the new text.
        content.ClearCache();
        // Clearing the cache leaves the folder alone, so files of earlier cases stay on disk. A
        // case that depends on a file being absent needs a name no case writes, as
        // clips/missing.json is.
        for (const auto& [path, text] : c.files) Write(path, text);
        const std::string message = ErrorOf([&] { c.load(content); });
        for (const std::string& mention : c.mentions) {
            // A non-fatal check, so one run reports every missing mention. The printed message is
            // cut to 400 characters because some of them may quote a path of 5,000.
            EXPECT_NE(message.find(mention), std::string::npos) << "no \"" << mention << "\" in: " << message.substr(0, 400);
        }
    }
}

// Hostile nesting is refused with a content error before any recursive walk can run out of
// stack (each of these crashed the process before).
TEST_F(ContentErrorTest, NestingBeyondTheLimitsIsRefusedBeforeItCanOverflow) {
    // Makes 30,000 characters of brackets, used under both an animator key and a layer entry to
    // show that the limit holds for either kind of file.
    const std::string deepLists = NestedLists(15000);
    struct Case {
        const char* what;
        std::string file;
        std::string text;
        std::function<void(ContentLibrary&)> load;
        std::vector<std::string> mentions;
    };
    // Two separate limits are in play: 200 levels of JSON and 64 levels of objects. The case with
    // MaxObjectDepth + 1 = 65 objects reaches 2 + 64 * 2 + 1 = 131 JSON levels, below 200, so the
    // object limit is what refuses it and the message can give an object path. The last case puts
    // 500 brackets and an escaped quote inside a string; the expected complaint about an unknown
    // key shows that loading got past the nesting check.
    const Case cases[] = {
        {"children 15,000 deep", "scenes/s.json", R"({"scene": "S", "objects": [)" + NestedObjects(15000) + "]}",
         [](ContentLibrary& c) { (void)c.LoadScene("scenes/s.json"); },
         {"scenes/s.json", "line 1", "nested more than 200 deep"}},
        {"children beyond the object limit", "scenes/s.json",
         R"({"scene": "S", "objects": [)" + NestedObjects(ContentLibrary::MaxObjectDepth + 1) + "]}",
         [](ContentLibrary& c) { (void)c.LoadScene("scenes/s.json"); },
         {"scenes/s.json", "object 'N1/N2/N3", "/Deepest'", "objects are nested more than 64 deep"}},
        {"lists deep inside an animator", "animators/a.json",
         R"({"animator": "A", "parameters": )" + deepLists + "}",
         [](ContentLibrary& c) { (void)c.Load<AnimatorController>("animators/a.json"); },
         {"animators/a.json", "nested more than 200 deep"}},
        {"dictionaries deep inside a config asset", "materials/m.json",
         R"({"asset": "Material", "fields": {"color": )" + std::string(300, '{') + std::string(300, '}') + "}}",
         [](ContentLibrary& c) { (void)c.Load<Material>("materials/m.json"); },
         {"materials/m.json", "nested more than 200 deep"}},
        {"lists deep inside the layer table", "layers.json", R"({"layers": {"8": )" + deepLists + "}}",
         [](ContentLibrary& c) { EngineContent::LoadLayers(c, "layers.json"); },
         {"layers.json", "nested more than 200 deep"}},
        {"brackets inside strings do not count", "scenes/s.json",
         R"({"scene": "S", "objects": [{"name": "N", "tag": ")" + std::string(500, '[') + R"(\"{", "oops": 1}]})",
         [](ContentLibrary& c) { (void)c.LoadScene("scenes/s.json"); },
         {"scenes/s.json", "object 'N'", "unknown key \"oops\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        content.ClearCache();
        Write(c.file, c.text);
        const std::string message = ErrorOf([&] { c.load(content); });
        for (const std::string& mention : c.mentions) {
            EXPECT_NE(message.find(mention), std::string::npos) << "no \"" << mention << "\" in: " << message.substr(0, 400);
        }
    }
}

// The counterpart of the refusals: exactly the permitted depth must load, which catches a limit
// that is off by one.
TEST_F(ContentErrorTest, NestingUpToTheLimitsLoads) {
    Write("scenes/s.json", R"({"scene": "S", "objects": [)" + NestedObjects(ContentLibrary::MaxObjectDepth) + "]}");
    const PreparedScene scene = content.LoadScene("scenes/s.json");
    int depth = 0;
    // Follows the first child down from the root. NestedObjects gives an object at most one child,
    // so the number of steps is the depth of the whole hierarchy.
    for (const SceneObject* o = scene.roots.at(0).get(); o != nullptr;
         o = o->Children().empty() ? nullptr : o->Children()[0].get()) {
        ++depth;
    }
    EXPECT_EQ(depth, ContentLibrary::MaxObjectDepth);

    // A chain of templates exactly as long as allowed: t1 instances t2 ... instances t16.
    for (int i = 1; i <= ContentLibrary::MaxFileNesting; ++i) {
        // The last file gets no child instance, which ends the chain; the others refer to the file
        // numbered one higher. Loading t1 therefore pulls in the rest.
        const std::string inner = i == ContentLibrary::MaxFileNesting
                                      ? ""
                                      : R"(, "children": [{"name": "C", "instance": "templates/t)" + std::to_string(i + 1) + R"(.json"}])";
        Write("templates/t" + std::to_string(i) + ".json", R"({"template": {"name": "T")" + inner + "}}");
    }
    EXPECT_NO_THROW((void)content.Load<Template>("templates/t1.json"));
}

// Covers two ways of nesting through templates: too many files opened inside one another, and too
// many objects once an instance is expanded.
TEST_F(ContentErrorTest, TemplatesNestedBeyondTheLimitsAreRefused) {
    // Files: t1 instances t2 instances ... t20.
    for (int i = 1; i <= 20; ++i) {
        // Twenty files are four more than the 16 allowed, and t20 ends the chain, so the refusal
        // comes from the limit and not from a missing file or a cycle.
        const std::string inner =
            i == 20 ? "" : R"(, "children": [{"name": "C", "instance": "templates/t)" + std::to_string(i + 1) + R"(.json"}])";
        Write("templates/t" + std::to_string(i) + ".json", R"({"template": {"name": "T")" + inner + "}}");
    }
    std::string message = ErrorOf([&] { (void)content.Load<Template>("templates/t1.json"); });
    // The error is reported from the file that was asked for, with the path of the instancing
    // object: root T, child C.
    EXPECT_NE(message.find("templates/t1.json: object 'T/C'"), std::string::npos) << message.substr(0, 300);
    EXPECT_NE(message.find("files are nested more than 16 deep"), std::string::npos) << message.substr(0, 300);

    // Objects: a 40-deep template instanced 30 deep makes a 69-deep hierarchy.
    content.ClearCache();
    Write("templates/tall.json", R"({"template": )" + NestedObjects(40) + "}");
    // Built from the inside out: Holder first, then wrapped by L29 down to L1, which ends up
    // outermost. Holder stands where the template's root goes, so the depth is 29 + 40 = 69.
    // Neither the scene's 30 objects nor the template's 40 would pass 64 alone, so the check has
    // to add them up.
    std::string scene = R"({"name": "Holder", "instance": "templates/tall.json"})";
    for (int i = 29; i >= 1; --i) scene = R"({"name": "L)" + std::to_string(i) + R"(", "children": [)" + scene + "]}";
    Write("scenes/s.json", R"({"scene": "S", "objects": [)" + scene + "]}");
    message = ErrorOf([&] { (void)content.LoadScene("scenes/s.json"); });
    // The object path is tested by its start and its end, so the long middle part need not be
    // spelled out.
    EXPECT_NE(message.find("object 'L1/L2"), std::string::npos) << message.substr(0, 300);
    EXPECT_NE(message.find("/Holder'"), std::string::npos) << message.substr(0, 300);
    EXPECT_NE(message.find("with the template's own objects, objects are nested more than 64 deep"), std::string::npos)
        << message.substr(0, 300);
}

// Loading a layer table is all or nothing: after a refusal the names from the last accepted table
// must still stand.
TEST_F(ContentErrorTest, ARefusedLayerTableChangesNoLayer) {
    Write("layers.json", R"({"layers": {"8": "Building", "9": "ExplosionDetection"}})");
    EngineContent::LoadLayers(content, "layers.json");
    // The tables fail through a repeated name, a key written "08", a number in place of a name,
    // and a name that layer 0 already holds. The first three also contain an acceptable entry,
    // Player or Ragdoll, so a loader that applied entries as it read them could leave one behind
    // and be caught below.
    const char* refused[] = {R"({"layers": {"10": "Player", "11": "Player"}})", R"({"layers": {"10": "Player", "08": "Odd"}})",
                             R"({"layers": {"12": "Ragdoll", "13": 5}})", R"({"layers": {"12": "Default"}})"};
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        Write("bad.json", text);
        EXPECT_THROW(EngineContent::LoadLayers(content, "bad.json"), ContentError);
        EXPECT_EQ(PhysicsLayers::IndexOf("Building"), 8);
        EXPECT_EQ(PhysicsLayers::IndexOf("ExplosionDetection"), 9);
        // -1 is the answer for a name that has no layer, so these lines prove that nothing from
        // the refused table was kept.
        EXPECT_EQ(PhysicsLayers::IndexOf("Player"), -1);
        EXPECT_EQ(PhysicsLayers::IndexOf("Ragdoll"), -1);
        EXPECT_EQ(PhysicsLayers::NameOf(0), "Default");
    }
}

// --- Images ------------------------------------------------------------------------------------

/// The CRC-32 of PNG chunks, computed bit by bit (the reference definition).
std::uint32_t ReferenceCrc(const std::uint8_t* data, std::size_t size) {
    // The register starts as all ones and is inverted at the end, as the PNG checksum requires.
    // Keeping this apart from the engine's own encoder gives the tests an independent value to
    // write into headers.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        for (int bit = 0; bit < 8; ++bit) {
            // Bits are taken lowest first, so the register shifts right and the polynomial is in
            // its reflected form. For a first data bit of 0 the low bits differ, and 0xFFFFFFFF
            // becomes 0x7FFFFFFF ^ 0xEDB88320 = 0x92477CDF.
            const bool mix = ((crc ^ (data[i] >> bit)) & 1u) != 0;
            crc >>= 1;
            if (mix) crc ^= 0xEDB88320u;
        }
    }
    return ~crc;
}

// Writes the highest byte first, the order PNG uses: 4096 becomes 00 00 10 00. The vector must
// already hold four bytes from the given position, since the indexing is unchecked and nothing is
// appended.
void PutBigEndian(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

/// A real 1 × 1 PNG whose header then declares `width` × `height`, with a matching checksum
/// (unless `breakChecksum`), as a hostile file would.
std::vector<std::uint8_t> DeclaringPng(std::uint32_t width, std::uint32_t height, bool breakChecksum = false) {
    const std::uint8_t pixel[] = {1, 2, 3, 255};
    std::vector<std::uint8_t> bytes = Png::Encode(1, 1, pixel);
    // A PNG starts with an 8-byte signature, then the header chunk's 4-byte length and 4-byte
    // type, which puts the width at 16 and the height at 20.
    PutBigEndian(bytes, 16, width);
    PutBigEndian(bytes, 20, height);
    // The checksum covers the chunk's type and its 13 data bytes, 17 bytes from offset 12, and
    // sits right behind them at 29. It must be computed after both sizes are in place. Flipping
    // its lowest bit is enough to make it wrong.
    PutBigEndian(bytes, 29, ReferenceCrc(bytes.data() + 12, 17) ^ (breakChecksum ? 1u : 0u));
    return bytes;
}

TEST_F(ContentErrorTest, ImagesBeyondTheLimitsAreRefusedBeforeDecoding) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    };
    // The header is valid and tiny, and zeros pad the file to one byte over the limit, so the byte
    // count is the reason to refuse it.
    std::vector<std::uint8_t> huge = DeclaringPng(1, 1);
    huge.resize(Texture::MaxPngBytes + 1, 0);
    // A small file whose next chunk claims 2 GB, complete or cut after its length and type.
    std::vector<std::uint8_t> claiming = DeclaringPng(2, 2);
    // Keeps the signature and the complete header chunk, 8 + 4 + 4 + 13 + 4 = 33 bytes, so the
    // next bytes appended are read as a new chunk.
    claiming.resize(33);
    for (const int b : {0x80, 0x00, 0x00, 0x00, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c}) claiming.push_back(static_cast<std::uint8_t>(b));  // length, "IDAT", data
    // 33 + 8 = 41 bytes, so the data ends exactly after the chunk's length and type with none of
    // its contents present.
    const std::vector<std::uint8_t> claimingHeaderOnly(claiming.begin(), claiming.begin() + 41);
    // The size cases separate the limits. 8193 × 1 breaks the side limit with few pixels, while
    // 8192 × 4096 keeps both sides within it and fails on its 33,554,432 pixels in total. With
    // both sides at the 32-bit maximum, a byte count of four per pixel would not fit in 64 bits.
    // The damaged header declares a harmless 16 × 16, leaving the checksum as its fault.
    const Case cases[] = {
        {"16384 × 16384", DeclaringPng(16384, 16384), "too large: it declares 16384 × 16384 pixels"},
        {"one side too long", DeclaringPng(Texture::MaxPngSide + 1, 1), "too large: it declares 8193 × 1 pixels"},
        {"too many pixels in all", DeclaringPng(8192, 4096), "too large: it declares 8192 × 4096 pixels"},
        {"the widest 32-bit size", DeclaringPng(0xFFFFFFFFu, 0xFFFFFFFFu), "too large"},
        {"a size of zero", DeclaringPng(0, 5), "it declares 0 × 5 pixels"},
        {"a damaged header", DeclaringPng(16, 16, true), "the header chunk fails its checksum"},
        {"a file beyond the byte limit", huge, "33554433 bytes, more than the 33554432 allowed"},
        {"a chunk claiming more than the file", claiming, "a chunk runs past the end of the file"},
        {"a chunk header at the very end", claimingHeaderOnly, "a chunk runs past the end of the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        content.ClearCache();
        std::filesystem::create_directories(dir.Path() / "sprites");
        {
            // The inner block closes the stream, and so flushes it, before the load opens the
            // file. Truncation matters because the 32 MB case is followed by files of a few dozen
            // bytes at the same path.
            std::ofstream out(dir.Path() / "sprites/p.png", std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
        }
        const std::string message = ErrorOf([&] { (void)content.Load<Sprite>("sprites/p.png"); });
        EXPECT_NE(message.find("sprites/p.png"), std::string::npos) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        // The same bytes must also be refused when decoded straight from memory, without the
        // library or a file in between.
        EXPECT_THROW((void)Texture::DecodePng(c.bytes, "in memory"), std::runtime_error);
    }
    // At the limits, the header passes and decoding decides (here: the data is for 1 × 1).
    const std::string atLimit = [] {
        // Either outcome gives a string: the error text, or "decoded" when nothing is thrown. The
        // test requires just that the 16,777,216 declared pixels are not called too large, and
        // leaves the decoder's verdict on the short data open.
        try {
            (void)Texture::DecodePng(DeclaringPng(4096, 4096), "in memory");
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
        return std::string("decoded");
    }();
    EXPECT_EQ(atLimit.find("too large"), std::string::npos) << atLimit;
}

}  // namespace
