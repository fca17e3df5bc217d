#include "tools/StyleKeyTemplate.h"

#include "chartlib/display/PublicData.h"
#include "chartlib/views/ShortcutKey.h"
#include "core/base/Paths.h"

void LoadStyleKeyTemplate() {
  CString strColour, strFont, strKeys;
  GetPublicData()->LoadTemplateChoice(strColour, strFont, strKeys);
  if (strKeys.IsEmpty()) return;
  LoadShortcutKeyTemplate(GetPathOfType(PATH_KEYBOARD) + strKeys, 1);
}
