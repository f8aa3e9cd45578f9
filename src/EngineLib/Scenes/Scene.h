#pragma once

class GameManager;
struct Script;

// Base of a game scene: populates the world when initialised and carries one scene script.
class Scene
{
public:
    Scene();
    virtual ~Scene();

    virtual void Deactivate();
    virtual void UserHookA() = 0;
    virtual void UserHookB() = 0;
    virtual void Init(GameManager* gameManager);
    virtual void Uninit();
    virtual void OnDeactivate();

    void SetScript(Script* script) { m_SceneScript = script; }
    Script* GetScript() const { return m_SceneScript; }
    GameManager* GetGameManager() const { return m_GameManager; }

protected:
    bool m_IsInitialized = false;
    bool m_IsActive = false;
    Script* m_SceneScript = nullptr;
    GameManager* m_GameManager = nullptr;
};
