/*
 * Answers theme calls from one global script, whose address also serves as the theme handle, and
 * counts the calls in it.
 */
#include "ThemeLibrary.h"

namespace {

TestThemeScript g_script;

const int kTaskbandProperties[7] = {3804, 3805, 3806, 3807, 3808, 3821, 3823};

bool IsTaskband(const WCHAR* name) {
  static const char kName[] = "taskband";
  if (!name) return false;
  // Nine characters include the closing zero, so "taskbands" fails and a shorter name stops the
  // loop at its own end.
  for (int k = 0; k < 9; ++k)
    if (name[k] != WCHAR(kName[k])) return false;
  return true;
}

}  // namespace

extern "C" {

TestThemeScript* TestThemeLibraryScript() { return &g_script; }

BOOL IsAppThemed() { return g_script.appThemed; }

void* OpenThemeData(HWND, const WCHAR* classes) {
  ++g_script.opens;
  return IsTaskband(classes) ? &g_script : nullptr;
}

HRESULT GetThemeColor(void* theme, int part, int state, int property, COLORREF* color) {
  if (theme != &g_script || part != 2 || state != 0 || !color) return -1;
  const int call = g_script.colorCalls++;
  // The array holds eight entries; later calls are still counted but not recorded.
  if (call < 8) g_script.properties[call] = property;
  // A scripted failure comes after the call has been counted and recorded.
  if (call == g_script.failAt) return -1;
  for (int k = 0; k < 7; ++k)
    if (kTaskbandProperties[k] == property) {
      *color = g_script.colors[k];
      return 0;
    }
  return -1;
}

HRESULT CloseThemeData(void* theme) {
  if (theme != &g_script) return -1;
  ++g_script.closes;
  return 0;
}

}  // extern "C"
