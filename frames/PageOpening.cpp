/*
 * Opens page frames from stored page records and decides whether an entry sent by the keyboard
 * wizard stays in the current page or goes to another one. An opening by name loads the record,
 * checks that its template exists, opens a frame through the template and then gives the frame its
 * record. Drag data first gets a verdict from DragDataNeedsPage, and the message handler then acts
 * on the verdict and the code. The page commands save, copy and create pages with the same record
 * and document helpers. Frames are looked up by name in one process-wide map.
 */
#include "frames/PageOpening.h"

#include <map>
#include <string>

#include "app/mainframe/MainFrame.h"
#include "app/startup/app/KPDoc.h"
#include "app/startup/app/KPMultiDocTemplate.h"
#include "app/startup/app/PageTemplateMap.h"
#include "chartlib/data/PageFrame.h"
#include "views/pagefiles/PageConfig.h"
#include "views/pagefiles/PageRecord.h"
#include "chartlib/data/DataProvider.h"
#include "chartlib/display/PublicData.h"
#include "core/securities/MarketType.h"
#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "core/securities/StockRecord.h"
#include "core/securities/DragData.h"
#include "frames/DataSide.h"
#include "frames/KPChildFrame.h"
#include "frames/KeyboardWizard.h"
#include "core/securities/StockManager.h"
#include "frames/PageFrameServices.h"
#include "frames/commands/FrameCommands.h"
#include "tools/common/InputMultiPeriod.h"

// The map is allocated once and not destroyed, so calls made while the process tears down its
// statics still find it. It does not own the frames: erasing an entry leaves the frame alone.
std::map<std::string, CKPChildFrame*>& PageNameMap() {
  static auto* map = new std::map<std::string, CKPChildFrame*>;
  return *map;
}

namespace {
constexpr char kOpeningSource[] = "KPChildFrame";

// The frame opened for a record through its template; the page-ready flag is cleared
// meanwhile when asked.
CKPChildFrame* OpenRecord(CPageRecord& record, BOOL bTouchReady) {
  CKPMultiDocTemplate* pTemplate = FindDocTemplate(record.m_nTemplateId);
  if (!pTemplate) return nullptr;
  // The flag is lowered only once a template is known and raised again even when no frame came
  // back, so none of the returns leaves it at 0.
  if (bTouchReady) SetPageReadyFlag(0);
  CKPChildFrame* pFrame = pTemplate->OpenPage(&record);
  if (bTouchReady) SetPageReadyFlag(1);
  return pFrame;
}

// A page that did not open stays in the page list with its file: the failure may pass.
void ReportPageNotOpened(LPCSTR pszName, int nLine) {
  CString text;
  text.Format("\xD2\xB3\xC3\xE6\xCE\xB4\xC4\xDC\xB4\xF2\xBF\xAA:%s", pszName);  // 页面未能打开:%s
  WriteQuelboError(kOpeningSource, nLine, text);
}

// The page document of a frame's main page view, or null.
CKPDoc* PageDocumentOf(CKPChildFrame* pFrame) {
  // The document of the main page's view comes first; the frame's own pointer is the fallback when
  // there is no such view or the view has no document. A document of another class gives null.
  auto* pView = pFrame ? dynamic_cast<CKPBaseView*>(pFrame->GetMainCutPage()) : nullptr;
  CDocument* pDoc = pView ? pView->GetViewDocument() : nullptr;
  if (!pDoc && pFrame) pDoc = pFrame->m_pPageDocument;
  return dynamic_cast<CKPDoc*>(pDoc);
}


// A link of the shell's kind that names neither an address nor an absolute path ("info/a.htm"
// of a provider's info tree) is a file of the installation: the links are written for a program
// that runs in its own folder.
CString InstallationLink(const CString& strLink) {
  // The colon's place tells the kinds apart. In "c:\a.htm" it is at 1, a drive; in "http:" at 4
  // after a leading letter, a scheme; a relative path without a colon gives -1 and gets the
  // program's folder in front. The cast to unsigned char is needed because isalpha is undefined
  // for negative values, which the bytes of Chinese text can be.
  const int nColon = strLink.Find(':');
  const bool bScheme = nColon >= 2 && isalpha(static_cast<unsigned char>(strLink[0]));
  const bool bAbsolute = !strLink.IsEmpty() && (strLink[0] == '/' || strLink[0] == '\\' || nColon == 1);
  if (strLink.IsEmpty() || bScheme || bAbsolute || strLink.Left(4).CompareNoCase("www.") == 0) return strLink;
  return GetAppDirectory() + strLink;
}

// The overwrite question for a name in use; FALSE when the user says No.
BOOL MayOverwrite(LPCSTR pszName) {
  // A free name passes without a question. No is the default button, so pressing Enter at once
  // keeps the existing page.
  if (GetPageConfig()->PageExists(pszName) == 0) return TRUE;
  CString text;
  text.Format("\xD2\xB3\xC3\xE6\"%s\"\xD2\xD1\xBE\xAD\xB4\xE6\xD4\xDA\xA3\xAC\xCA\xC7\xB7\xF1\xB8\xB2\xB8\xC7\xA3\xBF", pszName);  // 页面"%s"已经存在，是否覆盖？
  return ShowPageMessage(text, MB_YESNO | MB_DEFBUTTON2) == IDYES;
}
}  // namespace

