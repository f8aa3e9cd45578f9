#include "World/TransformStorage.h"

#include "Core/Transform.h"
#include "World/SlotChunks.h"

#include <new>
#include <type_traits>

namespace
{
// A transform is not read when its entity goes (its destructor writes nothing), so its slot is
// listed apart rather than linked through memory that may long have left the cache.
using Storage = SlotChunks<Transform, 1024, false>;
static_assert(std::is_trivially_destructible_v<Transform>, "releasing a transform must not touch its memory");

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
    return new (Get().Allocate()) Transform();
}

void Release(Transform* transform)
{
    if (transform == nullptr)
        return;
    transform->~Transform();
    Get().Free(transform);
}
} // namespace TransformStorage
