// The page view's part of a page document: its page kind, layout and page parameters, then
// either its content (a content class, the page object's and the table window's state) or
// its two units with the splitter's geometry, each unit a view record of its own.
#include <cstring>

#include "app/startup/app/KPDoc.h"
#include "views/info/KPSplitViewBase.h"
#include "chartlib/objects/KPBase.h"
#include "core/base/Paths.h"
#include "core/securities/StockRecord.h"
#include "core/securities/PageParams.h"
#include "views/pagefiles/PageConfig.h"
#include "views/tabs/STSplitterWnd.h"
#include "views/pageview/UnitDepth.h"
#include "reports/tables/TableBaseWndDetail.h"
#include "reports/tables/TableBaseWndReportAnalysis.h"
#include "views/pageview/ViewCutPage.h"

namespace {

// Packs two sizes into one word, the current size in the low half and the minimum in the high
// half: current 300 and minimum 40 give 0x0028012C. Each must lie within 0 to 65535, as the casts
// drop higher bits.
DWORD PackSize(int nCurrent, int nMinimum) { return (DWORD(WORD(nMinimum)) << 16) | WORD(nCurrent); }
int CurrentOf(DWORD dwWord) { return int(dwWord & 0xFFFF); }
int MinimumOf(DWORD dwWord) { return int(dwWord >> 16); }

// Keeps the exact bit pattern instead of converting the number, so 0.5 is stored as 0x3F000000 and
// RatioOf gets it back without rounding.
DWORD RatioWord(float fRatio) {
  DWORD dw;
  std::memcpy(&dw, &fRatio, sizeof dw);
  return dw;
}

// Accepts only ratios strictly between 0 and 1. A stored 0 or 1, as for a maximised pane,
// therefore also comes back as 0.5, and NaN fails both comparisons.
float RatioOf(DWORD dw) {
  float f;
  std::memcpy(&f, &dw, sizeof f);
  return f > 0.0f && f < 1.0f ? f : 0.5f;  // a damaged value splits in the middle
}

}  // namespace

// The splitter's geometry into the four words (layout 1: position, row 0, column 0, row 1;
// layout 2: column 0, position, column 1, row 0).
static void ReadSplitterGeometry(ST_SplitterWnd* pSplitter, int nLayout, DWORD* pWords) {
  int cur = 0, min = 0;
  // Two rows share one column here, so three sizes are needed and the ratio fills the remaining
  // word. The words carry no tags: a change of slot must be made in ApplySplitterGeometry too, or
  // sizes and ratio get mixed up.
  if (nLayout == 1) {
    pSplitter->GetRowInfo(0, cur, min);
    pWords[1] = PackSize(cur, min);
    pSplitter->GetRowInfo(1, cur, min);
    pWords[3] = PackSize(cur, min);
    pSplitter->GetColumnInfo(0, cur, min);
    pWords[2] = PackSize(cur, min);
    pWords[0] = RatioWord(pSplitter->GetSplitRatio());
  } else {
    pSplitter->GetRowInfo(0, cur, min);
    pWords[3] = PackSize(cur, min);
    pSplitter->GetColumnInfo(0, cur, min);
    pWords[0] = PackSize(cur, min);
    pSplitter->GetColumnInfo(1, cur, min);
    pWords[2] = PackSize(cur, min);
    pWords[1] = RatioWord(pSplitter->GetSplitRatio());
  }
}

// The inverse of ReadSplitterGeometry, valid only with the layout the words were written under:
// word 1 is row 0 in layout 1 but the ratio in layout 2.
static void ApplySplitterGeometry(ST_SplitterWnd* pSplitter, int nLayout, const DWORD* pWords) {
  if (nLayout == 1) {
    pSplitter->SetRowInfo(0, CurrentOf(pWords[1]), MinimumOf(pWords[1]));
    pSplitter->SetRowInfo(1, CurrentOf(pWords[3]), MinimumOf(pWords[3]));
    pSplitter->SetColumnInfo(0, CurrentOf(pWords[2]), MinimumOf(pWords[2]));
    pSplitter->SetSplitRatio(RatioOf(pWords[0]));
  } else {
    pSplitter->SetRowInfo(0, CurrentOf(pWords[3]), MinimumOf(pWords[3]));
    pSplitter->SetColumnInfo(0, CurrentOf(pWords[0]), MinimumOf(pWords[0]));
    pSplitter->SetColumnInfo(1, CurrentOf(pWords[2]), MinimumOf(pWords[2]));
    pSplitter->SetSplitRatio(RatioOf(pWords[1]));
  }
}

