#pragma once

// What the harnesses share: a scratch folder for the whole process, and a content folder of
// valid files (the game's integration content plus one asset of each engine kind) that a
// fuzzed file can name.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace fuzz {

/// A temporary folder that lives as long as the process; also the data directory.
const std::filesystem::path& ScratchFolder();

/// Writes `bytes` to `path`, replacing it.
void WriteBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
/// The bytes of `path` ("" when it cannot be read).
std::string ReadBytes(const std::filesystem::path& path);

/// The content folder of valid files, made once with every engine and game type registered.
/// The input of a content harness goes to InputPath inside it.
class FuzzContent {
public:
    /// The content path of the fuzzed file.
    static constexpr const char* InputPath = "fuzz/in.json";

    /// The folder, made (and the types registered) on first use.
    static const std::filesystem::path& Root();
    /// Puts `input` in place as InputPath.
    static void WriteInput(std::span<const std::uint8_t> input);
};

}  // namespace fuzz
