// The fuzz targets' kept findings and their seeds, replayed through the same entry functions under
// this build's sanitizers: a finding must keep every promise, a seed must also load.
#include "FuzzTargets.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

struct ReplayFile
{
    const FuzzTargets::Target* target;
    fs::path path;
    bool mustLoad;
    std::string name;
};

void AddFolder(std::vector<ReplayFile>& files, const FuzzTargets::Target& target, const char* kind, bool mustLoad)
{
    const fs::path folder = fs::path(ENGINE_FUZZ_DIR) / kind / target.format;
    if (!fs::is_directory(folder))
        return;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back({&target, entry.path(), mustLoad,
                             std::string(target.name) + "_" + kind + "_" + entry.path().filename().string()});
}

std::vector<ReplayFile> AllFiles()
{
    std::vector<ReplayFile> files;
    for (const FuzzTargets::Target& target : FuzzTargets::Targets)
    {
        AddFolder(files, target, "regressions", false);
        AddFolder(files, target, "seeds", true);
        std::ifstream list(fs::path(ENGINE_FUZZ_DIR) / "seeds.txt");
        std::string format;
        std::string path;
        for (std::string line; std::getline(list, line);)
        {
            std::istringstream fields(line);
            if (line.empty() || line[0] == '#' || !(fields >> format >> path) || format != target.format)
                continue;
            files.push_back({&target, fs::path(ENGINE_FUZZ_DIR) / ".." / ".." / path, true,
                             std::string(target.name) + "_project_" + fs::path(path).filename().string()});
        }
    }
    return files;
}

// ctest lists each case by its file, not by the bytes of its parameter.
void PrintTo(const ReplayFile& file, std::ostream* out)
{
    *out << file.path.string();
}

class FuzzReplayTest : public ::testing::TestWithParam<ReplayFile>
{
};

TEST_P(FuzzReplayTest, KeepsEveryPromise)
{
    const ReplayFile& file = GetParam();
    std::ifstream stream(file.path, std::ios::binary);
    ASSERT_TRUE(stream) << file.path;
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    const FuzzTargets::Outcome outcome = file.target->entry(bytes.data(), bytes.size());
    EXPECT_EQ(outcome.problem, "") << file.path;
    EXPECT_TRUE(outcome.loaded || !file.mustLoad) << file.path << " no longer loads";
}

INSTANTIATE_TEST_SUITE_P(Files, FuzzReplayTest, ::testing::ValuesIn(AllFiles()),
                         [](const ::testing::TestParamInfo<ReplayFile>& info)
                         {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// Repaired checksums are what the reader checks: a recording whose every byte after the header
// was changed still opens as far as its frames allow.
TEST(FuzzReplayTests, RepairedChecksumsHoldAfterAnyChange)
{
    std::ifstream stream(fs::path(ENGINE_FUZZ_DIR) / ".." / "data" / "demo-session.zrec", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 100u);
    // Bit 7 of the engine version's first character: the header checksum no longer holds.
    bytes[14] ^= 0x80;
    EXPECT_FALSE(FuzzTargets::Recording(bytes.data(), bytes.size()).loaded);
    FuzzTargets::RepairRecordingChecksums(bytes);
    EXPECT_TRUE(FuzzTargets::Recording(bytes.data(), bytes.size()).loaded);
}
} // namespace
