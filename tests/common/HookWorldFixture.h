/*
 * Connects the static log pointers of the hook and scene scripts to logs owned by the fixture,
 * then starts an empty scene for tests to fill through Make and check through Count.
 */
#pragma once

#include "Core/Entity.h"
#include "common/GameFixture.h"
#include "common/HookScript.h"
#include "common/RecordingScripts.h"

#include <algorithm>
#include <string>

// A started empty scene whose entities carry HookScripts, every call of theirs logged.
class HookWorldFixture : public GameFixture
{
public:
    using GameFixture::game;
    using GameFixture::systems;

protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        // Both logs are set before Start because the scene script writes through its pointer
        // without a null check.
        HookScript::log = &log;
        RecordingSceneScript::log = &sceneLog;
        Start<EmptyScene, RecordingSceneScript>();
    }
    void TearDown() override
    {
        // The base goes first so that OnDestroy calls made during shutdown are still logged.
        GameFixture::TearDown();
        HookScript::log = nullptr;
    }

public:
    HookScript* Make(const std::string& name, bool add = true)
    {
        Entity* entity = new Entity();
        HookScript* script = entity->AttachScript<HookScript>(name);
        if (add)
            game->AddEntity(entity);
        return script;
    }
    // How often the log holds this call ("name.OnDestroy").
    size_t Count(const std::string& call) const
    {
        return static_cast<size_t>(std::count(log.calls.begin(), log.calls.end(), call));
    }

    CallLog log;
    CallLog sceneLog;
};
