#pragma once

class Transform;

// Where entities' transforms live: built in place in fixed chunks, so a transform never moves
// while its entity lives (render items point into it), and the transforms of entities made
// together sit together, which the per-frame passes read in order. Keeping them out of the entity
// keeps an entity small enough that walking many of them stays within the caches.
namespace TransformStorage
{
// A default transform; freed slots are reused first.
Transform* Acquire();
void Release(Transform* transform);
} // namespace TransformStorage
