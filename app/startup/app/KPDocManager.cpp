#include "app/startup/app/KPDocManager.h"

#include "platform/afx/AfxRes.h"
#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/mainframe/MainFrame.h"
#include "app/startup/app/KPMultiDocTemplate.h"
#include "app/startup/app/PageTemplateMap.h"
#include "views/pagefiles/PageConfig.h"
#include "views/pagefiles/PageRecord.h"
#include "views/pageview/ViewCutPage.h"
#include "chartlib/data/DataProvider.h"
#include "core/base/Paths.h"
#include "core/files/WindowStyleConfig.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "core/securities/PageParams.h"
#include "frames/KPChildFrame.h"

IMPLEMENT_DYNAMIC(CKPDocManager, CDocManager)

namespace {

const int kReportTemplate = 26201;     // the quote report page
const int kNewSplitTemplate = 28497;   // the new split page
const UINT kReportStartCommand = 26203;
const UINT kIntradayCommand = 30013;
const UINT kTechCommand = 30012;
const char kNoStartPageName[] = "\xB6\xAF\xCC\xAC\xCF\xD4\xCA\xBE\xC5\xC6";  // the report page: never opened as the start page

// The page frame of a document's first view that has one, or null.
CKPChildFrame* FrameOfDocument(CDocument* pDoc) {
  if (!pDoc) return nullptr;
  for (POSITION pos = pDoc->GetFirstViewPosition(); pos;) {
    CWnd* pFrame = pDoc->GetNextView(pos)->GetParentFrame();
    if (pFrame) return pFrame->IsKindOf(RUNTIME_CLASS(CKPChildFrame)) ? static_cast<CKPChildFrame*>(pFrame) : nullptr;
  }
  return nullptr;
}

// Whether a frame shows the system page of a template id, so that opening the template finds
// it again: its record names a system page, or it was opened from that template without a
// record of its own (the default page, the report, the detail page as Enter, F1 or a menu
// opens them), which makes it that template's page. Untitled frames would otherwise never be
// found, and every Enter on a report row left another window behind. A split page shows a
// page file of its own and is never taken for another.
BOOL ShowsSystemPageOf(CKPChildFrame* pFrame, int nId) {
  if (IsSystemPage(&pFrame->m_PageRecord)) return TRUE;
  if (!pFrame->m_PageRecord.m_strName.IsEmpty() || pFrame->GetTemplateId() != nId) return FALSE;
  return nId != TEMPLATE_SPLIT_PAGE && nId != kNewSplitTemplate;
}

// The report category of the start page (FilterMenu.cfg in the settings folder), or empty.
CString ReadStartReportCategory() {
  CString path = GetPathOfType(PATH_SETTING) + "FilterMenu.cfg";
  char value[64] = "";
  ::GetPrivateProfileString("\xC6\xF4\xB6\xAF\xCA\xD7\xD2\xB3", "\xB1\xA8\xBC\xDB\xC0\xE0\xB1\xF0", "", value, sizeof value, path);  // 启动首页 报价类别
  return value;
}

// The security a standard chart page shows when it opens: the current one; when no page shows
// a listed security (as at start), the default security of the current page style, which
// brings the start-up content with its start page; else the program's default one.
StockKey StandardPageSecurity() {
  if (StockRecord* pStock = FindStockByCodeText(nullptr)) return pStock->m_Key;
  WindowStyleRecord style;
  if (CWindowStyleConfig* pStyles = GetWindowStyleConfig();
      pStyles && pStyles->ReadCurrentStyle(style) && style.defaultStock.m_wMarketType != 0)
    return style.defaultStock;
  return GetDefaultStock()->m_Key;
}

// A market's standard chart page ("股票技术", "股票分时" and the like) opened by its name without
// a document of its own shows the current security (StandardPageSecurity) in its chart: the
// technical-analysis page or the intraday page the name stands for.
void ShowStandardPageSecurity(CKPChildFrame* pFrame, const CString& strName) {
  CViewCutPage* pView = pFrame ? pFrame->GetCurrentCutPage() : nullptr;
  if (!pView || pView->GetCurrentPage() || pView->IsTableShown()) return;
  const StockKey key = StandardPageSecurity();
  CString strTech, strTrend;
  GetMarketPageName(&key, kTechCommand, strTech);
  GetMarketPageName(&key, kIntradayCommand, strTrend);
  PageParams params;
  params.Clear();
  if (!strTech.IsEmpty() && strName.CompareNoCase(strTech) == 0) {
    params.type = 105;
    params.selector = 0x30006;
  } else if (!strTrend.IsEmpty() && strName.CompareNoCase(strTrend) == 0) {
    params.type = 96;
    params.selector = 0x30030;
  } else {
    return;
  }
  params.stock = key;
  // Without the security in the list yet the view keeps the parameters: the page is built
  // once the markets are known.
  pView->SetPageParams(&params);
  pView->CreateCutPage(&params, 1, 1, 0, 0);
  pView->Layout(CRect(0, 0, 0, 0), -1);
}

// Runs the report page's start command in a frame.
void RunReportStartCommand(CKPChildFrame* pFrame) { pFrame->OpenCommandInPage(kReportStartCommand, 0); }

// An absolute path: relative names are taken from the current folder.
CString AbsolutePath(const CString& path) {
  if (path.IsEmpty() || path[0] == '\\' || path[0] == '/' || (path.GetLength() > 1 && path[1] == ':')) return path;
  char folder[MAX_PATH] = "";
  DWORD n = ::GetCurrentDirectory(MAX_PATH, folder);
  if (n == 0 || n >= MAX_PATH) return path;
  CString result = folder;
  if (result.Right(1) != "\\" && result.Right(1) != "/") result += "\\";
  return result + path;
}

// Adds the "name (*.ext)" and "*.ext" pair of a template to a filter.
void AppendTemplateFilter(CString& filter, CDocTemplate* pTemplate) {
  CString name, ext;
  if (!pTemplate->GetDocString(ext, CDocTemplate::filterExt) || ext.IsEmpty() ||
      !pTemplate->GetDocString(name, CDocTemplate::filterName) || name.IsEmpty())
    return;
  CString pattern;
  for (int i = 0;; ++i) {
    CString one;
    if (!AfxExtractSubString(one, ext, i, ';')) break;
    if (one.IsEmpty()) continue;
    if (!pattern.IsEmpty()) pattern += ';';
    pattern += one.Left(1) == "." ? "*" + one : one;
  }
  filter += name + "\n" + pattern + "\n";
}

}  // namespace

