// The analysis table window: the grid of each analysis kind found by class name, the
// captions, the notice before a calculation and the start of the hot-block report.
#include "reports/tables/TableBaseWndReportAnalysis.h"

#include <cstring>

#include "controls/dialogs/MessageBoxEx.h"
#include "core/base/Paths.h"
#include "grid/KPGridTable.h"
#include "reports/analysis/GridBlockReport.h"
#include "reports/quote/GridIntensityReport.h"
#include "reports/quote/GridPhaseReport.h"
#include "reports/analysis/GridTechSortResult.h"
#include "reports/tables/TableBaseWndDetail.h"
#include "chartlib/views/ShellCommands.h"

namespace {

// Runs one analysis report at a time inside a table window. The page's kind picks both the grid
// class and the caption. CreateGridForTab removes the old grid, builds the new one, fills its
// title strip, shows the history notice where the kind needs it and then starts the calculation
// with kReportCommandMessage. For kinds 0x86 to 0x88 that message is posted to this window and
// OnReportCommand passes it on to the grid. Kind 0x90 gets it sent straight to the grid.
constexpr DWORD kAnalysisTabFlags = 97;
constexpr UINT kReportCommandMessage = WM_USER + 10;
constexpr UINT kNoticeFlags = 0x2000030;
// "为保证计算结果的正确，请确保历史数据的完整。\n如无完整历史数据，则先用数据下载功能下载历史数据!"
constexpr char kHistoryNotice[] =
    "\xCE\xAA\xB1\xA3\xD6\xA4\xBC\xC6\xCB\xE3\xBD\xE1\xB9\xFB\xB5\xC4\xD5\xFD\xC8\xB7\xA3\xAC\xC7\xEB\xC8\xB7\xB1\xA3"
    "\xC0\xFA\xCA\xB7\xCA\xFD\xBE\xDD\xB5\xC4\xCD\xEA\xD5\xFB\xA1\xA3\n\xC8\xE7\xCE\xDE\xCD\xEA\xD5\xFB\xC0\xFA\xCA\xB7"
    "\xCA\xFD\xBE\xDD\xA3\xAC\xD4\xF2\xCF\xC8\xD3\xC3\xCA\xFD\xBE\xDD\xCF\xC2\xD4\xD8\xB9\xA6\xC4\xDC\xCF\xC2\xD4\xD8"
    "\xC0\xFA\xCA\xB7\xCA\xFD\xBE\xDD!";
constexpr char kNoticeTitle[] = "\xCC\xE1\xCA\xBE";  // 提示

bool IsAnalysisKind(int nKind) { return (nKind >= 0x86 && nKind <= 0x89) || nKind == 0x90; }

// Whether an object's class is the report-analysis grid base or derives from it.
bool IsAnalysisGrid(const CObject* pObject) {
  // Compares class names up the base chain, so the whole inheritance line counts. A null object
  // gives a null start and the answer false.
  for (const CRuntimeClass* p = pObject ? pObject->GetRuntimeClass() : nullptr; p; p = p->m_pBaseClass)
    if (std::strcmp(p->m_lpszClassName, "CGridReportAnalysisBase") == 0) return true;
  return false;
}

}  // namespace

IMPLEMENT_DYNCREATE(CTableBaseWndReportAnalysis, CTableBaseWnd)

BEGIN_MESSAGE_MAP(CTableBaseWndReportAnalysis, CTableBaseWnd)
  ON_MESSAGE(kReportCommandMessage, OnReportCommand)
  ON_COMMAND_RANGE(29919, 29921, OnGridCommand)
  ON_COMMAND_RANGE(29935, 29936, OnGridCommand)
END_MESSAGE_MAP()

LPCSTR CTableBaseWndReportAnalysis::AnalysisGridClass(int nKind) {
  // Kind 0x89 counts as an analysis kind and has a caption, but no case here, so its class name is
  // null.
  switch (nKind) {
    case 0x86: return RUNTIME_CLASS(CGridTechSortResult)->m_lpszClassName;
    case 0x87: return RUNTIME_CLASS(CGridIntensityReport)->m_lpszClassName;
    case 0x88: return RUNTIME_CLASS(CGridPhaseReport)->m_lpszClassName;
    case 0x90: return RUNTIME_CLASS(CGridBlockReport)->m_lpszClassName;
    default: return nullptr;
  }
}

