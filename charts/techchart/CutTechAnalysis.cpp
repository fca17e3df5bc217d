/*
 * Runs one technical-analysis page: it owns the bar records, the figures that draw them and the
 * groups that stack the figures as bands. Record 0 is the page's own security and the rest are
 * overlays laid on its dates. Bars come from the local store through ReadLocalKLines or from an
 * answer through TakeKLineAnswer, ShowRecords and TakeShownBars, which realigns overlays,
 * recomputes figures and feeds the side panes. Mouse, menu and drop handlers change the set of
 * figures, then call Relayout. The request counter and the single-indicator switch are shared by
 * the pages of the process.
 */
#include "platform/platform.h"
#include "charts/techchart/CutTechAnalysis.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "chartlib/data/DataProvider.h"
#include "chartlib/panes/DrawPaneSplitter.h"
#include "charts/techchart/DrawTechKLine.h"
#include "chartlib/display/FavoriteEntry.h"
#include "chartlib/panes/FigureDataRecord.h"
#include "charts/techchart/FigureGroup.h"
#include "charts/techchart/FigurePainter.h"
#include "charts/techchart/TechAnalysisObj.h"
#include "chartlib/panes/IndicatorListMap.h"
#include "chartlib/panes/KPThumbnail.h"
#include "chartlib/info/InfoItemDisplay.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/data/RequestDispatcher.h"
#include "chartlib/views/ViewObject.h"
#include "controls/buttons/KPDataTip.h"
#include "core/securities/MarketType.h"
#include "core/tables/SmallTables.h"
#include "core/securities/StockManager.h"
#include "datastore/local/LocalDataReader.h"
#include "formula/evaluation/Expression.h"
#include "core/securities/DragData.h"
#include "core/securities/StockRecord.h"
#include "core/info/InfoProvider.h"
#include "core/info/InfoListEntry.h"
#include "core/info/InfoRequest.h"
#include "core/tables/KLineRecord.h"
#include "datastore/local/KLineRequest.h"
#include "platform/afx/app/WinApp.h"
#include "platform/afx/wnd/Wnd.h"

namespace {
// The name of the main figure's indicator.
constexpr const char* kMainIndicator = "KLINE";
// Figures of volume take the whole range from its start.
constexpr const char* kVolumeText = "VOL";
// The page's name: "[技术分析]".
constexpr const char* kPageName = "[\xBC\xBC\xCA\xF5\xB7\xD6\xCE\xF6]";
// "日线初始指标组合" and the favourite "缺省"
constexpr const char* kInitialGroup = "\xC8\xD5\xCF\xDF\xB3\xF5\xCA\xBC\xD6\xB8\xB1\xEA\xD7\xE9\xBA\xCF";
constexpr const char* kDefaultFavorite = "\xC8\xB1\xCA\xA1";
// Price axes of commands 28744-28747.
constexpr int kPriceAxes[] = {4, 8, 5, 7};
// The option bit that puts the tip at the right.
constexpr DWORD OPTION_TIP_RIGHT = 0x100000;

// The main-chart kinds of commands 28724-28728.
constexpr const char* kMainKinds[] = {"KLINE", "CLOSE", "BAR", "TWR", "CNDEQV"};

// Whether a band's first name is a main-chart kind: the band is then the main band.
BOOL IsMainBandName(const CString& strName) {
  // The order and size of kMainKinds are tied to the menu commands: OnCommand indexes the array by
  // the offset from CMD_TECH_KLINE. "XO" is therefore tested apart from the array. It has a
  // command of its own, and adding it here would stretch that command range by one.
  for (const char* pszKind : kMainKinds)
    if (strName.CompareNoCase(pszKind) == 0) return TRUE;
  return strName.CompareNoCase("XO") == 0;
}

// One switch for the whole process, not one per page: a double click on one page decides what the
// next double click on another page does.
BOOL g_bSingleIndicatorSet = FALSE;
// The sequence number of the last request, sent along and expected back in the answer. It is one
// byte and wraps from 255 to 0, so code comparing it with an earlier number has to subtract in
// BYTE arithmetic, as TakeKLineAnswer does.
BYTE g_cRequestCounter = 0;
// A request for fewer bars than this asks for kMinRequestBars.
constexpr int kShortRequest = 30;
constexpr int kMinRequestBars = 80;
}  // namespace


BYTE GetTechRequestCounter() { return g_cRequestCounter; }
BOOL IsSingleIndicatorSet() { return g_bSingleIndicatorSet; }
void SetSingleIndicatorSet(BOOL bSingle) { g_bSingleIndicatorSet = bSingle; }

// Builds the main record and its figure first, because every later figure copies the main figure's
// rectangle and coordinate flag in AddFigure. The indicator bands follow, then the drawn lines,
// and the side panes last, when there is a record to bind. A null pGroup gives a page with the
// main band alone and m_nGroupSize -1, which differs from an empty list with 0.
CCutTechAnalysis::CCutTechAnalysis(CViewObject* pView, const StockRecord* pStock, CStringArray* pGroup, int nPeriod,
                                   int nPaneCount, int nKind, int nFlag)
    : m_nPeriod(nPeriod),
      m_nPaneCount(nPaneCount),
      m_nKind(nKind),
      m_nFlag(nFlag),
      m_nGroupSize(pGroup ? (int)pGroup->GetSize() : -1) {
  SetOwner(pView);
  SetName(kPageName);
  SetMarkerFlag(TRUE);  // the cursor's time and value labels
  SetTipKind(4);        // the cursor value table of bars
  // The saved cost-distribution settings are read when the first page starts.
  static const int s_costSettingsLoaded = LoadCostDistSettings();
  (void)s_costSettingsLoaded;
  if (pStock) SetStockRecord(pStock);
  auto* pMain = new FigureDataRecord;
  // Without a stock the record starts on an all-zero key. BuildKLineRequest refuses market type 0,
  // so such a page asks for nothing until SetPeriod brings a security.
  StockKey key{};
  if (pStock) key = pStock->m_Key;
  pMain->Init(this, 0, key);
  m_Records.Add(pMain);
  m_pCurrentRecord = pMain;
  CDrawTechKLine* pFigure = AddFigure(kMainIndicator, pMain, 0, FALSE, TRUE, FALSE, 0);
  pFigure->AddStyle(FIGSTYLE_MAIN);
  // The first argument of SetFlags holds the bits to set and the second the bits to clear. With
  // PAINTER_NORMAL_COORDINATES set the band shows prices, without it percentages.
  PainterOf(pFigure)->SetFlags(PAINTER_NORMAL_COORDINATES, 0);
  // Must be set before the AddBand loop: AddBand compares a band's first name with it and calls
  // ApplyMainChartType just when they differ.
  m_strMainKind = kMainIndicator;
  pMain->SetOwnerFigure(pFigure);
  for (INT_PTR i = 0; pGroup && i < pGroup->GetSize(); ++i) AddBand(pGroup->GetAt(i), FALSE);
  ShowNetValueFigure();
  ApplySavedMainChartType("");  // The user's line studies of the security.
  if (pStock) pFigure->SerializeDrawLines(pStock, FALSE);
  // Every figure at the default bar width, which the first bars fill from the newest back.
  ShiftZoomLevel(0, pView, TRUE);
  FeedPaneFigures(-1);
}

// Delegates with no indicator list, one pane, kind 5 for an index and 4 for anything else; a
// period outside 1 to 9 becomes 6. The comparison flag has to be set before SetComparedSecurity,
// which returns at once on a page without it.
CCutTechAnalysis::CCutTechAnalysis(CViewObject* pView, const StockRecord* pStock, int nPeriod,
                                   const StockRecord* pCompared)
    : CCutTechAnalysis(pView, pStock, nullptr, nPeriod >= 1 && nPeriod <= 9 ? nPeriod : 6, 1,
                       pStock && IsStockIndexType(pStock->m_Key.m_wMarketType) ? 5 : 4, 0) {
  m_bCompareWithIndex = TRUE;
  SetComparedSecurity(pCompared);
}

// Market types 0x1100 to 0x110F get the index of kind 17, all others that of kind 26. Null comes
// back for a null stock, and both callers also allow for a null index.
StockRecord* CCutTechAnalysis::MarketIndexOf(const StockRecord* pStock) {
  if (!pStock) return nullptr;
  const WORD wType = pStock->m_Key.m_wMarketType;
  return GetIndexStockOfKind(wType >= 0x1100 && wType <= 0x110F ? 17 : 26);
}

// Puts a second security into the main band, or swaps the one there. A null pCompared stands for
// the index of the page's own stock. When the result is the page's own security, as on the page of
// that very index, nothing is added.
void CCutTechAnalysis::SetComparedSecurity(const StockRecord* pCompared) {
  FigureDataRecord* pMain = GetRecord(0);
  if (!m_bCompareWithIndex || !pMain) return;
  const StockRecord* pOwn = GetStockRecord();
  if (!pCompared) pCompared = MarketIndexOf(pOwn);
  if (!pCompared || pCompared->m_Key == pMain->GetKey()) return;
  // An existing comparison record is pointed at the new key under its old id, so its figure and
  // its place in the band stay. Local bars are read first to have something to draw while the
  // request is under way.
  if (FigureDataRecord* pShown = GetRecord(1)) {
    if (pShown->GetKey() == pCompared->m_Key) return;
    pShown->Init(this, pShown->GetId(), pCompared->m_Key);
    ReadLocalKLines(pShown);
    if (m_pView) RequestRecordData(pShown);
    return;
  }
  // The compared K-lines share the main band, both in percentages of their first shown bar.
  auto* pRecord = new FigureDataRecord;
  pRecord->Init(this, 1, pCompared->m_Key);
  ReadLocalKLines(pRecord);
  m_Records.Add(pRecord);
  CDrawTechKLine* pFigure = AddFigure(kMainIndicator, pRecord, 0, FALSE, FALSE, FALSE, 0);
  pFigure->AddStyle(FIGSTYLE_OVERLAY);
  pRecord->SetOwnerFigure(pFigure);
  if (CFigureGroup* pBand = GetGroup(0)) {
    // The figure was added without a group (bTitle FALSE), so it has to join band 0 here. The flag
    // is cleared after that, so that the new member changes to percentages together with the
    // K-lines.
    pBand->AddMember(pFigure->GetId(), FALSE);
    pBand->ClearMemberFlags(PAINTER_NORMAL_COORDINATES);
  }
}

// Finds the figure in side-column slot nSlot, or null without a view, a provider or a K-line
// figure there. With bAnyView set, the test of which page the column follows is skipped; the
// destructor needs that to reach each pane that may still hold its record.
CDrawTechKLine* CCutTechAnalysis::PaneFigure(int nSlot, BOOL bAnyView) const {
  CDataProvider* pProvider = m_pView ? m_pView->GetDataProvider() : nullptr;
  auto* pFigure = pProvider ? dynamic_cast<CDrawTechKLine*>(pProvider->GetPaneFigure(nSlot)) : nullptr;
  // A column inside a view with a K-line page of its own follows that page; the frame's column
  // in its right-hand bar follows the K-line pages of the frame.
  CViewObject* pColumnView = pFigure ? pFigure->GetOwnerView() : nullptr;
  if (pFigure && !bAnyView && pColumnView != m_pView && pColumnView && pColumnView->GetTechAnalysisPage())
    return nullptr;
  return pFigure;
}

