/*
 * Reads and writes the page list as ini sections and answers for the built-in pages from a fixed
 * table. LoadPageInfo is the centre: it tries the table first, then the section, then checks that
 * the page can open, and deleting by name, renaming, the search for a security and the keyboard
 * wizard all build on it. A rename is a move of the document, a save under the new name and a
 * delete of the old one, in that order. GetPageConfig checks the file for damage once, before
 * handing out the shared object.
 */
#include "views/pagefiles/PageConfig.h"

#include "app/mainframe/MainFrame.h"
#include "tools/common/FormulaDllLoader.h"
#include "chartlib/display/PublicData.h"
#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "core/files/WindowStyleConfig.h"
#include "core/settings/DamagedSettings.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "core/base/ComponentRecords.h"
#include "core/securities/DragData.h"
#include "views/pages/ViewInfoIndex.h"
#include "frames/KPChildFrame.h"
#include "frames/PageFrameServices.h"
#include "views/pagefiles/PageRecord.h"

namespace {

const char kPageListName[] = "\xD2\xB3\xC3\xE6\xC9\xE8\xD6\xC3.cfg";  // 页面设置.cfg

// Keys of a page's section.
const char kKeyShortcut[] = "\xBF\xEC\xBC\xFC";                                         // 快键
// These texts are the file format: after a change to one, LoadPageInfo no longer finds that value
// in saved sections and takes its default.
const char kKeyDescription[] = "\xC3\xE8\xCA\xF6";                                      // 描述
const char kKeyTemplateId[] = "\xD2\xB3\xC3\xE6ID";                                     // 页面ID
const char kKeyMenuId[] = "\xB2\xCB\xB5\xA5ID";                                         // 菜单ID
const char kKeyMainMenuId[] = "\xD6\xF7\xB2\xCB\xB5\xA5ID";                             // 主菜单ID
const char kKeyToolbarId[] = "\xB9\xA4\xBE\xDF\xCC\xF5ID";                              // 工具条ID
const char kKeyShowInMainMenu[] = "\xD4\xDA\xD6\xF7\xB2\xCB\xB5\xA5\xC0\xEF\xCF\xD4\xCA\xBE";  // 在主菜单里显示
const char kKeyOpenTypes[] = "\xB4\xF2\xBF\xAA\xC0\xE0\xD0\xCD";                        // 打开类型
const char kKeyOpenCodes[] = "\xB4\xF2\xBF\xAA\xB4\xFA\xC2\xEB";                        // 打开代码
const char kKeyFixedSize[] = "\xB2\xBB\xD4\xCA\xD0\xED\xB8\xC4\xB1\xE4\xB4\xB0\xBF\xDA\xB4\xF3\xD0\xA1";  // 不允许改变窗口大小
const char kKeyGroup[] = "\xCB\xF9\xCA\xF4\xD7\xE9\xB1\xF0";                            // 所属组别
const char kKeyNoOverwrite[] = "\xB2\xBB\xBF\xC9\xB8\xB2\xB8\xC7";                      // 不可覆盖
const char kKeyFixedTabName[] = "\xB9\xCC\xB6\xA8\xB7\xD6\xC0\xE0\xD2\xB3\xC7\xA9\xC3\xFB\xB3\xC6";  // 固定分类页签名称
const char kKeyStyleMask[] = "\xCA\xCA\xD3\xC3\xB7\xE7\xB8\xF1";                        // 适用风格
const char kKeyAutoZoom[] = "\xD7\xD4\xB6\xAF\xCB\xF5\xB7\xC5";                         // 自动缩放
const char kKeyMinWidth[] = "\xD7\xEE\xD0\xA1\xBF\xED\xB6\xC8";                         // 最小宽度
const char kKeyMinHeight[] = "\xD7\xEE\xD0\xA1\xB8\xDF\xB6\xC8";                        // 最小高度

// A built-in page. The id must not be 0, because GetSystemPageId returns 0 for a name that is no
// system page; -1 is a valid id.
struct SystemPage {
  const char* name;
  int templateId;
};

// The order here is the numbering of the list that IsSystemPageName writes.
const SystemPage kSystemPages[] = {
    {"\xBC\xBC\xCA\xF5\xB7\xD6\xCE\xF6", -1},                          // 技术分析
    {"\xB6\xAF\xCC\xAC\xCF\xD4\xCA\xBE\xC5\xC6", 26201},               // 动态显示牌
    {"\xB6\xE0\xCD\xBC\xD7\xE9\xBA\xCF", 29856},                       // 多图组合
    {"\xD6\xF7\xB2\xCB\xB5\xA5", 30121},                               // 主菜单
    {"\xD7\xCA\xC1\xCF\xE4\xAF\xC0\xC0", 28491},                       // 资料浏览
    {"\xE4\xAF\xC0\xC0\xC6\xF7", 28691},                               // 浏览器
    {"\xCC\xD8\xC9\xAB\xD7\xCA\xC1\xCF\xE4\xAF\xC0\xC0", 26040},       // 特色资料浏览
    {"\xC3\xF7\xCF\xB8\xB1\xED", 26023},                               // 明细表
    {"\xB1\xA8\xB1\xED\xB7\xD6\xCE\xF6", 26024},                       // 报表分析
    {"\xB2\xC6\xCE\xF1\xB7\xD6\xCE\xF6", 26025},                       // 财务分析
    {"\xCA\xFD\xBE\xDD\xCB\xD1\xCB\xF7\xD2\xB3\xC3\xE6", 26041},       // 数据搜索页面
    {"\xB2\xF0\xB7\xD6\xD2\xB3\xC3\xE6", 26043},                       // 拆分页面
    {"\xB2\xC6\xCE\xF1\xCD\xBC\xCA\xBE", 30649},                       // 财务图示
    {"\xC1\xBD\xB9\xC9\xB6\xD4\xB1\xC8", 29899},                       // 两股对比
    {"\xD0\xC5\xCF\xA2\xCA\xF7\xE4\xAF\xC0\xC0", 28496},               // 信息树浏览
    {"\xD0\xC2\xB2\xF0\xB7\xD6\xBF\xF2\xBC\xDC", 28497},               // 新拆分框架
    {"\xB0\xE5\xBF\xE9\xC8\xC8\xB5\xE3\xD7\xB7\xD7\xD9", 28791},       // 板块热点追踪
};

// The class names that a page document may name for a page view's content.
const char* const kViewClassNames[] = {
    "CViewQuote",  "CViewReport",          "CViewMulti",           "CViewMenuPage",
    "CViewInfo",   "CViewSpecial",         "CViewDetail",          "CViewReportAnalysis",
    "CViewFinanceAnalysis", "CViewSearch", "CKPSplitViewBase",     "CViewRight",
};

// The name without a file extension (技术分析.qte is 技术分析).
CString WithoutExtension(LPCSTR lpszName) {
  CString name = lpszName ? lpszName : "";
  int dot = name.ReverseFind('.');
  // A dot in first place does not count: "a.b.qte" gives "a.b", while ".qte" stays whole.
  return dot > 0 ? name.Left(dot) : name;
}

// Pages of these groups can be neither deleted nor renamed; group 0, the default of a section
// without the key, is not among them.
BOOL IsProtectedGroup(int nGroup) { return nGroup >= 1 && nGroup <= 20; }

// The part of a market type that each entry of 打开类型 compares.
BOOL PartAccepts(DWORD dwEntry, WORD wType, WORD wMask) {
  // A zero part of the entry is a wildcard; the upper 16 bits of the entry drop out with the mask.
  const WORD part = WORD(dwEntry & wMask);
  return part == 0 || part == (wType & wMask);
}

}  // namespace

