#include "PillarDash.h"

#include "Managers/ApplicationMain.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    return RunApplication(StartPillarDash, L"Pillar Dash");
}
