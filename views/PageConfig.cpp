/*
 * Keeps the records of user pages in a profile file, one section per page under the page's name,
 * and answers for built-in pages from a fixed table. The table is asked first when a name is
 * loaded, saved or checked, so a section with a built-in name is not loaded as a user page.
 * Nothing read from the file is cached, so a saved or deleted page shows at the next call. Loading
 * and saving must use the same keys.
 */
#include "app/views/PageConfig.h"

#include <vector>

#include "app/views/PageRecord.h"
#include "core/base/Paths.h"

namespace {

const char kPageListName[] = "\xD2\xB3\xC3\xE6\xC9\xE8\xD6\xC3.cfg";  // 页面设置.cfg

// The id must not be 0, since GetSystemPageTemplate returns 0 for a name that is not in the table.
// A negative id such as -1 still marks a system page.
struct SystemPage {
  const char* name;
  int templateId;
};

const SystemPage kSystemPages[] = {
    {"\xBC\xBC\xCA\xF5\xB7\xD6\xCE\xF6", -1},  // 技术分析
    {"\xB6\xAF\xCC\xAC\xCF\xD4\xCA\xBE\xC5\xC6", 26201},  // 动态显示牌
    {"\xB6\xE0\xCD\xBC\xD7\xE9\xBA\xCF", 29856},  // 多图组合
    {"\xD6\xF7\xB2\xCB\xB5\xA5", 30121},  // 主菜单
    {"\xD7\xCA\xC1\xCF\xE4\xAF\xC0\xC0", 28491},  // 资料浏览
    {"\xE4\xAF\xC0\xC0\xC6\xF7", 28691},  // 浏览器
    {"\xCC\xD8\xC9\xAB\xD7\xCA\xC1\xCF\xE4\xAF\xC0\xC0", 26040},  // 特色资料浏览
    {"\xC3\xF7\xCF\xB8\xB1\xED", 26023},  // 明细表
    {"\xB1\xA8\xB1\xED\xB7\xD6\xCE\xF6", 26024},  // 报表分析
    {"\xB2\xC6\xCE\xF1\xB7\xD6\xCE\xF6", 26025},  // 财务分析
    {"\xCA\xFD\xBE\xDD\xCB\xD1\xCB\xF7\xD2\xB3\xC3\xE6", 26041},  // 数据搜索页面
    {"\xB2\xF0\xB7\xD6\xD2\xB3\xC3\xE6", 26043},  // 拆分页面
    {"\xB2\xC6\xCE\xF1\xCD\xBC\xCA\xBE", 30649},  // 财务图示
    {"\xC1\xBD\xB9\xC9\xB6\xD4\xB1\xC8", 29899},  // 两股对比
    {"\xD0\xC5\xCF\xA2\xCA\xF7\xE4\xAF\xC0\xC0", 28496},  // 信息树浏览
    {"\xD0\xC2\xB2\xF0\xB7\xD6\xBF\xF2\xBC\xDC", 28497},  // 新拆分框架
    {"\xB0\xE5\xBF\xE9\xC8\xC8\xB5\xE3\xD7\xB7\xD7\xD9", 28791},  // 板块热点追踪
};

// The name without a file extension (技术分析.qte is 技术分析).
CString WithoutExtension(LPCSTR lpszName) {
  CString name = lpszName ? lpszName : "";
  // Only the last dot counts, so a.b.qte gives a.b. A name that starts with its only dot is kept
  // whole, so the result is not empty for it.
  int dot = name.ReverseFind('.');
  return dot > 0 ? name.Left(dot) : name;
}

// A missing key gives an empty text. The buffer holds 1023 bytes and the closing zero; a longer
// value is cut.
CString ReadText(LPCSTR section, LPCSTR key, LPCSTR path) {
  char buffer[1024] = "";
  ::GetPrivateProfileString(section, key, "", buffer, sizeof buffer, path);
  return buffer;
}

}  // namespace

int GetSystemPageTemplate(LPCSTR lpszName) {
  CString name = WithoutExtension(lpszName);
  if (name.IsEmpty()) return 0;
  for (const SystemPage& page : kSystemPages)
    if (name.CompareNoCase(page.name) == 0) return page.templateId;
  return 0;
}

