/*
 * Windows entry point: hands the game's start-up function and title to RunApplication.
 */
#include "App/ApplicationMain.h"
#include "PillarDash.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    return RunApplication(StartPillarDash, L"Pillar Dash");
}
