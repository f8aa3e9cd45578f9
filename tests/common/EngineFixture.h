#pragma once

#include "Core/Console.h"
#include "Core/Entity.h"
#include "Core/Script.h"
#include "Managers/GameManager.h"
#include "Managers/SystemsManager.h"
#include "Platform/HeadlessPlatform.h"
#include "Scenes/Scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A fresh headless world for each test: fake platform state, captured console, an initialised
// game manager (with its systems manager and input manager); everything is torn down after.
class EngineFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HeadlessPlatform::Reset();
        Console::SetCapture(true);
        game = GameManager::GetInstance();
        ASSERT_TRUE(game->Init());
        systems = SystemsManager::GetInstance();
        // As the main loop does before its first update (tests with a scene start them again).
        systems->StartSystems(game->GetEntities());
    }

    void TearDown() override
    {
        // Shutdown ends the scene and its script; the scripts the test made die after the
        // entities that call them.
        game->Shutdown();
        ownedScripts.clear();
        Console::SetCapture(false);
    }

    template <typename TScript>
    TScript* Own(TScript* script)
    {
        ownedScripts.emplace_back(script);
        return script;
    }

    // Queues a new entity and returns it (committed by the next Update).
    Entity* Spawn()
    {
        Entity* entity = new Entity();
        game->AddEntity(entity);
        return entity;
    }

    Entity* At(int index) const { return game->GetEntities()[index]; }

    std::vector<std::unique_ptr<Script>> ownedScripts;
    GameManager* game = nullptr;
    SystemsManager* systems = nullptr;
};