// A null frame is allowed: it has no document and ends in the message. The record is read only
// when a document was found, which implies a frame.
void SaveFrameDocument(CKPChildFrame* pFrame, int nMode) {
  if (CKPDoc* pDoc = PageDocumentOf(pFrame))
    pDoc->SavePageFile(&pFrame->m_PageRecord, nMode);
  else
    ShowPageMessage("\xCE\xB4\xD6\xAA\xB4\xED\xCE\xF3\xA3\xA1", MB_OK);  // 未知错误！
}

// Handed out by reference, so that the writer and TemplateIdOfKeyText share one value. Until it is
// set it is 0, which belongs to no group tested there.
WORD& LastKeyboardMarketType() {
  static WORD wType = 0;
  return wType;
}

// ---- The page-name map ----

CKPChildFrame* FindPageFrameByName(LPCSTR pszName) {
  if (!pszName) return nullptr;
  auto it = PageNameMap().find(pszName);
  return it == PageNameMap().end() ? nullptr : it->second;
}

// To be called while the frame's record still holds the old name, since that name is how the old
// entry is found. emplace does not replace an entry: when another frame already has the name, that
// frame stays in the map and is returned, so a result other than pFrame means that the name is
// taken.
CKPChildFrame* RegisterPageName(LPCSTR pszName, CKPChildFrame* pFrame) {
  if (!pFrame || !pszName) return nullptr;
  AddPageHistory(pFrame, pszName);
  const CString& strOld = pFrame->m_PageRecord.m_strName;
  if (strOld.CompareNoCase(pszName) != 0) {
    auto it = PageNameMap().find(strOld.GetString());
    // The old name may meanwhile stand for another frame, whose entry must stay.
    if (it != PageNameMap().end() && it->second == pFrame) PageNameMap().erase(it);
  }
  auto [it, bAdded] = PageNameMap().emplace(pszName, pFrame);
  return it->second;
}

BOOL UnregisterPageName(LPCSTR pszName) { return pszName && PageNameMap().erase(pszName) > 0; }

// ---- Opening by name ----

CKPChildFrame* OpenPageByName(LPCSTR pszName, BOOL bActivate) {
  CString text;
  text.Format("\xB4\xF2\xBF\xAA\xD2\xB3\xC3\xE6:%s", pszName ? pszName : "");  // 打开页面:%s
  WriteQuelboError(kOpeningSource, 7889, text);
  CPageRecord record;
  if (!GetPageConfig()->LoadPageInfo(pszName, &record)) return nullptr;
  // A record without a known template ends quietly here; a frame that fails to open is logged
  // below.
  if (!FindDocTemplate(record.m_nTemplateId)) return nullptr;
  CKPChildFrame* pFrame = OpenRecord(record, TRUE);
  if (!pFrame) {
    ReportPageNotOpened(pszName, __LINE__);
    return nullptr;
  }
  pFrame->SetPageRecord(&record, TRUE);
  if (bActivate) pFrame->RefreshPageData();
  return pFrame;
}

