// Page styles in windowstyle.ini: the current style, its window-tab flag, the chosen colour,
// font and shortcut-key templates and the list of styles.
#include "chartlib/display/PageStyle.h"

#include "chartlib/display/PublicData.h"
#include "core/base/Paths.h"
#include "core/files/WindowStyleConfig.h"
#include "core/settings/WriteReadStandardConfig.h"

namespace {

const char kStyleSection[] = "\xD2\xB3\xC3\xE6\xB7\xE7\xB8\xF1";  // 页面风格
const char kCurrentStyle[] = "\xB5\xB1\xC7\xB0\xB7\xE7\xB8\xF1";  // 当前风格
const char kColourTemplate[] = "\xC5\xE4\xC9\xAB\xC4\xA3\xB0\xE5";  // 配色模板
const char kFontTemplate[] = "\xD7\xD6\xCC\xE5\xC4\xA3\xB0\xE5";  // 字体模板
const char kStyleId[] = "\xB7\xE7\xB8\xF1ID";  // 风格ID
const char kShowTabs[] = "\xCA\xC7\xB7\xF1\xCF\xD4\xCA\xBE\xB4\xB0\xBF\xDAtab";  // 是否显示窗口tab
const char kKeyTemplate[] = "\xBF\xEC\xBC\xFC\xC4\xA3\xB0\xE5";  // 快键模板

}  // namespace

CString GetWindowStylePath() { return GetPathOfType(PATH_SETTING) + "windowstyle.ini"; }

void PageStyle::SetShowTabs(int value) {
  showTabs = value == -1 ? BYTE((~showTabs & 1) | (showTabs & 2)) : BYTE(value);
  // A style without a name has no section to keep the flag in.
  if (!name.IsEmpty()) WriteIniInt(name, kShowTabs, showTabs, GetWindowStylePath());
}

int CPublicData::LoadCurrentPageStyle() {
  const CString path = GetWindowStylePath();
  if (path.IsEmpty()) return 0;
  const BOOL bDamaged = CheckWindowStyleFile(path);
  CString name;
  ReadIniString(kStyleSection, kCurrentStyle, name, path);
  if (name.CompareNoCase(m_PageStyle.name) == 0) return 0;
  int style = 0;
  if (!ReadIniInt(name, kStyleId, style, path)) {
    // A style without its id gets one, but not in a damaged file: its id may be the line
    // that is damaged, and the user's file stays as it is.
    if (!bDamaged) WriteIniInt(name, kStyleId, 0, path);
    return 0;
  }
  m_PageStyle.style = style;
  m_PageStyle.name = name;
  int tabs = 1;
  if (!ReadIniInt(name, kShowTabs, tabs, path)) tabs = 1;
  m_PageStyle.showTabs = BYTE(tabs & 0xFF);
  return 1;
}

int CPublicData::SaveTemplateChoice(LPCSTR colourTemplate, LPCSTR fontTemplate, LPCSTR keyTemplate) {
  const CString path = GetWindowStylePath();
  if (colourTemplate && *colourTemplate) WriteIniString(kStyleSection, kColourTemplate, colourTemplate, path);
  if (keyTemplate && *keyTemplate && !m_PageStyle.name.IsEmpty())
    WriteIniString(m_PageStyle.name, kKeyTemplate, keyTemplate, path);
  if (fontTemplate && *fontTemplate) WriteIniString(kStyleSection, kFontTemplate, fontTemplate, path);
  return 1;
}

int CPublicData::LoadTemplateChoice(CString& colourTemplate, CString& fontTemplate, CString& keyTemplate) {
  if (m_PageStyle.name.IsEmpty()) return 0;
  const CString path = GetWindowStylePath();
  colourTemplate = ReadIniStringDefault(kStyleSection, kColourTemplate, "", path);
  keyTemplate = ReadIniStringDefault(m_PageStyle.name, kKeyTemplate, "", path);
  fontTemplate = ReadIniStringDefault(kStyleSection, kFontTemplate, "", path);
  return (!colourTemplate.IsEmpty() && !fontTemplate.IsEmpty()) ? 1 : 0;
}

const CStringArray& CPublicData::GetPageStyleNames() {
  if (m_PageStyleNames.GetSize() == 0) {
    CheckWindowStyleFile(GetWindowStylePath());
    CStringArray sections;
    ReadIniSectionKeys(nullptr, sections, GetWindowStylePath());
    for (INT_PTR i = 0; i < sections.GetSize(); ++i)
      if (sections[i].CompareNoCase(kStyleSection) != 0) m_PageStyleNames.Add(sections[i]);
  }
  return m_PageStyleNames;
}