// Both directions must keep the same field order, since nothing in the record marks its fields.
// For a cut view each pane writes its own record through this same method, so the document nests
// as the splitters do.
void CViewCutPage::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    // Saving first refreshes this view's own parameters from the source view, so the record holds
    // what is shown now. The stock key is replaced as well, unless the source is a report view.
    if (CViewCutPage* pSource = GetParamSourceView()) {
      if (PageParams* pParams = pSource->GetPageParams()) {
        m_PageParams = *pParams;
        if (!IsKindOfClassName(pSource, "CViewReport"))
          if (StockRecord* pStock = pSource->GetCurrentStock()) m_PageParams.stock = pStock->m_Key;
      }
    }
    ar << INT32(GetPageKind(nullptr)) << INT32(m_nLayoutKind);
    m_PageParams.Serialize(ar);
    if (m_nLayoutKind == 0) {
      CViewCutPage* pSource = GetParamSourceView();
      // The class is that of the source view, while the state after it is written by this view.
      // Loading mirrors that: CreateContentFromArchive makes the content, then this view reads the
      // state.
      ar << CString(pSource ? pSource->GetRuntimeClass()->m_lpszClassName : "");
      SerializeViewState(ar);
      ar << GetLinkGroup();
      return;
    }
    const BOOL bLive = HasSplitter();
    // Without a live splitter the words last held are written as they stand and both unit flags
    // become 0, so the record keeps its shape.
    if (bLive) ReadSplitterGeometry(m_pSplitter, m_nLayoutKind, m_splitInfo);
    for (DWORD dwWord : m_splitInfo) ar << dwWord;
    ar << GetLinkGroup();
    const BOOL bFirst = bLive && IsLiveWnd(m_pFirstPane);
    ar << BYTE(bFirst ? 1 : 0);
    if (bFirst) m_pFirstPane->Serialize(ar);
    const BOOL bSecond = bLive && IsLiveWnd(m_pSecondPane);
    // The second flag is 2 and the first is 1, but the reader only tests for nonzero.
    ar << BYTE(bSecond ? 2 : 0);
    if (bSecond) m_pSecondPane->Serialize(ar);
    return;
  }
  INT32 nKind = 0, nLayout = 0;
  ar >> nKind >> nLayout;
  SetPageKind(nKind);
  // The parameters must be in place before the content is created, because the child's page is
  // built from them.
  m_PageParams.Serialize(ar);
  if (nLayout == 0) {
    m_nLayoutKind = 0;
    CreateContentFromArchive(ar, 0);
    SerializeViewState(ar);
    WORD wGroup = 0;
    ar >> wGroup;
    SetLinkGroup(wGroup);
    return;
  }
  for (DWORD& dwWord : m_splitInfo) ar >> dwWord;
  WORD wGroup = 0;
  ar >> wGroup;
  SetLinkGroup(wGroup);
  // Loading recurses from Serialize through BuildSplitterFromArchive into each pane, so the depth
  // is checked before another splitter is made. SplitUnit holds to the same limit, which keeps
  // pages cut by the user loadable.
  if (UnitDepthOf(this) >= kMaxUnitDepth) {
    WriteQuelboError("ViewCutPage", __LINE__, "page file nests its units too deeply");
    AfxThrowArchiveException(CArchiveException::badSchema);
  }
  if (!BuildSplitterFromArchive(ar, nLayout)) {
    // Units of an unknown layout cannot be read: the rest of the document is not this view's.
    AfxThrowArchiveException(CArchiveException::badSchema);
  }
}

void CViewCutPage::SerializeViewState(CArchive& ar) {
  if (ar.IsStoring()) {
    SavePage(ar);
    ar << INT32(m_nPageId);
    if (PageFormatVersion >= 4) {
      // The flag byte is written even without a table, since the reader expects it in each record
      // from format 4 on.
      const BOOL bTable = IsTableShown() && m_pTableWnd;
      ar << BYTE(bTable ? 1 : 0);
      if (bTable) m_pTableWnd->Serialize(ar);
    }
    return;
  }
  BYTE cPage = 0;
  ar >> cPage;
  if (cPage == 1) {
    // The page object's state follows: the page is built from the parameters just read so
    // that it can take it.
    if (!m_pCurrentPage && GetSafeHwnd()) CreateCutPage(&m_PageParams, 1, 0, 0, 0);
    // A view without a window gets no page either. The reader has no length by which to skip the
    // page's state, so loading has to stop here.
    if (!m_pCurrentPage) {
      WriteQuelboError("ViewCutPage", __LINE__, "saved page without a page to load it");
      AfxThrowArchiveException(CArchiveException::badSchema);
    }
    m_pCurrentPage->Serialize(ar);
  }
  INT32 nPageId = -1;
  ar >> nPageId;
  m_nPageId = nPageId;
  // A page that an analysis unit shows is captioned by its unit kind.
  if (CKPSplitViewBase* pUnit = GetEnclosingSplitView(); pUnit && pUnit != this) pUnit->SetUnitName(this, nPageId);
  // Older records end after the page id; reading on would take bytes of the link group as the
  // table flag.
  if (PageFormatVersion < 4) return;
  BYTE cTable = 0;
  ar >> cTable;
  if (!cTable) return;
  if (IsLiveWnd(m_pTableWnd)) {
    m_pTableWnd->Serialize(ar);
  } else {
    // Read and dropped, so that the rest of the document stays in step.
    CTableBaseWnd dropped;
    dropped.Serialize(ar);
  }
}

