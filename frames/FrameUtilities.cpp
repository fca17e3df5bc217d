/*
 * Gathers helpers that stand between the page frames and the parts they drive: the formula
 * component, other processes and plug-ins, menus, tool windows and request records. Most are thin
 * steps that look up the owning object, give a neutral answer when it is absent, and otherwise
 * pass the call on. Starting a program reads a process list, matches it by name and path, and
 * tries to bring the match forward before it turns to the shell. Market menu commands derive their
 * variant from the active page's security unless the caller names a class. The request builder and
 * the list at the end work on plain memory with explicit ownership.
 */
#include "frames/FrameUtilities.h"

#include "app/bars/DlgToolBarNav.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "app/mainframe/MainFrame.h"
#include "tools/common/FormulaDllLoader.h"
#include "app/startup/process/ProcessList.h"
#include "app/views/KPBaseView.h"
#include "core/base/Paths.h"
#include "core/connections/RequestHeader.h"
#include "core/files/ExtDataDll.h"
#include "core/files/OutDataBuffer.h"
#include "core/securities/StockRecord.h"
#include "core/settings/IniSettings.h"
#include "core/base/ComponentRecords.h"
#include "frames/KPChildFrame.h"
#include "frames/KeyboardWizard.h"
#include "platform/sys/process/ToolHelp.h"

namespace {

// The bytes are GBK written as escapes, so the text does not depend on the encoding of this source
// file.
#define TEXT_PAGE_EDIT_ON "\xB9\xD8\xB1\xD5\xD2\xB3\xC3\xE6\xC9\xE8\xD6\xC3\xA3\xA1"  // 关闭页面设置！
#define TEXT_PAGE_EDIT_OFF "\xB4\xF2\xBF\xAA\xD2\xB3\xC3\xE6\xC9\xE8\xD6\xC3\xA3\xA1"  // 打开页面设置！

// tolower is undefined for negative values other than EOF, and bytes above 0x7F are negative where
// char is signed, hence the cast.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The file name of a path in either form of folder separator.
std::string FileNameOf(const std::string& strPath) {
  const size_t n = strPath.find_last_of("\\/");
  return n == std::string::npos ? strPath : strPath.substr(n + 1);
}

std::string NormalisedPath(const std::string& strPath) {
  std::string s = Lower(strPath);
  for (char& c : s)
    if (c == '/') c = '\\';
  return s;
}

// The running processes with the program path of each where it can be read (the snapshot
// names only the program file).
std::vector<RunningProcess> ListRunningProcesses() {
  std::vector<RunningProcess> list;
  std::unique_ptr<CProcessList> pProcesses(CreateProcessList());
  if (!pProcesses || !pProcesses->Populate()) return list;
  while (CProcessEntry* pEntry = pProcesses->Next()) {
    RunningProcess process;
    process.dwId = pEntry->m_dwProcessId;
    process.strName = pEntry->m_strName.GetString();
    char szPath[MAX_PATH] = "";
    // The path stays empty when the process has no handle or the query fails; FindProcessOfProgram
    // then matches it by file name alone.
    if (pEntry->m_hProcess && ::GetModuleFileNameExA(pEntry->m_hProcess, nullptr, szPath, sizeof szPath) > 0)
      process.strPath = szPath;
    list.push_back(process);
  }
  return list;
}

BOOL ActivateProcessWindow(DWORD dwId) { return CProcessWindowActivator().ActivateProcessWindow(int(dwId)); }

}  // namespace

ProcessSource MachineProcesses() { return {ListRunningProcesses, ActivateProcessWindow}; }

// ---- The keyboard wizard ----

CWnd* KeyboardWizardCommand(void* pCommand, void* pArgument) {
  CFormulaDllLoader& loader = GetFormulaDllLoader();
  if (!loader.Load()) return nullptr;
  return static_cast<CWnd*>(loader.OpenExpress(pCommand, pArgument));
}

CWnd* ShowKeyboardWizardAtWindow(CWnd* pWnd, const MSG* pMsg) {
  // A null window or a message that yields no character opens nothing, and pMsg is not looked at
  // without a window.
  const UINT nKey = pWnd ? KeyboardWizardCharOf(pMsg) : 0;
  if (!nKey) return nullptr;
  CString strText;
  strText.Format("%c", nKey);
  KestromOpenInfo info;
  info.Init(0x600);
  info.text = &strText;
  info.window = pWnd;
  // The command is a small number carried in a pointer parameter, not an address. The record and
  // the text it points to are locals, so they are valid only during this call.
  return KeyboardWizardCommand(reinterpret_cast<void*>(5), &info);
}