// Passes the main record to the two side panes. A value of 0 or more is the first changed bar,
// sent as a push to a pane already bound to this record; -1, or a pane bound to something else,
// binds the record anew.
void CCutTechAnalysis::FeedPaneFigures(int nFirstChanged) {
  FigureDataRecord* pMain = GetRecord(0);
  if (!pMain) return;
  for (int i = 0; i < 2; ++i) {
    CDrawTechKLine* pFigure = PaneFigure(i, FALSE);
    if (!pFigure) continue;
    if (pFigure->GetRecord() == pMain && nFirstChanged >= 0)
      pFigure->TakePushedBars(nFirstChanged);
    else
      pFigure->BindPageData(pMain);
  }
}

// The panes are unbound first, while record 0 still exists: the test compares their record pointer
// with it, and the records are deleted further down. The thumbnail leaves the view's object list
// before it is deleted, so the view keeps no pointer to it.
CCutTechAnalysis::~CCutTechAnalysis() {
  // The right-hand panes keep no reference to the bars that go with the page.
  for (int i = 0; i < 2; ++i)
    if (CDrawTechKLine* pFigure = PaneFigure(i, TRUE); pFigure && pFigure->GetRecord() == GetRecord(0)) pFigure->BindPageData(nullptr);
  if (m_pThumbnail) {
    if (m_pView) m_pView->RemoveObject(m_pThumbnail);
    delete m_pThumbnail;
  }
  for (INT_PTR i = 0; i < m_Groups.GetSize(); ++i) delete static_cast<CFigureGroup*>(m_Groups[i]);
  for (INT_PTR i = 0; i < m_Records.GetSize(); ++i) delete static_cast<FigureDataRecord*>(m_Records[i]);
  delete m_pFixedMain;
  delete m_pPendingOverlay;
  FreeInfoGroupList(m_InfoMarks);
}

// Switches the page to another period, another security or both, and may be called again with
// neither changed. Old bars are dropped and the counters cleared only on a real change. The
// closing block sends the requests that are still due, so a repeated call can send what an earlier
// one could not.
void CCutTechAnalysis::SetPeriod(int nPeriod, const StockRecord* pStock, CViewObject* pView, int) {
  // Has to be compared before m_nPeriod is overwritten on the next line.
  const BOOL bNewPeriod = nPeriod != m_nPeriod;
  m_nPeriod = nPeriod;
  ++m_nPeriodSwitches;
  SetOwner(pView);
  // Comes before ReloadLineStudies below, which loads the drawn lines of m_pStock and would
  // otherwise fetch those of the previous security.
  if (pStock) SetStockRecord(pStock);
  FigureDataRecord* pMain = GetRecord(0);
  if (!pMain) return;
  // Compared with the record's key and not with the page's stock, which has just been replaced.
  // The record keeps the old key until Init below.
  const BOOL bNewStock = pStock && !(pMain->GetKey() == pStock->m_Key);
  // The page's own security is no overlay of itself.
  if (bNewStock) SetOverlaySecurity(*pStock);
  if (bNewStock || bNewPeriod) {
    // Another security or period: the bars held are no longer the page's.
    for (INT_PTR i = 0; i < m_Records.GetSize(); ++i) static_cast<FigureDataRecord*>(m_Records[i])->Reset();
    if (bNewStock) {
      pMain->Init(this, pMain->GetId(), pStock->m_Key);
      ReloadLineStudies();
      ShowNetValueFigure();
      FreeInfoGroupList(m_InfoMarks);
      m_bInfoMarksLoaded = FALSE;
    }
    // The figures are set to zero bars along with the emptied records, so that nothing draws from
    // a range that no longer has bars behind it.
    for (INT_PTR i = 0; i < m_FigureList.GetSize(); ++i) static_cast<CDrawTechKLine*>(m_FigureList[i])->SetBarCount(0);
    FeedPaneFigures(-1);
    // The new bars fill the plot at the default width, unless Shift keeps the width chosen:
    // a width fitted to the old bars' count would leave the plot mostly empty.
    if (::GetKeyState(VK_SHIFT) >= 0) m_nScaleLevel = -1;
    // A scale level of -1 set above drops the chosen bar width. GetKeyState is negative while
    // Shift is down, so holding the key leaves the level as it was.
    ShiftZoomLevel(0, m_pView, TRUE);
    // The cursor, its date label and its value table spoke of the old bars.
    m_bCursorShown = FALSE;
    m_nCursor = -1;
    ShowFloatingObjects(FALSE, nullptr);
    PlaceCursorLabels(m_pView);
    // With nothing received and a request count of 0, the next BuildKLineRequest works out the
    // number of bars afresh for the new period instead of repeating the old one.
    m_nReceivedCount = 0;
    m_wRequestCount = 0;
    m_bMoreRequested = FALSE;
    m_bRequestsBuilt = FALSE;
  }
  // Requests wait until there is a view, a provider and a known number of bars. If one is missing,
  // m_bRequestsBuilt stays FALSE and a later call of SetPeriod, even for the same period, tries
  // again. Once it is set, requests do not go out twice.
  if (!m_bRequestsBuilt && m_pView && m_pView->GetDataProvider() && ShownBarsForRequest() > 0) {
    m_bRequestsBuilt = TRUE;
    RequestAll(-1);
  }
}

// Takes the page's own count, else that of the main figure, else an estimate from the width. For
// example, a main figure 960 pixels wide with no bars yet gives 960 / 8 = 120. A result of 0 or
// less, as before the first layout, makes SetPeriod put off its requests.
int CCutTechAnalysis::ShownBarsForRequest() const {
  CDrawTechKLine* pMain = GetMainFigure();
  if (m_nShownCount > 0 || !pMain) return m_nShownCount;
  if (pMain->GetShownCount() > 0) return pMain->GetShownCount();
  CRect rc;
  pMain->GetRect(&rc);
  // Before any bars the width tells: bars of the default width, 8 pixels apart.
  return rc.Width() / 8;
}

// Like GetGroup and GetRecord below, it answers null for an index outside the list, so callers can
// ask for entry 0 or 1 without testing the size first.
CDrawTechKLine* CCutTechAnalysis::GetFigure(int nIndex) const {
  if (nIndex < 0 || nIndex >= m_FigureList.GetSize()) return nullptr;
  return static_cast<CDrawTechKLine*>(m_FigureList[nIndex]);
}

CFigureGroup* CCutTechAnalysis::GetGroup(int nIndex) const {
  if (nIndex < 0 || nIndex >= m_Groups.GetSize()) return nullptr;
  return static_cast<CFigureGroup*>(m_Groups[nIndex]);
}

FigureDataRecord* CCutTechAnalysis::GetRecord(int nIndex) const {
  if (nIndex < 0 || nIndex >= m_Records.GetSize()) return nullptr;
  return static_cast<FigureDataRecord*>(m_Records[nIndex]);
}

// Called when stock becomes the page's own security. A comparison page turns its second record to
// the new stock's index. On other pages, overlays of that same security are taken down and
// remembered in m_pPendingOverlay, from which AddPendingOverlay brings them back once the page
// shows something else.
void CCutTechAnalysis::SetOverlaySecurity(const StockRecord& stock) {
  // A comparison page keeps its overlay: it compares the next security with that one's index.
  if (m_bCompareWithIndex && GetRecordCount() >= 2) {
    FigureDataRecord* pRecord = GetRecord(1);
    const StockRecord* pIndex = MarketIndexOf(&stock);
    // Without an index the record gets an empty key, for which BuildKLineRequest makes no request.
    pRecord->Init(this, pRecord->GetId(), pIndex ? pIndex->m_Key : StockKey{});
    return;
  }
  for (int i = GetRecordCount() - 1; i >= 1; --i) {
    FigureDataRecord* pRecord = GetRecord(i);
    if (!(pRecord->GetKey() == stock.m_Key)) continue;
    CDrawTechKLine* pMainFigure = GetMainFigure();
    // Read before the figures are deleted: with the last overlay gone, DeleteChildFigure sets the
    // first band back to normal coordinates, and the earlier state could not be told any more.
    m_bPendingInPercent = pMainFigure && !(PainterOf(pMainFigure)->GetFlags() & PAINTER_NORMAL_COORDINATES);
    if (!m_pPendingOverlay) m_pPendingOverlay = new StockRecord;
    const StockRecord* pListed = FindStockByCode(&stock.m_Key, FALSE);
    m_pPendingOverlay->CopyFrom(pListed ? pListed : &stock);
    // The ids are gathered first because DeleteChildFigure takes figures out of m_FigureList and,
    // with the last figure of the record, deletes pRecord too. After this loop pRecord is not
    // touched again.
    std::vector<int> ids;
    for (INT_PTR j = 0; j < m_FigureList.GetSize(); ++j) {
      auto* pFigure = static_cast<CDrawTechKLine*>(m_FigureList[j]);
      if (pFigure->GetRecord() == pRecord) ids.push_back((int)pFigure->GetId());
    }
    for (int id : ids) DeleteChildFigure(id, 0);
  }
}

// Brings back the overlay set aside by SetOverlaySecurity and answers 1 when it was added. While
// the page still shows that security the overlay stays pending. Overlay refuses a record without
// bars, so this is called at the end of TakeShownBars, after the first bars are in.
int CCutTechAnalysis::AddPendingOverlay() {
  FigureDataRecord* pMain = GetRecord(0);
  if (!m_pPendingOverlay || !pMain || pMain->GetKey() == m_pPendingOverlay->m_Key) return 0;
  // A local copy is used and the member cleared before Overlay runs, so a refused overlay is given
  // up instead of being tried again with later data.
  StockRecord pending;
  pending.CopyFrom(m_pPendingOverlay);
  delete m_pPendingOverlay;
  m_pPendingOverlay = nullptr;
  // The K-lines go back to the coordinates they had with the overlay, without asking again.
  if (CFigureGroup* pFirst = GetGroup(0); pFirst && m_bPendingInPercent)
    pFirst->ClearMemberFlags(PAINTER_NORMAL_COORDINATES);
  // Keeps Overlay from asking about percentage coordinates; the choice was made when the user
  // first added the overlay.
  m_bRestoringOverlay = TRUE;
  const int nResult = Overlay(&pending, 0, kMainIndicator, 0, nullptr);
  m_bRestoringOverlay = FALSE;
  return nResult == 0 ? 1 : 0;
}

// The page owns the copy and deletes the previous one; null removes it. While it is set, Overlay
// allows one record fewer, and the first band does not return to normal coordinates by itself when
// the overlays are gone.
void CCutTechAnalysis::SetFixedMainStock(const StockRecord* pStock) {
  delete m_pFixedMain;
  m_pFixedMain = nullptr;
  if (pStock) {
    m_pFixedMain = new StockRecord;
    m_pFixedMain->CopyFrom(pStock);
  }
}

// ---- Figures ----

