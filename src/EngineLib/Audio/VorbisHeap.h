#pragma once

#include <cstddef>
#include <unordered_map>

namespace Audio
{
// The memory stb_vorbis takes while one sound is decoded on this thread (its malloc, realloc and
// free come here: ThirdParty/AudioLibraries.cpp). A file's headers cannot make it take more than
// `limit` bytes in all, as sizes are checked before anything is allocated; and what it does not
// give back on some of its error paths is freed with the heap.
class VorbisHeap
{
public:
    explicit VorbisHeap(size_t limit);
    ~VorbisHeap();
    VorbisHeap(const VorbisHeap&) = delete;
    VorbisHeap& operator=(const VorbisHeap&) = delete;

    // Null beyond the limit. Outside any heap, the C library's.
    static void* Allocate(size_t size);
    static void* Reallocate(void* block, size_t size);
    static void Free(void* block);

private:
    static thread_local VorbisHeap* s_Current;

    VorbisHeap* m_Previous;
    size_t m_Limit;
    size_t m_Used = 0;
    std::unordered_map<void*, size_t> m_Blocks;
};
} // namespace Audio
