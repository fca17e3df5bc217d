/*
 * Resolves a key template name to a path and loads it; colour and font names fetched with the
 * stored choice are dropped.
 */
#include "tools/StyleKeyTemplate.h"

#include "chartlib/display/PublicData.h"
#include "chartlib/views/ShortcutKey.h"
#include "core/base/Paths.h"

void LoadStyleKeyTemplate(LPCSTR pszName) {
  CString strColour, strFont, strKeys(pszName ? pszName : "");
  if (strKeys.IsEmpty()) GetPublicData()->LoadTemplateChoice(strColour, strFont, strKeys);
  if (strKeys.IsEmpty()) return;
  LoadShortcutKeyTemplate(GetPathOfType(PATH_KEYBOARD) + strKeys, 1);
}
