#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

// Room for objects of one type, handed out slot by slot from chunks that never move: an object
// built in a slot stays where it is while it lives, and objects made together sit together. Freed
// slots are handed out again first. The caller builds and destroys the objects; this only keeps
// the memory.
template <typename T, size_t SlotsPerChunk = 1024>
class SlotChunks
{
public:
    void* Allocate()
    {
        if (!m_Free.empty())
        {
            void* reused = m_Free.back();
            m_Free.pop_back();
            return reused;
        }
        if (m_Chunks.empty() || m_Used == SlotsPerChunk)
        {
            m_Chunks.emplace_back(new Slot[SlotsPerChunk]);
            m_Used = 0;
        }
        return &m_Chunks.back()[m_Used++];
    }
    void Free(void* slot) { m_Free.push_back(slot); }

private:
    using Slot = typename std::aligned_storage<sizeof(T), alignof(T)>::type;

    std::vector<std::unique_ptr<Slot[]>> m_Chunks;
    size_t m_Used = 0;
    std::vector<void*> m_Free;
};
