#pragma once

#include <cstdint>

// The window messages and parameters the engine reacts to (values of the Win32 API).
namespace WindowMessage
{
constexpr uint32_t Destroy = 0x0002;
constexpr uint32_t Move = 0x0003;
constexpr uint32_t Size = 0x0005;
constexpr uint32_t Activate = 0x0006;
constexpr uint32_t GetMinMaxInfo = 0x0024;
constexpr uint32_t KeyDown = 0x0100;
constexpr uint32_t SysKeyDown = 0x0104;
constexpr uint32_t MenuChar = 0x0120;
constexpr uint32_t LButtonDown = 0x0201;
constexpr uint32_t LButtonUp = 0x0202;
constexpr uint32_t RButtonDown = 0x0204;
constexpr uint32_t RButtonUp = 0x0205;
constexpr uint32_t MButtonDown = 0x0207;
constexpr uint32_t MButtonUp = 0x0208;
constexpr uint32_t XButtonDown = 0x020B;
constexpr uint32_t XButtonUp = 0x020C;
constexpr uint32_t EnterSizeMove = 0x0231;
constexpr uint32_t ExitSizeMove = 0x0232;

constexpr uintptr_t WaInactive = 0;
constexpr uintptr_t SizeRestored = 0;
constexpr uintptr_t SizeMinimized = 1;
constexpr uintptr_t SizeMaximized = 2;
constexpr intptr_t MenuCharClose = 0x10000;
// Key messages: the virtual-key code is wParam; lParam bit 29 is set while Alt is down.
constexpr intptr_t KeyAltDown = 1 << 29;
constexpr intptr_t KeyRepeat = 1 << 30; // the key was already down
constexpr uintptr_t VkLButton = 0x01;
constexpr uintptr_t VkRButton = 0x02;
constexpr uintptr_t VkMButton = 0x04;
constexpr uintptr_t VkReturn = 0x0D;
constexpr uintptr_t VkXButton1 = 0x05;
constexpr uintptr_t VkXButton2 = 0x06;
constexpr uintptr_t VkShift = 0x10;
constexpr uintptr_t VkControl = 0x11;
constexpr uintptr_t VkMenu = 0x12;
constexpr uintptr_t VkLShift = 0xA0;
constexpr uintptr_t VkRShift = 0xA1;
constexpr uintptr_t VkLControl = 0xA2;
constexpr uintptr_t VkRControl = 0xA3;
constexpr uintptr_t VkLMenu = 0xA4;
constexpr uintptr_t VkRMenu = 0xA5;
// lParam of a key message: bits 16-23 the scan code, bit 24 set for the right-hand Ctrl and Alt.
constexpr intptr_t KeyExtended = intptr_t{1} << 24;
constexpr intptr_t ScanRightShift = 0x36;
} // namespace WindowMessage