// ---- External programs ----

int FindProcessOfProgram(LPCSTR pszPath, const std::vector<RunningProcess>& processes) {
  const std::string strPath = NormalisedPath(pszPath ? pszPath : "");
  const std::string strName = FileNameOf(strPath);
  // An empty path, or one that ends in a separator, has no file name and matches nothing.
  if (strName.empty()) return -1;
  // "tool.exe" matches that program in whatever folder it runs, while "C:/A/Tool.exe" becomes
  // "c:\a\tool.exe" and rejects a process known to run from "c:\b\tool.exe".
  const bool bHasFolder = strName.size() != strPath.size();
  for (size_t i = 0; i < processes.size(); ++i) {
    const RunningProcess& p = processes[i];
    if (Lower(FileNameOf(p.strName)) != strName) continue;
    // A program of the same name in another folder is another program.
    if (bHasFolder && !p.strPath.empty() && NormalisedPath(p.strPath) != strPath) continue;
    return int(i);
  }
  return -1;
}

int StartExternalProgram(LPCSTR pszPath, LPCSTR pszParameters, LPCSTR pszFolder, LPCSTR pszFourth,
                         const ProcessSource& processSource) {
  CString strPath(pszPath ? pszPath : "");
  strPath.Trim();
  if (strPath.IsEmpty()) return 0;
  const int nDot = strPath.ReverseFind('.');
  const CString strExtension = nDot >= 0 ? strPath.Mid(nDot + 1) : CString();
  // A plug-in is answered completely in this branch: it never reaches the process list or the
  // shell, and a missing parameter text, kind text or loader gives 0.
  if (strExtension.CompareNoCase("dll") == 0) {
    CExtDataDll* pLoader = GetToolWindowLoader(strPath);
    if (!pszParameters || !pszFourth || !pLoader) return 0;
    COutDataBuffer buffer;
    buffer.SetText(pszParameters);
    return pLoader->GetOutData(&buffer, nullptr, atoi(pszFourth));
  }
  const std::vector<RunningProcess> processes = processSource.pfnList();
  const int nFound = FindProcessOfProgram(strPath, processes);
  // The value 33 lies just above ShellExecute's failure range, so callers can test both outcomes
  // alike. If the window cannot be brought forward, the program is started again through the
  // shell.
  if (nFound >= 0 && processSource.pfnActivate(processes[size_t(nFound)].dwId)) return 33;
  CWnd* pMain = AfxGetMainWnd();
  return int(reinterpret_cast<INT_PTR>(::ShellExecute(pMain ? pMain->GetSafeHwnd() : nullptr, nullptr, strPath,
                                                      pszParameters, pszFolder, SW_SHOWNORMAL)));
}

// ---- Market variants ----

namespace {
BOOL HasMarketVariants(int nId) {
  switch (nId) {
    case 24100: case 24200: case 24300: case 24310: case 24400: case 24410: case 24500: case 24600: case 24610:
      return TRUE;
    default: return FALSE;
  }
}

// The market class of the active page's security: -1 without a page frame, 0x1000 without a
// page view (the securities' variant), 0 without a security.
int ActivePageMarketClass(BOOL bForVariant) {
  // The flag selects the answer for a missing frame or security: -1 when a menu variant is wanted,
  // 0 when a market type is. A frame without a page gives 0x1000 in both cases.
  CKPChildFrame* pFrame = GetActiveChildFrame();
  if (!pFrame) return bForVariant ? -1 : 0;
  CViewCutPage* pPage = pFrame->GetCurrentCutPage();
  if (!pPage) return 0x1000;
  StockRecord* pStock = pPage->GetCurrentStock();
  if (!pStock) return bForVariant ? -1 : 0;
  // The low 12 bits are dropped and the sign is kept: 0x1203 gives 0x1000, but 0x8100 is negative
  // as a SHORT and gives 0xFFFF8000.
  return int(SHORT(pStock->m_Key.m_wMarketType)) & int(0xFFFFF000);
}
}  // namespace

