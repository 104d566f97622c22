/*
 * Checks that pictures survive the trip to PNG and back, with rows in the right order, and that
 * bad files, sizes and paths are reported clearly. In memory row 0 is the bottom row, while a PNG
 * file starts with the top one, so encoding and decoding must both flip the rows. Most checks
 * compare against a small picture whose pixel values follow from their coordinates. Tests that
 * touch the disk share a fixture that makes a temporary folder and removes it afterwards.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include "engine/render/Png.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/RenderTargetPng.h"
#include "engine/render/Texture.h"

using engine::Png;
using engine::Texture;
using Bytes = std::vector<std::uint8_t>;
using Rgba8 = Texture::Rgba8;

namespace {

// A 3 × 2 picture whose every pixel differs, so any swap of rows, columns or channels shows.
constexpr int Width = 3;
constexpr int Height = 2;
// Pixel (1, 1), for instance, is {11, 101, 202, 128}. The middle column is half transparent, so a
// lost or premultiplied alpha would show too.
Rgba8 Expected(int x, int y) {
    return {static_cast<std::uint8_t>(10 + x), static_cast<std::uint8_t>(100 + y), static_cast<std::uint8_t>(200 + x + y),
            static_cast<std::uint8_t>(x == 1 ? 128 : 255)};
}
Texture Picture() {
    Texture texture(Width, Height);
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) texture.SetPixel(x, y, Expected(x, y));
    }
    return texture;
}

void ExpectPicture(const Texture& texture) {
    // Stops this helper before it reads pixels outside a picture of the wrong size. A fatal
    // failure here leaves only the helper, not the test that called it.
    ASSERT_EQ(texture.Size(), engine::Vector2Int(Width, Height));
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) EXPECT_EQ(texture.GetPixel(x, y), Expected(x, y)) << "pixel " << x << ", " << y;
    }
}

class PngFileTest : public ::testing::Test {
protected:
    // The process id keeps test processes running side by side out of each other's folders.
    PngFileTest() : _dir(std::filesystem::temp_directory_path() / ("longshot-png-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(_dir);
    }
    ~PngFileTest() override { std::filesystem::remove_all(_dir); }

    std::filesystem::path WriteBytes(const std::string& name, const Bytes& bytes) {
        const std::filesystem::path path = _dir / name;
        // Binary mode keeps bytes that look like line ends from being translated. The stream is
        // flushed and closed when the function returns, so the file is complete before a test
        // opens it.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    std::filesystem::path _dir;
};

// --- Round trips ----------------------------------------------------------------------------

TEST(Png, EncodedPixelsDecodeToTheSamePicture) { ExpectPicture(Texture::DecodePng(Png::Encode(Picture()))); }

TEST(Png, FileKeepsTheTopRowFirstAsViewersExpect) {
    // Read back with the plain decoder, which keeps the file's row order: the first pixel
    // it gives must be our top-left one. A round trip alone would miss rows never turned.
    const Bytes encoded = Png::Encode(Picture());
    int width = 0;
    int height = 0;
    int channels = 0;
    // The decoder allocates the buffer, so its own free function is the deleter. The last
    // argument, 4, asks for four bytes per pixel whatever the file holds, which the offsets below
    // rely on.
    const std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> raw(
        stbi_load_from_memory(encoded.data(), static_cast<int>(encoded.size()), &width, &height, &channels, 4),
        &stbi_image_free);
    ASSERT_NE(raw, nullptr) << stbi_failure_reason();
    ASSERT_EQ(width, Width);
    ASSERT_EQ(height, Height);
    const Rgba8 firstInFile{raw.get()[0], raw.get()[1], raw.get()[2], raw.get()[3]};
    EXPECT_EQ(firstInFile, Expected(0, Height - 1)) << "the file's first row must be the picture's top row";
    // Skips one row of three pixels at four bytes each, so the last row starts at byte 12.
    const stbi_uc* lastRow = raw.get() + static_cast<std::size_t>(Height - 1) * Width * 4;
    EXPECT_EQ((Rgba8{lastRow[0], lastRow[1], lastRow[2], lastRow[3]}), Expected(0, 0))
        << "the bottom-left pixel must start the file's last row";
}

TEST_F(PngFileTest, WrittenFileLoadsBack) {
    const std::filesystem::path path = _dir / "picture.png";
    Png::Write(path, Picture());
    ExpectPicture(Texture::LoadPng(path));
}

TEST_F(PngFileTest, RenderTargetCaptureLoadsBackPixelForPixel) {
    engine::RenderTarget target(4, 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            // The largest values are 180 and 200, so nothing wraps in a byte and each pixel keeps
            // its own colour.
            target.SetPixel(x, y, {static_cast<std::uint8_t>(x * 60), static_cast<std::uint8_t>(y * 100), 7, 255});
        }
    }
    const std::filesystem::path path = _dir / "capture.png";
    engine::WritePng(path, target);
    const Texture loaded = Texture::LoadPng(path);
    // Must be fatal: the comparison below takes its length from the loaded picture alone and would
    // read past the end of a smaller target.
    ASSERT_EQ(loaded.Size(), target.Size());
    EXPECT_TRUE(std::equal(loaded.Pixels().begin(), loaded.Pixels().end(), target.Pixels().begin()));
    // Compares the encoded bytes too, so both encoding routes must give identical files for
    // identical pixels.
    EXPECT_EQ(engine::EncodePng(target), Png::Encode(loaded));
}

TEST(Png, FilesWithoutAlphaLoadOpaque) {
    // An RGB file (no alpha channel), written top row first: red on top, blue below.
    const std::uint8_t rgb[] = {255, 0, 0, 0, 0, 255};
    Bytes encoded;
    // Appends because the encoder may hand over its output in pieces. It captures nothing, so that
    // it converts to the plain function pointer the encoder takes, and the output vector travels
    // through the context pointer.
    const auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<Bytes*>(context);
        out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
    };
    // One pixel wide, two high, three channels, three bytes per row; a result of 0 means the
    // encoder failed.
    ASSERT_NE(stbi_write_png_to_func(append, &encoded, 1, 2, 3, rgb, 3), 0);
    const Texture texture = Texture::DecodePng(encoded);
    // Blue comes second in the file but is the bottom row, hence y = 0. The missing alpha is
    // filled in as 255.
    EXPECT_EQ(texture.GetPixel(0, 0), (Rgba8{0, 0, 255, 255}));
    EXPECT_EQ(texture.GetPixel(0, 1), (Rgba8{255, 0, 0, 255}));
}

// --- Errors ---------------------------------------------------------------------------------

TEST_F(PngFileTest, BadFilesFailNamingTheFile) {
    const Bytes good = Png::Encode(Picture());
    Bytes corrupt = good;
    // The first 16 bytes stay intact: the 8-byte signature plus the length and type of the first
    // chunk. The file therefore still passes as a PNG and fails later, as corrupt.
    std::fill(corrupt.begin() + 16, corrupt.end(), std::uint8_t{0xAB});  // header and image data garbled
    struct Case {
        const char* name;
        Bytes bytes;
        // False leaves the file unwritten, for the case of a path that does not exist.
        bool create;
        const char* reason;
    };
    // An empty file and plain text lack the PNG signature, while the truncated and garbled ones
    // have it, so they must give a different reason.
    const Case cases[] = {
        {"missing.png", {}, false, "no such file"},
        {"empty.png", {}, true, "not a PNG"},
        {"text.png", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, true, "not a PNG"},
        {"truncated.png", Bytes(good.begin(), good.begin() + 40), true, "corrupt"},
        {"garbled.png", corrupt, true, "corrupt"},
    };
    for (const Case& c : cases) {
        const std::filesystem::path path = c.create ? WriteBytes(c.name, c.bytes) : _dir / c.name;
        try {
            (void)Texture::LoadPng(path);
            ADD_FAILURE() << c.name << " loaded";
        } catch (const std::runtime_error& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(path.string()), std::string::npos) << message;
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        }
    }
}

TEST_F(PngFileTest, WriteFailuresNameThePath) {
    // Only the outer folder exists, so the write must fail and not create the missing one.
    const std::filesystem::path intoNowhere = _dir / "no-such-folder" / "shot.png";
    try {
        Png::Write(intoNowhere, Picture());
        ADD_FAILURE() << "wrote into a missing folder";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(intoNowhere.string()), std::string::npos) << error.what();
    }
    const std::filesystem::path path = _dir / "short.png";
    // The picture needs 3 · 2 · 4 = 24 bytes and gets 23.
    const Bytes tooShort(Width * Height * 4 - 1);
    try {
        Png::Write(path, Width, Height, tooShort);
        ADD_FAILURE() << "wrote a short buffer";
    } catch (const std::invalid_argument& error) {
        EXPECT_NE(std::string(error.what()).find(path.string()), std::string::npos) << error.what();
    }
    // Holds only if the size is checked before the file is opened.
    EXPECT_FALSE(std::filesystem::exists(path)) << "a rejected image leaves no file behind";
}

TEST(Png, RejectsImagesThatDoNotAddUp) {
    const Bytes four(4);
    EXPECT_THROW(Png::Encode(0, 1, {}), std::invalid_argument);
    EXPECT_THROW(Png::Encode(1, -1, four), std::invalid_argument);
    // Two pixels need 8 bytes, and 4 are given.
    EXPECT_THROW(Png::Encode(2, 1, four), std::invalid_argument);
    EXPECT_THROW(Texture::FromPixels(2, 1, four), std::invalid_argument);
    EXPECT_THROW(Texture(0, 3), std::invalid_argument);
}

TEST(Texture, FromPixelsKeepsTheBottomRowFirst) {
    const Bytes rgba{1, 2, 3, 4, 5, 6, 7, 8};  // bottom pixel, then top
    const Texture texture = Texture::FromPixels(1, 2, rgba);
    EXPECT_EQ(texture.GetPixel(0, 0), (Rgba8{1, 2, 3, 4}));
    EXPECT_EQ(texture.GetPixel(0, 1), (Rgba8{5, 6, 7, 8}));
    // One past the last column, then one past the last row; coordinates are checked and not
    // clamped.
    EXPECT_THROW(texture.GetPixel(1, 0), std::out_of_range);
    EXPECT_THROW(texture.GetPixel(0, 2), std::out_of_range);
}

}  // namespace