BOOL IsSystemPage(const CPageRecord* pRecord, int) {
  return pRecord && GetSystemPageTemplate(pRecord->m_strName) != 0;
}

// The folder and the file name are joined without a separator, so the folder must end in one.
CPageConfig::CPageConfig() : m_strPath(GetPathOfType(PATH_SELF_DIR) + kPageListName) {}

// Give a path with its folder: the profile functions look for a bare file name in the Windows
// directory.
CPageConfig::CPageConfig(LPCSTR lpszPath) : m_strPath(lpszPath) {}

int CPageConfig::LoadPageInfo(LPCSTR lpszName, CPageRecord* pRecord) {
  if (!pRecord || !lpszName || !*lpszName) return 0;
  // For a system page three fields are set and the others keep what the caller had in them. The
  // name is stored as given, with its extension if it has one.
  if (int id = GetSystemPageTemplate(lpszName)) {
    pRecord->m_strName = lpszName;
    pRecord->m_nTemplateId = id;
    pRecord->m_bShowInMainMenu = 0;
    return -1;
  }
  // The record is still untouched here, so a result of 0 leaves it as it was. The section is
  // matched without regard to case, and the record takes the caller's spelling.
  if (PageNameUsed(lpszName) != 1) return 0;
  pRecord->m_strName = lpszName;
  LPCSTR path = m_strPath;
  pRecord->m_strShortcut = ReadText(lpszName, "\xBF\xEC\xBC\xFC", path);  // 快键
  pRecord->m_strDescription = ReadText(lpszName, "\xC3\xE8\xCA\xF6", path);  // 描述
  pRecord->m_nTemplateId = int(::GetPrivateProfileInt(lpszName, "\xD2\xB3\xC3\xE6ID", 0, path));  // 页面ID
  pRecord->m_nMenuId = int(::GetPrivateProfileInt(lpszName, "\xB2\xCB\xB5\xA5ID", 0, path));  // 菜单ID
  pRecord->m_nMainMenuId = int(::GetPrivateProfileInt(lpszName, "\xD6\xF7\xB2\xCB\xB5\xA5ID", 0, path));  // 主菜单ID
  pRecord->m_nToolbarId = int(::GetPrivateProfileInt(lpszName, "\xB9\xA4\xBE\xDF\xCC\xF5ID", 0, path));  // 工具条ID
  // Defaults stand in for keys a section lacks. Most numbers fall back to 0, but a page is shown
  // in the main menu, fits every style bit of 0xFFFF, zooms by itself and is at least 600 by 400
  // unless its section says otherwise.
  pRecord->m_bShowInMainMenu = int(::GetPrivateProfileInt(lpszName, "\xD4\xDA\xD6\xF7\xB2\xCB\xB5\xA5\xC0\xEF\xCF\xD4\xCA\xBE", 1, path));  // 在主菜单里显示
  pRecord->m_strOpenCodes = ReadText(lpszName, "\xB4\xF2\xBF\xAA\xB4\xFA\xC2\xEB", path);  // 打开代码
  pRecord->m_bFixedSize = int(::GetPrivateProfileInt(lpszName, "\xB2\xBB\xD4\xCA\xD0\xED\xB8\xC4\xB1\xE4\xB4\xB0\xBF\xDA\xB4\xF3\xD0\xA1", 0, path));  // 不允许改变窗口大小
  pRecord->m_nGroup = int(::GetPrivateProfileInt(lpszName, "\xCB\xF9\xCA\xF4\xD7\xE9\xB1\xF0", 0, path));  // 所属组别
  pRecord->m_bNoOverwrite = int(::GetPrivateProfileInt(lpszName, "\xB2\xBB\xBF\xC9\xB8\xB2\xB8\xC7", 0, path));  // 不可覆盖
  pRecord->m_strFixedTabName = ReadText(lpszName, "\xB9\xCC\xB6\xA8\xB7\xD6\xC0\xE0\xD2\xB3\xC7\xA9\xC3\xFB\xB3\xC6", path);  // 固定分类页签名称
  pRecord->m_nStyleMask = int(::GetPrivateProfileInt(lpszName, "\xCA\xCA\xD3\xC3\xB7\xE7\xB8\xF1", 0xFFFF, path));  // 适用风格
  pRecord->m_bAutoZoom = int(::GetPrivateProfileInt(lpszName, "\xD7\xD4\xB6\xAF\xCB\xF5\xB7\xC5", 1, path));  // 自动缩放
  pRecord->m_nMinWidth = int(::GetPrivateProfileInt(lpszName, "\xD7\xEE\xD0\xA1\xBF\xED\xB6\xC8", 600, path));  // 最小宽度
  pRecord->m_nMinHeight = int(::GetPrivateProfileInt(lpszName, "\xD7\xEE\xD0\xA1\xB8\xDF\xB6\xC8", 400, path));  // 最小高度
  return 1;
}

