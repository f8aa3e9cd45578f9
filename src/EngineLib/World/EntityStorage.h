#pragma once

#include <cstddef>

// Where `new Entity` puts entities: fixed-size slots in chunks, so the entities a game makes
// together sit together (passes over many of them read dense memory, not scattered heap blocks),
// and whether an address is a live entity is answered from the chunks' own records, without a
// lookup in a table as large as the world. Entities made otherwise (on the stack, as members) are
// not here; the registry keeps those apart.
namespace EntityStorage
{
// A slot for one entity of `size` bytes; other sizes (a type derived from Entity) come from the
// global heap.
void* Allocate(size_t size);
void Free(void* place, size_t size);
// Marks the entity at `entity` as registered or not; false if the address is not a slot here.
bool SetRegistered(const void* entity, bool registered);
// 1 or 0 for the start of a slot here (registered or not), -1 for any other address.
int IsRegistered(const void* entity);
} // namespace EntityStorage