CDrawTechKLine* CCutTechAnalysis::AddFigure(LPCSTR pszName, FigureDataRecord* pRecord, int nPosition, BOOL bSplitter,
                                            BOOL bTitle, BOOL bAddToView, int) {
  // Creates a figure and enters it in the page's lists. nPosition counts from 1, and 0 or a value
  // past the end appends. With bTitle the figure gets a group of its own; without it the caller
  // has to add it to one, or it belongs to no band. Without bAddToView the caller has to attach it
  // to the view later.
  CDrawTechKLine* pMain = GetMainFigure();
  CRect rc = m_rcCurrent;
  if (pMain) pMain->GetRect(&rc);
  auto* pFigure = new CDrawTechKLine(rc, pszName, pMain);
  CFigurePainter* pPainter = PainterOf(pFigure);
  // The new figure starts with the main figure's choice of price or percentage coordinates, so it
  // matches the band before anyone sets flags on the group.
  if (pMain) pPainter->SetFlags(PainterOf(pMain)->GetFlags() & PAINTER_NORMAL_COORDINATES, 0);
  pPainter->SetFlags(0x20100, 0x40000);
  pPainter->SetFigureList(&m_FigureList, &m_Groups);
  pFigure->SetRecord(pRecord, pRecord ? pRecord->GetId() : 0);
  pFigure->SetNameText(pszName);
  pFigure->SetOwner(m_pView);
  if (pFigure->ContainsText(kVolumeText))
    pFigure->SetDataRange(0, m_nShownCount, FALSE);
  else
    pFigure->SetDataRange(m_nShownStart, m_nShownCount, FALSE);
  // Position 3 inserts at index 2, in front of the figure that was there, which moves to index 3.
  if (nPosition > 0 && nPosition <= m_FigureList.GetSize())
    m_FigureList.InsertAt(nPosition - 1, pFigure);
  else
    m_FigureList.Add(pFigure);
  AddFigureObject(pFigure);
  if (bTitle) {
    auto* pGroup = new CFigureGroup(rc, m_pView, this);
    pGroup->AddMember(pFigure->GetId(), FALSE);
    m_Groups.Add(pGroup);
  }
  if (bSplitter) {
    auto* pSplitter = new CDrawPaneSplitter(CRect(0, 0, 0, 0), m_pView, this);
    m_Splitters.Add(pSplitter);
    AddOwnObject(pSplitter);
  }
  if (bAddToView && m_pView) m_pView->AddObject(pFigure);
  m_pLastAdded = pFigure;
  return pFigure;
}

CDrawTechKLine* CCutTechAnalysis::FindTechFigure(int nId) const {
  for (INT_PTR i = 0; i < m_FigureList.GetSize(); ++i) {
    auto* pFigure = static_cast<CDrawTechKLine*>(m_FigureList[i]);
    if ((int)pFigure->GetId() == nId) return pFigure;
  }
  return nullptr;
}

// A null figure is allowed and gives null, so the result of a search can be passed straight in.
// *pIndex is written only on success; a caller that uses it should give it a start value.
CFigureGroup* CCutTechAnalysis::GroupOf(CKPBase* pFigure, int* pIndex) const {
  for (INT_PTR i = 0; pFigure && i < m_Groups.GetSize(); ++i) {
    auto* pGroup = static_cast<CFigureGroup*>(m_Groups[i]);
    if (pGroup->ContainsMember(pFigure->GetId())) {
      if (pIndex) *pIndex = (int)i;
      return pGroup;
    }
  }
  return nullptr;
}

// Deletes the group but not its members. Callers use it once the last member has been removed, so
// no figure is left without a band.
void CCutTechAnalysis::RemoveGroup(CFigureGroup* pGroup) {
  for (INT_PTR i = m_Groups.GetSize() - 1; i >= 0; --i)
    if (m_Groups[i] == pGroup) m_Groups.RemoveAt(i);
  delete pGroup;
}

void CCutTechAnalysis::Relayout() {
  // Other bands: the default heights, not the shares of the bands that were.
  m_nLaidOutBands = 0;
  for (INT_PTR i = 0; i < m_Groups.GetSize(); ++i) static_cast<CFigureGroup*>(m_Groups[i])->RequestLayout(CRect(0, 0, 0, 0));
  RequestLayout(m_rcCurrent);
}

// Removes a figure with its place in the group and, where nothing else uses it, its record;
// answers 2 when deleted and 0 otherwise. An id of -2 picks the first figure that is not the main
// one, and -1 does nothing. In nFlags bit 1 asks the user first and bit 2 allows the main figure
// to go.
int CCutTechAnalysis::DeleteChildFigure(int nId, int nFlags) {
  if (nId == -1) return 0;
  CDrawTechKLine* pFigure = nullptr;
  if (nId == -2) {
    for (INT_PTR i = 0; i < m_FigureList.GetSize() && !pFigure; ++i) {
      auto* pEach = static_cast<CDrawTechKLine*>(m_FigureList[i]);
      if (!pEach->HasStyle(FIGSTYLE_MAIN)) pFigure = pEach;
    }
  } else {
    pFigure = FindTechFigure(nId);
  }
  if (!pFigure || (pFigure->HasStyle(FIGSTYLE_MAIN) && !(nFlags & 2))) return 0;
  FigureDataRecord* pRecord = pFigure->GetRecord();
  if (pRecord && pRecord == m_pCurrentRecord) m_pCurrentRecord = GetRecord(0);
  if (nFlags & 1) {
    HWND hOwner = m_pView ? m_pView->GetSafeHwnd() : nullptr;
    // "您真的确定删除？" / "提示："
    if (::MessageBox(hOwner, "\xC4\xFA\xD5\xE6\xB5\xC4\xC8\xB7\xB6\xA8\xC9\xBE\xB3\xFD\xA3\xBF", "\xCC\xE1\xCA\xBE\xA3\xBA",
                     MB_YESNO | MB_ICONQUESTION) != IDYES)
      return 0;
  }
  // The group is found by asking each for the figure's id, so this runs while the figure still
  // exists. A band left empty goes with it.
  if (CFigureGroup* pGroup = GroupOf(pFigure, nullptr)) {
    pGroup->RemoveMember(pFigure->GetId(), FALSE);
    if (pGroup->GetMemberCount() == 0) RemoveGroup(pGroup);
  }
  ReleaseChild(pFigure);
  // The record goes with its figure unless another figure still draws it; the main one stays.
  BOOL bShared = FALSE;
  for (INT_PTR i = 0; i < m_FigureList.GetSize(); ++i) {
    auto* pEach = static_cast<CDrawTechKLine*>(m_FigureList[i]);
    if (pEach != pFigure && pEach->GetRecord() == pRecord) bShared = TRUE;
  }
  // Record 0 is exempt because the page, the side panes and the other overlays' dates depend on
  // it. The current record falls back to record 0 before the delete, so it does not point at freed
  // bars.
  if (pRecord && pRecord != GetRecord(0) && !bShared) {
    for (INT_PTR i = m_Records.GetSize() - 1; i >= 0; --i)
      if (m_Records[i] == pRecord) m_Records.RemoveAt(i);
    if (m_pCurrentRecord == pRecord) m_pCurrentRecord = GetRecord(0);
    delete pRecord;
  }
  for (INT_PTR i = m_FigureList.GetSize() - 1; i >= 0; --i)
    if (m_FigureList[i] == pFigure) m_FigureList.RemoveAt(i);
  // The selection and the last added figure are plain pointers into the list and have to be
  // cleared before the figure is deleted.
  if (m_pSelected == pFigure) m_pSelected = nullptr;
  if (m_pLastAdded == pFigure) m_pLastAdded = nullptr;
  pFigure->DeleteContents();
  delete pFigure;
  if (m_Splitters.GetSize() > 0) {
    auto* pSplitter = static_cast<CKPBase*>(m_Splitters[0]);
    m_Splitters.RemoveAt(0);
    ReleaseChild(pSplitter);
    delete pSplitter;
  }
  // Without overlays the first group returns to normal coordinates.
  CFigureGroup* pFirst = GetGroup(0);
  auto* pFirstFigure = pFirst ? dynamic_cast<CDrawTechKLine*>(pFirst->FirstMember()) : nullptr;
  // Percentages serve to compare several securities. With one record left and no fixed main stock,
  // the band goes back to prices, unless its first figure shows them already.
  if (m_Records.GetSize() == 1 && !m_pFixedMain && pFirstFigure &&
      !(PainterOf(pFirstFigure)->GetFlags() & PAINTER_NORMAL_COORDINATES))
    pFirst->SetMemberFlags(PAINTER_NORMAL_COORDINATES);
  Relayout();
  return 2;
}

// Moves a figure to another band and answers 1 when something moved. A selectable target, or one
// of the two edge targets, means an exchange; any other target means joining its group. An
// exchange splits the figure off into a new band if it shares its group and may leave it, else the
// two whole bands change places.
int CCutTechAnalysis::MoveFigure(int nId, int nTarget, int) {
  if (nId == nTarget || nId == -1 || nTarget == -1 || m_Groups.GetSize() == 0) return 0;
  CDrawTechKLine* pFigure = FindTechFigure(nId);
  if (!pFigure) return 0;
  BOOL bExchange = FALSE;
  CKPBase* pTarget = nullptr;
  if (nTarget == MOVE_TO_FIRST || nTarget == MOVE_TO_LAST) {
    pTarget = GetGroup(nTarget == MOVE_TO_FIRST ? 0 : GetGroupCount() - 1)->FirstMember();
    bExchange = TRUE;
  } else {
    pTarget = FindTechFigure(nTarget);
    if (pTarget && pTarget->TestFlags(KPFLAG_SELECTABLE)) bExchange = TRUE;
  }
  int nFrom = -1, nTo = -1;
  CFigureGroup* pFrom = GroupOf(pFigure, &nFrom);
  CFigureGroup* pTo = GroupOf(pTarget, &nTo);
  if (!pFrom || !pTo || pFrom == pTo) return 0;
  if (bExchange) {
    // The main figure stays in its band, and so does a figure whose style has bit 0x8, the bit by
    // which FindMainChartFormula accepts a technical formula for the main chart. Moving either of
    // them exchanges the whole bands instead.
    const BOOL bLeaves = pFrom->GetMemberCount() > 1 && !pFigure->HasStyle(FIGSTYLE_MAIN) &&
                         !(pFigure->GetExpressionStyle() & 0x8);
    if (bLeaves) {
      // The figure gets a group of its own in the upper half of the target group's place.
      pFrom->RemoveMember(pFigure->GetId(), FALSE);
      CRect rc;
      pTo->GetRect(&rc);
      const int nMiddle = rc.top + rc.Height() / 2;
      auto* pNew = new CFigureGroup(CRect(rc.left, rc.top, rc.right, nMiddle), m_pView, this);
      pNew->AddMember(pFigure->GetId(), FALSE);
      pTo->RequestLayout(CRect(rc.left, nMiddle, rc.right, rc.bottom));
      // Inserting at nTo puts the new band directly above the target. The index is still right
      // because pFrom keeps at least one member here and is not removed from m_Groups.
      m_Groups.InsertAt(nTo, pNew);
    } else {
      CRect rcFrom, rcTo;
      pFrom->GetRect(&rcFrom);
      pTo->GetRect(&rcTo);
      // Just the pointers change places, so the bands in between keep their order.
      m_Groups[nFrom] = pTo;
      m_Groups[nTo] = pFrom;
      pFrom->RequestLayout(rcTo);
      pTo->RequestLayout(rcFrom);
    }
  } else {
    pFrom->RemoveMember(pFigure->GetId(), FALSE);
    if (pFrom->GetMemberCount() == 0) RemoveGroup(pFrom);
    pTo->AddMember(pFigure->GetId(), FALSE);
  }
  Relayout();
  return 1;
}

void CCutTechAnalysis::RemoveExtraFigures() {
  if (m_Records.GetSize() <= 1) return;
  const int nCount = CollectFigures([](const CCutTechAnalysis& page, CDrawTechKLine* pFigure) -> BOOL {
    return pFigure->GetRecord() != page.GetCurrentRecord();
  });
  for (int i = 0; i < nCount; ++i) DeleteChildFigure((int)CollectedFigure(i)->GetId(), 2);
}

