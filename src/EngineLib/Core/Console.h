#pragma once

#include <string>
#include <string_view>

// Buffered standard output and standard error. Lines are appended as they are produced and
// written with one write and one flush per stream when Flush runs (once per frame, and before
// the process ends), which keeps their order and keeps per-line flushing off the frame.
namespace Console
{
void Out(std::string_view text);
void Err(std::string_view text);
void Flush();
// Writes whatever is pending even while capturing: used right before the process ends.
void FlushForced();

// Tests capture instead of writing to the real streams.
void SetCapture(bool capture);
std::string TakeOut();
std::string TakeErr();
} // namespace Console
