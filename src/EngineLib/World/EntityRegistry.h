#pragma once

#include "World/EntityHandle.h"

#include <cstddef>

struct Entity;

// Every entity that exists, from its construction to its destruction, by handle. Entities register
// and leave themselves (Entity's constructor and destructor); the game manager resolves handles and
// tells live entities from freed memory through it.
namespace EntityRegistry
{
EntityHandle Register(Entity* entity);
void Unregister(EntityHandle handle);
// The entity the handle names, or null once it is gone.
Entity* Resolve(EntityHandle handle);
// Whether the handle still names its entity.
bool IsCurrent(EntityHandle handle);
// Whether `entity` is an entity that exists now. Never reads through the pointer, so a pointer to
// an entity already deleted is answered safely (unless another entity took its address since).
bool Contains(const Entity* entity);
size_t Count();
} // namespace EntityRegistry
