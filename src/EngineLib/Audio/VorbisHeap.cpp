/*
 * Routes allocations to the current thread's innermost heap, which counts bytes against a limit
 * and frees leftovers when destroyed. With no heap alive, calls fall through to the C library.
 * Heaps form a stack through m_Previous, so they must be destroyed in reverse order of creation,
 * on the thread that made them.
 */
#include "Audio/VorbisHeap.h"

#include <cstdlib>

namespace Audio
{
thread_local VorbisHeap* VorbisHeap::s_Current = nullptr;

VorbisHeap::VorbisHeap(size_t limit) : m_Previous(s_Current), m_Limit(limit)
{
    s_Current = this;
}

VorbisHeap::~VorbisHeap()
{
    for (auto& block : m_Blocks)
        std::free(block.first);
    s_Current = m_Previous;
}

void* VorbisHeap::Allocate(size_t size)
{
    VorbisHeap* heap = s_Current;
    if (heap == nullptr)
        return std::malloc(size);
    // m_Used never exceeds m_Limit, so the subtraction cannot wrap.
    if (size == 0 || size > heap->m_Limit - heap->m_Used)
        return nullptr;
    void* block = std::malloc(size);
    if (block == nullptr)
        return nullptr;
    heap->m_Blocks.emplace(block, size);
    heap->m_Used += size;
    return block;
}

void* VorbisHeap::Reallocate(void* block, size_t size)
{
    VorbisHeap* heap = s_Current;
    if (heap == nullptr)
        return std::realloc(block, size);
    if (block == nullptr)
        return Allocate(size);
    auto found = heap->m_Blocks.find(block);
    if (found == heap->m_Blocks.end())
        return nullptr;
    const size_t old = found->second;
    // The old size is discounted: with a limit of 100, 80 used and a block of 30, up to 50 fits.
    if (size == 0 || size > heap->m_Limit - (heap->m_Used - old))
        return nullptr;
    // On failure the old block stays valid and recorded.
    void* moved = std::realloc(block, size);
    if (moved == nullptr)
        return nullptr;
    heap->m_Blocks.erase(found);
    heap->m_Blocks.emplace(moved, size);
    heap->m_Used = heap->m_Used - old + size;
    return moved;
}

void VorbisHeap::Free(void* block)
{
    VorbisHeap* heap = s_Current;
    if (heap == nullptr || block == nullptr)
    {
        std::free(block);
        return;
    }
    auto found = heap->m_Blocks.find(block);
    if (found == heap->m_Blocks.end())
        return;
    heap->m_Used -= found->second;
    heap->m_Blocks.erase(found);
    std::free(block);
}
} // namespace Audio
