/*
 * Turns an encoded PNG or JPEG into RGBA8 pixels with a full mip chain. LoadImageFile only reads
 * the bytes and hands them to DecodeImage, which runs its tests from cheap to costly: the format's
 * own guard, the declared size, the pixels per byte, and only then the full decode and
 * BuildMipChain. Refusals go through Fail, so the image is left empty and the error holds the name
 * and a reason.
 */
#include "Assets/ImageLoader.h"

#include "Assets/FileBytes.h"
#include "Assets/JpegGuard.h"
#include "Assets/PngGuard.h"
#include "Assets/PrintableText.h"
#include "Assets/ThirdParty/StbImage.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace
{
// An encoded image never needs more than its decoded size: bounds the bytes read from a file.
constexpr size_t MaxEncodedBytes = size_t(256) << 20;

// Returns false in every case, so that a caller can refuse, clear the image and set the error in
// one return statement.
bool Fail(const std::string& name, std::string reason, ImageData& image, std::string& error)
{
    // stb_image names an unknown PNG chunk by its raw bytes, which may be anything.
    image = ImageData{};
    error = name + ": " + Assets::PrintableText(std::move(reason));
    return false;
}

// Adding 2 rounds to the nearest value instead of down: 1, 2, 2, 2 gives 9 / 4 = 2. The sum is
// made in int, and four times 255 gives 1022 / 4 = 255, which still fits a byte.
uint8_t Average(const uint8_t* a, const uint8_t* b, const uint8_t* c, const uint8_t* d, int channel)
{
    return static_cast<uint8_t>((a[channel] + b[channel] + c[channel] + d[channel] + 2) / 4);
}
} // namespace

