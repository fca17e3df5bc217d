/*
 * Looks up the visual-style functions on the first call of GetThemeApi and keeps their module
 * loaded until the static record is destroyed at exit.
 */
#include "commlib/windows/ThemeApi.h"

namespace {

struct LoadedThemeApi {
  ThemeApi api;
  LoadedThemeApi() {
    api.hModule = ::LoadLibrary("uxtheme.dll");
    if (!api.hModule) return;
    auto find = [&](auto& fn, LPCSTR name) {
      fn = reinterpret_cast<std::decay_t<decltype(fn)>>(::GetProcAddress(api.hModule, name));
    };
    find(api.pIsThemeActive, "IsThemeActive");
    find(api.pOpenThemeData, "OpenThemeData");
    find(api.pCloseThemeData, "CloseThemeData");
    find(api.pGetThemeBackgroundContentRect, "GetThemeBackgroundContentRect");
    find(api.pDrawThemeBackground, "DrawThemeBackground");
    // One missing function empties the whole record, so a caller that finds hModule set can count
    // on all five pointers.
    if (!api.pIsThemeActive || !api.pOpenThemeData || !api.pCloseThemeData || !api.pGetThemeBackgroundContentRect ||
        !api.pDrawThemeBackground) {
      ::FreeLibrary(api.hModule);
      api = ThemeApi{};
    }
  }
  ~LoadedThemeApi() {
    if (api.hModule) ::FreeLibrary(api.hModule);
  }
};

}  // namespace

const ThemeApi& GetThemeApi() {
  static LoadedThemeApi loaded;
  return loaded.api;
}
