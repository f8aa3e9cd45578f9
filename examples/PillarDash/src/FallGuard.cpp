/*
 * Puts fallen entities back: each update compares an entity's height with its own guard's limit
 * and moves it to the stored start.
 */
#include "FallGuard.h"

#include "Core/Entity.h"
#include "Core/Transform.h"
#include "Managers/SystemsManager.h"

FallGuardSystem* FallGuardSystem::s_Instance = nullptr;

FallGuardSystem::FallGuardSystem()
{
    s_Instance = this;
}

FallGuardSystem::~FallGuardSystem()
{
    s_Instance = nullptr;
}

void FallGuardSystem::AddOnce()
{
    // The constructor sets this pointer and the destructor clears it, so later levels add no
    // second system.
    if (s_Instance == nullptr)
        SystemsManager::GetInstance()->AddSystem<FallGuardSystem>(Order);
}

void FallGuardSystem::Update()
{
    SystemsManager::GetInstance()->ForEach<FallGuard>(
        [](Entity& entity, FallGuard& guard)
        {
            if (entity.transform->GetPosition().y < guard.lowest)
                entity.transform->SetPosition(guard.start);
        });
}
