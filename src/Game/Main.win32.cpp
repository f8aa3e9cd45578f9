/*
 * Windows entry point: hands StartGame to RunApplication and returns its result.
 */
#include "StartGame.h"

#include "App/ApplicationMain.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    return RunApplication(StartGame);
}