// Copies the figures that pass the test into m_Scratch and returns their number. Callers delete
// from this copy because deleting changes m_FigureList under a running index. The copy lies in one
// shared buffer, so it has to be used up before the next call. The extra element keeps the size
// above zero for an empty list.
int CCutTechAnalysis::CollectFigures(BOOL (*pTest)(const CCutTechAnalysis&, CDrawTechKLine*)) {
  const int nAll = (int)m_FigureList.GetSize();
  auto** ppOut = static_cast<CDrawTechKLine**>(m_Scratch.Allocate(sizeof(CDrawTechKLine*) * (size_t)(nAll + 1)));
  int nCount = 0;
  for (int i = 0; ppOut && i < nAll; ++i) {
    auto* pFigure = static_cast<CDrawTechKLine*>(m_FigureList[i]);
    if (pTest(*this, pFigure)) ppOut[nCount++] = pFigure;
  }
  return nCount;
}

// ---- Overlays ----

int CCutTechAnalysis::Overlay(const StockRecord* pStock, int nPosition, LPCSTR pszName, int nMode,
                              CDrawTechKLine** ppFigure) {
  // Adds a security as an overlay and answers 0, or -1 when refused. nMode 1 skips the checks, the
  // question and the move into a band, and uses nPosition as the place in the figure list. In the
  // other modes nPosition is the number of the target band, counted from 1, with 0 meaning the
  // first.
  if (!pszName || !*pszName || !pStock || m_Records.GetSize() == 0) return -1;
  const BOOL bFixedMain = m_pFixedMain && m_pFixedMain->m_Key == pStock->m_Key &&
                          std::strncmp(m_pFixedMain->m_szName, pStock->m_szName, sizeof(pStock->m_szName)) == 0;
  if (nMode != 1) {
    // In this mode the page must already hold bars, since the overlay is laid on their dates.
    if (!m_pCurrentRecord || m_pCurrentRecord->GetCount() <= 0) return -1;
    for (INT_PTR i = 1; i < m_Records.GetSize(); ++i)
      if (static_cast<FigureDataRecord*>(m_Records[i])->GetKey() == pStock->m_Key) return -1;
    // The limit counts the main record too: with 4, a page of main and two overlays (3 records)
    // takes one more, and the next attempt meets 4 >= 4 and is refused. The fixed main stock
    // itself is let through.
    const int nLimit = m_pFixedMain ? 3 : 4;
    if (!bFixedMain && m_Records.GetSize() >= nLimit) {
      CWnd* pMain = AfxGetMainWnd();
      HWND hOwner = pMain ? pMain->GetSafeHwnd() : (m_pView ? m_pView->GetSafeHwnd() : nullptr);
      // "超出最大叠加支数，不能再叠加！" / "叠加提示"
      ::MessageBox(hOwner,
                   "\xB3\xAC\xB3\xF6\xD7\xEE\xB4\xF3\xB5\xFE\xBC\xD3\xD6\xA7\xCA\xFD\xA3\xAC\xB2\xBB\xC4\xDC\xD4\xD9\xB5\xFE"
                   "\xBC\xD3\xA3\xA1",
                   "\xB5\xFE\xBC\xD3\xCC\xE1\xCA\xBE", MB_OK | MB_ICONWARNING);
      return -1;
    }
  }
  // The smallest free id from 1.
  SHORT nId = 1;
  // Each hit starts the search over, as an id passed earlier may equal the new candidate. With ids
  // 0, 2, 1 the candidate 1 is found last, 2 is then found on the second pass, and 3 is free.
  for (INT_PTR i = 0; i < m_Records.GetSize();) {
    if (static_cast<FigureDataRecord*>(m_Records[i])->GetId() == nId) {
      ++nId;
      i = 0;
    } else {
      ++i;
    }
  }
  auto* pRecord = new FigureDataRecord;
  pRecord->Init(this, nId, pStock->m_Key);
  // What the local store holds shows at once; the server's answer completes it.
  ReadLocalKLines(pRecord);
  // The first overlay turns the main chart back into K-lines. The size is tested before the new
  // record is added; afterwards it would be 2.
  if (m_Records.GetSize() == 1) ApplyMainChartType(kMainKinds[0], m_pView);
  m_Records.Add(pRecord);
  CDrawTechKLine* pFigure = AddFigure(pszName, pRecord, nMode == 1 ? nPosition : 0, TRUE, TRUE, TRUE, 0);
  pFigure->AddStyle(FIGSTYLE_OVERLAY);
  pRecord->SetOwnerFigure(pFigure);
  // The view's objects are taken out and attached again as a whole, so the new figure, its group
  // and its splitter enter in the page's own order.
  if (m_pView) {
    m_pView->RemoveAllObjects();
    AttachToView(m_pView, 1);
  }
  pFigure->CalcIndicatorValues();
  RedrawOn(m_pView);
  if (nMode != 1) {
    CFigureGroup* pFirst = GetGroup(0);
    auto* pFirstFigure = pFirst ? dynamic_cast<CDrawTechKLine*>(pFirst->FirstMember()) : nullptr;
    // The question is put only while the band still shows prices. It is left out for the fixed
    // main stock and for an overlay being restored.
    if (pFirstFigure && (PainterOf(pFirstFigure)->GetFlags() & PAINTER_NORMAL_COORDINATES) && !bFixedMain &&
        !m_bRestoringOverlay) {
      HWND hOwner = m_pView ? m_pView->GetSafeHwnd() : nullptr;
      // "是否切换到百分比坐标?"
      if (::MessageBox(hOwner, "\xCA\xC7\xB7\xF1\xC7\xD0\xBB\xBB\xB5\xBD\xB0\xD9\xB7\xD6\xB1\xC8\xD7\xF8\xB1\xEA?", nullptr,
                       MB_YESNO) == IDYES) {
        pFirst->ClearMemberFlags(PAINTER_NORMAL_COORDINATES);
        // The new figure still sits in its own group here, so clearing the flag on the first group
        // does not reach it and it is set separately.
        PainterOf(pFigure)->SetFlags(0, PAINTER_NORMAL_COORDINATES);
      }
    }
    CFigureGroup* pTarget = GetGroup(nPosition > 0 ? nPosition - 1 : 0);
    if (pTarget && pTarget->FirstMember()) MoveFigure((int)pFigure->GetId(), (int)pTarget->FirstMember()->GetId(), 0);
  }
  RequestRecordData(pRecord);
  if (ppFigure) *ppFigure = pFigure;
  return 0;
}

// ---- Commands ----

int CCutTechAnalysis::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Answers 1 when the command was dealt with and 0 when the caller may go on. Single commands are
  // handled in the switch, the number ranges for chart kinds, indicators and axes after it, and
  // what is left is offered to the figures.
  switch ((UINT)wParam) {
    case CMD_TECH_COST_DISTRIBUTION:
      ToggleCostDistribution();
      return 1;
    case CMD_TECH_DELETE:
      DeleteChildFigure(m_pSelected ? (int)m_pSelected->GetId() : -2, 0);
      return 1;
    case CMD_TECH_XO:
      ChooseMainChartType("XO");
      return 1;
    case CMD_TECH_MARKS:
      if (CDrawTechKLine* pMain = GetMainFigure()) {
        CFigurePainter* pPainter = PainterOf(pMain);
        const BOOL bHidden = (pPainter->GetFlags() & PAINTER_HIDE_MARKS) != 0;
        pPainter->SetFlags(bHidden ? 0 : PAINTER_HIDE_MARKS, bHidden ? PAINTER_HIDE_MARKS : 0);
        pMain->Invalidate(m_pView);
      }
      return 1;
    case CMD_TECH_QUICK_FORMULA:
      // 调整指标参数 of the indicator menu: the selected indicator's formula opens for its
      // parameters, and the pane computes again with what the formula then holds.
      if (CDrawTechKLine* pPane = GetParamsFigure()) {
        pPane->RefreshRange(0, m_pView);
        return 1;
      }
      // The selected figure makes the formula from its own indicator; else the view offers
      // an empty one.
      if (m_pSelected && m_pSelected->IsVisible() && m_pSelected->OnCommand(wParam, lParam)) return 1;
      if (m_pView) m_pView->OnViewCommand((UINT)wParam, (LPARAM)this);
      return 1;
    case CMD_TECH_FLIP_AXIS: {
      // m_ptLastClick is the press recorded by OnLButtonDown, so the command works on the pane
      // last clicked and not on the selected one.
      const int nId = FindDropTarget(m_ptLastClick);
      CDrawTechKLine* pFigure = nId >= 0 ? FindTechFigure(nId) : nullptr;
      if (CFigureGroup* pGroup = GroupOf(pFigure, nullptr)) {
        pGroup->ToggleAxisFlip();
        Relayout();
        RedrawOn(m_pView);
      }
      return 1;
    }
    case CMD_TECH_PERIOD_STATS:
      if (m_pView) m_pView->OnViewCommand((UINT)wParam, (LPARAM)this);
      return 1;
    case CMD_TECH_EDIT_DATA:
      // The window handle may outlive the window, so it is tested with IsWindow. An editor that is
      // already open gets the focus instead of a second one being opened.
      if (m_hDataEdit && ::IsWindow(m_hDataEdit))
        ::SetFocus(m_hDataEdit);
      else if (m_pView)
        m_pView->OnViewCommand((UINT)wParam, (LPARAM)this);
      return 1;
    case CMD_TECH_INVERSE:
      ApplyInverse(!m_bInverse);
      Relayout();
      return 1;
    case CMD_TECH_DATA_MODE_A:
    case CMD_TECH_DATA_MODE_B:
      // The records are asked for again in the new mode.
      // The shown bars are built again from the records held, in the new mode.
      m_nDataMode = (int)wParam;
      for (INT_PTR i = 0; i < m_Records.GetSize(); ++i) {
        auto* pRecord = static_cast<FigureDataRecord*>(m_Records[i]);
        RecalculateData(pRecord);
        // A record without raw bars is asked for again.
        if (pRecord->GetRawCount() == 0) pRecord->SetRequested(FALSE);
      }
      RedrawOn(m_pView);
      return 1;
    case CMD_TECH_DELETE_EXPERT: {
      const int nCount = CollectFigures([](const CCutTechAnalysis&, CDrawTechKLine* pFigure) -> BOOL {
        return !pFigure->HasStyle(FIGSTYLE_MAIN) && (PainterOf(pFigure)->GetFlags() & PAINTER_EXPERT);
      });
      for (int i = 0; i < nCount; ++i) DeleteChildFigure((int)CollectedFigure(i)->GetId(), 0);
      DeleteChildFigure(-2, 0);
      return 1;
    }
    case CMD_TECH_SHOW_INDICATORS:
      if (CFigureGroup* pFirst = GetGroup(0)) {
        // Hidden when any indicator of the group shows, else all shown again.
        BOOL bAnyShown = FALSE;
        for (INT_PTR i = 0; i < m_FigureList.GetSize(); ++i) {
          auto* pFigure = static_cast<CDrawTechKLine*>(m_FigureList[i]);
          if (!pFigure->HasStyle(FIGSTYLE_MAIN) && pFirst->ContainsMember(pFigure->GetId()) && pFigure->IsVisible())
            bAnyShown = TRUE;
        }
        for (INT_PTR i = 0; i < m_FigureList.GetSize(); ++i) {
          auto* pFigure = static_cast<CDrawTechKLine*>(m_FigureList[i]);
          if (!pFigure->HasStyle(FIGSTYLE_MAIN) && pFirst->ContainsMember(pFigure->GetId()))
            pFigure->Show(bAnyShown ? SW_HIDE : SW_SHOW, nullptr);
        }
        // Shown again, the net value stays a fund's.
        if (!bAnyShown) ShowNetValueFigure();
        Relayout();
      }
      return 1;
    case CMD_TECH_ZOOM_IN:
      OnKeyDown(VK_UP, 1, 0);
      return 1;
    case CMD_TECH_ZOOM_OUT:
      OnKeyDown(VK_DOWN, 1, 0);
      return 1;
    case CMD_TECH_SHIFT_LEFT:
    case CMD_TECH_SHIFT_RIGHT: {
      CDrawTechKLine* pMain = GetMainFigure();
      if (!pMain) return 1;
      // A quarter of the shown bars: 120 bars move by 30, and fewer than 4 do not move, as the
      // division drops the remainder. m_nShownStart moves by the same step because AddFigure gives
      // it to new figures.
      const int nQuarter = pMain->GetDataCount() / 4;
      const int nStep = wParam == CMD_TECH_SHIFT_LEFT ? -nQuarter : nQuarter;
      for (INT_PTR i = 0; i < m_FigureList.GetSize(); ++i) {
        auto* pFigure = static_cast<CDrawTechKLine*>(m_FigureList[i]);
        pFigure->SetDataRange(pFigure->GetDataFirst() + nStep, pFigure->GetDataCount(), FALSE);
      }
      m_nShownStart += nStep;
      return 1;
    }
    case CMD_TECH_NORMAL_SCALE:
    case CMD_TECH_PERCENT_SCALE:
      if (CFigureGroup* pFirst = GetGroup(0)) {
        if (wParam == CMD_TECH_NORMAL_SCALE)
          pFirst->SetMemberFlags(PAINTER_NORMAL_COORDINATES);
        else
          pFirst->ClearMemberFlags(PAINTER_NORMAL_COORDINATES);
        if (wParam == CMD_TECH_NORMAL_SCALE)
          if (CDrawTechKLine* pMain = GetMainFigure()) pMain->SetPriceAxis(0);
      }
      UpdatePercentRange();
      Relayout();
      return 1;
    case CMD_TECH_TIP_LEFT:
    case CMD_TECH_TIP_RIGHT:
      if (wParam == CMD_TECH_TIP_RIGHT)
        GetPublicData()->SetOptionBits(OPTION_TIP_RIGHT, 0);
      else
        GetPublicData()->ClearOptionBits(OPTION_TIP_RIGHT, 0);
      if (CDrawTechKLine* pMain = GetMainFigure()) pMain->Invalidate(m_pView);
      return 1;
    // These two are answered 0 at once and do not reach the selected figure or the loop over the
    // figures below.
    case 29249:
    case 29250:
      return 0;
    default:
      break;
  }
  // The commands follow the order of kMainKinds: CMD_TECH_KLINE + 2, for example, chooses "BAR".
  if (wParam >= CMD_TECH_KLINE && wParam < CMD_TECH_KLINE + std::size(kMainKinds)) {
    ChooseMainChartType(kMainKinds[wParam - CMD_TECH_KLINE]);
    return 1;
  }
  if (wParam >= CMD_TECH_INDICATOR_FIRST && wParam <= CMD_TECH_INDICATOR_LAST) {
    CString strName;
    // The list counts from 0 at the command after CMD_TECH_INDICATOR_FIRST, so the first command
    // itself gives -1. A place without a name adds no figure.
    GetIndicatorListName(strName, (int)wParam - (CMD_TECH_INDICATOR_FIRST + 1));
    if (!strName.IsEmpty()) {
      AddFigure(strName, GetRecord(0), 0, TRUE, TRUE, TRUE, 0)->CalcIndicatorValues();
      Relayout();
    }
    return 1;
  }
  if (wParam >= CMD_TECH_AXIS_FIRST && wParam <= CMD_TECH_AXIS_LAST) {
    if (CDrawTechKLine* pMain = GetMainFigure()) pMain->SetPriceAxis(kPriceAxes[wParam - CMD_TECH_AXIS_FIRST]);
    Relayout();
    return 1;
  }
  // A selected figure is the sole one asked, even if it declines or is hidden. With no selection,
  // the visible figures are asked in list order until one accepts.
  if (m_pSelected) return m_pSelected->IsVisible() && m_pSelected->OnCommand(wParam, lParam) ? 1 : 0;
  for (INT_PTR i = 0; i < m_FigureList.GetSize(); ++i) {
    auto* pFigure = static_cast<CDrawTechKLine*>(m_FigureList[i]);
    if (pFigure->IsVisible() && pFigure->OnCommand(wParam, lParam)) return 1;
  }
  return 0;
}