CKPDocManager::CKPDocManager() = default;

CKPDocManager::~CKPDocManager() { ClearDocTemplateMap(); }

CDocument* CKPDocManager::OpenDocumentFile(LPCSTR lpszFileName) {
  if (CWinApp* pApp = AfxGetApp()) pApp->WriteProfileString("System", "LastOpenDoc", lpszFileName ? lpszFileName : "");
  CString path = lpszFileName ? lpszFileName : "";
  if (path.Left(1) == "\"") path = path.Mid(1);
  int nQuote = path.ReverseFind('"');
  if (nQuote >= 0) path = path.Left(nQuote);
  path = AbsolutePath(path);
  CKPMultiDocTemplate* pTemplate = FindDocTemplate(PAGE_TEMPLATE_SPLIT);
  if (!pTemplate || path.IsEmpty()) return nullptr;
  return pTemplate->CMultiDocTemplate::OpenDocumentFile(path, TRUE);
}

BOOL CKPDocManager::DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                                     CDocTemplate* pTemplate) {
  if (pfnPromptFileName) return pfnPromptFileName(fileName, nIDSTitle, lFlags, bOpenFileDialog, pTemplate);
  CString title;
  AfxLoadString(nIDSTitle, title);
  CString filter;
  if (pTemplate) {
    AppendTemplateFilter(filter, pTemplate);
  } else {
    for (POSITION pos = GetFirstDocTemplatePosition(); pos;) AppendTemplateFilter(filter, GetNextDocTemplate(pos));
  }
  filter += "\xD2\xB3\xC3\xE6\xCE\xC4\xBC\xFE (*.qte)\n*.qte\n\xCB\xF9\xD3\xD0\xCE\xC4\xBC\xFE (*.*)\n*.*\n\n";  // 页面文件 (*.qte)\n*.qte\n所有文件 (*.*)\n*.*\n\n
  std::string zeros(filter.GetString(), size_t(filter.GetLength()));
  std::replace(zeros.begin(), zeros.end(), '\n', '\0');
  char name[MAX_PATH] = "";
  lstrcpyn(name, fileName, MAX_PATH);
  CFileDialog dialog(bOpenFileDialog, "qte", name, lFlags | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, nullptr);
  dialog.m_ofn.lpstrFilter = zeros.c_str();
  dialog.m_ofn.lpstrTitle = title;
  if (dialog.DoModal() != IDOK) return FALSE;
  fileName = dialog.GetPathName();
  return TRUE;
}

void CKPDocManager::OnFileOpen() {
  CString name;
  if (!DoPromptFileName(name, AFX_IDS_OPENFILE, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, TRUE, nullptr)) return;
  if (CWinApp* pApp = AfxGetApp())
    pApp->OpenDocumentFile(name);
  else
    OpenDocumentFile(name);
}

void CKPDocManager::OnFileNew() {
  if (m_templateList.IsEmpty()) {
    ReportNoPageDocument();
    return;
  }
  if (OpenStartPage("", nullptr)) return;
  CKPChildFrame* pFrame = OpenPageByTemplate(kReportTemplate, TRUE);
  if (!pFrame) return;
  RunReportStartCommand(pFrame);
  CString category = ReadStartReportCategory();
  if (!category.IsEmpty()) {
    PageParams params;
    params.Clear();
    params.type = 130;
    params.selector = 0x8100;
    params.stock.m_wMarketType = WORD(strtoul(category, nullptr, 16));
    if (CViewCutPage* pView = pFrame->GetCurrentCutPage()) {
      pView->CreateCutPage(&params, 1, 1, 0, 0);
      pView->Layout(CRect(0, 0, 0, 0), -1);
    }
  }
  pFrame->StartAutoConnect();
}

