#include "Assets/ImageLoader.h"
#include "unit/Assets/AssetTestFiles.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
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

// A good baseline JPEG of 16 x 16 grey pixels, with stb_image_write's four Huffman tables (DC and AC
// 0 for luma, 1 for chroma) after its frame header.
std::vector<uint8_t> GoodJpeg()
{
    const std::vector<uint8_t> pixels(16 * 16 * 3, 128);
    std::vector<uint8_t> out;
    stbi_write_jpg_to_func(&Append, &out, 16, 16, 3, pixels.data(), 100);
    return out;
}

// Where the first segment with this marker starts (its 0xFF), walking the segments after SOI.
size_t FindSegment(const std::vector<uint8_t>& jpeg, uint8_t marker)
{
    size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF)
    {
        if (jpeg[at + 1] == marker)
            return at;
        at += 2 + (size_t(jpeg[at + 2]) << 8 | jpeg[at + 3]);
    }
    ADD_FAILURE() << "no segment 0xFF" << std::hex << int(marker);
    return 0;
}

// A DHT segment defining one table whose code counts per length are `counts`, values all zero.
std::vector<uint8_t> HuffmanSegment(uint8_t tableClassAndId, const std::vector<uint8_t>& counts)
{
    size_t values = 0;
    for (uint8_t count : counts)
        values += count;
    const size_t length = 2 + 17 + values;
    std::vector<uint8_t> segment = {0xFF, 0xC4, uint8_t(length >> 8), uint8_t(length), tableClassAndId};
    segment.insert(segment.end(), counts.begin(), counts.end());
    segment.resize(segment.size() + 16 - counts.size());
    segment.resize(segment.size() + values, 0);
    return segment;
}

std::vector<uint8_t> WithSegmentAfterSoi(const std::vector<uint8_t>& segment)
{
    std::vector<uint8_t> jpeg = GoodJpeg();
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    return jpeg;
}

// The good JPEG with every component of its scan taking these table selectors (DC << 4 | AC).
std::vector<uint8_t> ScanSelecting(uint8_t selectors)
{
    std::vector<uint8_t> jpeg = GoodJpeg();
    const size_t sos = FindSegment(jpeg, 0xDA);
    const uint8_t components = jpeg[sos + 4];
    for (uint8_t i = 0; i < components; ++i)
        jpeg[sos + 6 + 2 * i] = selectors;
    return jpeg;
}

std::vector<uint8_t> Declaring(uint16_t width, uint16_t height)
{
    std::vector<uint8_t> jpeg = GoodJpeg();
    const size_t sof = FindSegment(jpeg, 0xC0);
    jpeg[sof + 5] = uint8_t(height >> 8);
    jpeg[sof + 6] = uint8_t(height);
    jpeg[sof + 7] = uint8_t(width >> 8);
    jpeg[sof + 8] = uint8_t(width);
    return jpeg;
}

struct JpegCase
{
    const char* name;
    std::function<std::vector<uint8_t>()> bytes;
    const char* reason; // nullptr: decodes
};

const JpegCase JpegCases[] = {
    {"good", GoodJpeg, nullptr},
    // Tables may come before the frame header, and be defined again.
    {"tables_before_the_frame",
     []
     {
         std::vector<uint8_t> jpeg = GoodJpeg();
         const size_t dht = FindSegment(jpeg, 0xC4);
         const size_t length = 2 + (size_t(jpeg[dht + 2]) << 8 | jpeg[dht + 3]);
         const std::vector<uint8_t> tables(jpeg.begin() + long(dht), jpeg.begin() + long(dht + length));
         jpeg.insert(jpeg.begin() + 2, tables.begin(), tables.end());
         return jpeg;
     },
     nullptr},
    // stb_image writes the sizes of 300 codes into a table of 257.
    {"code_counts_past_256", [] { return WithSegmentAfterSoi(HuffmanSegment(0x00, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 200, 100})); },
     "Huffman table DC 0 holds 300 codes (at most 256)"},
    {"ac_code_counts_past_256", [] { return WithSegmentAfterSoi(HuffmanSegment(0x13, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 2})); },
     "Huffman table AC 3 holds 257 codes"},
    // stb_image takes fill bytes before the start marker as part of a JPEG (found by fuzzing).
    {"fill_bytes_before_its_start",
     []
     {
         std::vector<uint8_t> jpeg = WithSegmentAfterSoi(HuffmanSegment(0x01, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 255}));
         jpeg.insert(jpeg.begin(), {0xFF, 0xFF});
         return jpeg;
     },
     "Huffman table DC 1 holds 257 codes"},
    // stb_image reads a table's counts on past its segment's end, into the next segment's bytes.
    {"table_header_past_its_segment",
     []
     {
         std::vector<uint8_t> segment = HuffmanSegment(0x00, {0, 1});
         segment.insert(segment.end(), {0x10, 0, 0, 0});
         segment[3] = uint8_t(segment.size() - 2);
         std::vector<uint8_t> jpeg = WithSegmentAfterSoi(segment);
         return jpeg;
     },
     "Huffman table segment at byte 2 is cut short"},
    // stb_image would decode with whatever its heap block held there.
    {"scan_with_undefined_dc_table", [] { return ScanSelecting(0x20); },
     "uses Huffman table DC 2, which is not defined before it"},
    {"scan_with_undefined_ac_table", [] { return ScanSelecting(0x03); },
     "uses Huffman table AC 3, which is not defined before it"},
    // stb_image would show the heap block of the components no scan fills as their pixels.
    {"a_component_in_no_scan",
     []
     {
         std::vector<uint8_t> jpeg = GoodJpeg();
         const size_t sos = FindSegment(jpeg, 0xDA);
         jpeg[sos + 3] = 8; // one component: 6 + 2 bytes
         jpeg[sos + 4] = 1;
         jpeg.erase(jpeg.begin() + long(sos + 7), jpeg.begin() + long(sos + 11));
         return jpeg;
     },
     "JPEG component 2 is in no scan"},
    {"cut_in_its_headers",
     []
     {
         std::vector<uint8_t> jpeg = GoodJpeg();
         jpeg.resize(40);
         return jpeg;
     },
     "JPEG cut short"},
    {"cut_before_its_scan",
     []
     {
         std::vector<uint8_t> jpeg = GoodJpeg();
         jpeg.resize(FindSegment(jpeg, 0xDA));
         return jpeg;
     },
     "JPEG cut short"},
    {"tiny_file_declaring_a_huge_image", [] { return Declaring(8192, 8192); }, "8192 x 8192 pixels in"},
};

class JpegGuardTest : public ::testing::TestWithParam<JpegCase>
{
};

TEST_P(JpegGuardTest, DecodesOrRefusesInOneLineBeforeStbImageReadsTheTables)
{
    const JpegCase& c = GetParam();
    const std::vector<uint8_t> bytes = c.bytes();
    ImageData image;
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    const bool decoded = Assets::DecodeImage(bytes.data(), bytes.size(), "hostile.jpg", image, error);
    if (c.reason == nullptr)
    {
        ASSERT_TRUE(decoded) << error;
        EXPECT_EQ(image.width, 16u);
        EXPECT_EQ(image.mips[0].size(), 16u * 16u * 4u);
    }
    else
    {
        EXPECT_FALSE(decoded);
        ExpectOneLine(error, "hostile.jpg", c.reason);
        EXPECT_TRUE(image.mips.empty());
        // Refused from its headers, not after decoding.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, JpegGuardTest, ::testing::ValuesIn(JpegCases),
                         [](const ::testing::TestParamInfo<JpegCase>& info) { return info.param.name; });
} // namespace