int GetSystemPageId(LPCSTR lpszName) {
  CString name = WithoutExtension(lpszName);
  if (name.IsEmpty()) return 0;
  for (const SystemPage& page : kSystemPages)
    if (name.CompareNoCase(page.name) == 0) return page.templateId;
  return 0;
}

CString GetSystemPageName(int nTemplateId) {
  for (const SystemPage& page : kSystemPages)
    if (page.templateId == nTemplateId) return page.name;
  return CString();
}

// The list is written before the name is looked at, so a null name still yields it. The name is
// compared whole, while GetSystemPageId drops an extension first.
BOOL IsSystemPageName(LPCSTR lpszName, CString* pList) {
  if (pList) {
    *pList = "\xD2\xD4\xCF\xC2\xCE\xAA\xCF\xB5\xCD\xB3\xD2\xB3\xC3\xE6\xC3\xFB\xB3\xC6:\r\n";  // 以下为系统页面名称:
    int n = 0;
    for (const SystemPage& page : kSystemPages) {
      CString line;
      line.Format("   (%2i)\xA1\xA2%s\r\n", ++n, page.name);  // (%2i)、%s
      *pList += line;
    }
  }
  if (!lpszName || !*lpszName) return FALSE;
  for (const SystemPage& page : kSystemPages)
    if (CString(lpszName).CompareNoCase(page.name) == 0) return TRUE;
  return FALSE;
}