// Differs from OpenPageByName in three ways: an empty name brings up the dialog, the page-ready
// flag is left alone, and the page gets a tab. The tab lock is held until return, over the dialog
// as well.
CKPChildFrame* OpenPageDialog(LPCSTR pszName, BOOL bActivate) {
  CWindowTabLock lock;
  CString strName = pszName ? pszName : "";
  if (strName.IsEmpty()) {
    CQevDlgNewPage dialog(nullptr, PAGE_DIALOG_OPEN, "\xB4\xF2\xBF\xAA\xD2\xB3\xC3\xE6");  // 打开页面
    if (dialog.DoModal() != IDOK) return nullptr;
    // Only the name is taken from the dialog; the record is loaded again from the page
    // configuration.
    strName = dialog.m_record.m_strName;
  }
  CPageRecord record;
  if (!GetPageConfig()->LoadPageInfo(strName, &record)) return nullptr;
  if (!FindDocTemplate(record.m_nTemplateId)) return nullptr;
  CKPChildFrame* pFrame = OpenRecord(record, FALSE);
  if (!pFrame) return nullptr;
  pFrame->SetPageRecord(&record, TRUE);
  if (bActivate) pFrame->RefreshPageData();
  if (CWindowTabManager* pTabs = WindowTabManager()) pTabs->AddPageTab(pFrame, strName);
  return pFrame;
}

// Opens the named page and hands it the security if the security is found and the frame's first
// child is a cut page; otherwise the page refreshes its data. An empty name, or an opening that
// leads back to this frame, returns this frame with its record unchanged. A page that cannot be
// loaded is reported to the user and gives null.
CKPChildFrame* CKPChildFrame::OpenPageWithStock(LPCSTR pszName, const StockKey* pKey) {
  if (!pszName || !*pszName) return this;
  CPageRecord record;
  CKPChildFrame* pFrame = nullptr;
  if (GetSystemPageId(pszName) == PAGE_TEMPLATE_SPLIT) {
    record.m_strName = pszName;
    pFrame = OpenPageByTemplate(PAGE_TEMPLATE_SPLIT, TRUE);
    if (pFrame == this) return this;
    RunCommandInPage(pFrame, 26203);
  } else {
    if (!GetPageConfig()->LoadPageInfo(pszName, &record)) {
      CString text;
      text.Format(" \xB1\xA7\xC7\xB8\xA3\xA1 \"%s\" \xD2\xB3\xC3\xE6\xB2\xBB\xB4\xE6\xD4\xDA\xBB\xF2\xD2\xD1\xBE\xAD\xCB\xF0\xBB\xB5,\xC7\xEB\xD6\xD8\xD0\xC2\xBD\xA8\xC1\xA2\xA1\xA3",
                  pszName);  //  抱歉！ "%s" 页面不存在或已经损坏,请重新建立。
      ShowPageMessage(text, MB_OK);
      return nullptr;
    }
    if (!FindDocTemplate(record.m_nTemplateId)) return nullptr;
    pFrame = OpenRecord(record, TRUE);
    if (!pFrame) {
      ReportPageNotOpened(pszName, __LINE__);
      return nullptr;
    }
    if (pFrame == this) return this;
    // A market page shows the security's own sub-type: the market's menu command of it.
    const int nSubType = record.m_nGroup == 2 && pKey
                             ? GetSubTypeCommand(WORD(pKey->m_wMarketType & 0xFFF0), WORD(pKey->m_wMarketType & 0x000F))
                             : -1;
    // The masks above split the market type: 0x1203 is asked for as 0x1200 and 3. A result of 5
    // would be sent as command 10005. A page of group 2 without a key or without such a command
    // gets neither branch and stays as it opened.
    if (nSubType > 0)
      pFrame->SendMessage(WM_COMMAND, WPARAM(nSubType + 10000), 0);
    else if (record.m_nGroup != 2)
      RunCommandInPage(pFrame, 0);
  }
  // Only the split branch can arrive here without a frame, as the other one has returned by then.
  // The page of template 26201 takes its place, and the record is renamed to match before it is
  // stored in the frame.
  if (!pFrame) {
    record.m_strName = "\xB6\xAF\xCC\xAC\xCF\xD4\xCA\xBE\xC5\xC6";  // 动态显示牌
    record.m_nTemplateId = 26201;
    pFrame = OpenPageByTemplate(26201, TRUE);
    if (!pFrame) return nullptr;
    RunCommandInPage(pFrame, 26203);
  }
  pFrame->SetPageRecord(&record, TRUE);
  CWnd* pFirst = pFrame->GetWindow(GW_CHILD);
  StockRecord* pStock = pKey ? FindStockByCodeText(pKey) : nullptr;
  if (pFirst && pFirst->IsKindOf(RUNTIME_CLASS(CViewCutPage)) && pStock) {
    NotePageCall("page stock " + std::string(pStock->m_Key.GetCode().GetString()));
    pFrame->PassStockToPageViews(pStock);
  } else {
    pFrame->RefreshPageData();
  }
  return pFrame;
}

