#include "World/TransformStorage.h"

#include "Core/Transform.h"

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

namespace
{
constexpr size_t ChunkSize = 1024;
using Slot = std::aligned_storage<sizeof(Transform), alignof(Transform)>::type;

struct Storage
{
    std::vector<std::unique_ptr<Slot[]>> chunks;
    size_t used = ChunkSize;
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
    if (!s.free.empty())
    {
        place = s.free.back();
        s.free.pop_back();
    }
    else
    {
        if (s.used == ChunkSize)
        {
            s.chunks.emplace_back(new Slot[ChunkSize]);
            s.used = 0;
        }
        place = &s.chunks.back()[s.used++];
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