BOOL IsSystemPage(const CPageRecord* pRecord) { return pRecord && IsSystemPageName(pRecord->m_strName); }

// A name other than CViewInfoIndex and those in the table gives null, so the text of a page
// document cannot pick another registered class. The comparison is case-sensitive, and FromName
// returns null for a class the program has not registered.
CRuntimeClass* GetViewClassByName(LPCSTR lpszClassName) {
  if (!lpszClassName || !*lpszClassName) return nullptr;
  // Only page documents and the split pages' unit table name the info index view: naming it
  // here keeps it in every program that reads them.
  if (strcmp(lpszClassName, "CViewInfoIndex") == 0) return RUNTIME_CLASS(CViewInfoIndex);
  for (const char* name : kViewClassNames)
    if (strcmp(name, lpszClassName) == 0) return CRuntimeClass::FromName(name);
  return nullptr;
}

CString GetPagePath(const CPageRecord* pRecord, LPCSTR lpszExtension) {
  return pRecord ? pRecord->GetFilePath(lpszExtension) : GetPathOfType(PATH_SELF_DIR) + (lpszExtension ? lpszExtension : "");
}

BOOL PageAcceptsMarketType(const CPageRecord* pRecord, WORD wMarketType) {
  if (!pRecord || pRecord->GetSize() == 0) return TRUE;
  for (INT_PTR i = 0; i < pRecord->GetSize(); ++i) {
    const DWORD dwEntry = pRecord->GetAt(i);
    // Type 0x1201 passes entry 0x1000, whose two lower parts are 0, but not entry 0x1100, where
    // 0x0100 differs from 0x0200.
    if (PartAccepts(dwEntry, wMarketType, 0xF000) && PartAccepts(dwEntry, wMarketType, 0x0F00) &&
        PartAccepts(dwEntry, wMarketType, 0x00FF))
      return TRUE;
  }
  return FALSE;
}

// ---- The page list ----

CPageConfig::CPageConfig() : m_strPath(GetPathOfType(PATH_SELF_DIR) + kPageListName) {}

CPageConfig::CPageConfig(LPCSTR lpszPath) : m_strPath(lpszPath) {}

BOOL CPageConfig::ReadPageNames(CStringArray& names) { return ReadIniSectionKeys(nullptr, names, m_strPath); }

