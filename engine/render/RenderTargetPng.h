#pragma once

// Screen captures: a RenderTarget's pixels (after the renderer read them back) as PNG.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace engine {

class RenderTarget;

/// The PNG bytes of `target`'s pixel buffer, top row first in the file as PNG expects.
std::vector<std::uint8_t> EncodePng(const RenderTarget& target);

/// Writes `target`'s pixel buffer to `path` as PNG. Throws std::runtime_error naming the
/// path when the file cannot be written.
void WritePng(const std::filesystem::path& path, const RenderTarget& target);

}  // namespace engine
