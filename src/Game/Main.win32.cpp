#include "StartGame.h"

#include "Managers/ApplicationMain.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    return RunApplication(StartGame);
}