int CPageConfig::LoadPageInfo(LPCSTR lpszName, CPageRecord* pRecord) {
  if (!pRecord || !lpszName || !*lpszName) return 0;
  int nResult = 1;
  // The table comes first, so a section with a system page's name is not read. The id -1 counts as
  // found, since only 0 means no.
  if (int id = GetSystemPageId(lpszName)) {
    // For a system page only three fields are set; the others keep what the record held before, so
    // pass a fresh one where they matter.
    pRecord->m_strName = lpszName;
    pRecord->m_nTemplateId = id;
    pRecord->m_bShowInMainMenu = 0;
    nResult = -1;
  } else {
    // A name the list does not know is no page (and no broken one).
    if (PageExists(lpszName) != 1) return 0;
    pRecord->m_strName = lpszName;
    // A missing key gives the default in its call: shown in the main menu, a style mask of 0xFFFF,
    // auto zoom on, at least 600 by 400.
    pRecord->m_strShortcut = GetString(lpszName, kKeyShortcut, "");
    pRecord->m_strDescription = GetString(lpszName, kKeyDescription, "");
    pRecord->m_nTemplateId = GetInt(lpszName, kKeyTemplateId, 0);
    pRecord->m_nMenuId = GetInt(lpszName, kKeyMenuId, 0);
    pRecord->m_nMainMenuId = GetInt(lpszName, kKeyMainMenuId, 0);
    pRecord->m_nToolbarId = GetInt(lpszName, kKeyToolbarId, 0);
    pRecord->m_bShowInMainMenu = GetInt(lpszName, kKeyShowInMainMenu, 1);
    pRecord->RemoveAll();
    CStringArray types;
    const CString strTypes = GetString(lpszName, kKeyOpenTypes, "");
    // An empty value must leave the list empty, which PageAcceptsMarketType takes as every type.
    if (!strTypes.IsEmpty()) SplitString(strTypes, ",", types);
    // The items are decimal: "4096,4353" gives 0x1000 and 0x1101. A text that is no number gives
    // 0, an entry that accepts every type.
    for (INT_PTR i = 0; i < types.GetSize(); ++i) pRecord->Add(DWORD(atoi(types[i])));
    pRecord->m_strOpenCodes = GetString(lpszName, kKeyOpenCodes, "");
    pRecord->m_bFixedSize = GetInt(lpszName, kKeyFixedSize, 0);
    pRecord->m_nGroup = GetInt(lpszName, kKeyGroup, 0);
    pRecord->m_bNoOverwrite = GetInt(lpszName, kKeyNoOverwrite, 0);
    pRecord->m_strFixedTabName = GetString(lpszName, kKeyFixedTabName, "");
    pRecord->m_nStyleMask = GetInt(lpszName, kKeyStyleMask, 0xFFFF);
    pRecord->m_bAutoZoom = GetInt(lpszName, kKeyAutoZoom, 1);
    pRecord->m_nMinWidth = GetInt(lpszName, kKeyMinWidth, 600);
    pRecord->m_nMinHeight = GetInt(lpszName, kKeyMinHeight, 400);
  }
  // A page without a template, or a split page without its document, cannot open. Loading
  // is a read: the page keeps its section and document (a document may be missing only for a
  // moment, or sit on a drive not mounted yet), and the run log says why it did not open.
  const BOOL bNoTemplate = pRecord->m_nTemplateId == 0;
  const BOOL bNoDocument =
      pRecord->m_nTemplateId == PAGE_TEMPLATE_SPLIT && ::GetFileAttributes(GetPagePath(pRecord, ".qte")) == INVALID_FILE_ATTRIBUTES;
  // Past this line the result is 0 although the record has been filled, so callers must go by the
  // result, not by the fields.
  if (!bNoTemplate && !bNoDocument) return nResult;
  CString text;
  text.Format(bNoTemplate ? "\xD2\xB3\xC3\xE6\xC3\xBB\xD3\xD0\xD2\xB3\xC3\xE6ID:%s"  // 页面没有页面ID:%s
                          : "\xD2\xB3\xC3\xE6\xCE\xC4\xBC\xFE\xB2\xBB\xB4\xE6\xD4\xDA:%s",  // 页面文件不存在:%s
              lpszName);
  WriteQuelboError("QevDlgNewPage", __LINE__, text);
  return 0;
}