// ---- Which page shows an item ----

int CKPChildFrame::TemplateIdOfKeyText(LPCSTR pszText, WPARAM nCode) {
  // Reads the typed text as a shortcut and gives the template it leads to; -1 means that it is no
  // shortcut, and -5 is a special result that DragDataNeedsPage keeps in the current page.
  if (nCode == 4101) return 26201;
  if (!pszText || !*pszText) return (LastKeyboardMarketType() & 0xFFF0) == 0x1400 ? 26201 : -1;
  // atoi gives 0 for text that does not start with a number, and negative numbers are raised to 0
  // too.
  const int n = atoi(pszText) < 0 ? 0 : atoi(pszText);
  // The length counts as well as the number: "6" goes through the quick report keys, while "06"
  // and "0006" both read as 6 and give 26236. Texts of three characters, or of more than four,
  // such as a six-digit code, are no shortcuts.
  switch (strlen(pszText)) {
    case 1:
      if (n == 0) return 30121;
      return MapQuickReportKey(n) ? 26201 : -1;
    case 2:
    case 4:
      switch (n) {
        case 1:
        case 2: return 26023;
        case 5: return -5;
        case 6: return 26236;
        case 9: return 29797;
        case 10: return 28491;
        default: break;
      }
      if (!MapQuickReportKey(n)) return -1;
      if (n >= 60 && n <= 69) return 26201;
      if (n >= 71 && n <= 76) return 28691;
      // Four-digit keys are judged by their first two digits: "8103" gives 8103 / 100 = 81 and so
      // 29856, provided that MapQuickReportKey knows 8103.
      if ((n >= 80 && n <= 89) || (n / 100 >= 80 && n / 100 <= 89)) return 29856;
      return -1;
    default:
      return -1;
  }
}

// Returns 0 when the current page handles the entry itself, 1 when the caller must go on by the
// code, and 29797 for the command of that number. The order of the tests matters: the codes that
// need no data come before the null check, and the general rules for panes come after the
// exceptions for single view classes.
int CKPChildFrame::DragDataNeedsPage(WPARAM nCode, const DragData* pData) {
  if (nCode == 4104 || nCode == 4105 || nCode == 4113) return 1;
  if (nCode == 4108 || nCode == 4109) return 0;
  if (!pData) return 1;
  if (nCode == 4098 || nCode == 4099 || nCode == 4100) return 1;
  const int rc = TemplateIdOfKeyText(pData->text, nCode);
  if (rc == 29797) return 29797;
  CWnd* pView = GetCurrentView();
  if (!pView) return 1;
  auto* pBase = dynamic_cast<CKPBaseView*>(pView);
  if (rc == 26023 || rc == 28491 || rc == -5) return 0;
  if (IsKindOfClassName(pView, "CViewCompare")) return 0;
  if (IsKindOfClassName(pView, "CViewMenuPage")) return 1;
  // From here on the view is a cut page, so the class names tested below single out its
  // subclasses. pBase is first used after this test.
  if (!pView->IsKindOf(RUNTIME_CLASS(CViewCutPage))) return 1;
  if (pBase->TestStateFlags(0xE00)) return 0;
  if (IsKindOfClassName(pView, "CViewDetail") || IsKindOfClassName(pView, "CViewInfo") || IsKindOfClassName(pView, "CKPGraphicFinanceView"))
    return 0;
  if (rc == 26236 && IsKindOfClassName(pView, "CViewReport")) return 0;
  if (IsKindOfClassName(pView, "CKPTabManagerView")) return 0;
  if (!pBase->IsSplitPane()) return 1;
  // The mask drops the lowest four bits, so 0x1402 counts as group 0x1400.
  const WORD wGroup = pData->stock.m_wMarketType & 0xFFF0;
  // A report pane keeps report shortcuts, the 0x1400 group and text that is no shortcut. A
  // shortcut to another page, such as one giving 29856, leaves the pane unless the group is
  // 0x1400.
  if (IsKindOfClassName(pView, "CViewReport")) return rc == 26201 || wGroup == 0x1400 || rc == -1 ? 0 : 1;
  if (rc == 26201 || wGroup == 0x1400) return 1;
  if (IsSplitFrame()) return 0;
  return IsStockIndexType(pData->stock.m_wMarketType) ? 1 : 0;
}

