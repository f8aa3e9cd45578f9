#include "DirectXFiles/d3dUtil.h"

#include "Core/Console.h"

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
    return d3dUtil::ToNarrowString(ToString());
}

namespace d3dUtil
{
void ThrowFailedCall(int32_t result, const wchar_t* callText, const char* fileName, int32_t line)
{
    Console::Err(std::to_string(result) + "\n");
    throw DxException(result, callText, ToWideString(fileName), line);
}
} // namespace d3dUtil
