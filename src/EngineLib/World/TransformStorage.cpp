#include "World/TransformStorage.h"

#include "Core/Transform.h"
#include "World/SlotChunks.h"

#include <new>
#include <type_traits>
#include <vector>

namespace
{
static_assert(std::is_trivially_destructible_v<Transform>, "releasing a transform must not touch its memory");

struct Storage
{
    SlotChunks<Transform> chunks;
    // A transform is not read when its entity goes, so its slot is listed here rather than linked
    // through memory that may long have left the cache (as SlotChunks::Free would).
    std::vector<void*> free;
};

Storage& Get()
{
    // Never destroyed: entities may outlive the other statics at exit.
    static Storage* storage = new Storage();
    return *storage;
}
} // namespace

namespace TransformStorage
{
Transform* Acquire()
{
    Storage& s = Get();
    void* place = nullptr;
    if (s.free.empty())
    {
        place = s.chunks.Allocate();
    }
    else
    {
        place = s.free.back();
        s.free.pop_back();
    }
    return new (place) Transform();
}

void Release(Transform* transform)
{
    if (transform == nullptr)
        return;
    transform->~Transform();
    Get().free.push_back(transform);
}
} // namespace TransformStorage
