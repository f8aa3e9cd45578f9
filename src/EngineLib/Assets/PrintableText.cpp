/*
 * Replaces bytes in its own copy of the text, so the length stays.
 */
#include "Assets/PrintableText.h"

namespace Assets
{
std::string PrintableText(std::string text)
{
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
            c = '?';
    return text;
}
} // namespace Assets