INT32 CTableBaseWndReportAnalysis::ReportCommandValue(const PageParams* pp) {
  if (!pp) return -1;
  INT32 v;
  // Copies four bytes from offset 8 instead of reading through a cast pointer, which avoids
  // alignment and aliasing trouble. The same value picks the caption of kind 0x88 and later
  // travels as wParam of the start message.
  std::memcpy(&v, reinterpret_cast<const BYTE*>(pp) + 8, 4);
  return v;
}

CString CTableBaseWndReportAnalysis::AnalysisCaption(const PageParams* pp) {
  if (!pp) return CString();
  switch (pp->type) {
    case 0x86: return "\xD6\xB8\xB1\xEA\xC5\xC5\xC1\xD0\xB7\xD6\xCE\xF6";  // 指标排列分析
    case 0x87: return "\xC7\xBF\xC8\xF5\xB1\xA8\xB1\xED\xB7\xD6\xCE\xF6";  // 强弱报表分析
    case 0x88:
      // Kind 0x88 covers several reports told apart by the command value: 29914 gives the
      // turnover-rate ranking caption, while a value outside 29913 to 29916 gets the general
      // stage-ranking caption.
      switch (ReportCommandValue(pp)) {
        case 29913: return "\xC7\xF8\xBC\xE4\xB7\xD6\xCE\xF6-\xD5\xC7\xB5\xF8\xB7\xF9\xB6\xC8";          // 区间分析-涨跌幅度
        case 29914: return "\xC7\xF8\xBC\xE4\xB7\xD6\xCE\xF6-\xBB\xBB\xCA\xD6\xC2\xCA\xC5\xC5\xC3\xFB";  // 区间分析-换手率排名
        case 29915: return "\xC7\xF8\xBC\xE4\xB7\xD6\xCE\xF6-\xC1\xBF\xB1\xC8\xB7\xF9\xB6\xC8";          // 区间分析-量比幅度
        case 29916: return "\xC7\xF8\xBC\xE4\xB7\xD6\xCE\xF6-\xD5\xF0\xB5\xB4\xB7\xF9\xB6\xC8";          // 区间分析-震荡幅度
        default: return "\xBD\xD7\xB6\xCE\xC5\xC5\xD0\xF2";                                            // 阶段排序
      }
    case 0x89: return "\xCC\xF5\xBC\xFE\xD1\xA1\xB9\xC9\xBD\xE1\xB9\xFB";  // 条件选股结果
    case 0x90: return "\xC8\xC8\xC3\xC5\xB0\xE5\xBF\xE9\xB7\xD6\xCE\xF6";  // 热门板块分析
    default: return CString();
  }
}

BOOL CTableBaseWndReportAnalysis::Create(const PageParams* pParams, const RECT& rect, CWnd* pParentView, UINT nID) {
  // Stored before the base Create, so the flags are already in place for tab-bar work done during
  // creation. ApplyKindTabs sets them to 0 once an analysis kind is shown.
  m_dwTabBarFlags = kAnalysisTabFlags;
  return CTableBaseWnd::Create(pParams, rect, pParentView, nID);
}

CString CTableBaseWndReportAnalysis::TabCaptionOf(const PageParams* pp, CString* pName) {
  const CString caption = AnalysisCaption(pp);
  if (pName) *pName = caption;
  return caption;
}

ReportTabRecord* CTableBaseWndReportAnalysis::FindOrAddTab(LPCSTR caption, const PageParams* pp, int* pIndex) {
  // Clearing comes before the base lookup, so the caption of an earlier report is not matched and
  // the base method ends with its scratch tab.
  ClearTabs(FALSE);
  return CTableBaseWnd::FindOrAddTab(caption, pp, pIndex);
}

