/*
 * Gathers independent helpers for a folder lookup, flag positions, interpolation, random numbers
 * and vector printing. Lerp and EaseInOut both clamp t, so values outside 0 to 1 land on an end
 * point.
 */
#include "Core/MiscUtils.h"

#include "Core/Console.h"
#include "Core/Log.h"
#include "Platform/Platform.h"

#include <cmath>
#include <limits>
#include <ostream>
#include <random>

namespace MiscUtils
{
const std::string AppDataSubPath = "\\Brevantis\\Quorvel\\Client\\";

std::string GetLocalAppDataPath()
{
    std::string path;
    if (!Platform::GetLocalAppDataFolder(path))
    {
        ENGINE_LOG_ERR(LogLevel::Warning, "MiscUtils(): Cannot find local AppData folder.\n");
        // Failure comes back as the text "null", not as an empty path, so callers must compare
        // against it.
        return "null";
    }
    return path;
}

uint8_t GetBitIndex(uint32_t flag)
{
    // Flag 4 halves to 2, then 1, giving index 2; 0 and 1 both give 0.
    uint8_t index = 0;
    while (flag > 1)
    {
        flag /= 2;
        ++index;
    }
    return index;
}

double DegreesToRadians(float degrees)
{
    return static_cast<double>(degrees) * 0.017453292519943295;
}

static float Clamp01(float t)
{
    if (t < 0.0f)
        return 0.0f;
    if (t > 1.0f)
        return 1.0f;
    return t;
}

float Lerp(float a, float b, float t)
{
    t = Clamp01(t);
    return a + (b - a) * t;
}

double EaseInOut(float a, float b, float t)
{
    t = Clamp01(t);
    // The shifted sine runs from -1 at t = 0 to 1 at t = 1, and the next line rescales it to 0 to
    // 1. Halfway between 0 and 10 the result is about 5.
    float s = static_cast<float>(std::sin(static_cast<double>(t * 3.1415927f) + DegreesToRadians(270.0f)));
    s = (s + 1.0f) * 0.5f;
    return static_cast<double>(a + (b - a) * s);
}

uint64_t GetRandomNumber()
{
    // The statics seed the engine once, on the first call; later calls continue its sequence.
    static std::random_device seedSource;
    static std::mt19937_64 engine(seedSource());
    static std::uniform_int_distribution<uint64_t> distribution(0, std::numeric_limits<uint64_t>::max());
    return distribution(engine);
}
} // namespace MiscUtils

std::ostream& operator<<(std::ostream& stream, const glm::vec3& vector)
{
    stream.precision(3);
    return stream << "(" << vector.x << ", " << vector.y << ", " << vector.z << ")";
}