// Compares only the top four bits, so 0x1200 and 0x1400 count as the same market. Where there is
// nothing to compare, because of another code, no view, no data or no current security, the answer
// is TRUE.
BOOL CKPChildFrame::IsSameMarketPage(CWnd* pView, WPARAM nCode, const DragData* pData) {
  if (nCode != 4096 || !pView || !pData) return TRUE;
  auto* pBase = dynamic_cast<CKPBaseView*>(pView);
  StockRecord* pStock = pBase ? pBase->GetCurrentStock() : nullptr;
  return !pStock || (pStock->m_Key.m_wMarketType & 0xF000) == (pData->stock.m_wMarketType & 0xF000);
}

// ---- "Compile Drag Data" ----

// The page of a table kind: the quote reports (130) and ranking tables (272) go to the report
// page, ranking tables marked 'J' to the multi-chart page.
static int TemplateOfTableKind(const PageParams& table) {
  if (table.type == 130) return 26201;
  if (table.type == 272) return table.name[0] == 'J' ? 29856 : 26201;
  return -1;
}

// The period text ",D7": the analysis page, then the period's command.
static void OpenPeriodText(const DragData* pData) {
  CKPChildFrame* pActive = GetActiveChildFrame();
  if (!pData || !pActive) return;
  // Sent before the text is checked, so the page changes even when no valid period follows.
  // SendMessage returns after the command has been handled, so the period command below comes
  // second.
  pActive->SendMessage(WM_COMMAND, 30012, 0);
  const char* text = pData->text;
  if (text[0] != ',' || (text[1] != 'D' && text[1] != 'M' && text[1] != 'S')) return;
  const char cLetter = text[1];
  // Skips the comma and the letter: ",D7" gives 7 and so command 29850.
  const int n = atoi(text + 2);
  UINT nCommand = 0;
  if (cLetter == 'D' && n == 1) nCommand = 29849;
  if (cLetter == 'D' && n == 7) nCommand = 29850;
  if (cLetter == 'D' && n == 30) nCommand = 29851;
  if (cLetter == 'M') {
    // The table's order is the order of the commands: ",M15" matches index 2 and gives 29844 + 2 =
    // 29846.
    static const int kMinutes[] = {1, 5, 15, 30, 60};
    if (n == 0) nCommand = 30038;
    for (int i = 0; i < 5; ++i)
      if (n == kMinutes[i]) nCommand = 29844 + UINT(i);
  }
  // Periods without a command of their own are stored in the profile and share one command. ",D3"
  // stores kind 0 and the count 3; periods in "S" always come this way, so ",S10" stores kind 2
  // and the count 10. The first key also serves as the section name for all of these values.
  if (!nCommand) {
    static const char* const kKeys[] = {"\xB6\xE0\xC8\xD5\xCF\xDF\xCC\xEC\xCA\xFD",  // 多日线天数
                                        "\xB6\xE0\xB7\xD6\xD6\xD3",                  // 多分钟
                                        "\xB6\xE0\xC3\xEB\xD6\xD3"};                 // 多秒钟
    const int nKind = cLetter == 'D' ? 0 : cLetter == 'M' ? 1 : 2;
    CWinApp* pApp = AfxGetApp();
    if (pApp) {
      pApp->WriteProfileInt(kKeys[0], "\xB6\xE0\xD6\xDC\xC6\xDA\xC0\xE0\xD0\xCD", nKind);  // 多周期类型
      pApp->WriteProfileInt(kKeys[0], kKeys[nKind], n);
    }
    nCommand = 29852;
  }
  // The period is stored already: the command must not ask for it again.
  MultiPeriodPromptGuard guard;
  // The guard covers this call because SendMessage runs the handler before it returns; a posted
  // command would run after the guard is gone.
  pActive->SendMessage(WM_COMMAND, nCommand, 0);
}

