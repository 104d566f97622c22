/*
 * Reads a file in binary mode, in 64 KB blocks, into one string.
 */
#include "engine/core/FileBytes.h"

#include <cerrno>
#include <cstdio>

namespace engine {

std::optional<std::string> FileBytes::Read(const std::filesystem::path& path, int& error) {
    error = 0;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = errno;
        return std::nullopt;
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, file);
        bytes.append(buffer, n);
        // A short block means end of file or a read error; ferror below tells them apart, and a
        // failed read discards the bytes gathered so far.
        if (n < sizeof buffer) break;
    }
    const bool failed = std::ferror(file) != 0;
    if (failed) error = errno != 0 ? errno : EIO;
    std::fclose(file);
    if (failed) return std::nullopt;
    return bytes;
}

}  // namespace engine