// The selected figure if its parameters can be edited: it has to be visible, not a K-line object,
// and linked to a formula by name. Otherwise null, and the caller falls back to other ways of
// opening a formula.
CDrawTechKLine* CCutTechAnalysis::GetParamsFigure() const {
  if (!m_pSelected || !m_pSelected->IsVisible()) return nullptr;
  const CTechAnalysisObj* pObject = m_pSelected->GetTechObject();
  return pObject && !pObject->IsKLineObject() && !pObject->GetLink().name.IsEmpty() ? m_pSelected : nullptr;
}

// Keeps the figures' selection links in step with m_pSelected, so at most one is marked. A null
// figure clears them all.
void CCutTechAnalysis::SelectFigure(CDrawTechKLine* pFigure) {
  m_pSelected = pFigure;
  for (INT_PTR i = 0; i < m_FigureList.GetSize(); ++i) {
    CSelectionLink* pLink = static_cast<CDrawTechKLine*>(m_FigureList[i])->GetSelectionLink();
    if (m_FigureList[i] == pFigure)
      pLink->Select();
    else
      pLink->Deselect();
  }
}

// ---- The indicator set ----

int CCutTechAnalysis::OnLButtonDblClk(UINT, int, int, LPARAM) {
  // A double click switches between the full indicator set and its first band. On the way back the
  // saved set is used, or the default favourite if none was saved; on the way in the set is saved
  // first, and the list is cut to one entry.
  CStringArray names;
  if (m_pView) m_pView->ReadIndicatorGroup(kInitialGroup, kInitialGroup, &names);
  if (IsSingleIndicatorSet()) {
    if (names.GetSize() == 0) ReadFavoriteEntry(kDefaultFavorite, &names);
    SetSingleIndicatorSet(FALSE);
  } else {
    SaveInitialIndicators();
    if (names.GetSize() > 1) names.SetSize(1);
    SetSingleIndicatorSet(TRUE);
  }
  RebuildFigures(names);
  return 1;
}

// Replaces the indicators of the page's own security by the bands listed. If the first band names
// a main-chart kind, the indicators inside band 0 go too; otherwise they stay. Figures of other
// securities are kept in both cases, since their record is not record 0.
void CCutTechAnalysis::RebuildFigures(const CStringArray& names) {
  // The main band keeps its overlays unless the list describes it.
  const std::vector<CString> first = names.GetSize() > 0 ? SplitFavoriteParts(names[0], ',', TRUE) : std::vector<CString>();
  const BOOL bMainBand = !first.empty() && IsMainBandName(first.front());
  const int nCount = bMainBand ? CollectFigures([](const CCutTechAnalysis& page, CDrawTechKLine* pFigure) -> BOOL {
    return !pFigure->HasStyle(FIGSTYLE_MAIN) && pFigure->GetRecord() == page.GetRecord(0);
  })
                               : CollectFigures([](const CCutTechAnalysis& page, CDrawTechKLine* pFigure) -> BOOL {
                                   CFigureGroup* pFirst = page.GetGroup(0);
                                   return !pFigure->HasStyle(FIGSTYLE_MAIN) && pFigure->GetRecord() == page.GetRecord(0) &&
                                          !(pFirst && pFirst->ContainsMember(pFigure->GetId()));
                                 });
  for (int i = nCount - 1; i >= 0; --i) DeleteChildFigure((int)CollectedFigure(i)->GetId(), 0);
  for (INT_PTR i = 0; i < names.GetSize(); ++i) AddBand(names[i], TRUE);
  ShowNetValueFigure();
  if (m_pView) {
    m_pView->RemoveAllObjects();
    AttachToView(m_pView, 1);
  }
  Relayout();
}

// Reads one band as names separated by commas. Only the first name decides the place: a main-chart
// kind means band 0, anything else opens a new band, and the remaining names join that band.
// "VOL,MA" thus gives a new band of VOL with MA drawn in it.
void CCutTechAnalysis::AddBand(const CString& strBand, BOOL bAddToView) {
  const std::vector<CString> names = SplitFavoriteParts(strBand, ',', TRUE);
  if (names.empty()) return;
  FigureDataRecord* pMain = GetRecord(0);
  CFigureGroup* pGroup;
  if (IsMainBandName(names[0])) {
    CString strKind = names[0];
    // The kind is compared in capitals: "kline" matches the stored "KLINE" and the chart type is
    // not applied again.
    strKind.MakeUpper();
    if (strKind != m_strMainKind) ApplyMainChartType(strKind, m_pView);
    pGroup = GetGroup(0);
  } else {
    pGroup = GroupOf(AddFigure(names[0], pMain, 0, TRUE, TRUE, bAddToView, 0), nullptr);
  }
  for (size_t i = 1; i < names.size(); ++i) {
    CDrawTechKLine* pOverlay = AddFigure(names[i], pMain, 0, FALSE, FALSE, bAddToView, 0);
    if (pGroup) pGroup->AddMember(pOverlay->GetId(), FALSE);
  }
}

// An empty list changes nothing and answers 0. The set is saved after the rebuild, when the page
// holds the new bands.
int CCutTechAnalysis::ApplyFavoriteItems(const CFavoriteItemArray& items) {
  if (items.empty()) return 0;
  CStringArray names;
  for (const FavoriteItem& item : items) names.Add(FavoriteBandText(item));
  RebuildFigures(names);
  for (INT_PTR i = 0; i < m_FigureList.GetSize(); ++i) static_cast<CDrawTechKLine*>(m_FigureList[i])->CalcIndicatorValues();
  SaveInitialIndicators();
  return 1;
}

void CCutTechAnalysis::ApplyInverse(BOOL bInverse) {
  // Without this test a second call with TRUE would save the prices already inverted as the copy,
  // and RestoreCopy could not bring the real ones back.
  if (bInverse == m_bInverse) return;
  m_bInverse = bInverse;
  for (INT_PTR i = 0; i < m_Records.GetSize(); ++i) {
    auto* pRecord = static_cast<FigureDataRecord*>(m_Records[i]);
    if (bInverse) {
      pRecord->SaveCopy();
      pRecord->InvertPrices(m_nInverseScale);
    } else {
      pRecord->RestoreCopy();
    }
  }
}

// ---- Dragging and dropping ----

int CCutTechAnalysis::FindDropTarget(POINT point) const {
  // Tests the strip along the top of the first band, then the strip along the bottom of the page,
  // and the figures last. The strips lie over the figures, so the order makes them win. -1 means
  // that the point hit nothing.
  if (CFigureGroup* pFirst = GetGroup(0)) {
    CRect rc;
    pFirst->GetRect(&rc);
    if (point.x >= rc.left && point.x < rc.right && point.y >= rc.top && point.y < rc.top + kDropZoneTop)
      return MOVE_TO_FIRST;
  }
  const CRect& rcPage = m_rcCurrent;
  if (point.x >= rcPage.left && point.x < rcPage.right && point.y >= rcPage.bottom - kDropZoneBottom &&
      point.y < rcPage.bottom)
    return MOVE_TO_LAST;
  for (INT_PTR i = 0; i < m_FigureList.GetSize(); ++i) {
    auto* pFigure = static_cast<CDrawTechKLine*>(m_FigureList[i]);
    CRect rc;
    pFigure->GetRect(&rc);
    if (pFigure->IsVisible() && rc.PtInRect(point)) return (int)pFigure->GetId();
  }
  return -1;
}