LRESULT CKPChildFrame::OnCompileDragData(WPARAM wParam, LPARAM lParam) {
  auto* pData = reinterpret_cast<DragData*>(lParam);
  const int k = DragDataNeedsPage(wParam, pData);
  if (k == 29797) {
    SendMessage(WM_COMMAND, 29797, 0);
    return 0;
  }
  // These two codes have cases of their own below, which a verdict of 0 must not cut off.
  if (k == 0 && wParam != 4114 && wParam != 4115) return OnDragDataCommand(wParam, lParam);
  switch (wParam) {
    case 4096: {
      if (!pData) return 0;
      const int n = atoi(pData->text);
      // A chart page shows the chosen security itself, on its own kind of chart (the K-line
      // page stays a K-line page); another page would be a new default page.
      CViewCutPage* pShown = GetCurrentCutPage();
      const int nKind = pShown ? pShown->GetPageKind(nullptr) : 0;
      if (nKind >= 3 && nKind <= 5 && (pData->stock.m_wMarketType & 0xFFF0) != 0x1400)
        return OnDragDataCommand(wParam, lParam);
      // An entry whose text gives a positive number, or that is an overlay, skips the page search
      // and goes to this frame's own handler. Otherwise the security picks the page, and a
      // different page gets the entry through its OnDragDataCommand directly, so no second verdict
      // is made. No page for a 0x1400 security ends the entry here.
      if (n <= 0 && !IsOverlayEntry(pData)) {
        if (StockRecord* pStock = FindStockByCodeText(&pData->stock)) {
          CKPChildFrame* pPage = OpenStockInPage(this, pStock);
          if (pPage && pPage != this) return pPage->OnDragDataCommand(wParam, lParam);
          if (!pPage && (pStock->m_Key.m_wMarketType & 0xFFF0) == 0x1400) return 0;
        }
      }
      return OnDragDataCommand(wParam, lParam);
    }
    case 4099:
    case 4100: {
      // A formula chosen for a chart page: the intraday (kind 3) and K-line pages (4, 5).
      CViewCutPage* pPage = GetCurrentCutPage();
      const int nKind = pPage ? pPage->GetPageKind(nullptr) : 0;
      if (nKind >= 3 && nKind <= 5) {
        pPage->SendMessage(g_nMsgCompileDragData, wParam, lParam);
        return 0;
      }
      return OnDragDataCommand(wParam, lParam);
    }
    case 4101: {
      CKPChildFrame* pReport = OpenPageByTemplate(26201, TRUE);
      return pReport ? pReport->OnDragDataCommand(wParam, lParam) : OnDragDataCommand(wParam, lParam);
    }
    case 4104: {
      if (!pData) return 0;
      CPageRecord record;
      if (GetPageConfig()->LoadPageInfo(pData->GetText(), &record) && FindDocTemplate(record.m_nTemplateId)) {
        if (CKPChildFrame* pFrame = OpenRecord(record, FALSE)) {
          pFrame->SetPageRecord(&record, TRUE);
          pFrame->RefreshPageData();
        }
      }
      return 0;
    }
    case 4105:
    case 4115: {
      if (!pData) return 0;
      // Command 5 and code 4115 each turn the show flag off. Below, command 2 goes to the desktop,
      // and command 3 opens the info page without passing it the text.
      const BOOL bShow = pData->command == 5 || wParam == 4115 ? FALSE : TRUE;
      if (pData->command == 2) {
        OpenWithDesktop(InstallationLink(pData->text), bShow);
        return 0;
      }
      CKPChildFrame* pInfo = OpenPageByTemplate(28691, TRUE);
      if (pInfo && pData->command != 3) ShowInfoPage(pInfo->GetCurrentView(), pData->text, bShow);
      return 0;
    }
    case 4113: {
      if (!pData) return 0;
      const int nTemplate = TemplateOfTableKind(pData->page);
      CWnd* pView = GetCurrentCutPage();
      if (nTemplate == -1 || !pView) return 0;
      if (nTemplate == 29856)
        ShowRecordInTablePage(pView, &pData->page);
      else
        ShowInTemplatePage(pView, &pData->page, nTemplate, TRUE);
      return 0;
    }
    case 4114:
      OpenPeriodText(pData);
      return 0;
    default:
      return OnDragDataCommand(wParam, lParam);
  }
}

