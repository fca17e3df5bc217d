// ThemeApi: the visual-style functions of "uxtheme.dll", looked up at run time so that the
// library also runs where that module does not exist. Without it every themed drawing path
// takes its plain branch.
#pragma once

#include "platform/platform.h"

typedef void* HTHEME;

struct ThemeApi {
  BOOL (*pIsThemeActive)() = nullptr;
  HTHEME (*pOpenThemeData)(HWND, LPCWSTR) = nullptr;
  LONG (*pCloseThemeData)(HTHEME) = nullptr;
  LONG (*pGetThemeBackgroundContentRect)(HTHEME, HDC, int, int, const RECT*, RECT*) = nullptr;
  LONG (*pDrawThemeBackground)(HTHEME, HDC, int, int, const RECT*, const RECT*) = nullptr;
  HMODULE hModule = nullptr;

  // The module is there and a visual style is on.
  BOOL IsActive() const { return hModule && pIsThemeActive && pIsThemeActive(); }
};

// The process-wide record, filled on first use and released at exit.
const ThemeApi& GetThemeApi();