BOOL CPageConfig::SavePageInfo(const CPageRecord* pRecord, BOOL bForce) {
  if (!pRecord || pRecord->m_strName.IsEmpty() || GetSystemPageTemplate(pRecord->m_strName)) return FALSE;
  LPCSTR name = pRecord->m_strName;
  LPCSTR path = m_strPath;
  // The mark is read from the stored section, not from the record passed in, so a record cannot
  // lift the protection by clearing its own flag. A page without a section is new and is written.
  if (!bForce && PageNameUsed(name) == 1 &&
      ::GetPrivateProfileInt(name, "\xB2\xBB\xBF\xC9\xB8\xB2\xB8\xC7", 0, path))  // 不可覆盖
    return FALSE;
  auto writeInt = [&](LPCSTR key, int value) {
    CString text;
    text.Format("%d", value);
    return ::WritePrivateProfileString(name, key, text, path);
  };
  // Each write stands before "&& ok", so it is carried out even after an earlier one failed; the
  // other order would skip all the rest. The result is TRUE only if every write succeeded. An
  // empty text is stored as an empty value, whereas a null pointer would delete the key.
  BOOL ok = ::WritePrivateProfileString(name, "\xBF\xEC\xBC\xFC", pRecord->m_strShortcut, path);  // 快键
  ok = ::WritePrivateProfileString(name, "\xC3\xE8\xCA\xF6", pRecord->m_strDescription, path) && ok;  // 描述
  ok = writeInt("\xD2\xB3\xC3\xE6ID", pRecord->m_nTemplateId) && ok;  // 页面ID
  ok = writeInt("\xB2\xCB\xB5\xA5ID", pRecord->m_nMenuId) && ok;  // 菜单ID
  ok = writeInt("\xD6\xF7\xB2\xCB\xB5\xA5ID", pRecord->m_nMainMenuId) && ok;  // 主菜单ID
  ok = writeInt("\xB9\xA4\xBE\xDF\xCC\xF5ID", pRecord->m_nToolbarId) && ok;  // 工具条ID
  ok = writeInt("\xD4\xDA\xD6\xF7\xB2\xCB\xB5\xA5\xC0\xEF\xCF\xD4\xCA\xBE", pRecord->m_bShowInMainMenu) && ok;  // 在主菜单里显示
  ok = ::WritePrivateProfileString(name, "\xB4\xF2\xBF\xAA\xB4\xFA\xC2\xEB", pRecord->m_strOpenCodes, path) && ok;  // 打开代码
  ok = writeInt("\xB2\xBB\xD4\xCA\xD0\xED\xB8\xC4\xB1\xE4\xB4\xB0\xBF\xDA\xB4\xF3\xD0\xA1", pRecord->m_bFixedSize) && ok;  // 不允许改变窗口大小
  ok = writeInt("\xCB\xF9\xCA\xF4\xD7\xE9\xB1\xF0", pRecord->m_nGroup) && ok;  // 所属组别
  ok = writeInt("\xB2\xBB\xBF\xC9\xB8\xB2\xB8\xC7", pRecord->m_bNoOverwrite) && ok;  // 不可覆盖
  ok = ::WritePrivateProfileString(name, "\xB9\xCC\xB6\xA8\xB7\xD6\xC0\xE0\xD2\xB3\xC7\xA9\xC3\xFB\xB3\xC6", pRecord->m_strFixedTabName, path) && ok;  // 固定分类页签名称
  ok = writeInt("\xCA\xCA\xD3\xC3\xB7\xE7\xB8\xF1", pRecord->m_nStyleMask) && ok;  // 适用风格
  ok = writeInt("\xD7\xD4\xB6\xAF\xCB\xF5\xB7\xC5", pRecord->m_bAutoZoom) && ok;  // 自动缩放
  ok = writeInt("\xD7\xEE\xD0\xA1\xBF\xED\xB6\xC8", pRecord->m_nMinWidth) && ok;  // 最小宽度
  ok = writeInt("\xD7\xEE\xD0\xA1\xB8\xDF\xB6\xC8", pRecord->m_nMinHeight) && ok;  // 最小高度
  return ok;
}

