#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

// Room for objects of one type, handed out slot by slot from chunks that never move: an object
// built in a slot stays where it is while it lives, and objects made together sit together. Freed
// slots are handed out again first. The caller builds and destroys the objects; this only keeps
// the memory.
//
// Freed slots are linked through themselves: the object was just destroyed, so its memory is in the
// cache, and freeing many objects writes no separate list.
template <typename T, size_t SlotsPerChunk = 1024>
class SlotChunks
{
public:
    void* Allocate()
    {
        if (m_FirstFree != nullptr)
        {
            FreeSlot* reused = m_FirstFree;
            m_FirstFree = reused->next;
            return reused;
        }
        if (m_Chunks.empty() || m_Used == SlotsPerChunk)
        {
            m_Chunks.emplace_back(new Slot[SlotsPerChunk]);
            m_Used = 0;
        }
        return &m_Chunks.back()[m_Used++];
    }
    void Free(void* slot) { m_FirstFree = new (slot) FreeSlot{m_FirstFree}; }

private:
    struct FreeSlot
    {
        FreeSlot* next;
    };
    static constexpr size_t SlotSize = sizeof(T) > sizeof(FreeSlot) ? sizeof(T) : sizeof(FreeSlot);
    static constexpr size_t SlotAlign = alignof(T) > alignof(FreeSlot) ? alignof(T) : alignof(FreeSlot);
    using Slot = typename std::aligned_storage<SlotSize, SlotAlign>::type;

    std::vector<std::unique_ptr<Slot[]>> m_Chunks;
    size_t m_Used = 0;
    FreeSlot* m_FirstFree = nullptr;
};
