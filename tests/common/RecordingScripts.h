/*
 * Test scripts that append one string per callback to a CallLog, so a test can check which calls
 * came and in what order. Entity scripts take their log by reference; the scene script uses a
 * static pointer.
 */
#pragma once

#include "Core/Script.h"
#include "Scenes/Scene.h"

#include <string>
#include <vector>

// Scripts that record every call they receive, in order, into one shared log.
struct CallLog
{
    std::vector<std::string> calls;
};

struct RecordingEntityScript : EntityScript
{
    // Keeps a reference to the log, which must outlive the script.
    RecordingEntityScript(Entity* entity, CallLog& log, std::string name)
        : EntityScript(entity), m_Log(log), m_Name(std::move(name))
    {
    }
    void Start() override { m_Log.calls.push_back(m_Name + ".Start"); }
    void Update() override { m_Log.calls.push_back(m_Name + ".Update"); }
    void OnDestroy() override { m_Log.calls.push_back(m_Name + ".OnDestroy"); }
    void OnCollision(CollisionResult) override { m_Log.calls.push_back(m_Name + ".OnCollision"); }

    CallLog& m_Log;
    std::string m_Name;
};

class EmptyScene : public Scene
{
public:
    void UserHookA() override {}
    void UserHookB() override {}
};

struct RecordingSceneScript : SceneScript<EmptyScene>
{
    // Only declared here: a program using it needs one definition, and it must point to a log
    // before the scene starts.
    static CallLog* log;
    void Start() override { log->calls.push_back("scene.Start"); }
    void Update() override { log->calls.push_back("scene.Update"); }
    void OnDestroy() override {}
};