BOOL CKPDocManager::OpenStartPage(LPCSTR lpszName, CKPChildFrame** ppFrame) {
  CString name = lpszName ? lpszName : "";
  if (name.IsEmpty()) name = GetDefaultPageName();
  if (name == kNoStartPageName) return FALSE;
  CPageRecord record;
  CPageConfig* pConfig = GetPageConfig();
  int nKind = pConfig->LoadPageInfo(name, &record);
  if (nKind == 0) return FALSE;
  CKPChildFrame* pFrame = nullptr;
  if (nKind == 1) {
    CKPMultiDocTemplate* pTemplate = FindDocTemplate(record.m_nTemplateId);
    if (!pTemplate) return FALSE;
    pFrame = pTemplate->OpenPage(&record);
    if (!pFrame) {
      // The page stays defined and its file stays: a page that fails once (a file in use, a
      // newer format) must not be lost. The caller falls back to the report page.
      CString text;
      text.Format("\xC6\xF0\xCA\xBC\xD2\xB3\xC3\xE6\xB4\xF2\xBF\xAA\xCA\xA7\xB0\xDC,\xD2\xB3\xC3\xE6\xB6\xA8\xD2\xE5\xD3\xEB\xCE\xC4\xBC\xFE\xD2\xD1\xB1\xA3\xC1\xF4: %s", name.GetString());  // 起始页面打开失败,页面定义与文件已保留: %s
      WriteQuelboError("KPDocManager", __LINE__, text);
      return FALSE;
    }
  } else {
    record.m_strName = name;
    pFrame = OpenPageByTemplate(record.m_nTemplateId, TRUE);
    if (!pFrame) return FALSE;
    if (record.m_nTemplateId == kReportTemplate) RunReportStartCommand(pFrame);
  }
  pFrame->SetPageRecord(&record, TRUE);
  ShowStandardPageSecurity(pFrame, name);
  pFrame->StartAutoConnect();
  if (ppFrame) *ppFrame = pFrame;
  return TRUE;
}

CKPChildFrame* CKPDocManager::OpenPageById(int nId, BOOL bOpen, void* p, void* q) {
  CKPMultiDocTemplate* pTemplate = FindDocTemplate(nId);
  if (!pTemplate) {
    if (m_templateList.IsEmpty()) return nullptr;
    auto* pFirst = dynamic_cast<CKPMultiDocTemplate*>(static_cast<CDocTemplate*>(m_templateList.GetHead()));
    return pFirst ? FindOrOpenTemplatePage(pFirst, nId, bOpen, p, q) : nullptr;
  }
  CKPChildFrame* pFrame = FindOrOpenTemplatePage(pTemplate, nId, bOpen, p, q);
  if (!pFrame && bOpen) {
    pTemplate->CMultiDocTemplate::OpenDocumentFile(nullptr, TRUE);
    pFrame = GetActiveChildFrame();
  }
  return pFrame;
}

CKPChildFrame* CKPDocManager::FindOrOpenTemplatePage(CKPMultiDocTemplate* pTemplate, int nId, BOOL bOpen, void* p,
                                                     void* q) {
  if (!pTemplate) return nullptr;
  BOOL bHasDocuments = FALSE;
  BOOL bHasFrames = FALSE;
  for (POSITION pos = pTemplate->GetFirstDocPosition(); pos;) {
    CDocument* pDoc = pTemplate->GetNextDoc(pos);
    bHasDocuments = TRUE;
    CKPChildFrame* pFrame = FrameOfDocument(pDoc);
    if (!pFrame) continue;
    bHasFrames = TRUE;
    if (!ShowsSystemPageOf(pFrame, nId)) continue;
    if (bOpen) {
      CWnd* pMain = AfxGetMainWnd();
      CMDIChildWnd* pActive = pMain && pMain->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd))
                                  ? static_cast<CMDIFrameWnd*>(pMain)->MDIGetActive()
                                  : nullptr;
      if (pActive != pFrame) pFrame->ActivateFrame(-1);
    }
    return pFrame;
  }
  if (bHasFrames) {
    pTemplate->CMultiDocTemplate::OpenDocumentFile(nullptr, TRUE);
    return GetActiveChildFrame();
  }
  if (bHasDocuments || !bOpen) return nullptr;
  CKPChildFrame* pFrame = FrameOfDocument(pTemplate->CMultiDocTemplate::OpenDocumentFile(nullptr, TRUE));
  if (!pFrame) return nullptr;
  if (nId == -1) {
    UINT nCommand = q ? *static_cast<const UINT*>(q) : (p ? kIntradayCommand : 0);
    pFrame->OpenCommandInPage(nCommand, reinterpret_cast<LPARAM>(p));
  }
  pFrame->ActivateFrame(-1);
  pFrame->OnUpdateFrameTitle(TRUE);
  return pFrame;
}
