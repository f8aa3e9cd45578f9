/*
 * Records the calls that scene and entity scripts receive and compares them, as exact lists, with
 * the order expected for start, update and removal. Entities spawned before StartSystems get their
 * Start only in the next game->Update, ahead of the scene's Update.
 */
#include "common/EngineFixture.h"
#include "common/RecordingScripts.h"

#include <memory>
#include <vector>

namespace
{
class ScriptsSystemTest : public EngineFixture
{
protected:
    CallLog log;
};
using Calls = std::vector<std::string>;

TEST_F(ScriptsSystemTest, CallOrderOverARun)
{
    // The pointer is static because CreateScene builds the scene script itself, so it has to be
    // set before that call.
    RecordingSceneScript::log = &log;
    game->CreateScene<EmptyScene, RecordingSceneScript>();

    Entity* a = Spawn();
    Entity* b = Spawn();
    Own(new RecordingEntityScript(a, log, "a"));
    Own(new RecordingEntityScript(b, log, "b"));
    Entity orphan; // never added: its script receives nothing
    RecordingEntityScript orphanScript(&orphan, log, "orphan");
    EXPECT_TRUE(log.calls.empty()) << "constructing a script does not start it";

    systems->StartSystems(game->GetEntities());
    EXPECT_EQ(log.calls, Calls{"scene.Start"});

    log.calls.clear();
    game->Update();
    EXPECT_EQ(log.calls, (Calls{"a.Start", "b.Start", "scene.Update", "a.Update", "b.Update"}));

    // After a removal the update order is the array order: b moved into a's slot.
    log.calls.clear();
    Entity* c = Spawn();
    Own(new RecordingEntityScript(c, log, "c"));
    game->DestroyEntity(a);
    game->Update();
    // The last entry fills the gap: [a, b] grows to [a, b, c], and removing a leaves [c, b], so c
    // updates ahead of b.
    EXPECT_EQ(log.calls, (Calls{"c.Start", "a.OnDestroy", "scene.Update", "c.Update", "b.Update"}));
    // orphanScript was declared later and is destroyed first; this keeps orphan from reaching its
    // own destructor with a pointer to a dead script.
    orphan.script = nullptr;
}

TEST_F(ScriptsSystemTest, SecondScriptReplacesTheFirst)
{
    Entity* e = Spawn();
    Own(new RecordingEntityScript(e, log, "first"));
    Own(new RecordingEntityScript(e, log, "second"));
    systems->StartSystems(game->GetEntities());
    game->Update();
    EXPECT_EQ(log.calls, (Calls{"second.Start", "second.Update"}));
}

TEST_F(ScriptsSystemTest, SecondInitLeavesOrderAndFlag)
{
    ECSystem* scripts = systems->GetSystem(0);
    ASSERT_NE(scripts, nullptr);
    EXPECT_FALSE(scripts->Init());
    EXPECT_EQ(scripts->GetComponentType(), 1u);
    EXPECT_EQ(scripts->GetOrder(), 0);
}
} // namespace
