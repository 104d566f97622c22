/*
 * Checks an RGBA image, turns its rows over and has stb compress it into memory, from where it is
 * returned or written to disk. The overloads, for raw pixels or a Texture, all end in EncodeNamed,
 * which does the checking and puts the caller's subject into its errors. Encoding finishes in
 * memory before a file is opened.
 */
#include "engine/render/Png.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <string>

#include <stb/stb_image_write.h>

#include "engine/render/Texture.h"

namespace engine {

namespace {

constexpr std::size_t BytesPerPixel = 4;

// `subject` names the image in messages: the file being written, or "a PNG image".
std::vector<std::uint8_t> EncodeNamed(int width, int height, std::span<const std::uint8_t> rgba,
                                      const std::string& subject) {
    // Must precede the casts below, where a negative size would turn into a huge unsigned one.
    if (width < 1 || height < 1) {
        throw std::invalid_argument("cannot encode " + subject + ": " + std::to_string(width) + " × " +
                                    std::to_string(height) + " is not an image size");
    }
    const std::size_t rowBytes = static_cast<std::size_t>(width) * BytesPerPixel;
    const std::size_t expected = rowBytes * static_cast<std::size_t>(height);
    // An exact match keeps the row copies within the buffer. A 2 × 3 image has rows of 8 bytes and
    // needs 24.
    if (rgba.size() != expected) {
        throw std::invalid_argument("cannot encode " + subject + ": a " + std::to_string(width) + " × " +
                                    std::to_string(height) + " image needs " + std::to_string(expected) +
                                    " bytes of RGBA, not " + std::to_string(rgba.size()));
    }
    // A turned-over copy instead of the encoder's global flip switch, which another thread
    // could be using; captures are rare, so the copy costs nothing that matters.
    std::vector<std::uint8_t> topFirst(expected);
    for (std::size_t row = 0; row < static_cast<std::size_t>(height); ++row) {
        // In an image 3 rows high, output row 0 reads from source row 2, row 1 from row 1 and row
        // 2 from row 0.
        const auto from = rgba.begin() + static_cast<std::ptrdiff_t>((static_cast<std::size_t>(height) - 1 - row) * rowBytes);
        std::copy(from, from + static_cast<std::ptrdiff_t>(rowBytes),
                  topFirst.begin() + static_cast<std::ptrdiff_t>(row * rowBytes));
    }
    std::vector<std::uint8_t> encoded;
    // The encoder takes a plain function pointer, so the lambda captures nothing and gets the
    // vector through `context`. It appends, so output arriving in several pieces would still join
    // up in order.
    const auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(context);
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        out->insert(out->end(), bytes, bytes + size);
    };
    // Rows are tightly packed, so the stride passed last equals the row's byte count.
    const int ok = stbi_write_png_to_func(append, &encoded, width, height, static_cast<int>(BytesPerPixel),
                                          topFirst.data(), static_cast<int>(rowBytes));
    if (ok == 0 || encoded.empty()) throw std::runtime_error("cannot encode " + subject + ": the PNG encoder failed");
    return encoded;
}

}  // namespace

// --- Encoding -----------------------------------------------------------------------------

std::vector<std::uint8_t> Png::Encode(int width, int height, std::span<const std::uint8_t> rgba) {
    return EncodeNamed(width, height, rgba, "a PNG image");
}

std::vector<std::uint8_t> Png::Encode(const Texture& texture) {
    return Encode(texture.Width(), texture.Height(), texture.Pixels());
}

// --- Files --------------------------------------------------------------------------------

void Png::Write(const std::filesystem::path& path, int width, int height, std::span<const std::uint8_t> rgba) {
    const std::string subject = "PNG '" + path.string() + "'";
    // Encoding comes before opening because `trunc` empties an existing file: a bad image throws
    // here and leaves the old file as it was.
    const std::vector<std::uint8_t> encoded = EncodeNamed(width, height, rgba, subject);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + subject + ": the file cannot be created");
    out.write(reinterpret_cast<const char*>(encoded.data()), static_cast<std::streamsize>(encoded.size()));
    // Closing flushes the buffered bytes, so a failure such as a full disk shows in the check
    // below. Left to the destructor, it would go unreported.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + subject + ": writing the file failed");
}

void Png::Write(const std::filesystem::path& path, const Texture& texture) {
    Write(path, texture.Width(), texture.Height(), texture.Pixels());
}

}  // namespace engine