// Follows the drag in a message loop of its own and returns after the drop. Escape, a lost capture
// or WM_QUIT ends it without a move; mouse messages are used up here, and everything else is
// dispatched so that windows go on painting.
int CCutTechAnalysis::DragFigure(CDrawTechKLine* pFigure) {
  HWND hWnd = m_pView ? m_pView->GetSafeHwnd() : nullptr;
  if (!pFigure || !hWnd) return 0;
  ::SetCapture(hWnd);
  ::SetCursor(::LoadCursor(nullptr, IDC_SIZEALL));
  RECT rcClip;
  ::GetClientRect(hWnd, &rcClip);
  // ClipCursor expects screen coordinates, while the client rectangle is relative to the window,
  // hence the conversion of both corners.
  POINT corners[2] = {{rcClip.left, rcClip.top}, {rcClip.right, rcClip.bottom}};
  ::ClientToScreen(hWnd, &corners[0]);
  ::ClientToScreen(hWnd, &corners[1]);
  ::SetRect(&rcClip, corners[0].x, corners[0].y, corners[1].x, corners[1].y);
  ::ClipCursor(&rcClip);
  int nTarget = -1;
  BOOL bDropped = FALSE;
  MSG msg;
  while (::GetCapture() == hWnd && ::GetMessage(&msg, nullptr, 0, 0)) {
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) break;
    if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP) {
      // Coordinates are signed words: a pointer 5 pixels left of the window arrives as 65531, and
      // the cast to short turns it back into -5.
      POINT pt = {(short)LOWORD(msg.lParam), (short)HIWORD(msg.lParam)};
      if (msg.hwnd != hWnd) ::MapWindowPoints(msg.hwnd, hWnd, &pt, 1);
      m_pView->DPtoLP(&pt);
      nTarget = FindDropTarget(pt);
      if (msg.message == WM_LBUTTONUP) {
        bDropped = TRUE;
        break;
      }
      continue;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
  ::ClipCursor(nullptr);
  // The capture is released only if it is still this window's; after a lost capture it may belong
  // to another one. The cursor clipping above is lifted on each way out of the loop.
  if (::GetCapture() == hWnd) ::ReleaseCapture();
  if (!bDropped || nTarget == -1) return 0;
  return MoveFigure((int)pFigure->GetId(), nTarget, 0);
}

// Carries out a drop of a stock, an indicator or a formula and answers 1 when something changed. A
// stock becomes an overlay. A formula draws on the main chart, replaces the target figure or gets
// a new band, in that order of preference; Ctrl rules out the replacement.
int CCutTechAnalysis::ApplyDragData(int nKind, const DragData* pData, CViewObject* pFrom, POINT point, BOOL bCtrl) {
  if (!pData) return 0;
  // These kinds are taken only from the page's own view. The range test depends on the order of
  // the DROP_ values from DROP_FORMULA_NEW to DROP_STOCK.
  if ((nKind == DROP_INDICATOR || (nKind >= DROP_FORMULA_NEW && nKind <= DROP_STOCK)) && pFrom != m_pView) return 0;
  if (nKind == DROP_STOCK) {
    StockRecord* pStock = FindStockByCode(&pData->stock, FALSE);
    return pStock && Overlay(pStock, 0, kMainIndicator, 0, nullptr) == 0 ? 1 : 0;
  }
  if (nKind != DROP_INDICATOR && nKind != DROP_FORMULA_NEW && nKind != DROP_FORMULA_REPLACE && nKind != DROP_FORMULA)
    return 0;
  // The formula's name ends at its first blank.
  CString strName = pData->GetText();
  const int nBlank = strName.Find(' ');
  if (nBlank >= 0) strName = strName.Left(nBlank);
  if (strName.IsEmpty()) return 0;
  const int nTargetId = FindDropTarget(point);
  // A drop that hits no figure counts for the selected one, which may be null.
  CDrawTechKLine* pTarget = nTargetId >= 0 ? FindTechFigure(nTargetId) : m_pSelected;
  WORD wMainStyle = 0;
  const void* pMainFormula = nKind == DROP_FORMULA ? FindMainChartFormula(strName, &wMainStyle) : nullptr;
  if (pMainFormula) {
    // Condition, trading-system and coloured-K-line formulas draw on the main figure; dropped
    // again, the main group lets go of them.
    CFigureGroup* pFirst = GetGroup(0);
    for (INT_PTR i = 0; pFirst && i < m_FigureList.GetSize(); ++i) {
      auto* pShown = static_cast<CDrawTechKLine*>(m_FigureList[i]);
      if (pShown->HasStyle(FIGSTYLE_MAIN) || !pFirst->ContainsMember(pShown->GetId()) ||
          pShown->GetIndicator().CompareNoCase(strName) != 0)
        continue;
      // With m_bKeepMainFormulas set, a second drop of the same formula leaves it in place;
      // without it, the second drop takes the formula off again.
      if (m_bKeepMainFormulas) return 0;
      DeleteChildFigure((int)pShown->GetId(), 0);
      return 1;
    }
    // A main-chart formula goes to the main figure wherever it was dropped and whether or not Ctrl
    // was down.
    pTarget = GetMainFigure();
    bCtrl = FALSE;
  }
  if (pTarget && !bCtrl && pTarget->ContainsText("MIKE")) return 0;
  CDrawTechKLine* pFigure = nullptr;
  if (pMainFormula && pTarget) {
    pFigure = AddFigure(strName, GetRecord(0), 0, FALSE, FALSE, FALSE, 0);
    pFigure->SetExpression(pMainFormula, wMainStyle);
    pFigure->ToggleFormula(strName, pMainFormula);
    if (CFigureGroup* pGroup = GroupOf(pTarget, nullptr)) pGroup->AddMember(pFigure->GetId(), FALSE);
  } else if (pTarget && !bCtrl && nKind == DROP_FORMULA_REPLACE && !pTarget->HasStyle(FIGSTYLE_MAIN)) {
    // The new figure takes the target's place in its group.
    int nIndex = 0;
    while (nIndex < m_FigureList.GetSize() && m_FigureList[nIndex] != pTarget) ++nIndex;
    // The position counts from 1, so nIndex + 1 puts the new figure right in front of its target:
    // for a target at index 2, position 3 inserts at index 2.
    pFigure = AddFigure(strName, pTarget->GetRecord(), nIndex + 1, TRUE, FALSE, FALSE, 0);
    if (CFigureGroup* pGroup = GroupOf(pTarget, nullptr)) pGroup->AddMember(pFigure->GetId(), FALSE);
    // Deleted after the new figure has joined the group. The other way round, a target that was
    // alone in its band would take the band with it, and there would be no group to join.
    DeleteChildFigure((int)pTarget->GetId(), 0);
  } else {
    pFigure = AddFigure(strName, GetRecord(0), 0, TRUE, TRUE, FALSE, 0);
  }
  // A formula of its own pane keeps the main figure's price scale.
  if (nKind == DROP_FORMULA_NEW || nKind == DROP_FORMULA) {
    const int nAxis = GetPriceAxis();
    if (nAxis == 4 || nAxis == 5 || nAxis == 7 || nAxis == 8) pFigure->SetPriceAxis(nAxis);
  }
  // The branches above create the figure without adding it to the view; attaching the page again
  // is what puts it there.
  if (m_pView) {
    m_pView->RemoveAllObjects();
    AttachToView(m_pView, 1);
  }
  pFigure->CalcIndicatorValues();
  Relayout();
  return 1;
}

// Looks the name up type by type, and the first type that has it decides. A technical formula
// counts only with style bit 0x8, otherwise the answer is null. *pStyle is written only when a
// formula is returned.
const void* CCutTechAnalysis::FindMainChartFormula(const CString& strName, WORD* pStyle) {
  CPublicData* pData = GetPublicData();
  for (int nType : {FormulaExplorer, FormulaSystem, FormulaKColor, FormulaTech}) {
    auto* pFormula = static_cast<CExpression*>(pData->FindNamedItem(strName, nType));
    if (!pFormula) continue;
    if (nType == FormulaTech && !pFormula->TestStyle(0x8)) return nullptr;
    if (pStyle) *pStyle = (WORD)pFormula->GetStyle();
    return pFormula;
  }
  return nullptr;
}

// ---- Data requests ----

BYTE* CCutTechAnalysis::BuildKLineRequest(const StockKey& key, BYTE cSequence, BOOL bMain, int* pSize) {
  // Returns a packet that the caller has to free or pass on for dispatch, or null with size 0 for
  // an empty market type or an unknown period. With bMain FALSE the page's counters stay as they
  // are, so overlays and local reads can use it without disturbing the main request.
  if (pSize) *pSize = 0;
  if (key.m_wMarketType == 0) return nullptr;
  int nUnits = 1;
  WORD wDataType = 0;
  CString strCaption;
  int nMultiUnit = 0;
  if (!GetPeriodInfo(m_nPeriod, &nUnits, &wDataType, &strCaption, &nMultiUnit)) return nullptr;
  // The bars the main figure shows and the longest window of its group's formulas (a short
  // page asks for a screenful), in base records; a count past 16 bits asks for 32000.
  const WORD wNeeded = (WORD)KLineRequestCount(ShownBarsForRequest() + LongestGroupParameter(), nUnits);
  // The first request of the main record fixes m_wRequestCount; later ones repeat that count and
  // differ in the number of bars already received.
  if (bMain && m_nReceivedCount <= 0) {
    m_nReceivedCount = 0;
    m_bMoreRequested = FALSE;
    m_wRequestCount = wNeeded;
  }
  if (bMain) m_nRequestedFrom = m_nReceivedCount;
  LocalKLineRequest request{};
  request.m_Header.m_wType = REQ_LOCAL_KLINE;
  request.m_Header.m_cSequence = cSequence;
  request.m_Header.m_lRequester = (INT32)GetId();
  request.m_Header.m_Key = key;
  request.m_Header.m_nCount = 3;
  request.m_Header.m_wOption = 0x0080;
  request.m_KLine.m_nPeriod = (SHORT)nUnits;
  // Tells how many bars the page already has. RequestRecordData reads this field back and folds it
  // into the count.
  request.m_KLine.m_dwReserved = (DWORD)std::max<INT32>(0, m_nReceivedCount);
  request.m_KLine.m_wCount = m_wRequestCount ? m_wRequestCount : wNeeded;
  request.m_KLine.m_wDataType = wDataType;
  request.m_KLine.m_Key = key;
  BYTE* pPacket = NewRequestPacket((int)sizeof request);
  WriteLocalKLineRequest(request, pPacket, sizeof request);
  if (pSize) *pSize = (int)sizeof request;
  return pPacket;
}

// The largest parameter of the formulas in the main figure's band. With parameters 5, 20 and 60 it
// is 60, so 120 shown bars lead to a request based on 180, enough to give the oldest bar shown its
// full window. A missing parameter counts as 0.
int CCutTechAnalysis::LongestGroupParameter() const {
  CFigureGroup* pGroup = GroupOf(GetMainFigure(), nullptr);
  double dLongest = 0;
  for (INT_PTR i = 0; pGroup && i < m_FigureList.GetSize(); ++i) {
    auto* pFigure = static_cast<CDrawTechKLine*>(m_FigureList[i]);
    const auto* pFormula = static_cast<const CExpression*>(pFigure->GetExpression());
    if (!pFormula || !pFormula->params || !pGroup->ContainsMember(pFigure->GetId())) continue;
    for (int j = 0; j < pFormula->params->GetCount(); ++j) {
      CValue* pValue = pFormula->params->GetAt(j);
      const double dValue = pValue ? pValue->GetValue(nullptr) : 0;
      // Parameters of 360 and more are not bar counts.
      if (dValue < 360 && dValue > dLongest) dLongest = dValue;
    }
  }
  return (int)dLongest;
}

