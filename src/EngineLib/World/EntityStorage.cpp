#include "World/EntityStorage.h"

#include "Core/Entity.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

// Freed slots are poisoned (all but their link), so AddressSanitizer still reports a use of a
// deleted entity.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define ENGINE_POISON(place, size) ASAN_POISON_MEMORY_REGION(place, size)
#define ENGINE_UNPOISON(place, size) ASAN_UNPOISON_MEMORY_REGION(place, size)
#else
#define ENGINE_POISON(place, size) ((void)(place), (void)(size))
#define ENGINE_UNPOISON(place, size) ((void)(place), (void)(size))
#endif

namespace
{
constexpr size_t SlotsPerChunk = 1024;
// Freed entities kept out of reuse: 4,096 to 8,192 of them, 256 to 512 KB.
constexpr size_t Quarantine = 4096;
using Slot = std::aligned_storage<sizeof(Entity), alignof(Entity)>::type;

struct Chunk
{
    std::unique_ptr<Slot[]> slots{new Slot[SlotsPerChunk]};
    std::vector<uint8_t> registered = std::vector<uint8_t>(SlotsPerChunk, 0);
    uintptr_t Begin() const { return reinterpret_cast<uintptr_t>(slots.get()); }
};

struct Storage
{
    // Sorted by address, with their first addresses beside them for the lookup of a pointer.
    std::vector<std::unique_ptr<Chunk>> chunks;
    std::vector<uintptr_t> begins;
    // Free slots, linked through their last bytes: a slot is linked as its entity goes, while its
    // memory is still in the cache, and freeing many entities writes no list of its own.
    void* firstFree = nullptr;
    // Freed slots wait in two generations of Quarantine slots each before they join the free list:
    // the newest collects the slots freed now, the sealed one waits for the newest to fill. So a
    // slot is reused only once at least Quarantine more were freed after it, and a pointer kept to
    // an entity that went is still recognised as gone long after, not only until the next
    // `new Entity`. A generation is a list like the free list: joining it costs one write.
    struct Generation
    {
        void* first = nullptr;
        void* last = nullptr; // the first slot linked in: where the generation joins another list
        size_t count = 0;
    };
    Generation collecting;
    Generation sealed;
    // The chunk the last lookup found: entities made or destroyed together share one.
    size_t lastFound = 0;
};

Storage& Get()
{
    // Never destroyed: entities may outlive the other statics at exit.
    static Storage* storage = new Storage();
    return *storage;
}

// The chunk whose slot starts at `address`, and the slot's number in it, or null.
Chunk* Find(const void* address, size_t& slot)
{
    constexpr uintptr_t ChunkBytes = SlotsPerChunk * sizeof(Slot);
    Storage& s = Get();
    const uintptr_t p = reinterpret_cast<uintptr_t>(address);
    size_t i = s.lastFound;
    if (i >= s.begins.size() || p - s.begins[i] >= ChunkBytes)
    {
        const auto after = std::upper_bound(s.begins.begin(), s.begins.end(), p);
        if (after == s.begins.begin())
            return nullptr;
        i = static_cast<size_t>(after - s.begins.begin()) - 1;
        if (p - s.begins[i] >= ChunkBytes)
            return nullptr;
        s.lastFound = i;
    }
    const uintptr_t offset = p - s.begins[i];
    if (offset % sizeof(Slot) != 0)
        return nullptr;
    slot = offset / sizeof(Slot);
    return s.chunks[i].get();
}

// The link sits where the entity's last member was, away from the fields a stale pointer is
// likeliest to be read for.
void*& Link(void* slot)
{
    return *reinterpret_cast<void**>(static_cast<char*>(slot) + sizeof(Slot) - sizeof(void*));
}

void PushFree(Storage& s, void* slot)
{
    Link(slot) = s.firstFree;
    s.firstFree = slot;
    ENGINE_POISON(slot, sizeof(Slot) - sizeof(void*));
}

void AddChunk(Storage& s)
{
    auto chunk = std::make_unique<Chunk>();
    // Handed out from the first slot on: the free list is a stack.
    for (size_t i = SlotsPerChunk; i-- > 0;)
        PushFree(s, &chunk->slots[i]);
    const uintptr_t begin = chunk->Begin();
    const auto at = std::upper_bound(s.begins.begin(), s.begins.end(), begin);
    s.chunks.insert(s.chunks.begin() + (at - s.begins.begin()), std::move(chunk));
    s.begins.insert(at, begin);
}
} // namespace

namespace EntityStorage
{
void* Allocate(size_t size)
{
    if (size != sizeof(Entity))
        return ::operator new(size);
    Storage& s = Get();
    if (s.firstFree == nullptr)
        AddChunk(s);
    void* place = s.firstFree;
    s.firstFree = Link(place);
    ENGINE_UNPOISON(place, sizeof(Slot));
    return place;
}

void Free(void* place, size_t size)
{
    if (place == nullptr)
        return;
    if (size != sizeof(Entity))
    {
        ::operator delete(place);
        return;
    }
    Storage& s = Get();
    Storage::Generation& newest = s.collecting;
    Link(place) = newest.first;
    newest.first = place;
    if (newest.last == nullptr)
        newest.last = place;
    ENGINE_POISON(place, sizeof(Slot) - sizeof(void*));
    if (++newest.count < Quarantine)
        return;
    // The sealed generation has waited a whole generation: its slots become free.
    if (s.sealed.first != nullptr)
    {
        Link(s.sealed.last) = s.firstFree;
        s.firstFree = s.sealed.first;
    }
    s.sealed = newest;
    newest = Storage::Generation{};
}

bool SetRegistered(const void* entity, bool registered)
{
    size_t slot = 0;
    Chunk* chunk = Find(entity, slot);
    if (chunk == nullptr)
        return false;
    chunk->registered[slot] = registered ? 1 : 0;
    return true;
}

int IsRegistered(const void* entity)
{
    size_t slot = 0;
    const Chunk* chunk = Find(entity, slot);
    if (chunk == nullptr)
        return -1;
    return chunk->registered[slot];
}
} // namespace EntityStorage