// Writes a shorter record than Serialize: parameters, class name, view state and link group,
// without page kind or layout. The two formats can't be read by each other's loader.
void CViewCutPage::SerializeUnit(CArchive& ar) {
  if (ar.IsStoring()) {
    // Works on a copy, so saving a unit leaves m_PageParams unchanged, unlike Serialize.
    PageParams params = m_PageParams;
    if (StockRecord* pStock = GetCurrentStock()) params.stock = pStock->m_Key;
    params.Serialize(ar);
    ar << CString(GetRuntimeClass()->m_lpszClassName);
    SerializeViewState(ar);
    ar << GetLinkGroup();
    return;
  }
  PageParams params{};
  params.Serialize(ar);
  // Set before the content is created, because the same-class branch there calls ApplyPageParams
  // without passing parameters.
  m_PageParams = params;
  CViewCutPage* pView = CreateContentFromArchive(ar, 1);
  if (!pView) pView = this;
  pView->CreateCutPage(&params, 1, 1, 0, 0);
  // State and link group go to the view that received the content, which is this view only if no
  // child was made.
  pView->SerializeViewState(ar);
  WORD wGroup = 0;
  ar >> wGroup;
  pView->SetLinkGroup(wGroup);
}

// Takes exactly one string from the archive on every path, so the caller stays in step even when
// null comes back. The result is this view if the class matches exactly, otherwise a new child.
CViewCutPage* CViewCutPage::CreateContentFromArchive(CArchive& ar, int nFlag) {
  CString strClass;
  ar >> strClass;
  CRuntimeClass* pClass = GetViewClassByName(strClass);
  if (!pClass) return nullptr;
  if (GetRuntimeClass() == pClass) {
    OnInitialUpdate();
    ApplyPageParams();
    return this;
  }
  CViewCutPage* pChild = CreateChildViewByClass(pClass, "\xCE\xB4\xD6\xAA");  // 未知
  if (!pChild) return nullptr;
  // With flag 1 the caller creates the page itself, as SerializeUnit does.
  if (nFlag == 0) pChild->CreateCutPage(&m_PageParams, 1, 1, 0, 0);
  return pChild;
}

// Returns 1 once both unit records are read and 0 if nothing was read from the archive; Serialize
// turns 0 into an exception.
int CViewCutPage::BuildSplitterFromArchive(CArchive& ar, int nLayoutKind) {
  if (HasSplitter() || nLayoutKind == 0) return 0;
  m_nLayoutKind = nLayoutKind;
  if (nLayoutKind != 1 && nLayoutKind != 2) {
    m_nLayoutKind = 0;
    delete m_pSplitter;
    m_pSplitter = nullptr;
    return 0;
  }
  const int nRows = nLayoutKind == 1 ? 2 : 1;
  const int nCols = nLayoutKind == 1 ? 1 : 2;
  auto* pSplitter = new ST_SplitterWnd(BYTE(nLayoutKind == 2));
  if (!pSplitter->CreateStatic(this, nRows, nCols, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST)) {
    delete pSplitter;
    m_nLayoutKind = 0;
    AfxThrowArchiveException(CArchiveException::genericException);
  }
  pSplitter->SetSplitterMode(SPLITTER_MODE_BOXES, GetSplitterLook().clrBars);
  // Stored before the panes load, so the view already holds the splitter if a nested record
  // throws.
  m_pSplitter = pSplitter;
  CCreateContext context;
  context.m_pCurrentDoc = GetDocument();
  // The units are page views of their own; each reads its record when the document has one.
  CViewCutPage* pPanes[2] = {nullptr, nullptr};
  // Each flag stands directly before its unit's record, so pane 0 must be read completely before
  // the flag of pane 1. Index 1 is cell (1, 0) in layout 1 and cell (0, 1) in layout 2.
  for (int i = 0; i < 2; ++i) {
    const int row = nLayoutKind == 1 ? i : 0;
    const int col = nLayoutKind == 1 ? 0 : i;
    pSplitter->CreateView(row, col, GetUnitClass(), CSize(0, 0), &context);
    pPanes[i] = DYNAMIC_DOWNCAST(CViewCutPage, pSplitter->GetPane(row, col));
    if (i == 0) m_pFirstPane = pPanes[0];
    else m_pSecondPane = pPanes[1];
    if (pPanes[i]) pPanes[i]->OnInitialUpdate();
    BYTE cFlag = 0;
    ar >> cFlag;
    if (cFlag) {
      if (!pPanes[i]) AfxThrowArchiveException(CArchiveException::genericException);
      pPanes[i]->Serialize(ar);
    }
  }
  // The panes are created with size zero, so the stored sizes are applied only once both exist.
  ApplySplitterGeometry(pSplitter, nLayoutKind, m_splitInfo);
  CRect rc;
  GetClientRect(&rc);
  // An empty client area gives no usable size, so the splitter is not moved then.
  if (!rc.IsRectEmpty()) pSplitter->MoveWindow(&rc);
  pSplitter->RecalcLayout();
  return 1;
}
