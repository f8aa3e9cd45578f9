#pragma once

#include "Core/Console.h"
#include "Managers/DirectXWindowEventsManager.h"
#include "Managers/DirectXWindowManager.h"
#include "Platform/HeadlessPlatform.h"

#include <gtest/gtest.h>

// A fresh headless window and renderer (720 x 480, "Engine") for each test, with the console
// captured; both managers are returned to their uninitialised state after.
class HeadlessWindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HeadlessPlatform::Reset();
        // The events manager keeps the window record's address from its Init: start both afresh.
        DirectXWindowEventsManager::GetInstance()->Uninit();
        windowManager = DirectXWindowManager::GetInstance();
        windowManager->Uninit();
        Console::SetCapture(true);
        windowManager->SetWindowSettings(WindowSettings());
        ASSERT_TRUE(windowManager->Init(720, 480, L"Engine"));
    }

    void TearDown() override
    {
        if (windowManager->IsMouseLocked())
            windowManager->SetMouseLocked(false);
        windowManager->Uninit();
        DirectXWindowEventsManager::GetInstance()->Uninit();
        Console::SetCapture(false);
        HeadlessPlatform::Reset();
    }

    DirectXWindowManager* windowManager = nullptr;
};
