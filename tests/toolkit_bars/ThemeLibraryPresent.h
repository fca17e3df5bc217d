// The visual-styles library present, as on a desktop that has one: the tests' own library of
// that name is loaded, and the holder looks for the library afresh, as a newly started
// program would; at the end it is unloaded and looked for again, and the program is back to
// this platform's own state, where there is none.
#pragma once

#include <string>

#include "platform/platform.h"
#include "themelib/ThemeLibrary.h"
#include "toolkit/bars/paint/TkPaintManagerHolder.h"

struct ThemeLibraryPresent {
  CTkPaintManagerHolder& holder;
  HMODULE module = nullptr;
  TestThemeScript* script = nullptr;

  explicit ThemeLibraryPresent(CTkPaintManagerHolder& h, const TestThemeScript& scripted = TestThemeScript())
      : holder(h) {
    module = LoadLibrary((std::string(QUELBO_BINARY_DIR) + "/bin/themelib/uxtheme.dll").c_str());
    auto get = reinterpret_cast<decltype(&TestThemeLibraryScript)>(GetProcAddress(module, "TestThemeLibraryScript"));
    if (!get) return;
    script = get();
    *script = scripted;
    SeekAgain(holder);
  }
  ~ThemeLibraryPresent() {
    if (module) FreeLibrary(module);
    SeekAgain(holder);
  }
  ThemeLibraryPresent(const ThemeLibraryPresent&) = delete;
  ThemeLibraryPresent& operator=(const ThemeLibraryPresent&) = delete;

  static void SeekAgain(CTkPaintManagerHolder& h) {
    h.m_hUxTheme = nullptr;
    h.m_bUxThemeSought = false;
    h.m_themeFlags &= BYTE(~(CTkPaintManagerHolder::themeApiBound | CTkPaintManagerHolder::themeAppThemed |
                             CTkPaintManagerHolder::themeTaskbandColors));
    h.BindThemeApi();
  }
};