// ---- Page commands ----

void CKPChildFrame::OnPageCommand(UINT nID) {
  // The commands that save, copy or close work on the active frame, which need not be the one that
  // received the command.
  CKPChildFrame* pActive = GetActiveChildFrame();
  switch (nID) {
    case 40502:
      SavePageAs();
      return;
    case 40504:
      if (!pActive || pActive->m_PageRecord.m_strName.IsEmpty()) return;
      GetPageConfig()->SavePageInfo(&pActive->m_PageRecord, FALSE);
      GetPageConfig()->RegisterPagesWithKeyWizard(&pActive->m_PageRecord);
      SaveFrameDocument(pActive, PAGE_SAVE_UNLESS_PROTECTED);
      return;
    case 40505:
      // The only case that leaves the switch; its steps follow after it.
      break;
    case 40506:
      OpenPageDialog("", TRUE);
      return;
    case 40507:
      if (pActive && pActive->IsPageCloseAllowed()) SaveFrameDocument(pActive, PAGE_SAVE_AND_CLOSE);
      return;
    default:
      // Takes 40508 to 40513 and 40531 to 40611. The numbers between, 40514 to 40530, match
      // neither range and end at the return below without effect.
      if (nID >= 40508 && nID <= 40611 && (nID <= 40513 || nID >= 40531)) {
        if (CWnd* pSplit = GetActiveSplitView(pActive)) SendSplitCommand(pSplit, nID);
        return;
      }
      if (nID >= 40613 && nID <= 40633) {
        const CStringArray& styles = GetPublicData()->GetPageStyleNames();
        // Command 40613 is style 0 and 40633 style 20; the list may hold fewer names, hence the
        // check against its size.
        const INT_PTR i = INT_PTR(nID - 40613);
        if (i >= styles.GetSize()) {
          WriteQuelboError(kOpeningSource, 4840, "\xB7\xE7\xB8\xF1\xC7\xD0\xBB\xBB\xB3\xF6\xB4\xED\xC1\xCB");  // 风格切换出错了
          return;
        }
        ::WritePrivateProfileString("\xD2\xB3\xC3\xE6\xB7\xE7\xB8\xF1", "\xB5\xB1\xC7\xB0\xB7\xE7\xB8\xF1", styles[i],  // 页面风格 当前风格
                                    GetPathOfType(PATH_SETTING) + "WindowStyle.ini");
        if (GetPublicData()->LoadCurrentPageStyle()) OpenCurrentStylePage();
      }
      return;
  }
  // 40505: save as another page.
  if (!pActive || pActive->m_PageRecord.m_strName.IsEmpty()) return;
  CQevDlgNewPage dialog(&pActive->m_PageRecord, PAGE_DIALOG_SAVE, "\xD2\xB3\xC3\xE6\xC1\xED\xB1\xA3\xB4\xE6\xCE\xAA...");  // 页面另保存为...
  if (dialog.DoModal() != IDOK) return;
  CPageRecord record(dialog.m_record);
  // The comparison ignores case, so a name that differs from the current one only in capitals is
  // refused as well.
  if (record.m_strName.CompareNoCase(pActive->m_PageRecord.m_strName) == 0) {
    ShowPageMessage("\xB2\xBB\xC4\xDC\xB1\xA3\xB4\xE6\xBA\xCD\xB5\xB1\xC7\xB0\xCF\xE0\xCD\xAC\xB5\xC4\xD2\xB3\xC3\xE6!", MB_OK);  // 不能保存和当前相同的页面!
    return;
  }
  if (!MayOverwrite(record.m_strName)) return;
  // A page open under the chosen name is saved and closed before the copy takes that name over.
  if (CKPChildFrame* pOther = FindPageFrameByName(record.m_strName); pOther && pOther != pActive)
    SaveFrameDocument(pOther, PAGE_SAVE_AND_CLOSE);
  GetPageConfig()->SavePageInfo(&record, TRUE);
  // The active frame takes the new record first, so the two saves below are made with the new
  // name.
  pActive->SetPageRecord(&record, TRUE);
  GetPageConfig()->RegisterPagesWithKeyWizard(&record);
  if (auto* pMain = dynamic_cast<CKPBaseView*>(pActive->GetMainCutPage())) pMain->SetStateFlags(2, TRUE);
  if (CKPDoc* pDoc = PageDocumentOf(pActive)) {
    pDoc->SavePageFile(&pActive->m_PageRecord, PAGE_SAVE_ALWAYS);
    pDoc->SavePageFile(&pActive->m_PageRecord, PAGE_SAVE_AND_CLOSE);
  } else {
    ShowPageMessage("\xCE\xB4\xD6\xAA\xB4\xED\xCE\xF3\xA3\xA1", MB_OK);  // 未知错误！
  }
  // Opened again by name from the local record; pActive is not used any more, as its frame may
  // have gone with the closing save.
  OpenPageDialog(record.m_strName, TRUE);
}

