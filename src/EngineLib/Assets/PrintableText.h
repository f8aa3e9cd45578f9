#pragma once

#include <string>

namespace Assets
{
// The text with every byte outside printable ASCII replaced by '?': for reasons that quote bytes
// from a file (a PNG chunk name, a glTF string, a WAV tag), which may be escape sequences, bells or
// invalid UTF-8 and must reach a log or a terminal as one harmless line.
std::string PrintableText(std::string text);
} // namespace Assets