// Fills a record from the local store and answers 1 only if bars were set. It builds the same
// packet a server request would use and decodes it again, so both ask for the same range.
int CCutTechAnalysis::ReadLocalKLines(FigureDataRecord* pRecord) {
  if (!pRecord) return 0;
  int nSize = 0;
  BYTE* pPacket = BuildKLineRequest(pRecord->GetKey(), 0, FALSE, &nSize);
  if (!pPacket) return 0;
  LocalKLineRequest request;
  const BOOL bRead = ReadLocalKLineRequest(pPacket, (size_t)nSize, request);
  FreeRequestPacket(pPacket);
  if (!bRead) return 0;
  CLocalDataReader reader;
  const KLineBuffer* pBars = reader.ReadKLineData(&request.m_Header, &request.m_KLine, KLINE_READ_ALL, 0);
  if (!pBars || pBars->m_nCount <= 0 || !pRecord->SetKLines(pBars->m_pData, pBars->m_nCount)) return 0;
  // An overlay's bars are matched to the main record's dates at once, since the figures use one
  // bar index for both. The main record needs no matching.
  if (FigureDataRecord* pMain = GetRecord(0); pMain && pMain != pRecord) pRecord->AlignTo(*pMain);
  return 1;
}

// Sends the request for an overlay's bars under a new sequence number. TakeKLineAnswer accepts the
// current number and the one before it, so each further request makes older answers expire.
void CCutTechAnalysis::RequestRecordData(FigureDataRecord* pRecord) {
  if (!pRecord) return;
  const BYTE cCounter = ++g_cRequestCounter;
  int nSize = 0;
  BYTE* pPacket = BuildKLineRequest(pRecord->GetKey(), cCounter, FALSE, &nSize);
  if (!pPacket) return;
  LocalKLineRequest request;
  ReadLocalKLineRequest(pPacket, (size_t)nSize, request);
  // An overlay asks for as many bars as the page has received and still wants.
  int nBars = (WORD)request.m_KLine.m_dwReserved + (int)request.m_KLine.m_wCount;
  // Received and wanted bars are added up: 100 and 60 ask for 160, while 0 and 20 fall below 30
  // and ask for 80. The sum is then held to the 16 bits of the field, and the received part goes
  // back to 0 because the count now includes it.
  if (nBars < kShortRequest) nBars = kMinRequestBars;
  request.m_KLine.m_wCount = (WORD)(nBars > 0xFFFF ? 0xFFFF : nBars);
  request.m_KLine.m_dwReserved = 0;
  WriteLocalKLineRequest(request, pPacket, (size_t)nSize);
  CPtrArray packets;
  CWordArray lengths;
  packets.Add(pPacket);
  lengths.Add((WORD)nSize);
  pRecord->SetRequested(TRUE);
  if (CDataProvider* pProvider = m_pView ? m_pView->GetDataProvider() : nullptr) {
    int nCount = (int)packets.GetSize();
    pProvider->CollectRequests(&packets, &nCount, nullptr, &lengths);
  }
  DispatchDataRequests(cCounter, &packets, &lengths, nullptr, DISPATCH_AT_ONCE | DISPATCH_NO_SUBSCRIPTION);
}

// ---- After-hours info marks ----

namespace {
// "盘后信息地雷"
constexpr const char* kInfoPageTitle = "\xC5\xCC\xBA\xF3\xD0\xC5\xCF\xA2\xB5\xD8\xC0\xD7";
}  // namespace

// Takes over the groups: Copy takes the pointers, and emptying the caller's array leaves the page
// as their sole owner. Without that, both sides could free the same entries.
void CCutTechAnalysis::TakeInfoMarks(CPtrArray& groups) {
  FreeInfoGroupList(m_InfoMarks);
  m_InfoMarks.Copy(groups);
  m_bInfoDatesStale = TRUE;
  groups.RemoveAll();
}

// The date group of a main bar, or null.
static InfoDateGroup* InfoGroupAt(const CPtrArray& marks, FigureDataRecord* pMain, int nBar) {
  // Only the date is copied under the lock, and the search runs after it is released. A date of 0
  // matches nothing, and groups without entries are passed over, so a caller may read the first
  // entry of the result.
  if (!pMain || nBar < 0 || nBar >= pMain->GetCount()) return nullptr;
  const KLineRecord* pBars = pMain->LockKLines();
  const DWORD dwDate = pBars ? pBars[nBar].m_dwTime : 0;
  pMain->UnlockKLines();
  for (INT_PTR i = 0; dwDate && i < marks.GetSize(); ++i) {
    auto* pGroup = static_cast<InfoDateGroup*>(marks[i]);
    if (pGroup->m_dwDate == dwDate && pGroup->m_list.GetSize() > 0) return pGroup;
  }
  return nullptr;
}

BOOL CCutTechAnalysis::HasInfoMark(int nBar) const { return InfoGroupAt(m_InfoMarks, GetRecord(0), nBar) != nullptr; }

const InfoDateGroup* CCutTechAnalysis::GetInfoGroupAt(int nBar) const {
  return InfoGroupAt(m_InfoMarks, GetRecord(0), nBar);
}

int CCutTechAnalysis::ShowInfoAtBar(int nBar) {
  InfoDateGroup* pGroup = InfoGroupAt(m_InfoMarks, GetRecord(0), nBar);
  if (!pGroup) return 0;
  // The day's first item opens the browser: each further one shown would take its place.
  ShowInfoItem(static_cast<const InfoListEntry*>(pGroup->m_list[0]), INFO_KEY_AFTER_HOURS, "infopath.ini");
  return 1;
}

// Drops the lines shown and loads those of m_pStock, which therefore has to be the new security
// already. It runs on a change of security and again with the first bars, when the dates can be
// placed.
void CCutTechAnalysis::ReloadLineStudies() {
  CDrawTechKLine* pMain = GetMainFigure();
  if (!pMain || !m_pStock) return;
  pMain->RemoveAllStudies();
  pMain->SerializeDrawLines(m_pStock, FALSE);
}

// The press is offered in turn to the drawn lines, the pane's title buttons and the marks;
// whichever takes it ends the handling. What remains selects the pane, sets the cursor and may
// start a pane gesture, and only a press nobody used goes to the base class.
int CCutTechAnalysis::OnLButtonDown(UINT nFlags, int x, int y, LPARAM lExtra) {
  m_ptLastClick = POINT{x, y};
  CDrawTechKLine* pMain = GetMainFigure();
  // A chosen tool places a study, a press on a study selects and drags it.
  if (pMain && pMain->IsVisible() && m_pView) {
    CRect rc = pMain->GetPlotRect();
    if (rc.PtInRect(CPoint(x, y)) && pMain->TrackStudyMouse(m_pView, x, y, nFlags)) return 1;
  }
  // A click on a bar puts the cursor there.
  for (INT_PTR i = 0; i < m_FigureList.GetSize(); ++i) {
    auto* pFigure = static_cast<CDrawTechKLine*>(m_FigureList[i]);
    CRect rc;
    pFigure->GetRect(&rc);
    if (!pFigure->IsVisible() || !rc.PtInRect(CPoint(x, y))) continue;
    if (pFigure->OnTitleButton(CPoint(x, y)) || pFigure->OnMarkClick(x, y, nFlags, m_pView)) return 1;
    // The indicator pane clicked is the one a chosen indicator goes onto.
    if (FindIndicatorFigure(pFigure) == pFigure) m_pSelected = pFigure;
    if (const int nBar = pFigure->BarAtPoint(x, y, TRUE); nBar >= 0) SetCursor(nBar, y, m_pView);
    if (TrackPaneGesture(pFigure, CPoint(x, y), FALSE)) return 1;
    // Only the first visible figure under the point is served, even where several share one band.
    break;
  }
  return CCutBase::OnLButtonDown(nFlags, x, y, lExtra);
}

void CCutTechAnalysis::OnInfoCommand() {
  if (m_strInfoTitle.IsEmpty()) m_strInfoTitle = kInfoPageTitle;
  if (m_pView) m_pView->OnViewCommand(VIEWCMD_AFTER_HOURS_INFO, (LPARAM)m_strInfoTitle.GetString());
}

// ---- Arriving data ----

int CCutTechAnalysis::TakeKLineAnswer(BYTE cSequence, const StockKey& key, const KLineRecord* pBars, int nCount) {
  // Accepts the current sequence number and the one before. The cast matters when the counter has
  // wrapped: at 0, 0 - 1 is -1 and becomes 255, so the answer to the previous request is still
  // recognised.
  if (cSequence != g_cRequestCounter && cSequence != (BYTE)(g_cRequestCounter - 1)) return 0;
  FigureDataRecord* pMain = GetRecord(0);
  FigureDataRecord* pRecord = nullptr;
  // The record is found by security and not by id, so an answer for one that has since left the
  // page finds nothing and is ignored with 0.
  for (INT_PTR i = 0; i < m_Records.GetSize() && !pRecord; ++i)
    if (static_cast<FigureDataRecord*>(m_Records[i])->GetKey() == key) pRecord = GetRecord((int)i);
  if (!pRecord) return 0;
  // Only bars of the main record count as received; BuildKLineRequest uses the total to tell how
  // far the page has got.
  if (pRecord == pMain && nCount > 0) m_nReceivedCount += nCount;
  ShowRecords(pRecord, pBars, nCount);
  return 1;
}

// Stores bars and works out how much has to be redrawn. With bFollowLast, or for the main record's
// first bars, everything is computed anew. Otherwise the old and new bars are compared from the
// start to find the first difference, and bars identical to those held end the call.
void CCutTechAnalysis::ShowRecords(FigureDataRecord* pRecord, const KLineRecord* pBars, int nCount, BOOL bFollowLast) {
  FigureDataRecord* pMain = GetRecord(0);
  const BOOL bFirstBars = pRecord == pMain && pMain->GetCount() == 0 && nCount > 0;
  // Bars that do not follow the last one are a push from the first bar they change.
  int nFirstChanged = -1;
  if (!bFollowLast && !bFirstBars && pBars && nCount > 0) {
    const KLineRecord* pOld = pRecord->LockKLines();
    const int nOld = pOld ? pRecord->GetCount() : 0;
    // With 100 old bars and 101 new ones of which the first 99 agree, the result is 99: the last
    // old bar changed and one was added. If all 100 agree it is 100, and only the added bar is
    // new.
    nFirstChanged = 0;
    while (nFirstChanged < std::min(nOld, nCount) &&
           std::memcmp(&pOld[nFirstChanged], &pBars[nFirstChanged], sizeof(KLineRecord)) == 0)
      ++nFirstChanged;
    pRecord->UnlockKLines();
    if (nFirstChanged == nOld && nOld == nCount) return;  // nothing shown changed
  }
  if (!pRecord->SetKLines(pBars, nCount)) return;
  TakeNewShownBars(pRecord, nFirstChanged, bFirstBars);
}

void CCutTechAnalysis::TakeNewShownBars(FigureDataRecord* pRecord, int nFirstChanged, BOOL bFirstBars) {
  // The studies' dates find their bars once the security's first bars are here.
  if (bFirstBars) ReloadLineStudies();
  TakeShownBars(pRecord, nFirstChanged, TRUE, bFirstBars);
}

