#include "World/TransformStorage.h"

#include "Core/Transform.h"
#include "World/SlotChunks.h"

#include <new>

namespace
{
SlotChunks<Transform>& Get()
{
    // Never destroyed: entities may outlive the other statics at exit.
    static SlotChunks<Transform>* storage = new SlotChunks<Transform>();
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