// A class passed in is compared as it stands, so its low 12 bits must already be clear. For family
// 24100, class 0x2000 gives 24102, and 0x4000 and 0x5000 both give 24103.
int GetMarketCommandId(int nFamilyId, int nMarketWord) {
  if (!HasMarketVariants(nFamilyId)) return nFamilyId;
  const int nClass = nMarketWord == -1 ? ActivePageMarketClass(TRUE) : nMarketWord;
  switch (nClass) {
    case 0x1000: return nFamilyId + 1;
    case 0x2000: return nFamilyId + 2;
    case 0x4000:
    case 0x5000: return nFamilyId + 3;
    // This is market class 0x8000 after sign extension; a caller that passes plain 0x8000 falls to
    // the default.
    case int(0xFFFF8000): return nFamilyId + 5;
    default: return -1;
  }
}

// A given word is returned unchanged, with its low bits; only the active page's value is reduced
// to its class.
int GetCurrentMarketType(int nMarketWord) {
  return nMarketWord != -1 ? nMarketWord : ActivePageMarketClass(FALSE);
}

// ---- Bars and tool windows ----

CControlBar* GetNavToolBar(BOOL bCreate) { return GetNavigationBar(bCreate); }

CWnd* FindNavToolBarButton(int nFolder) {
  // FALSE keeps a mere lookup from creating the bar.
  CDlgToolBarNav* pBar = GetNavigationBar(FALSE);
  return pBar ? pBar->FindFolderWindow(nFolder) : nullptr;
}

void ShowNavToolBar(BOOL bShow) { ShowNavigationBar(bShow ? 5 : 0); }