// Brings the page up to date after pRecord changed; -1 for nFirstChanged means a full change. The
// overlays are aligned first because the figures compute from the aligned bars, and the side panes
// follow the page's own figures.
void CCutTechAnalysis::TakeShownBars(FigureDataRecord* pRecord, int nFirstChanged, BOOL bRealign, BOOL bFirstBars) {
  FigureDataRecord* pMain = GetRecord(0);
  const BOOL bPushed = nFirstChanged >= 0;
  if (bRealign)
    for (INT_PTR i = 1; i < m_Records.GetSize(); ++i) {
      auto* pOverlay = static_cast<FigureDataRecord*>(m_Records[i]);
      // New main bars shift the dates under every overlay, so all are aligned again. New bars of
      // one overlay concern that overlay alone.
      if (pRecord == pMain || pOverlay == pRecord) pOverlay->AlignTo(*pMain);
    }
  for (INT_PTR i = 0; i < m_FigureList.GetSize(); ++i) {
    auto* pFigure = static_cast<CDrawTechKLine*>(m_FigureList[i]);
    FigureDataRecord* pShows = pFigure->GetRecord() ? pFigure->GetRecord() : pFigure->GetPageData();
    // A change of the main record reaches all figures, that of an overlay only the figures showing
    // it. Figures without a record are judged by their page data.
    if (pRecord != pMain && pShows != pRecord) continue;
    // A push reaches the record's own figures as one; an overlay laid on the main dates again
    // takes its bars anew.
    if (bPushed && pShows == pRecord)
      pFigure->TakePushedBars(nFirstChanged);
    else if (!bPushed || bRealign)
      pFigure->CalcIndicatorValues();
  }
  if (pRecord == pMain) {
    UpdatePercentRange();
    FeedPaneFigures(nFirstChanged);
  }
  if (m_hDataEdit && ::IsWindow(m_hDataEdit)) {
    static const UINT nCompileData = ::RegisterWindowMessage("Compile Data");
    ::SendMessage(m_hDataEdit, nCompileData, 0, (LPARAM)pMain);
  }
  // A push redraws what each figure changed.
  if (!bPushed) RedrawOn(m_pView);
  // An overlay set aside while its security was the page's own returns over the new bars.
  if (bFirstBars) AddPendingOverlay();
}

// Looks in the first band only, ignoring case. A hidden figure still counts as shown here, since
// visibility is not tested.
BOOL CCutTechAnalysis::IsIndicatorShown(LPCSTR pszName) const {
  CFigureGroup* pFirst = GetGroup(0);
  if (!pFirst || !pszName) return FALSE;
  for (INT_PTR i = 0; i < m_FigureList.GetSize(); ++i) {
    auto* pFigure = static_cast<CDrawTechKLine*>(m_FigureList[i]);
    if (pFirst->ContainsMember(pFigure->GetId()) && pFigure->GetIndicator().CompareNoCase(pszName) == 0) return TRUE;
  }
  return FALSE;
}

// ---- Values, ranges and tests ----

int CCutTechAnalysis::GetPriceAxis() const {
  CDrawTechKLine* pMain = GetMainFigure();
  return pMain ? pMain->GetPriceAxis() : 0;
}

// Copies the bar while the record is locked, so the caller holds no pointer into it afterwards. On
// FALSE, *pValues is left as it was.
BOOL CCutTechAnalysis::GetValuesAtBar(int nBar, TechBarValues* pValues) const {
  FigureDataRecord* pMain = GetRecord(0);
  if (!pValues || !pMain || nBar < 0 || nBar >= pMain->GetCount()) return FALSE;
  const KLineRecord* pBars = pMain->LockKLines();
  if (!pBars) return FALSE;
  pValues->bar = pBars[nBar];
  pMain->UnlockKLines();
  pValues->stock = m_pStock;
  pValues->period = m_nPeriod;
  return TRUE;
}

// The range stays at -50 to 50 when the main figure shows percentages or has no usable bars in
// view. With normal coordinates it becomes the lowest low and highest high of the visible bars, in
// the records' whole-number price units.
void CCutTechAnalysis::UpdatePercentRange() {
  m_dPercentMax = 50.0;
  m_dPercentMin = -50.0;
  CDrawTechKLine* pMain = GetMainFigure();
  FigureDataRecord* pRecord = GetRecord(0);
  if (!pMain || !pRecord || !(PainterOf(pMain)->GetFlags() & PAINTER_NORMAL_COORDINATES)) return;
  // The shown range can begin before the first bar; reading starts at 0 then, as the records have
  // no negative index.
  const int nFirst = pMain->GetDataFirst() < 0 ? 0 : pMain->GetDataFirst();
  const int nEnd = GetVisibleLimit(pRecord->GetCount(), nFirst, pMain->GetDataCount());
  if (nEnd <= nFirst) return;
  const KLineRecord* pBars = pRecord->LockKLines();
  if (!pBars) return;
  // The highest high and the lowest low; each scan's other extreme is not used.
  int nHighIndex = -1, nLowIndex = -1, nUnusedIndex = -1;
  INT32 nHigh = 0, nLow = 0, nUnusedLow = 0, nUnusedHigh = 0;
  pMain->GetRangeExtremes(KFIELD_HIGH, pBars, nFirst, nEnd, &nHighIndex, &nUnusedIndex, &nHigh, &nUnusedLow);
  nUnusedIndex = -1;
  pMain->GetRangeExtremes(KFIELD_LOW, pBars, nFirst, nEnd, &nUnusedIndex, &nLowIndex, &nUnusedHigh, &nLow);
  pRecord->UnlockKLines();
  // Bars without prices leave the range as it was.
  if (nHighIndex < 0 || nLowIndex < 0) return;
  m_dPercentMax = nHigh;
  m_dPercentMin = nLow;
}

// TRUE for periods 6 to 9 only, and there only when both the option bits and one of the two
// ex-rights view flags are set.
BOOL CCutTechAnalysis::IsAdjustedDayPeriod() const {
  if (m_nPeriod < 6 || m_nPeriod > 9) return FALSE;
  const CPublicData* pData = GetPublicData();
  return pData->TestOptionBits(0xC0000) && (pData->GetExRightsViewFlags() & (0x20000 | 0x40000)) != 0;
}

BOOL CCutTechAnalysis::IsFundLikeMain() const {
  if (!m_pStock) return FALSE;
  const WORD wType = m_pStock->m_Key.m_wMarketType;
  const int nSub = GetSubTypeIndex(wType);
  return GetMarketGroup(wType) == MARKET_SHSZ && (nSub == SUBTYPE_BONDS || nSub == SUBTYPE_FUNDS || nSub == 8);
}

int CCutTechAnalysis::ForwardCommand(LPARAM lArg) {
  if (!m_pSelected || !m_pSelected->IsVisible()) return 0;
  return m_pSelected->OnForwardedCommand(lArg);
}

// The value is the bar's index plus one, which leaves 0 free to mean no cursor: 1 puts the cursor
// on bar 0, and 0 sets it to -1 and redraws the page. A bar value is just stored here.
void CCutTechAnalysis::SetPendingValue(LPARAM lValue) {
  CCutBase::SetPendingValue(lValue);
  if (lValue != 0) {
    m_nCursor = (int)lValue - 1;
    return;
  }
  m_nCursor = -1;
  Refresh();
  RedrawOn(m_pView);
}

namespace {
// "%s 智能提示"
constexpr const char* kFormulaTipTitle = "%s \xD6\xC7\xC4\xDC\xCC\xE1\xCA\xBE";
}  // namespace

// Sets the pointer shape over an active line, moves the cursor with the pointer, then chooses
// between a mark's hint and the tip of the pane's formula. The figure under the pointer gets the
// move last, and its answer is returned.
int CCutTechAnalysis::OnMouseMove(UINT nFlags, int x, int y, LPARAM lExtra) {
  const CPoint point(x, y);
  // Over the active study the cursor tells what a press would do.
  if (CDrawTechKLine* pMain = GetMainFigure(); pMain && m_pView && pMain->GetActiveStudy() && !(nFlags & MK_LBUTTON)) {
    if (pMain->OnStudyMouse(x, y, m_pView, 0, nFlags) == STUDY_HANDLE) {
      if (HCURSOR hCursor = pMain->GetHandleCursor(STUDY_HANDLE)) ::SetCursor(hCursor);
    }
  }
  // The cursor follows the pointer over the panes.
  OnPointerMove(point, nFlags & (MK_LBUTTON | MK_RBUTTON));
  CDrawTechKLine* pOver = nullptr;
  for (INT_PTR i = 0; i < m_FigureList.GetSize() && !pOver; ++i) {
    auto* pFigure = static_cast<CDrawTechKLine*>(m_FigureList[i]);
    CRect rc;
    pFigure->GetRect(&rc);
    if (pFigure->IsVisible() && rc.PtInRect(point)) pOver = pFigure;
  }
  CWnd* pOwner = m_pView ? m_pView->GetDataTipOwner() : nullptr;
  if (!pOwner && m_pView) pOwner = m_pView->GetWindow();
  // A mark's hint stands in for the formula's while the pointer is on the mark.
  if (ShowMarkHint(pOver, x, y, pOwner)) {
    // Forgetting the formula's name makes its tip appear again as soon as the pointer leaves the
    // mark, although the pane is still the same.
    m_strTipFormula.Empty();
    return pOver->OnMouseMove(nFlags, x, y, lExtra);
  }
  const auto* pFormula = pOver ? static_cast<const CExpression*>(pOver->GetExpression()) : nullptr;
  if (!pFormula || pFormula->GetName().IsEmpty()) {
    // The tip is closed only if a formula's tip was recorded, so moving over panes without a
    // formula does not send a close each time.
    if (!m_strTipFormula.IsEmpty()) ShowDataTip(0, 0, nullptr, nullptr, 0, pOwner, TRUE);
    m_strTipFormula.Empty();
  } else if (m_pView && pFormula->GetName() != m_strTipFormula) {
    // Kept to compare with the next move: the tip is placed when the pointer reaches another
    // formula, not with every movement inside the pane.
    m_strTipFormula = pFormula->GetName();
    CRect rcPoint(x, y, x + 1, y + 1);
    if (m_pView->LogicalRectToScreen(&rcPoint)) {
      CString strTitle;
      strTitle.Format(kFormulaTipTitle, m_strTipFormula.GetString());
      ShowDataTip(rcPoint.left, rcPoint.top, strTitle, pFormula->description, DATATIP_ANCHORED, pOwner, FALSE);
    }
  }
  return pOver ? pOver->OnMouseMove(nFlags, x, y, lExtra) : 0;
}

// Index of the first bar after nFrom whose date label differs, or -1 when there is none before
// nEnd or nFrom is out of range. nEnd is first held to the number of bars.
int CCutTechAnalysis::NextLabelChange(int nFrom, int nEnd) const {
  FigureDataRecord* pRecord = GetRecord(0);
  const KLineRecord* pBars = pRecord ? pRecord->LockKLines() : nullptr;
  if (!pBars) return -1;
  nEnd = std::min(nEnd, pRecord->GetCount());
  // Day-based dates change label with the month, packed minute times with the day.
  const BOOL bMinutes = m_nPeriod < 6 || m_nPeriod == 10;
  // The division drops the part of the date that the label ignores. Day-based 20240331 and
  // 20240401 give 202403 and 202404, a change of month; for minute times the last four digits go,
  // so bars of one day share a key.
  auto key = [&](DWORD d) { return bMinutes ? d / 10000 : d / 100; };
  int nFound = -1;
  if (nFrom >= 0 && nFrom < nEnd) {
    const DWORD k = key(pBars[nFrom].m_dwTime);
    for (int i = nFrom + 1; i < nEnd; ++i)
      if (key(pBars[i].m_dwTime) != k) {
        nFound = i;
        break;
      }
  }
  pRecord->UnlockKLines();
  return nFound;
}
