#include "Audio/AudioDevice.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <cstdio>
#include <unordered_map>

#include <windows.h>
// After windows.h, which they need.
#include <mmdeviceapi.h>
#include <xaudio2.h>

namespace AudioDevice
{
namespace
{
struct SourceVoice
{
    IXAudio2SourceVoice* voice = nullptr;
    std::shared_ptr<const SoundData> sound;
};

struct Device
{
    bool comInitialized = false;
    IXAudio2* xaudio = nullptr;
    IXAudio2MasteringVoice* master = nullptr;
    UINT32 outputChannels = 2;
    VoiceId nextId = 1;
    std::unordered_map<VoiceId, SourceVoice> voices;
};

Device& TheDevice()
{
    // Never destroyed, like the engine that closes it (AudioEngine).
    static Device* device = new Device();
    return *device;
}

std::string Hex(HRESULT hr)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
    return text;
}

// The device enumerator's class, written out so that every compiler takes the same: MinGW-w64's
// header gives __uuidof no GUID for it when parsed as MSVC would.
const CLSID DeviceEnumeratorClass = {
    0xbcde0395, 0xe52f, 0x467c, {0x8e, 0x3d, 0xc4, 0x57, 0x92, 0x91, 0x69, 0x2e}};

// With no playback endpoint Wine's XAudio2 crashes in CreateMasteringVoice (its XAudio2Create
// succeeds): the endpoint is asked for first.
bool HasDefaultEndpoint(std::string& reason)
{
    IMMDeviceEnumerator* enumerator = nullptr;
    HRESULT hr = ::CoCreateInstance(DeviceEnumeratorClass, nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                                    reinterpret_cast<void**>(&enumerator));
    if (FAILED(hr))
    {
        reason = "no audio device enumerator, " + Hex(hr);
        return false;
    }
    IMMDevice* endpoint = nullptr;
    hr = enumerator->GetDefaultAudioEndpoint(eRender, eConsole, &endpoint);
    enumerator->Release();
    if (FAILED(hr) || endpoint == nullptr)
    {
        reason = "no default playback endpoint, " + Hex(hr);
        return false;
    }
    endpoint->Release();
    return true;
}

using CreateFunction = HRESULT(WINAPI*)(IXAudio2**, UINT32, XAUDIO2_PROCESSOR);

SourceVoice* Find(VoiceId id)
{
    Device& device = TheDevice();
    auto found = device.voices.find(id);
    return found != device.voices.end() ? &found->second : nullptr;
}
} // namespace

bool Open(std::string& reason)
{
    Device& device = TheDevice();
    // Either apartment will do for the enumerator: a thread already in the other keeps it.
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    device.comInitialized = SUCCEEDED(com);
    if (!HasDefaultEndpoint(reason))
    {
        Close();
        return false;
    }
    // Loaded by name rather than linked: MinGW-w64 has no import library for it, and a system
    // without it only loses sound.
    HMODULE module = ::LoadLibraryW(L"xaudio2_9.dll");
    auto create = module != nullptr ? reinterpret_cast<CreateFunction>(
                                          reinterpret_cast<void*>(::GetProcAddress(module, "XAudio2Create")))
                                    : nullptr;
    if (create == nullptr)
    {
        reason = "xaudio2_9.dll not found";
        Close();
        return false;
    }
    HRESULT hr = create(&device.xaudio, 0, XAUDIO2_DEFAULT_PROCESSOR);
    if (SUCCEEDED(hr))
        hr = device.xaudio->CreateMasteringVoice(&device.master);
    if (FAILED(hr))
    {
        reason = "XAudio2 failed to start, " + Hex(hr);
        Close();
        return false;
    }
    XAUDIO2_VOICE_DETAILS details{};
    device.master->GetVoiceDetails(&details);
    device.outputChannels = details.InputChannels != 0 ? details.InputChannels : 2;
    return true;
}

void Close()
{
    Device& device = TheDevice();
    for (auto& entry : device.voices)
        entry.second.voice->DestroyVoice();
    device.voices.clear();
    if (device.master != nullptr)
        device.master->DestroyVoice();
    device.master = nullptr;
    if (device.xaudio != nullptr)
        device.xaudio->Release();
    device.xaudio = nullptr;
    if (device.comInitialized)
        ::CoUninitialize();
    device.comInitialized = false;
}

VoiceId CreateVoice(std::shared_ptr<const SoundData> sound, bool loop)
{
    Device& device = TheDevice();
    if (device.xaudio == nullptr || sound == nullptr || sound->samples.empty())
        return 0;
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
    format.nChannels = sound->channels;
    format.nSamplesPerSec = sound->sampleRate;
    format.wBitsPerSample = 32;
    format.nBlockAlign = static_cast<WORD>(sound->channels * sizeof(float));
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    IXAudio2SourceVoice* voice = nullptr;
    // 4: the highest pitch ratio SetPitch gives.
    if (FAILED(device.xaudio->CreateSourceVoice(&voice, &format, 0, 4.0f)))
        return 0;
    XAUDIO2_BUFFER buffer{};
    buffer.Flags = XAUDIO2_END_OF_STREAM;
    buffer.AudioBytes = static_cast<UINT32>(sound->samples.size() * sizeof(float));
    buffer.pAudioData = reinterpret_cast<const BYTE*>(sound->samples.data());
    buffer.LoopCount = loop ? XAUDIO2_LOOP_INFINITE : 0;
    if (FAILED(voice->SubmitSourceBuffer(&buffer)))
    {
        voice->DestroyVoice();
        return 0;
    }
    const VoiceId id = device.nextId++;
    if (device.nextId == 0)
        device.nextId = 1;
    device.voices[id] = SourceVoice{voice, std::move(sound)};
    return id;
}

void SetGains(VoiceId id, float left, float right)
{
    SourceVoice* source = Find(id);
    if (source == nullptr)
        return;
    const UINT32 in = source->sound->channels;
    const UINT32 out = TheDevice().outputChannels;
    // Rows are outputs, columns inputs; outputs past the first two (a surround device) stay silent.
    float matrix[2 * 8] = {};
    if (out == 1)
    {
        matrix[0] = in == 1 ? (left + right) * 0.5f : left * 0.5f;
        if (in == 2)
            matrix[1] = right * 0.5f;
    }
    else if (in == 1)
    {
        matrix[0] = left;
        matrix[1] = right;
    }
    else
    {
        matrix[0] = left;
        matrix[3] = right;
    }
    if (out <= 8)
        source->voice->SetOutputMatrix(nullptr, in, out, matrix);
}

void SetPitch(VoiceId id, float ratio)
{
    if (SourceVoice* source = Find(id))
        source->voice->SetFrequencyRatio(ratio);
}

void Start(VoiceId id)
{
    if (SourceVoice* source = Find(id))
        source->voice->Start(0);
}

void Pause(VoiceId id)
{
    if (SourceVoice* source = Find(id))
        source->voice->Stop(0);
}

bool IsFinished(VoiceId id)
{
    SourceVoice* source = Find(id);
    if (source == nullptr)
        return true;
    XAUDIO2_VOICE_STATE state{};
    source->voice->GetState(&state, 0);
    return state.BuffersQueued == 0;
}

void Destroy(VoiceId id)
{
    Device& device = TheDevice();
    auto found = device.voices.find(id);
    if (found == device.voices.end())
        return;
    // Synchronous: the voice reads its samples no more once this returns.
    found->second.voice->DestroyVoice();
    device.voices.erase(found);
}
} // namespace AudioDevice
