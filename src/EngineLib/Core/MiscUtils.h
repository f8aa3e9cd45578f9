#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include <glm/vec3.hpp>

// Small stand-alone helpers available to the engine and to game code.
namespace MiscUtils
{
// The program's folder below the local application-data folder.
extern const std::string AppDataSubPath;

// The local application-data folder in UTF-8 without a trailing separator, or "null".
std::string GetLocalAppDataPath();
// Position of the highest set bit: the systems-table position of a component type flag.
uint8_t GetBitIndex(uint32_t flag);
double DegreesToRadians(float degrees);
float Lerp(float a, float b, float t);
double EaseInOut(float a, float b, float t);
uint64_t GetRandomNumber();
} // namespace MiscUtils

// Three significant digits per component: "(x, y, z)".
std::ostream& operator<<(std::ostream& stream, const glm::vec3& vector);
