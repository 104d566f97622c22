#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace engine {

/// Reads whole files in one go: one open, a size and a read, where a stream copies byte by byte
/// through its buffer (which the web build pays for many times over at every level start).
class FileBytes {
public:
    /// The file's bytes, or nothing with the reason (an errno value) in `error`.
    static std::optional<std::string> Read(const std::filesystem::path& path, int& error);
};

}  // namespace engine
