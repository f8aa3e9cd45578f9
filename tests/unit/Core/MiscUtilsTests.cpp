/*
 * Checks small helper functions against known values: bit index, clamped interpolation, vector
 * printing, the application data path and random numbers. Only the path test touches shared state,
 * the headless platform and the console capture.
 */
#include "Core/Console.h"
#include "Core/MiscUtils.h"
#include "Platform/HeadlessPlatform.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
TEST(MiscUtilsTest, BitIndex)
{
    // The highest set bit counts: 6 is binary 110 and gives 2. Zero has no set bit and gives 0,
    // the same as 1.
    const std::pair<uint32_t, int> cases[] = {{0, 0}, {1, 0}, {4, 2}, {6, 2}, {8, 3}, {16, 4}, {0x80000000u, 31}};
    for (auto [flag, index] : cases)
        EXPECT_EQ(MiscUtils::GetBitIndex(flag), index) << flag;
}

TEST(MiscUtilsTest, InterpolationsClampT)
{
    EXPECT_EQ(MiscUtils::Lerp(2, 4, -1), 2.0f);
    EXPECT_EQ(MiscUtils::Lerp(2, 4, 2), 4.0f);
    // 2 + 0.25 * (4 - 2) = 2.5.
    EXPECT_EQ(MiscUtils::Lerp(2, 4, 0.25f), 2.5f);
    EXPECT_NEAR(MiscUtils::EaseInOut(0, 10, 0.5f), 5.0, 1e-5);
    EXPECT_NEAR(MiscUtils::EaseInOut(0, 10, 0.0f), 0.0, 1e-5);
    EXPECT_NEAR(MiscUtils::EaseInOut(0, 10, 1.0f), 10.0, 1e-5);
    EXPECT_NEAR(MiscUtils::EaseInOut(0, 10, -3.0f), 0.0, 1e-5);
    EXPECT_NEAR(MiscUtils::EaseInOut(0, 10, 7.0f), 10.0, 1e-5);
    // The tolerance of 1e-12 demands a double result; pi as a float is off by about 9e-8.
    EXPECT_NEAR(MiscUtils::DegreesToRadians(180.0f), 3.141592653589793, 1e-12);
}

TEST(MiscUtilsTest, VectorPrintsThreeSignificantDigits)
{
    std::ostringstream out;
    out << glm::vec3(1.23456f, 2.0f, 3.5f);
    EXPECT_EQ(out.str(), "(1.23, 2, 3.5)");
}

TEST(MiscUtilsTest, AppDataPath)
{
    HeadlessPlatform::Reset();
    Console::SetCapture(true);
    EXPECT_EQ(MiscUtils::GetLocalAppDataPath(), "/tmp/headless/AppData/Local");
    HeadlessPlatform::Get().appDataFails = true;
    // Failure is reported as the text "null", not as an empty string.
    EXPECT_EQ(MiscUtils::GetLocalAppDataPath(), "null");
    EXPECT_EQ(Console::TakeErr(), "MiscUtils(): Cannot find local AppData folder.\n");
    Console::SetCapture(false);
    EXPECT_EQ(MiscUtils::AppDataSubPath, "\\Brevantis\\Quorvel\\Client\\");
}

TEST(MiscUtilsTest, RandomNumbersVary)
{
    uint64_t first = MiscUtils::GetRandomNumber();
    bool differs = false;
    // One differing draw out of eight is enough, since two draws may match by chance.
    for (int i = 0; i < 8 && !differs; ++i)
        differs = MiscUtils::GetRandomNumber() != first;
    EXPECT_TRUE(differs);
}
} // namespace
