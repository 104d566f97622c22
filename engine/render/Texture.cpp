/*
 * Builds RGBA8 pictures from blank sizes, raw pixels or PNG data, and reads and writes their
 * pixels. LoadPng checks the path and file size, reads the bytes and hands them to DecodePng,
 * which tests signature, header, chunk lengths and declared size in that order before stb_image
 * sees anything. Decoded rows are then copied bottom row first into a buffer sized by the
 * constructor. PixelOffset is the one place that turns coordinates into a buffer position, so
 * GetPixel and SetPixel share its bounds check.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <array>
#include <climits>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include <stb/stb_image.h>

#include "engine/core/FileBytes.h"

namespace engine {

namespace {

constexpr std::array<std::uint8_t, 8> PngSignature{137, 80, 78, 71, 13, 10, 26, 10};

std::string SizeText(int width, int height) { return std::to_string(width) + " × " + std::to_string(height); }

// PNG stores its integers most significant byte first, so the bytes are assembled by shifts and
// the result does not depend on the machine's byte order: 0, 0, 1, 0 gives 256. The caller must
// have checked that four bytes are readable at p.
std::uint32_t BigEndian32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
}

/// The CRC-32 that PNG chunks carry (ISO 3309, the polynomial reflected), over `bytes`.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const std::uint8_t byte : bytes) {
        crc ^= byte;
        // Works without a lookup table: 0u - (crc & 1u) is all ones when the low bit is set and
        // zero otherwise, so the polynomial is mixed in only for a set bit, without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

// Widens each side before multiplying, because the product may not fit an int: 30000 × 30000 × 4
// is 3,600,000,000. Both sides must already be positive, since a negative one would convert to a
// huge size.
std::size_t ByteCount(int width, int height) {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * Texture::BytesPerPixel;
}

// Lets a unique_ptr release the decoder's buffer with stb_image's own function, also when building
// the texture throws.
struct StbFree {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

}  // namespace

Texture::Texture(int width, int height) : _width(width), _height(height) {
    if (width < 1 || height < 1) {
        throw std::invalid_argument("a texture needs at least 1 × 1 pixels, not " + SizeText(width, height));
    }
    _pixels.assign(ByteCount(width, height), 0);
}

// --- Making textures ----------------------------------------------------------------------

Texture Texture::FromPixels(int width, int height, std::span<const std::uint8_t> rgba) {
    // The constructor rejects sizes below 1, so the length comparison that follows works with a
    // valid expected size.
    Texture texture(width, height);
    if (rgba.size() != texture._pixels.size()) {
        throw std::invalid_argument("a " + SizeText(width, height) + " texture needs " +
                                    std::to_string(texture._pixels.size()) + " bytes of RGBA, not " +
                                    std::to_string(rgba.size()));
    }
    std::copy(rgba.begin(), rgba.end(), texture._pixels.begin());
    return texture;
}

Texture Texture::LoadPng(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        throw std::runtime_error("cannot load PNG '" + path.string() + "': no such file");
    }
    const std::uintmax_t fileSize = std::filesystem::file_size(path, error);
    // If the size query fails, loading goes on: DecodePng applies the same limit to the bytes
    // actually read, which also covers a file that grew in between.
    if (!error && fileSize > MaxPngBytes) {
        throw std::runtime_error("cannot load PNG '" + path.string() + "': the file is " + std::to_string(fileSize) +
                                 " bytes, more than the " + std::to_string(MaxPngBytes) + " allowed");
    }
    int readError = 0;
    const std::optional<std::string> bytes = FileBytes::Read(path, readError);
    if (!bytes) {
        throw std::runtime_error("cannot load PNG '" + path.string() + "': the file cannot be read (" +
                                 std::generic_category().message(readError) + ")");
    }
    return DecodePng({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()}, path.string());
}

Texture Texture::DecodePng(std::span<const std::uint8_t> bytes, std::string_view sourceName) {
    const std::string name(sourceName);
    // The decoder reads other formats too; content promises PNG, so anything else is an error.
    if (bytes.size() < PngSignature.size() || !std::equal(PngSignature.begin(), PngSignature.end(), bytes.begin())) {
        throw std::runtime_error("cannot load PNG '" + name + "': not a PNG file");
    }
    if (bytes.size() > MaxPngBytes) {
        throw std::runtime_error("cannot load PNG '" + name + "': the file is " + std::to_string(bytes.size()) +
                                 " bytes, more than the " + std::to_string(MaxPngBytes) + " allowed");
    }
    // The size comes from the header chunk, which must come first: refused here, a huge
    // declared image never reaches the decoder's allocations.
    constexpr std::size_t HeaderEnd = 8 + 4 + 4 + 13 + 4;  // signature, length, "IHDR", its data, CRC
    // The length test comes first because the later reads reach up to byte 32. The header's data
    // must be exactly 13 bytes long, and its type sits at bytes 12 to 15.
    if (bytes.size() < HeaderEnd || BigEndian32(bytes.data() + 8) != 13 ||
        !std::equal(bytes.begin() + 12, bytes.begin() + 16, std::begin("IHDR"))) {
        throw std::runtime_error("cannot load PNG '" + name + "': corrupt image (no header chunk first)");
    }
    // The decoder does not check it; a size read from a damaged header would be a guess.
    if (Crc32(bytes.subspan(12, 4 + 13)) != BigEndian32(bytes.data() + 29)) {
        throw std::runtime_error("cannot load PNG '" + name + "': corrupt image (the header chunk fails its checksum)");
    }
    // Every chunk must lie inside the file: the decoder sizes its buffers by the lengths the
    // chunks claim, so a short file claiming gigabytes would otherwise take them.
    for (std::size_t at = 8; at < bytes.size();) {
        // A chunk is 4 bytes of length, 4 of type, the data and 4 of checksum, hence 12 plus
        // length. With fewer than 4 bytes left the length is not read, and the next test rejects
        // the file.
        const std::size_t length = bytes.size() - at >= 4 ? BigEndian32(bytes.data() + at) : 0;
        // The order matters: only once 12 bytes are known to remain can size - at - 12 be computed
        // without wrapping around.
        if (bytes.size() - at < 12 || length > bytes.size() - at - 12) {
            throw std::runtime_error("cannot load PNG '" + name + "': corrupt image (a chunk runs past the end of the file)");
        }
        const bool last = std::equal(bytes.begin() + static_cast<std::ptrdiff_t>(at + 4),
                                     bytes.begin() + static_cast<std::ptrdiff_t>(at + 8), std::begin("IEND"));
        // From the header chunk at 8 this moves to 8 + 12 + 13 = 33. Bytes after the IEND chunk
        // are not examined.
        at += 12 + length;
        if (last) break;
    }
    const std::uint32_t declaredWidth = BigEndian32(bytes.data() + 16);
    const std::uint32_t declaredHeight = BigEndian32(bytes.data() + 20);
    // Both limits are needed: 8192 × 8192 passes the side limit but has 67,108,864 pixels, over
    // the 16,777,216 allowed, while 8192 × 2048 just fits. The product is formed in 64 bits.
    if (declaredWidth < 1 || declaredHeight < 1 || declaredWidth > static_cast<std::uint32_t>(MaxPngSide) ||
        declaredHeight > static_cast<std::uint32_t>(MaxPngSide) ||
        std::int64_t{declaredWidth} * std::int64_t{declaredHeight} > MaxPngPixels) {
        throw std::runtime_error("cannot load PNG '" + name + "': too large: it declares " + std::to_string(declaredWidth) + " × " +
                                 std::to_string(declaredHeight) + " pixels; at most " + std::to_string(MaxPngSide) +
                                 " a side and " + std::to_string(MaxPngPixels) + " in all are allowed");
    }
    int width = 0;
    int height = 0;
    int channelsInFile = 0;
    // Asks for 4 channels whatever the file holds, so each decoded row is width × 4 bytes. The
    // cast to int cannot overflow because the buffer was limited to MaxPngBytes above.
    const std::unique_ptr<stbi_uc, StbFree> decoded(
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channelsInFile, 4));
    if (!decoded) {
        const char* reason = stbi_failure_reason();
        throw std::runtime_error("cannot load PNG '" + name + "': corrupt image (" +
                                 (reason != nullptr ? reason : "unknown decoder error") + ")");
    }
    // Rows are turned over here rather than with the decoder's global flip switch, which
    // would race with a scene being loaded on the background thread.
    Texture texture(width, height);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * BytesPerPixel;
    for (int y = 0; y < height; ++y) {
        // In an image 3 rows high, y = 0 takes file row 2 and y = 2 takes file row 0.
        const stbi_uc* fileRow = decoded.get() + static_cast<std::size_t>(height - 1 - y) * rowBytes;
        std::copy(fileRow, fileRow + rowBytes,
                  texture._pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * rowBytes));
    }
    return texture;
}

// --- Pixels -------------------------------------------------------------------------------

std::size_t Texture::PixelOffset(int x, int y) const {
    // Must come before the casts below, which would turn a negative coordinate into a huge offset.
    // In a texture 10 wide, pixel (3, 2) starts at (2 × 10 + 3) × 4 = 92.
    if (x < 0 || y < 0 || x >= _width || y >= _height) {
        throw std::out_of_range("pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is outside the " +
                                SizeText(_width, _height) + " texture");
    }
    return (static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) + static_cast<std::size_t>(x)) *
           BytesPerPixel;
}

Texture::Rgba8 Texture::GetPixel(int x, int y) const {
    const std::size_t at = PixelOffset(x, y);
    return {_pixels[at], _pixels[at + 1], _pixels[at + 2], _pixels[at + 3]};
}

void Texture::SetPixel(int x, int y, const Rgba8& rgba) {
    const std::size_t at = PixelOffset(x, y);
    std::copy(rgba.begin(), rgba.end(), _pixels.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace engine
