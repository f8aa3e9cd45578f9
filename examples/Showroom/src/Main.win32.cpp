/*
 * Windows entry point: hands the showroom's start-up function and title to RunApplication.
 */
#include "App/ApplicationMain.h"
#include "Showroom.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    return RunApplication(StartShowroom, L"Showroom");
}