BOOL CenterToolWindow(CWnd* pWnd, int nPosition) {
  auto* pMain = DYNAMIC_DOWNCAST(CMDIFrameWnd, AfxGetMainWnd());
  if (!pWnd || !pWnd->GetSafeHwnd() || !pMain) return FALSE;
  // The rectangle is in screen coordinates, which is what SetWindowPos expects for a top-level
  // window. Without an MDI client window, the main window's own rectangle serves.
  CRect rcClient;
  ::GetWindowRect(pMain->m_hWndMDIClient ? pMain->m_hWndMDIClient : pMain->GetSafeHwnd(), &rcClient);
  switch (nPosition) {
    case 0: return pWnd->SetWindowPos(nullptr, rcClient.left, rcClient.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    case 1: pWnd->CenterWindow(pMain); return TRUE;
    case 2: return pWnd->SetWindowPos(nullptr, rcClient.right, rcClient.bottom, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    default: return FALSE;
  }
}

int MapToolWindowKind(UINT nID) {
  if (nID >= 29864 && nID <= 29868) return 137;
  if (nID == 29870) return 134;
  if (nID == 29872 || nID == 29896) return 144;
  if (nID == 29897) return 135;
  if (nID >= 29913 && nID <= 29916) return 136;
  return -1;
}

int GetTemplateOfTableKind(const void* pRecord) {
  if (!pRecord) return -1;
  // The first field is the table kind, the mark is the byte after the type, word and market.
  const auto* p = static_cast<const BYTE*>(pRecord);
  INT32 nKind = 0;
  // Copying the bytes avoids any demand on the alignment of the caller's record.
  std::memcpy(&nKind, p, sizeof nKind);
  if (nKind == 130) return 26201;
  // Only kind 272 reads the mark, so such a record must be at least 11 bytes long.
  if (nKind == 272) return p[10] == 'J' ? 29856 : 26201;
  return -1;
}

void TogglePageEditMode() {
  CMainFrame* pMain = GetMainFrame();
  if (!pMain) return;
  // Each switch is inverted on its own, so two that differ before the call still differ after it.
  pMain->m_bPageEditMode = !pMain->m_bPageEditMode;
  pMain->m_bPageEditCompanion = !pMain->m_bPageEditCompanion;
  AfxMessageBox(pMain->m_bPageEditMode ? TEXT_PAGE_EDIT_ON : TEXT_PAGE_EDIT_OFF);
}

CExtDataDll* GetToolWindowLoader(LPCSTR pszFile) { return GetCommandDataDll(pszFile); }
CExtDataDll* GetSarnetDll() { return GetInfoDataDll(); }

CKPBaseView* FindPageView(CWnd* pFrame, CWnd* pWnd) {
  if (pFrame && pFrame->GetSafeHwnd()) {
    CWnd* pFirst = pFrame->GetWindow(GW_CHILD);
    if (pFirst && pFirst->IsKindOf(RUNTIME_CLASS(CKPBaseView))) return static_cast<CKPBaseView*>(pFirst);
  }
  // The climb stops at the window directly below a frame, or at the topmost one, and tests only
  // that window. A page view nested deeper on the way up is not returned.
  for (CWnd* p = pWnd; p && p->GetSafeHwnd(); p = p->GetParent()) {
    CWnd* pParent = p->GetParent();
    if (!pParent || pParent->IsFrameWnd()) return p->IsKindOf(RUNTIME_CLASS(CKPBaseView)) ? static_cast<CKPBaseView*>(p) : nullptr;
  }
  return nullptr;
}

// ---- Requests and records ----

BYTE* BuildInfoTextRequest(LPCSTR pszText, BYTE cSequence, INT32 nValue, WORD* pLength) {
  const size_t nText = pszText ? std::strlen(pszText) : 0;
  // The 9 covers the value, the length and at least one zero after the text; the 7 rounds up. A
  // text of 9 bytes gives 25 / 8 = 3 units, which hold 8 + 9 bytes and 7 zeros.
  const size_t nUnits = (nText + 9 + 7) / 8;
  const size_t nTotal = sizeof(RequestHeader) + nUnits * 8;
  // The count must fit a SHORT and the total a WORD. The total is the tighter limit: 8189 units,
  // or a text of 65503 bytes.
  if (nUnits > 0x7FFF || nTotal > 0xFFFF) {
    if (pLength) *pLength = 0;
    return nullptr;
  }
  // The trailing parentheses zero the whole block, which supplies the fill after the text.
  auto* pRecord = new (std::nothrow) BYTE[nTotal]();
  if (!pRecord) return nullptr;
  RequestHeader header{};
  header.m_wType = 0x0506;
  header.m_cSequence = cSequence;
  header.m_nCount = SHORT(nUnits);
  WriteRequestHeader(header, pRecord, nTotal);
  const INT32 nLength = INT32(nText);
  std::memcpy(pRecord + 20, &nValue, 4);
  std::memcpy(pRecord + 24, &nLength, 4);
  if (nText) std::memcpy(pRecord + 28, pszText, nText);
  if (pLength) *pLength = WORD(nTotal);
  return pRecord;
}

int CountSiteMarketSwitches(const SiteBlock* pSite) {
  if (!pSite) return 0;
  int nSum = 0;
  // The byte values are added, so the sum equals the number of switches only while each is 0 or 1.
  for (BYTE b : pSite->bMainMarket) nSum += b;
  return nSum;
}

// ---- KeyValueList ----

bool KeyValueList::Parse(char* pszText, char cSeparator) {
  // An empty text adds no node and counts as success, unlike an empty piece between separators.
  if (!pszText || !*pszText) return true;
  Node* pFirstNew = nullptr;
  Node** ppTail = &m_pHead;
  while (*ppTail) ppTail = &(*ppTail)->pNext;
  // Remembers the link where this call began, so that a failure can cut the list there and keep
  // the earlier nodes.
  Node** ppAppend = ppTail;
  char* pPiece = pszText;
  for (;;) {
    char* pEnd = std::strchr(pPiece, cSeparator);
    if (pEnd) *pEnd = 0;
    auto* pNode = new (std::nothrow) Node{CString(pPiece), nullptr, nullptr, nullptr};
    const size_t n = std::strlen(pPiece);
    char* pName = pNode ? new (std::nothrow) char[n + 1] : nullptr;
    if (!pNode || !pName) {
      // This branch always means there is no name buffer, so at most the node itself has to be
      // freed.
      delete pNode;
      // What this call added goes again.
      for (Node* p = pFirstNew; p;) {
        Node* pNext = p->pNext;
        delete[] p->pszName;
        delete p;
        p = pNext;
      }
      *ppAppend = nullptr;
      return false;
    }
    std::memcpy(pName, pPiece, n + 1);
    pNode->pszName = pName;
    // Only the first "=" cuts: "a=b=c" gives the name "a" and the value "b=c". The value points
    // into the name's buffer and is never freed separately.
    if (char* pEqual = std::strchr(pName, '=')) {
      *pEqual = 0;
      pNode->pszValue = pEqual + 1;
    }
    *ppTail = pNode;
    ppTail = &pNode->pNext;
    if (!pFirstNew) pFirstNew = pNode;
    if (!pEnd) break;
    pPiece = pEnd + 1;
  }
  return true;
}

void KeyValueList::Clear() {
  for (Node* p = m_pHead; p;) {
    Node* pNext = p->pNext;
    // Frees the value's text too, so pointers taken from a node end with the list.
    delete[] p->pszName;
    delete p;
    p = pNext;
  }
  m_pHead = nullptr;
}

int KeyValueList::Count() const {
  int n = 0;
  for (Node* p = m_pHead; p; p = p->pNext) ++n;
  return n;
}
