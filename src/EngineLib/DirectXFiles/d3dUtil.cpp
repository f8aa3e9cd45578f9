/*
 * Builds the error reports of failed Direct3D calls, whichever backend supplies the text
 * conversions and system messages. A checked call that fails ends in ThrowFailedCall, which logs
 * the code and throws, while FailedCallLines only returns text for the caller to print.
 */
#include "DirectXFiles/d3dUtil.h"

#include "Core/Console.h"
#include "Core/Log.h"

#include <algorithm>

DxException::DxException(int32_t result, const std::wstring& callText, const std::wstring& fileName,
                         int32_t line)
    : Result(result), CallText(callText), FileName(fileName), Line(line)
{
}

std::wstring DxException::ToString() const
{
    return CallText + L" failed in " + FileName + L"; line " + std::to_wstring(Line) + L"; error: " +
           d3dUtil::ErrorMessageText(Result);
}

std::string DxException::ToNarrowString() const
{
    // The qualifier is needed: inside the class, the member of the same name hides the free
    // converter.
    return d3dUtil::ToNarrowString(ToString());
}

namespace d3dUtil
{
std::string MessageLines(std::string_view text)
{
    text = text.substr(0, text.find('\0'));
    std::string lines;
    while (!text.empty())
    {
        const size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        // The last line may lack a newline, so the step past it is clamped to the text's length.
        // For example, "a \r\n\nb" becomes "a\nb\n".
        text.remove_prefix(std::min(end + 1, text.size()));
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        if (line.empty())
            continue;
        lines.append(line);
        lines.push_back('\n');
    }
    return lines;
}

std::string FailedCallLines(const char* callName, int32_t result)
{
    return MessageLines(std::string(callName) + " failed with " + std::to_string(result) + ": " +
                        ToNarrowString(ErrorMessageText(result)));
}

void ThrowFailedCall(int32_t result, const wchar_t* callText, const char* fileName, int32_t line)
{
    ENGINE_LOG_ERR(LogLevel::Error, std::to_string(result) + "\n");
    throw DxException(result, callText, ToWideString(fileName), line);
}
} // namespace d3dUtil