CKPGridTable* CTableBaseWndReportAnalysis::CreateGridForTab(LPCSTR name, const PageParams* pp,
                                                            ReportTabRecord* pRecord, int nId, int, int, LPCSTR) {
  // 1. A grid whose calculation must not be left keeps its place.
  if (!DestroyTableGrid(this)) {
    if (IsAnalysisGrid(m_pGrid))
      WriteQuelboError("TableBaseWndReportAnalysis", 147, "\xB9\xD8\xB1\xD5\xB1\xA8\xB1\xED\xB4\xED\xCE\xF3");  // 关闭报表错误
    return nullptr;
  }
  // Tested only after the old grid is gone: null parameters close the current report and open
  // nothing. The same holds when the new grid cannot be created, so a null result doesn't mean
  // that the former grid is still there.
  if (!pp) return nullptr;
  // 2.
  CKPGridTable* pGrid = CreateHostedGrid(this, AnalysisGridClass(pp->type), name, pp, pRecord, nId);
  if (!pGrid) return nullptr;
  // 3. The page's title strip shows the report, its range and its period.
  if (auto* pAnalysis = dynamic_cast<CGridReportAnalysisBase*>(pGrid)) {
    pAnalysis->SetCaptionItem(10223, "");
    pAnalysis->SetCaptionItem(10225, "");
    pAnalysis->SetCaptionItem(10058, AnalysisCaption(pp));
    pAnalysis->SetCaptionItem(10221, pAnalysis->BuildRangeText());
    pAnalysis->ShowTimeCaption();
  }
  ApplyViewStyle(0, 0);
  // 4. The calculations over history ask for complete history first.
  LPCSTR pszAgainKey = nullptr;
  switch (pp->type) {
    case 0x86: pszAgainKey = "\xD6\xB8\xB1\xEA\xC5\xC5\xD0\xF2\xB1\xA8\xBC\xDB\xB7\xD6\xCE\xF6"; break;  // 指标排序报价分析
    case 0x87: pszAgainKey = "\xC7\xBF\xC8\xF5\xC5\xC5\xD0\xF2\xB1\xA8\xBC\xDB\xB7\xD6\xCE\xF6"; break;  // 强弱排序报价分析
    case 0x88: pszAgainKey = "\xBD\xD7\xB6\xCE\xC5\xC5\xD0\xF2\xB1\xA8\xBC\xDB\xB7\xD6\xCE\xF6"; break;  // 阶段排序报价分析
    default: break;
  }
  // The box's result is not used: the calculation below is started however the notice is closed.
  // Kinds without a key, such as 0x90, show no notice.
  if (pszAgainKey) ShowMessageBoxEx(GetSafeHwnd(), kHistoryNotice, kNoticeTitle, kNoticeFlags, 0, 0, pszAgainKey);
  // Posted, not sent, so this method returns before the calculation starts. The message comes back
  // through OnReportCommand, which looks up the grid again at that moment. A kind 0x88 page with
  // value 29913 arrives there with wParam 29913.
  if (pp->type >= 0x86 && pp->type <= 0x88) PostMessage(kReportCommandMessage, WPARAM(ReportCommandValue(pp)), 0);
  // The hot-block report starts its worker with its command.
  if (pp->type == 0x90) pGrid->SendMessage(kReportCommandMessage, WPARAM(ReportCommandValue(pp)), 0);
  // 5.
  if (IShellCommands* pShell = GetShellCommands()) pShell->SetActivePageTitle("", FALSE);
  return pGrid;
}

void CTableBaseWndReportAnalysis::ApplyViewStyle(int a, int b) {
  // The kind's flags are put on the bar before the base class applies the style. Without a grid
  // the pointer is null and ApplyKindTabs leaves the bar as it is.
  ApplyKindTabs(m_pGrid ? &m_pGrid->GetPageParams() : nullptr, 0);
  CTableBaseWnd::ApplyViewStyle(a, b);
}

void CTableBaseWndReportAnalysis::ApplyKindTabs(const PageParams* pp, int) {
  if (!pp) return;
  // Comes before the window test, so the flags change even while the bar has no window yet. Other
  // kinds keep the stored flags.
  if (IsAnalysisKind(pp->type)) m_dwTabBarFlags = 0;
  if (!::IsWindow(m_TabBar.GetSafeHwnd())) return;
  m_TabBar.AddMarketTabs(m_dwTabBarFlags);
  m_TabBar.RefreshFont();
}

LRESULT CTableBaseWndReportAnalysis::OnReportCommand(WPARAM wParam, LPARAM lParam) {
  // The grid may have been closed between posting and delivery; the message is then dropped with
  // result 0.
  return HasGrid() ? m_pGrid->SendMessage(kReportCommandMessage, wParam, lParam) : 0;
}

void CTableBaseWndReportAnalysis::OnGridCommand(UINT nID) {
  // Passes the command on in the form of a menu choice: the id in the low word, a zero high word
  // and no control handle.
  if (HasGrid()) m_pGrid->SendMessage(WM_COMMAND, nID, 0);
}
