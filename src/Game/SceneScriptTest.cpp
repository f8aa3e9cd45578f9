#include "SceneScriptTest.h"

#include "Managers/DirectXWindowManager.h"
#include "Managers/InputsManager.h"

void SceneScriptTest::Update()
{
    // Pressed lasts exactly one poll, so holding Esc toggles once.
    if (InputsManager::GetInstance()->GetKeyState(Key::Escape) == KeyState::Pressed)
    {
        DirectXWindowManager* windowManager = DirectXWindowManager::GetInstance();
        windowManager->SetMouseLocked(!windowManager->IsMouseLocked());
    }
}