BOOL CPageConfig::SavePageInfo(const CPageRecord* pRecord, BOOL bForce) {
  if (!pRecord || pRecord->m_strName.IsEmpty()) return FALSE;
  if (pRecord->m_bNoOverwrite && !bForce) return FALSE;
  LPCSTR name = pRecord->m_strName;
  // Keys not written here, such as the group and the open types, stay in the section as they are.
  BOOL ok = WriteString(name, kKeyShortcut, pRecord->m_strShortcut);
  // Each write stands before && ok, so it runs even after an earlier failure; the other way round
  // the first failure would skip the rest.
  ok = WriteString(name, kKeyDescription, pRecord->m_strDescription) && ok;
  ok = WriteInt(name, kKeyTemplateId, pRecord->m_nTemplateId) && ok;
  ok = WriteInt(name, kKeyNoOverwrite, pRecord->m_bNoOverwrite) && ok;
  ok = WriteString(name, kKeyFixedTabName, pRecord->m_strFixedTabName) && ok;
  ok = WriteInt(name, kKeyFixedSize, pRecord->m_bFixedSize) && ok;
  return ok;
}

// Goes by the section name alone, without regard to case, so a broken page gives 1 here while
// LoadPageInfo gives 0 for it.
int CPageConfig::PageExists(LPCSTR lpszName) {
  if (!lpszName || !*lpszName) return 0;
  if (IsSystemPageName(lpszName)) return -1;
  CStringArray names;
  ReadPageNames(names);
  for (INT_PTR i = 0; i < names.GetSize(); ++i)
    if (names[i].CompareNoCase(lpszName) == 0) return 1;
  return 0;
}

int CPageConfig::PageExists(const CPageRecord* pRecord) { return pRecord ? PageExists(pRecord->m_strName) : 0; }

BOOL CPageConfig::DeletePage(const CPageRecord* pRecord) {
  if (!pRecord || IsProtectedGroup(pRecord->m_nGroup)) return FALSE;
  CString text;
  text.Format("\xC9\xBE\xB3\xFD\xD2\xB3\xC3\xE6:%s", pRecord->m_strName.GetString());  // 删除页面:%s
  WriteQuelboError("QevDlgNewPage", 630, text);
  ::DeleteFile(GetPagePath(pRecord, ".qte"));  // a missing or locked file is no reason to keep the section
  // A null key and value remove the whole section; only this step decides the result.
  return WriteString(pRecord->m_strName, nullptr, nullptr);
}

BOOL CPageConfig::DeletePageByName(LPCSTR lpszName) {
  if (!lpszName || !*lpszName) return FALSE;
  CPageRecord record;
  // Loading brings the group that DeletePage tests; a page that does not load is not deleted.
  if (!LoadPageInfo(lpszName, &record)) return FALSE;
  return DeletePage(&record);
}

