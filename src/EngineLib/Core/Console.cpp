/*
 * Collects output and error text in two process-wide strings and hands each to the platform in one
 * write. Out and Err only append; Flush empties both unless capture is on, when the text waits for
 * TakeOut and TakeErr. State creates the buffers on first use and arranges the final flush at
 * exit.
 */
#include "Core/Console.h"

#include "Platform/Platform.h"

#include <cstdlib>

namespace
{
struct Buffers
{
    std::string out;
    std::string err;
    bool capture = false;
};

void FlushAtExit();

Buffers& State()
{
    static Buffers buffers;
    // Registered after the buffers exist, so it runs after every later singleton's destructor
    // (their last lines included) and before the buffers go away.
    static const bool registered = (std::atexit(FlushAtExit), true);
    (void)registered;
    return buffers;
}

void WriteAll(Platform::StandardStream stream, std::string& text)
{
    // An empty buffer makes no platform call.
    if (text.empty())
        return;
    Platform::WriteStandardStream(stream, text.data(), text.size());
    text.clear();
}
void FlushAtExit()
{
    Console::Flush();
}
} // namespace

namespace Console
{
void Out(std::string_view text)
{
    State().out.append(text);
}

void Err(std::string_view text)
{
    State().err.append(text);
}

void Flush()
{
    Buffers& s = State();
    if (s.capture)
        return;
    WriteAll(Platform::StandardStream::Output, s.out);
    WriteAll(Platform::StandardStream::Error, s.err);
}

void FlushForced()
{
    Buffers& s = State();
    WriteAll(Platform::StandardStream::Output, s.out);
    WriteAll(Platform::StandardStream::Error, s.err);
}

void SetCapture(bool capture)
{
    Buffers& s = State();
    s.capture = capture;
    // Text still pending at the switch is dropped, not written, whichever way it goes; call Flush
    // first to keep it.
    s.out.clear();
    s.err.clear();
}

std::string TakeOut()
{
    std::string text;
    // Swapping with a fresh string leaves the buffer empty, so the next call returns only newer
    // text.
    text.swap(State().out);
    return text;
}

std::string TakeErr()
{
    std::string text;
    text.swap(State().err);
    return text;
}
} // namespace Console
