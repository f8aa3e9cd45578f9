/*
 * Checks decoding from a file and from memory, and the building of mip levels. Pictures are
 * encoded by stb_image_write as each test runs, then left whole or spoiled at chosen bytes. A
 * table drives the file cases: a row gives the bytes to write and the reason to expect, and a null
 * reason means that the load must succeed. The other tests compare decoded pixels, work out mip
 * averages by hand and feed in seeded random damage.
 */
#include "Assets/ImageLoader.h"
#include "unit/Assets/AssetTestFiles.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <stb_image_write.h>
#include <string>
#include <vector>

using namespace AssetTestFiles;

namespace
{
void Append(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

std::vector<uint8_t> Png(int width, int height, const std::vector<uint8_t>& rgba)
{
    std::vector<uint8_t> out;
    stbi_write_png_to_func(&Append, &out, width, height, 4, rgba.data(), width * 4);
    return out;
}

std::vector<uint8_t> Jpeg(int width, int height, const std::vector<uint8_t>& rgba)
{
    std::vector<uint8_t> out;
    // Quality 100 keeps the loss small enough for the tolerance of 3 used on decoded colours. The
    // alpha byte is not stored.
    stbi_write_jpg_to_func(&Append, &out, width, height, 4, rgba.data(), 100);
    return out;
}

// 3 x 2 pixels, all different.
const std::vector<uint8_t> SmallPixels = {
    255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120,
};

std::vector<uint8_t> Solid(int width, int height, uint8_t r, uint8_t g, uint8_t b)
{
    std::vector<uint8_t> pixels;
    for (int i = 0; i < width * height; ++i)
        pixels.insert(pixels.end(), {r, g, b, 255});
    return pixels;
}

// A good PNG whose header declares another size (stb_image reads no checksum).
std::vector<uint8_t> PngDeclaring(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> png = Png(3, 2, SmallPixels);
    for (int i = 0; i < 4; ++i)
    {
        // Width starts at byte 16, after the 8-byte signature and the header chunk's length and
        // type of 4 bytes each; height follows at 20. Both are big-endian: 20000 is 0x4E20 and
        // gives the bytes 0, 0, 0x4E, 0x20.
        png[16 + i] = static_cast<uint8_t>(width >> (24 - 8 * i));
        png[20 + i] = static_cast<uint8_t>(height >> (24 - 8 * i));
    }
    return png;
}

struct ImageCase
{
    const char* name;
    std::function<std::vector<uint8_t>()> bytes; // no bytes: no file
    const char* reason;                          // nullptr: decodes
};

// The two "larger than allowed" rows test separate limits: 20000 x 1 has few pixels but a long
// side, while 16384 x 16384 at 4 bytes a pixel is exactly 2^30 bytes, which stb_image still
// accepts, so the loader itself has to refuse it.
const ImageCase ImageCases[] = {
    {"good.png", [] { return Png(3, 2, SmallPixels); }, nullptr},
    {"good.jpg", [] { return Jpeg(8, 8, Solid(8, 8, 200, 100, 50)); }, nullptr},
    {"missing.png", nullptr, "cannot open the file"},
    {"empty.png", [] { return std::vector<uint8_t>(); }, "empty image"},
    {"text.png", [] { return Bytes("not an image at all"); }, "not a PNG or JPEG image"},
    {"truncated.png",
     []
     {
         std::vector<uint8_t> png = Png(3, 2, SmallPixels);
         png.resize(png.size() / 2);
         return png;
     },
     "PNG cut short"},
    // stb_image would take 2 GB for the chunk before finding the file has 50 bytes of it (found by
    // fuzzing).
    {"chunk-of-2-gb.png",
     []
     {
         std::vector<uint8_t> png = Png(3, 2, SmallPixels);
         // The header chunk takes bytes 8 to 32, so the length of the next chunk is at 33 to 36,
         // most significant byte first: 0x7FFFFFFF, or 2147483647 bytes.
         png[33] = 0x7F;
         png[34] = png[35] = png[36] = 0xFF;
         return png;
     },
     "PNG cut short (its IDAT chunk"},
    {"truncated.jpg",
     []
     {
         std::vector<uint8_t> jpeg = Jpeg(8, 8, Solid(8, 8, 1, 2, 3));
         jpeg.resize(40);
         return jpeg;
     },
     "JPEG cut short"},
    {"zero-width.png", [] { return PngDeclaring(0, 2); }, "not a PNG or JPEG image"},
    {"huge-side.png", [] { return PngDeclaring(20000, 1); }, "larger than allowed"},
    {"huge-area.png", [] { return PngDeclaring(16384, 16384); }, "larger than allowed"},
    // stb_image refuses more than 2^30 decoded bytes itself.
    {"huge-both.png", [] { return PngDeclaring(30000, 30000); }, "not a PNG or JPEG image"},
};

class ImageFileTest : public ::testing::TestWithParam<ImageCase>
{
};

TEST_P(ImageFileTest, DecodesOrGivesOneLine)
{
    const ImageCase& c = GetParam();
    const std::string path = TempPath(c.name);
    // A file left by an earlier run would give the missing.png row something to load.
    std::remove(path.c_str());
    if (c.bytes)
        Write(path, c.bytes());
    ImageData image;
    // No row decodes to this width, so the zero expected after a failure proves that the loader
    // reset the image.
    image.width = 99;
    std::string error;
    const bool loaded = Assets::LoadImageFile(path, image, error);
    if (c.reason == nullptr)
    {
        ASSERT_TRUE(loaded) << error;
        EXPECT_TRUE(error.empty());
        ASSERT_FALSE(image.mips.empty());
        EXPECT_EQ(image.mips[0].size(), size_t(image.width) * image.height * 4);
    }
    else
    {
        EXPECT_FALSE(loaded);
        ExpectOneLine(error, path, c.reason);
        EXPECT_EQ(image.width, 0u);
        EXPECT_TRUE(image.mips.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ImageFileTest, ::testing::ValuesIn(ImageCases),
                         [](const ::testing::TestParamInfo<ImageCase>& info)
                         {
                             // Test names may hold just letters, digits and underscores:
                             // chunk-of-2-gb.png becomes chunk_of_2_gb_png.
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST(ImageLoaderTests, PngPixelsAndJpegColourSurviveDecoding)
{
    ImageData png;
    std::string error;
    const std::vector<uint8_t> pngBytes = Png(3, 2, SmallPixels);
    ASSERT_TRUE(Assets::DecodeImage(pngBytes.data(), pngBytes.size(), "small.png", png, error)) << error;
    EXPECT_EQ(png.width, 3u);
    EXPECT_EQ(png.height, 2u);
    // PNG is lossless, and the exact match covers alpha too: the pixel 10, 20, 30 with alpha 40
    // must not come back premultiplied.
    EXPECT_EQ(png.mips[0], SmallPixels);

    ImageData jpeg;
    const std::vector<uint8_t> jpegBytes = Jpeg(8, 8, Solid(8, 8, 200, 100, 50));
    ASSERT_TRUE(Assets::DecodeImage(jpegBytes.data(), jpegBytes.size(), "solid.jpg", jpeg, error)) << error;
    // A JPEG has no alpha, so the fourth byte of each pixel must be filled in as 255.
    const uint8_t expected[4] = {200, 100, 50, 255};
    for (size_t i = 0; i < jpeg.mips[0].size(); ++i)
        ASSERT_NEAR(jpeg.mips[0][i], expected[i % 4], 3) << "byte " << i;
}

TEST(ImageLoaderTests, MipChainHalvesDownToOnePixelWithBoxAverages)
{
    ImageData image;
    image.width = 5;
    image.height = 3;
    image.mips.resize(1);
    for (uint32_t i = 0; i < 5 * 3; ++i)
        image.mips[0].insert(image.mips[0].end(), {uint8_t(i * 10), uint8_t(255 - i), 7, 255});
    Assets::BuildMipChain(image);

    ASSERT_EQ(image.mips.size(), 3u); // 5 x 3, 2 x 1, 1 x 1
    EXPECT_EQ(image.mips[1].size(), 2u * 1u * 4u);
    EXPECT_EQ(image.mips[2].size(), 4u);
    // Level 1, pixel (1, 0): source pixels (2, 0), (3, 0), (2, 1), (3, 1) = indices 2, 3, 7, 8.
    EXPECT_EQ(image.mips[1][4], (20 + 30 + 70 + 80 + 2) / 4);
    // Adding 2, half the divisor, rounds to nearest; here (1000 + 2) / 4 gives 250. Column 4 and
    // row 2 of the odd-sized source feed no pixel of this level.
    EXPECT_EQ(image.mips[1][5], (253 + 252 + 248 + 247 + 2) / 4);
    EXPECT_EQ(image.mips[1][6], 7);
    // Level 2 averages the two pixels of level 1 (a side of 1 repeats its only row).
    EXPECT_EQ(image.mips[2][0], (image.mips[1][0] * 2 + image.mips[1][4] * 2 + 2) / 4);
}

// Seeded mutations of a good PNG: each decodes or gives its one line, never a crash (ASan/UBSan).
TEST(ImageLoaderTests, MutatedPngsNeverCrash)
{
    const std::vector<uint8_t> good = Png(16, 16, Solid(16, 16, 9, 99, 199));
    // The fixed seed repeats the same damage in each run, so a failing round can be found again;
    // the deadline bounds the time on a slow build.
    std::mt19937 random(1234567);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int round = 0; round < 3000 && std::chrono::steady_clock::now() < deadline; ++round)
    {
        std::vector<uint8_t> bytes = good;
        AssetTestFiles::Mutate(bytes, random);
        ImageData image;
        std::string error;
        if (!Assets::DecodeImage(bytes.data(), bytes.size(), "fuzz.png", image, error))
            ExpectOneLine(error, "fuzz.png", "");
        else
            ASSERT_EQ(image.mips[0].size(), size_t(image.width) * image.height * 4);
    }
}
} // namespace