BOOL CPageConfig::RenamePage(LPCSTR lpszOldName, LPCSTR lpszNewName) {
  CString strOld = lpszOldName ? lpszOldName : "";
  CString strNew = lpszNewName ? lpszNewName : "";
  // Renaming "abc" to "ABC" is refused too: both stand for the same section.
  if (strNew.IsEmpty() || strOld.CompareNoCase(strNew) == 0) return FALSE;
  if (strNew.FindOneOf("\\/:*\"<>|") >= 0) {
    // 页面名称不能包含下列任何字符之一:\r\\/:*\"<>|
    ShowPageMessage("\xD2\xB3\xC3\xE6\xC3\xFB\xB3\xC6\xB2\xBB\xC4\xDC\xB0\xFC\xBA\xAC\xCF\xC2\xC1\xD0\xC8\xCE\xBA\xCE"
                    "\xD7\xD6\xB7\xFB\xD6\xAE\xD2\xBB:\r\\/:*\"<>|",
                    MB_OK);
    return FALSE;
  }
  CPageRecord oldRecord;
  if (!LoadPageInfo(strOld, &oldRecord)) return FALSE;
  // The section of a page of groups 1 to 20 cannot be removed: a rename would leave a second
  // page without its document.
  if (IsProtectedGroup(oldRecord.m_nGroup)) return FALSE;
  CPageRecord probe;
  // PageExists is asked as well because LoadPageInfo gives 0 for a broken page, whose section
  // would otherwise be overwritten.
  if (LoadPageInfo(strNew, &probe) || PageExists(strNew)) {
    CString text;
    text.Format("\xD2\xB3\xC3\xE6 [%s] \xD2\xD1\xBE\xAD\xB4\xE6\xD4\xDA,\xC7\xEB\xBB\xBB\xB8\xF6\xC3\xFB\xB3\xC6\xA1\xA3",
                strNew.GetString());  // 页面 [%s] 已经存在,请换个名称。
    ShowPageMessage(text, MB_OK);
    return FALSE;
  }
  CPageRecord newRecord(oldRecord);
  newRecord.m_strName = strNew;
  const CString strOldFile = GetPagePath(&oldRecord, ".qte");
  // The document moves before the list is touched, so a failed move, for example onto an existing
  // file, leaves the list as it was. A page without a document goes straight on to the sections.
  if (::GetFileAttributes(strOldFile) != INVALID_FILE_ATTRIBUTES &&
      !::MoveFile(strOldFile, GetPagePath(&newRecord, ".qte")))
    return FALSE;
  // Forced, because a page marked 不可覆盖 would otherwise get no new section.
  SavePageInfo(&newRecord, TRUE);
  // Must follow the move: DeletePage also deletes the document at the old path, where by now there
  // is none.
  DeletePage(&oldRecord);
  return TRUE;
}

BOOL CPageConfig::FindPageForSecurity(const DragData* pData, CPageRecord* pOut, const CPageRecord* pCurrent) {
  if (!pData || !pOut) return FALSE;
  // Group 0, a negative group and group 2 all search in group 1; group 3 stays 3.
  int nGroup = pCurrent && pCurrent->m_nGroup > 0 ? pCurrent->m_nGroup : 1;
  if (nGroup == 2) nGroup = 1;
  CStringArray names;
  if (!ReadPageNames(names)) return FALSE;
  const CString strCode = pData->stock.GetCode();
  CPublicData* pPublic = GetPublicData();
  for (INT_PTR i = 0; i < names.GetSize(); ++i) {
    // pOut is also the working record, so after FALSE it may hold a page that did not match.
    if (!LoadPageInfo(names[i], pOut) || pOut->m_nGroup != nGroup) continue;
    if (pPublic && !pPublic->TestPageStyle(pOut->m_nStyleMask)) continue;
    // Both tests run on one page before the next is tried, so an earlier page that accepts the
    // market type wins over a later one that names the code.
    if (!strCode.IsEmpty() && pOut->m_strOpenCodes.Find(strCode) >= 0) return TRUE;
    if (PageAcceptsMarketType(pOut, pData->stock.m_wMarketType)) return TRUE;
  }
  return FALSE;
}

BOOL CPageConfig::RegisterPagesWithKeyWizard(const CPageRecord* pRecord) {
  CKeyWizardEntry entry;
  if (pRecord) {
    entry.text = pRecord->m_strShortcut;
    entry.name = pRecord->m_strName;
    SendToKeyWizard(&entry, KEY_WIZARD_ADD);
    return TRUE;
  }
  CStringArray names;
  if (!ReadPageNames(names)) return FALSE;
  for (INT_PTR i = 0; i < names.GetSize(); ++i) {
    CPageRecord record;
    // Skips system pages (-1) and broken ones (0).
    if (LoadPageInfo(names[i], &record) != 1) continue;
    entry.text = record.m_strShortcut;
    entry.name = record.m_strName;
    SendToKeyWizard(&entry, KEY_WIZARD_ADD);
  }
  return TRUE;
}