// Creates a page from the dialog's choice. The template is checked before the overwrite question,
// so the user is not asked about a page that cannot be made. The page gets its record, its tab
// group and its tab here, but SavePageInfo is not called.
void CKPChildFrame::SavePageAs() {
  CWindowTabLock lock;
  CQevDlgNewPage dialog(nullptr, PAGE_DIALOG_NEW, "\xD0\xC2\xBD\xA8\xD2\xB3\xC3\xE6");  // 新建页面
  if (dialog.DoModal() != IDOK) return;
  CPageRecord record(dialog.m_record);
  CKPMultiDocTemplate* pTemplate = FindDocTemplate(record.m_nTemplateId);
  if (!pTemplate) return;
  if (!MayOverwrite(record.m_strName)) return;
  CKPChildFrame* pFrame = pTemplate->NewPage(nullptr);
  if (!pFrame) return;
  pFrame->SetPageRecord(&record, TRUE);
  AddToTabGroup(&record);
  if (CWindowTabManager* pTabs = WindowTabManager()) pTabs->AddPageTab(pFrame, record.m_strName);
}

// FALSE means an invalid menu or a setting that forbids splitting. TRUE does not promise new
// items: without bForce, a view that lacks state flag 2 or is a split pane leaves the menu as it
// was. The path is built once, but the setting is read at each call.
BOOL CKPChildFrame::AppendPageSplitMenu(CMenu* pMenu, CWnd* pView, BOOL bForce) {
  if (!pMenu || !::IsMenu(pMenu->GetSafeHmenu())) return FALSE;
  static const CString strProfile = GetPathOfType(PATH_SETTING) + "ZindleStar.ini";
  if (::GetPrivateProfileInt("\xB2\xF0\xB7\xD6\xD0\xED\xBF\xC9", "\xB2\xBB\xD0\xED\xBF\xC9", 0, strProfile) != 0)  // 拆分许可 不许可
    return FALSE;
  if (!bForce) {
    auto* pBase = dynamic_cast<CKPBaseView*>(pView);
    if (!pBase || !pBase->TestStateFlags(2) || pBase->TestStateFlags(VIEW_STYLE_SPLIT_PANE)) return TRUE;
  }
  pMenu->AppendMenu(MF_SEPARATOR);
  // With MF_POPUP the submenu belongs to pMenu and is destroyed with it, so the handles are not
  // freed here.
  if (HMENU hUnit = CreateWindowOperationsMenu())
    pMenu->AppendMenu(MF_POPUP, UINT_PTR(hUnit), "\xB4\xB0\xBF\xDA\xB2\xD9\xD7\xF7");  // 窗口操作
  if (HMENU hSplit = CreatePageSplitMenu())
    pMenu->AppendMenu(MF_POPUP, UINT_PTR(hSplit), "\xB2\xE5\xC8\xEB\xC4\xDA\xC8\xDD");  // 插入内容
  return TRUE;
}

BOOL CKPChildFrame::WritePageValue(LPCSTR pszKey, LPCSTR pszValue) {
  return GetPageConfig()->WritePageValue(pszKey, pszValue, this);
}

int CKPChildFrame::ReadPageList(LPCSTR pszKey, CStringArray& list) {
  return GetPageConfig()->ReadPageList(pszKey, list, this);
}
