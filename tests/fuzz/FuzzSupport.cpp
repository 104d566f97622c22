/*
 * Prepares the files on disk that the fuzz harnesses read. The first call to FuzzContent::Root
 * registers the engine and game types and builds a content folder inside a scratch directory;
 * later calls reuse it. WriteInput then places the fuzzed bytes at one fixed path in that folder,
 * where they can refer to the real content around them.
 */
#include "FuzzSupport.h"

#include <fstream>
#include <iterator>
#include <memory>

#include "engine/content/EngineContent.h"
#include "engine/render/Png.h"
#include "engine/storage/ScopedDataDirectory.h"
#include "game/composition/GameTypes.h"

#ifndef LONGSHOT_TEST_SOURCE_DIR
#error "LONGSHOT_TEST_SOURCE_DIR must name the tests folder"
#endif

namespace fuzz {

// Created on first use and kept until the program ends, so the returned reference stays valid
// between inputs.
const std::filesystem::path& ScratchFolder() {
    static const engine::ScopedDataDirectory scratch;
    return scratch.Path();
}

// Creates missing parent folders first, since opening a stream does not. An existing file is
// truncated, so a short input leaves no tail of a longer one.
void WriteBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Binary mode keeps the bytes unchanged; a file that cannot be opened reads as an empty string.
std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

namespace {

std::filesystem::path MakeContent() {
    engine::EngineContent::RegisterAll();
    game::RegisterGameTypes();
    const std::filesystem::path root = ScratchFolder() / "content";
    std::filesystem::create_directories(root);
    // The shipped content (templates, animators, clips, sprites, meshes), then the game's own
    // test content over it: scenes with every context, templates, configs, a sound.
    const auto everything = std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing;
    std::filesystem::copy(std::filesystem::path(LONGSHOT_TEST_SOURCE_DIR) / "../content", root, everything);
    std::filesystem::copy(std::filesystem::path(LONGSHOT_TEST_SOURCE_DIR) / "game/integration/content", root, everything);
    // One more of each engine kind, at names the seeds use.
    const std::uint8_t pixels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    // Two by two pixels of four bytes each use up the 16 bytes of the array. This and the files
    // below are written after both copies, which would otherwise overwrite those of the same name.
    engine::Png::Write(root / "sprites/aim.png", 2, 2, pixels);
    const auto text = [&](const char* path, std::string_view body) {
        WriteBytes(root / path, std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()));
    };
    text("animators/agent.json", R"({"animator": "Agent",
        "parameters": [{"name": "Offset", "type": "Float", "default": 0.25}, {"name": "Alert", "type": "Trigger"}],
        "states": [{"name": "Idle", "length": 2.0, "loop": true, "cycleOffsetParameter": "Offset"},
                   {"name": "Shoot", "length": 1.0, "loop": true, "events": [{"time": 0.4, "operation": "OnShot"}]}],
        "transitions": [{"from": "Idle", "to": "Shoot", "trigger": "Alert", "duration": 0.2}]})");
    // The shipped game's layer table, which the shipped templates name.
    text("layers.json", R"({"layers": {"8": "Building", "9": "ExplosionDetection", "10": "Player",
        "11": "EnemyBullet", "12": "Ragdoll", "13": "Debris"}})");
    // The box template below refers to this material by its path, so the two must change together.
    text("materials/red.json", R"({"asset": "Material", "fields": {"color": "#FF0000"}})");
    text("templates/box.json", R"({"template": {"name": "Box", "components": [
        {"type": "MeshRenderer", "fields": {"primitive": "Box", "material": "materials/red.json"}},
        {"type": "BoxCollider", "fields": {"size": [1, 1, 1]}}, {"type": "Rigidbody"}]}})");
    return root;
}

}  // namespace

const std::filesystem::path& FuzzContent::Root() {
    static const std::filesystem::path root = MakeContent();
    return root;
}

// Each input replaces the one before it, so a harness must finish reading before the next write.
void FuzzContent::WriteInput(std::span<const std::uint8_t> input) { WriteBytes(Root() / InputPath, input); }

}  // namespace fuzz