// The section names of the file, in file order.
static std::vector<CString> SectionNames(LPCSTR path) {
  std::vector<char> buffer(64 * 1024);
  DWORD n = ::GetPrivateProfileSectionNames(buffer.data(), DWORD(buffer.size()), path);
  std::vector<CString> names;
  // The names lie one after another, each closed by a zero. For A and BC the count is 5: i goes
  // from 0 to 2 and then to 5, where the loop ends.
  for (DWORD i = 0; i < n && buffer[i];) {
    CString name = &buffer[i];
    i += DWORD(name.GetLength()) + 1;
    names.push_back(name);
  }
  return names;
}

// The system table comes before the file, so a built-in name gives -1 even if a section has the
// same name. Only this check ignores an extension; section names are compared whole, without
// regard to case.
int CPageConfig::PageNameUsed(LPCSTR lpszName) {
  if (!lpszName || !*lpszName) return 0;
  if (GetSystemPageTemplate(lpszName)) return -1;
  for (const CString& name : SectionNames(m_strPath))
    if (name.CompareNoCase(lpszName) == 0) return 1;
  return 0;
}

CString CPageConfig::GetFirstPageName() {
  std::vector<CString> names = SectionNames(m_strPath);
  return names.empty() ? CString() : names.front();
}

BOOL CPageConfig::DeletePage(const CPageRecord* pRecord) {
  // The group is taken from the record passed in: 1 and 20 are refused, 0 and 21 go on.
  if (!pRecord || (pRecord->m_nGroup >= 1 && pRecord->m_nGroup <= 20)) return FALSE;
  CString text;
  text.Format("\xC9\xBE\xB3\xFD\xD2\xB3\xC3\xE6:%s", pRecord->m_strName.GetString());  // 删除页面:%s
  WriteQuelboError("QevDlgNewPage", __LINE__, text);
  ::DeleteFile(pRecord->GetFilePath(".qte"));  // a missing or locked file is no reason to keep the section
  // A null key removes the whole section with all its values. The result speaks for the section
  // alone, not for the page file.
  return ::WritePrivateProfileString(pRecord->m_strName, nullptr, nullptr, m_strPath);
}

// Never destroyed, so that objects ending after it at exit may still ask it.
CPageConfig* GetPageConfig() {
  // Built at the first call, so the folder is not asked for before then, and the path stays the
  // same from there on.
  static auto* config = new CPageConfig;
  return config;
}

CString GetStartPageName() {
  CString name;
  // Without an application object the name stays empty and the page list decides. A name found in
  // the profile is returned as it is, without looking it up in the list.
  if (CWinApp* pApp = AfxGetApp()) name = pApp->GetProfileString("\xD2\xB3\xC3\xE6", "\xC8\xB1\xCA\xA1\xD2\xB3\xC3\xE6", "");  // 页面 缺省页面
  if (name.IsEmpty()) name = GetPageConfig()->GetFirstPageName();
  if (name.IsEmpty()) name = "\xB1\xA8\xBC\xDB";  // 报价
  return name;
}