// The page frame a page value belongs to.
static CKPChildFrame* PageFrameOf(CWnd* pFrame) {
  if (!pFrame) return GetActiveChildFrame();
  // A window of another class gives null, which the callers must test.
  return DYNAMIC_DOWNCAST(CKPChildFrame, pFrame);
}

BOOL CPageConfig::WritePageValue(LPCSTR lpszKey, LPCSTR lpszValue, CWnd* pFrame) {
  CKPChildFrame* pPageFrame = PageFrameOf(pFrame);
  if (!pPageFrame || pPageFrame->m_PageRecord.m_strName.IsEmpty()) return FALSE;
  return WriteString(pPageFrame->m_PageRecord.m_strName, lpszKey, lpszValue);
}

int CPageConfig::ReadPageList(LPCSTR lpszKey, CStringArray& list, CWnd* pFrame) {
  // Emptied first, so that each early return leaves an empty list.
  list.RemoveAll();
  CKPChildFrame* pPageFrame = PageFrameOf(pFrame);
  if (!pPageFrame || pPageFrame->m_PageRecord.m_strName.IsEmpty()) return 0;
  const CString strValue = GetString(pPageFrame->m_PageRecord.m_strName, lpszKey, "");
  if (strValue.IsEmpty()) return 0;
  return SplitString(strValue, ",", list);
}

// Never destroyed, so that objects ending after it at exit may still ask it.
CPageConfig* GetPageConfig() {
  // The initializer runs once, at the first call, so the damage check is over before a caller
  // reads the list through this object.
  static auto* config = [] {
    auto* pConfig = new CPageConfig;
    // 读取其中完好的页面，其余页面不再列出
    CheckSettingsFile(pConfig->GetPath(), DamagedFileAction::kCopyAside,
                      "\xB6\xC1\xC8\xA1\xC6\xE4\xD6\xD0\xCD\xEA\xBA\xC3\xB5\xC4\xD2\xB3\xC3\xE6\xA3\xAC"
                      "\xC6\xE4\xD3\xE0\xD2\xB3\xC3\xE6\xB2\xBB\xD4\xD9\xC1\xD0\xB3\xF6");
    return pConfig;
  }();
  return config;
}

CString GetDefaultPageName() {
  CWinApp* pApp = AfxGetApp();
  if (!pApp) return CString();
  CString name = pApp->GetProfileString("\xD2\xB3\xC3\xE6", "\xC8\xB1\xCA\xA1\xD2\xB3\xC3\xE6", "");  // 页面 缺省页面
  if (name.IsEmpty()) {
    WindowStyleRecord style;
    // The style's page counts only when the current style could be read; it may itself be empty,
    // which the last step covers.
    if (CWindowStyleConfig* pStyles = GetWindowStyleConfig(); pStyles && pStyles->ReadCurrentStyle(style))
      name = style.strDefaultPage;
  }
  if (name.IsEmpty()) name = "\xB1\xA8\xBC\xDB";  // 报价
  return name;
}

BOOL SendToKeyWizard(const CKeyWizardEntry* pEntry, int nOperation) {
  if (!pEntry || pEntry->text.IsEmpty()) return FALSE;
  CFormulaDllLoader& loader = GetFormulaDllLoader();
  if (!loader.Load()) return FALSE;
  KestromOpenInfo info;
  info.Init(0x500);
  info.window = const_cast<CKeyWizardEntry*>(pEntry);
  // The component reads the operation through the text pointer.
  info.text = reinterpret_cast<CString*>(&nOperation);
  loader.OpenExpress(const_cast<CKeyWizardEntry*>(pEntry), &info);
  return TRUE;
}
