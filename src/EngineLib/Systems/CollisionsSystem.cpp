#include "Systems/CollisionsSystem.h"

#include "Core/Report.h"
#include "Managers/SystemsManager.h"

CollisionsSystem* CollisionsSystem::GetInstance()
{
    static CollisionsSystem instance;
    return &instance;
}

CollisionsSystem::CollisionsSystem()
{
    CollisionsSystem::Uninit();
}

CollisionsSystem::~CollisionsSystem()
{
    CollisionsSystem::Uninit();
    ENGINE_DESTRUCTION_CHECK(m_IsInitialized, "~CollisionsSystem");
}

bool CollisionsSystem::Init()
{
    if (m_IsInitialized)
        return false;
    if (!ECSystem::Init())
        return false;
    m_SystemsManager = SystemsManager::GetInstance();
    if (m_SystemsManager == nullptr)
    {
        ENGINE_REPORT_INIT_FAILURE("Init");
        m_SystemsManager = nullptr;
        return false;
    }
    m_ComponentType = 16;
    m_Order = 4;
    m_IsInitialized = true;
    return true;
}

void CollisionsSystem::Uninit()
{
    ECSystem::Uninit();
    m_IsSwapped = false;
    m_IsInitialized = false;
}

void CollisionsSystem::Update()
{
}
