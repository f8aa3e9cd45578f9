#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// Records named by ids that stay unique after an unload: the slot's index in the low bits and its
// generation above them, so an id kept after its record went names nothing, even once the slot
// holds another record. Slots are reused, so loading and unloading for hours takes no more room
// than the most records held at once. Ids are never 0.
template <typename Record>
class AssetTable
{
public:
    static constexpr uint32_t IndexBits = 20;
    static constexpr uint32_t IndexMask = (1u << IndexBits) - 1;

    // Adding may move every record: keep ids, not references, across it.
    uint32_t Add(Record&& record)
    {
        uint32_t index;
        if (!m_Free.empty())
        {
            index = m_Free.back();
            m_Free.pop_back();
        }
        else
        {
            index = static_cast<uint32_t>(m_Slots.size());
            m_Slots.emplace_back();
        }
        Slot& slot = m_Slots[index];
        slot.record = std::move(record);
        slot.live = true;
        ++m_Live;
        return (slot.generation << IndexBits) | (index + 1);
    }

    Record* Find(uint32_t id)
    {
        const uint32_t index = (id & IndexMask) - 1;
        if ((id & IndexMask) == 0 || index >= m_Slots.size())
            return nullptr;
        Slot& slot = m_Slots[index];
        return slot.live && slot.generation == id >> IndexBits ? &slot.record : nullptr;
    }
    const Record* Find(uint32_t id) const { return const_cast<AssetTable*>(this)->Find(id); }

    bool Remove(uint32_t id)
    {
        if (Find(id) == nullptr)
            return false;
        Slot& slot = m_Slots[(id & IndexMask) - 1];
        slot.record = Record();
        slot.live = false;
        slot.generation = (slot.generation + 1) & (0xFFFFFFFFu >> IndexBits);
        m_Free.push_back((id & IndexMask) - 1);
        --m_Live;
        return true;
    }

    // fn(id, record) for every live record, in slot order. fn may add to other tables, not to this one.
    template <typename Fn>
    void ForEach(Fn&& fn)
    {
        for (size_t i = 0; i < m_Slots.size(); ++i)
        {
            if (m_Slots[i].live)
                fn((m_Slots[i].generation << IndexBits) | static_cast<uint32_t>(i + 1), m_Slots[i].record);
        }
    }

    size_t Live() const { return m_Live; }
    // Generations go on, so ids from before still name nothing.
    void Clear()
    {
        for (size_t i = 0; i < m_Slots.size(); ++i)
        {
            if (m_Slots[i].live)
                Remove((m_Slots[i].generation << IndexBits) | static_cast<uint32_t>(i + 1));
        }
    }

private:
    struct Slot
    {
        Record record{};
        uint32_t generation = 0;
        bool live = false;
    };
    std::vector<Slot> m_Slots;
    std::vector<uint32_t> m_Free;
    size_t m_Live = 0;
};
