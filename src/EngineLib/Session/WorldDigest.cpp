/*
 * Boils the state of the entities down to one 64-bit number, which a recorded run and its replay
 * each print at their end and which can then be compared. The entities are put in id order, then
 * each one's id, transform, health and camera go through a single running hash. The hash depends
 * on order, so adding, dropping or moving one hashed value changes the digest of the same world.
 * Only reads happen here; the world stays as it was.
 */
#include "Session/WorldDigest.h"

#include "Components/CameraComponent.h"
#include "Components/HealthComponent.h"
#include "Core/Entity.h"
#include "Managers/GameManager.h"
#include "Managers/SystemsManager.h"
#include "Systems/CameraSystem.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
class Fnv1a
{
public:
    // FNV-1a: xor the byte in first, then multiply, wrapping modulo 2^64. Calls chain, so
    // splitting the same bytes over several calls gives the same result.
    void Bytes(const void* data, size_t size)
    {
        const unsigned char* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i)
        {
            m_Hash ^= bytes[i];
            m_Hash *= 0x100000001B3ull;
        }
    }
    void Int(int64_t value)
    {
        // Lowest byte first whatever the machine's byte order: 258 goes in as 02 01 and six zeros,
        // -1 as eight FF bytes.
        unsigned char bytes[8];
        for (int i = 0; i < 8; ++i)
            bytes[i] = static_cast<unsigned char>(static_cast<uint64_t>(value) >> (8 * i));
        Bytes(bytes, sizeof bytes);
    }
    // The float's bits, so that -0 and 0, or two NaNs, still tell apart.
    void Float(float value)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        Int(bits);
    }
    template <typename Vector> void Floats(const Vector& v, int count)
    {
        for (int i = 0; i < count; ++i)
            Float(v[i]);
    }
    uint64_t Value() const { return m_Hash; }

private:
    uint64_t m_Hash = 0xCBF29CE484222325ull;
};

void HashTransform(Fnv1a& hash, const Transform& t)
{
    hash.Floats(t.m_Position, 3);
    hash.Float(t.m_RotationQuaternion.x);
    hash.Float(t.m_RotationQuaternion.y);
    hash.Float(t.m_RotationQuaternion.z);
    hash.Float(t.m_RotationQuaternion.w);
    hash.Floats(t.m_Scale, 3);
    hash.Floats(t.m_LocalRotation, 3);
    hash.Floats(t.m_WorldRotation, 3);
}
} // namespace

uint64_t ComputeWorldDigest()
{
    GameManager* game = GameManager::GetInstance();
    SystemsManager* systems = SystemsManager::GetInstance();
    std::vector<Entity*> entities;
    // The last index is inclusive: 0 means one entity, a negative one none.
    for (int32_t i = 0; i <= GameManager::lastEntityIndex && game->GetEntities() != nullptr; ++i)
        entities.push_back(game->GetEntities()[i]);
    // By id, so that an entity's slot in the array does not affect the digest.
    std::sort(entities.begin(), entities.end(),
              [](const Entity* a, const Entity* b) { return a->id < b->id; });

    const CameraComponent* active = CameraSystem::GetInstance()->GetActiveCamera();
    int64_t activeOwner = -1;
    Fnv1a hash;
    hash.Int(static_cast<int64_t>(entities.size()));
    for (Entity* entity : entities)
    {
        hash.Int(entity->id);
        HashTransform(hash, *entity->transform);
        const HealthComponent* health = systems->HasComponent<HealthComponent>(entity)
                                            ? systems->GetComponent<HealthComponent>(entity)
                                            : nullptr;
        // The presence flag keeps a missing component distinct from one whose fields are zero.
        hash.Int(health != nullptr ? 1 : 0);
        if (health != nullptr)
        {
            hash.Float(health->health);
            hash.Float(health->maxHealth);
            hash.Int(health->isDead ? 1 : 0);
        }
        const CameraComponent* camera = systems->HasComponent<CameraComponent>(entity)
                                            ? systems->GetComponent<CameraComponent>(entity)
                                            : nullptr;
        hash.Int(camera != nullptr ? 1 : 0);
        if (camera != nullptr)
        {
            hash.Int(camera->isFollowing ? 1 : 0);
            hash.Float(camera->followDistance);
            // An id, since a pointer's value can differ between runs; -1 stands for no target.
            hash.Int(camera->targetEntity != nullptr ? camera->targetEntity->id : -1);
            HashTransform(hash, camera->transform);
            if (camera == active)
                activeOwner = entity->id;
        }
    }
    hash.Int(activeOwner);
    return hash.Value();
}