namespace Assets
{
bool LoadImageFile(const std::string& path, ImageData& image, std::string& error)
{
    std::vector<uint8_t> bytes;
    std::string reason;
    if (!ReadFileBytes(path, MaxEncodedBytes, bytes, reason))
        return Fail(path, reason, image, error);
    return DecodeImage(bytes.data(), bytes.size(), path, image, error);
}

bool DecodeImage(const uint8_t* bytes, size_t size, const std::string& name, ImageData& image,
                 std::string& error)
{
    if (bytes == nullptr || size == 0)
        return Fail(name, "empty image", image, error);
    // stb_image takes the length as an int, so the cast below needs this bound.
    if (size > static_cast<size_t>(INT_MAX))
        return Fail(name, "image data larger than 2 GB", image, error);
    const int length = static_cast<int>(size);
    const bool jpeg = StartsAsJpeg(bytes, size);
    std::string reason;
    // Just one guard runs: whatever does not start as a JPEG is checked as a PNG.
    if (!(jpeg ? CheckJpegSegments(bytes, size, reason) : CheckPngChunks(bytes, size, reason)))
        return Fail(name, reason, image, error);

    // The declared size first: nothing is allocated for an image that is too large.
    int width = 0;
    int height = 0;
    int channels = 0;
    if (!stbi_info_from_memory(bytes, length, &width, &height, &channels))
        return Fail(name, std::string("not a PNG or JPEG image (") + stbi_failure_reason() + ")", image,
                    error);
    // Widened before multiplying, so the product cannot overflow an int. It means nothing for a
    // negative side, which the next test refuses before the product is used.
    const uint64_t pixels = uint64_t(width) * uint64_t(height);
    if (width <= 0 || height <= 0)
        return Fail(name, "image of size zero", image, error);
    // Both limits are needed: 16384 x 16384 passes the side test but has four times the pixels
    // allowed, while 8192 x 8192 is exactly at the pixel limit and passes.
    if (uint32_t(width) > MaxImageSide || uint32_t(height) > MaxImageSide || pixels > MaxImagePixels)
        return Fail(name,
                    "image of " + std::to_string(width) + " x " + std::to_string(height) +
                        " pixels is larger than allowed (" + std::to_string(MaxImageSide) + " per side, " +
                        std::to_string(MaxImagePixels) + " pixels)",
                    image, error);
    // stb_image fills what a file lacks with grey: a few hundred bytes would decode for seconds.
    const uint64_t perByte = jpeg ? MaxJpegPixelsPerByte : MaxPngPixelsPerByte;
    // A JPEG of 1,000 bytes may declare 1,024,000 pixels: 1000 x 1000 passes, 1100 x 1000 does
    // not.
    if (pixels > perByte * size)
        return Fail(name,
                    "image declares " + std::to_string(width) + " x " + std::to_string(height) +
                        " pixels in " + std::to_string(size) + " bytes (at most " + std::to_string(perByte) +
                        " pixels a byte: the rest of the image is missing)",
                    image, error);

    int decodedWidth = 0;
    int decodedHeight = 0;
    // The final 4 asks for RGBA whatever the file holds; channels still receives the file's own
    // count, which is not used.
    stbi_uc* pixelsRgba = stbi_load_from_memory(bytes, length, &decodedWidth, &decodedHeight, &channels, 4);
    if (pixelsRgba == nullptr)
        return Fail(name, std::string("cannot decode the image (") + stbi_failure_reason() + ")", image,
                    error);
    // The copy below takes its length from the size declared in the header, so a smaller decoded
    // image would be read past its end.
    if (decodedWidth != width || decodedHeight != height)
    {
        stbi_image_free(pixelsRgba);
        return Fail(name, "image size changed while decoding", image, error);
    }

    image = ImageData{};
    image.width = static_cast<uint32_t>(width);
    image.height = static_cast<uint32_t>(height);
    // The pixels are copied into the image's own vector, so stb_image's block can be freed at
    // once.
    image.mips.emplace_back(pixelsRgba, pixelsRgba + pixels * 4);
    stbi_image_free(pixelsRgba);
    BuildMipChain(image);
    error.clear();
    return true;
}

void BuildMipChain(ImageData& image)
{
    if (image.mips.empty())
        return;
    // Drops levels from an earlier call, so building twice does not append a second chain.
    image.mips.resize(1);
    uint32_t width = image.width;
    uint32_t height = image.height;
    // Runs until both sides are 1: a 5 x 2 image gets levels of 2 x 1 and 1 x 1.
    while (width > 1 || height > 1)
    {
        const uint32_t nextWidth = width > 1 ? width / 2 : 1;
        const uint32_t nextHeight = height > 1 ? height / 2 : 1;
        std::vector<uint8_t> next(size_t(nextWidth) * nextHeight * 4);
        // This reference into mips lasts only until the push_back below, which may move the
        // levels.
        const std::vector<uint8_t>& level = image.mips.back();
        for (uint32_t y = 0; y < nextHeight; ++y)
        {
            // The clamp matters for a side of 1: row 1 does not exist there, so row 0 is used
            // twice. The columns below follow the same rule.
            const uint32_t y0 = std::min(2 * y, height - 1);
            const uint32_t y1 = std::min(2 * y + 1, height - 1);
            for (uint32_t x = 0; x < nextWidth; ++x)
            {
                const uint32_t x0 = std::min(2 * x, width - 1);
                const uint32_t x1 = std::min(2 * x + 1, width - 1);
                const uint8_t* a = &level[(size_t(y0) * width + x0) * 4];
                const uint8_t* b = &level[(size_t(y0) * width + x1) * 4];
                const uint8_t* c = &level[(size_t(y1) * width + x0) * 4];
                const uint8_t* d = &level[(size_t(y1) * width + x1) * 4];
                uint8_t* out = &next[(size_t(y) * nextWidth + x) * 4];
                for (int channel = 0; channel < 4; ++channel)
                    out[channel] = Average(a, b, c, d, channel);
            }
        }
        image.mips.push_back(std::move(next));
        // The level just added is the source of the next pass, so its size must replace the old
        // one here.
        width = nextWidth;
        height = nextHeight;
    }
}
} // namespace Assets
