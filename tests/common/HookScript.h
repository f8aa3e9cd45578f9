#pragma once

#include "Core/Script.h"
#include "common/RecordingScripts.h"

#include <functional>
#include <string>

// A script whose every callback can run a piece of the test, and that logs its OnDestroy into
// `HookScript::log` when one is set.
struct HookScript : EntityScript
{
    static inline CallLog* log = nullptr;

    HookScript(Entity* entity, std::string name) : EntityScript(entity), m_Name(std::move(name)) {}
    void Start() override
    {
        Record(".Start");
        if (onStart)
            onStart(*this);
    }
    void Update() override
    {
        if (onUpdate)
            onUpdate(*this);
    }
    void OnDestroy() override
    {
        Record(".OnDestroy");
        if (onDestroy)
            onDestroy(*this);
    }
    void OnCollision(CollisionResult) override
    {
        if (onCollision)
            onCollision(*this);
    }
    void Record(const char* what) const
    {
        if (log != nullptr)
            log->calls.push_back(m_Name + what);
    }

    std::string m_Name;
    std::function<void(HookScript&)> onStart, onUpdate, onDestroy, onCollision;
};
