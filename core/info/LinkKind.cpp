/*
 * Turns a link keyword into its one-based place in a fixed list, whose order sets the numbers.
 */
#include "core/info/LinkKind.h"

int GetLinkKind(LPCSTR pszKeyword) {
  static const char* const kKinds[] = {"url", "urlie", "txt", "xiadan", "urlnotBar"};
  if (!pszKeyword) return 0;
  for (int i = 0; i < 5; ++i)
    if (_stricmp(pszKeyword, kKinds[i]) == 0) return i + 1;
  return 0;
}
