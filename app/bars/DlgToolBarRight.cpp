/*
 * Keeps one pane size per market group and hosts a single right-hand view whose tabs and panel
 * follow the shown security. The constructor loads the sizes from the program profile into
 * m_Extents, LayoutChildren stores the current size under the current group, and the destructor
 * writes the map back and frees it. OnMarketChanged swaps the size when the group changes;
 * OnPageChanged shows a new security in the view or updates the public option bit. m_wCurrentGroup
 * and m_sizeDefault belong together: both must be settled before the next layout.
 */
#include "app/bars/DlgToolBarRight.h"

#include <cstdlib>
#include <new>

#include "chartlib/data/DataProvider.h"
#include "chartlib/display/PublicData.h"
#include "core/securities/StockRecord.h"
#include "views/tabs/TabRight.h"
#include "views/pages/ViewRight.h"
#include "core/base/Paths.h"
#include "core/connections/CommDataManager.h"
#include "core/settings/IniSettings.h"
#include "core/settings/WriteReadStandardConfig.h"

IMPLEMENT_DYNAMIC(CDlgToolBarRight, CDlgToolBarBase)

namespace {
constexpr DWORD kOptionRightBar = 0x80;          // the right pane shows
// Only read here: OnPageChanged copies it into kOptionRightBar for the cases where the page change
// itself does not decide.
constexpr DWORD kOptionRightBarWanted = 0x20000000;

#pragma pack(push, 1)
// One stored size, 8 bytes without padding. The profile holds these raw bytes, so a change of
// fields or order would misread what earlier runs saved.
struct ExtentRecord {
  INT32 cx, cy;
};
#pragma pack(pop)
static_assert(sizeof(ExtentRecord) == 8);

void SetRightBarOption(BOOL bShown) {
  if (CPublicData* pData = GetPublicData()) {
    if (bShown)
      pData->SetOptionBits(kOptionRightBar, 0);
    else
      pData->ClearOptionBits(kOptionRightBar, 0);
  }
}
}  // namespace

BEGIN_MESSAGE_MAP(CDlgToolBarRight, CDlgToolBarBase)
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CDlgToolBarRight::CDlgToolBarRight() {
  m_sizeDefault = CSize(226, 200);
  // A page's first re-dock keeps this extent: the bar opens at its default width.
  m_sizePrev = m_sizeDefault;
  LoadMarketExtents();
}

CDlgToolBarRight::~CDlgToolBarRight() {
  // Saving comes first because the loop below frees the sizes it reads; RemoveAll then drops only
  // the dangling pointers.
  SaveMarketExtents();
  POSITION pos = m_Extents.GetStartPosition();
  while (pos) {
    WORD wGroup = 0;
    CSize* pExtent = nullptr;
    m_Extents.GetNextAssoc(pos, wGroup, pExtent);
    delete pExtent;
  }
  m_Extents.RemoveAll();
}

// The top four bits are the group, so 0x1105 and 0x1200 both give 0x1000. Type 0 stands for the
// shown security's type.
WORD CDlgToolBarRight::GroupOf(WORD wMarketType) const {
  const WORD wType = wMarketType ? wMarketType : m_wShownMarketType;
  return WORD(wType & 0xF000);
}

CSize CDlgToolBarRight::GetMarketExtent(WORD wMarketType) {
  if (!wMarketType && !m_wShownMarketType) return m_sizeDefault;
  const WORD wGroup = GroupOf(wMarketType);
  CSize* pExtent = nullptr;
  if (m_Extents.Lookup(wGroup, pExtent) && pExtent) return *pExtent;
  // A group met for the first time adopts the current size: coming from a group 300 wide, the pane
  // stays at 300 and OnMarketChanged has nothing to move.
  RememberMarketExtent(wGroup, m_sizeDefault);
  return m_sizeDefault;
}

// The map owns its CSize objects: a known group is overwritten in place, a new one gets an
// allocation that the destructor frees. Group 0 is not stored, which matches the loader's refusal
// of a key "0".
void CDlgToolBarRight::RememberMarketExtent(WORD wMarketType, CSize extent) {
  const WORD wGroup = GroupOf(wMarketType);
  if (!wGroup) return;
  CSize* pExtent = nullptr;
  if (m_Extents.Lookup(wGroup, pExtent) && pExtent) {
    *pExtent = extent;
    return;
  }
  pExtent = new (std::nothrow) CSize(extent);
  if (!pExtent) {
    WriteQuelboError("DlgToolBarBase", 1738, "\xb3\xf6\xb4\xed\xc1\xcb");  // 出错了
    return;
  }
  m_Extents.SetAt(wGroup, pExtent);
}

void CDlgToolBarRight::LoadMarketExtents() {
  const CString strFile = GetProgramProfileFile();
  CStringArray keys;
  ReadIniSectionKeys(kRightBarExtentSection, keys, strFile);
  for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
    char* pEnd = nullptr;
    const long nGroup = std::strtol(keys[i], &pEnd, 10);
    // The whole key must be a decimal number: "4096" gives group 0x1000, while "4096x" or an empty
    // key is skipped.
    if (pEnd == static_cast<LPCSTR>(keys[i]) || *pEnd || (nGroup & 0xFFFF) == 0 || nGroup > 0xFFFF) continue;
    ExtentRecord record{};
    // Two letters a byte: a shorter value is not a whole record.
    if (ReadIniBinary(kRightBarExtentSection, keys[i], &record, sizeof record, strFile) < 2 * int(sizeof record)) continue;
    if (record.cx < 0 || record.cy < 0) continue;
    RememberMarketExtent(WORD(nGroup), CSize(record.cx, record.cy));
  }
}

void CDlgToolBarRight::SaveMarketExtents() {
  const CString strFile = GetProgramProfileFile();
  POSITION pos = m_Extents.GetStartPosition();
  while (pos) {
    WORD wGroup = 0;
    CSize* pExtent = nullptr;
    m_Extents.GetNextAssoc(pos, wGroup, pExtent);
    if (!pExtent) continue;
    const ExtentRecord record{pExtent->cx, pExtent->cy};
    CString strKey;
    strKey.Format("%u", unsigned(wGroup));
    WriteIniBinary(kRightBarExtentSection, strKey, &record, sizeof record, strFile);
  }
}

int CDlgToolBarRight::ShowBar(int nHow) {
  const int nResult = CDlgToolBarBase::ShowBar(nHow);
  // The option says that the pane shows: set while it is open.
  SetRightBarOption(IsOpened());
  return nResult;
}

void CDlgToolBarRight::OnMarketChanged(WORD wMarketType) {
  const WORD wGroup = GroupOf(wMarketType);
  if (wGroup == m_wCurrentGroup) return;
  m_wCurrentGroup = wGroup;
  const CSize extent = GetMarketExtent(wMarketType);
  if (extent == m_sizeDefault) return;
  // LayoutChildren files m_sizeDefault under m_wCurrentGroup, which is already the new group. The
  // size must therefore be switched before that call, or the old group's width would overwrite the
  // one just looked up.
  m_sizePrev = m_sizeDefault;
  m_sizeDefault = extent;
  LayoutChildren();
  RelayoutFrame();
}

void CDlgToolBarRight::LayoutChildren() {
  // An extent of 1 or less counts as closed, so the option bit is cleared here as well as in
  // ShowBar.
  if (GetExtent() <= 1) SetRightBarOption(FALSE);
  if (m_wCurrentGroup) RememberMarketExtent(m_wCurrentGroup, m_sizeDefault);
  if (m_pRightView && ::IsWindow(m_pRightView->GetSafeHwnd())) {
    CRect rc;
    GetEdgeRect(rc, 4, 2);
    m_pRightView->MoveWindow(&rc);
  }
}

void CDlgToolBarRight::DestroyChildren() {
  if (m_pRightView && ::IsWindow(m_pRightView->GetSafeHwnd())) m_pRightView->DestroyWindow();  // the view deletes itself
  m_pRightView = nullptr;
}

// Returns the existing view as long as its window lives, so the setup below runs once per view.
// Null means that the bar has no window yet or that the view's window could not be created.
CViewRight* CDlgToolBarRight::CreateRightView() {
  if (m_pRightView && ::IsWindow(m_pRightView->GetSafeHwnd())) return m_pRightView;
  if (!::IsWindow(m_hWnd)) return nullptr;
  auto* pView = new CViewRight;
  CRect rc;
  GetEdgeRect(rc, 4, 2);
  if (!pView->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rc, this, AFX_IDW_PANE_FIRST, nullptr)) {
    WriteQuelboError("DlgToolBarRight", __LINE__, "\xD3\xD2\xB1\xDF\xD0\xA1\xCD\xBC\xB4\xB4\xBD\xA8\xCA\xA7\xB0\xDC");  // 右边小图创建失败
    return nullptr;  // a view whose window failed is deleted by its window's end
  }
  m_pRightView = pView;
  pView->SetDataProvider(GetDataProvider(nullptr));
  pView->OnInitialUpdate();
  pView->ShowItemList(0);
  if (CTabRight* pBar = pView->GetTabRight()) pBar->CreateStandardPanes(pView);
  return pView;
}

BOOL HasRightBarPageKind(int nPageKind) {
  return nPageKind == 3 || nPageKind == 4 || nPageKind == 15 || nPageKind == 6 || nPageKind == 7 || nPageKind == 9;
}

namespace {
// A page type of the kind, from which the bar's view takes its panel's mode.
int PageTypeOfKind(int nPageKind) {
  switch (nPageKind) {
    case 4: return 105;
    case 15: return 114;
    case 6: return 17;
    case 7: return 21;
    case 9: return 18;
    // Kind 3 ends up here; ShowStockPage has already turned away the kinds that have no bar.
    default: return 96;
  }
}
}  // namespace

void CDlgToolBarRight::ShowStockPage(int nPageKind, const StockRecord* pStock) {
  if (!HasRightBarPageKind(nPageKind)) return;
  CViewRight* pView = CreateRightView();
  if (!pView) return;
  const WORD wMarket = pStock ? pStock->m_Key.m_wMarketType : WORD(0x1000);
  if (CTabRight* pBar = pView->GetTabRight()) pBar->SetPageKind(IsStockGroupIndexType(wMarket), nPageKind, wMarket);
  // Without a security the tabs are set for market 0x1000, but the panel and m_wShownMarketType
  // keep what they had.
  if (pStock) {
    m_wShownMarketType = wMarket;
    PageParams pp{};
    pp.type = PageTypeOfKind(nPageKind);
    pp.stock = pStock->m_Key;
    pp.selector = pView->GetCurrentCommand();
    pView->CreateCutPage(&pp, 1, 1, 0, 0);
  }
  LayoutChildren();
}

void CDlgToolBarRight::OnPageChanged(int nMode, int nPageKind, const void* pKey) {
  // In this mode pKey must be a StockRecord or null, because it is cast unchecked. The base class
  // is not told of the change.
  if (nMode == 2) {
    // The security changed: the pane's page follows it.
    ShowStockPage(nPageKind, static_cast<const StockRecord*>(pKey));
    return;
  }
  CDlgToolBarBase::OnPageChanged(nMode, nPageKind, pKey);
  CPublicData* pData = GetPublicData();
  const BOOL bWanted = pData && pData->TestOptionBits(kOptionRightBarWanted);
  // With these kinds mode 0 follows the wanted bit and other modes set the option. Kind 8 follows
  // the wanted bit whatever the mode, and the remaining kinds leave the option as it was.
  if (HasRightBarPageKind(nPageKind))
    SetRightBarOption(nMode != 0 || bWanted);
  else if (nPageKind == 8)
    SetRightBarOption(bWanted);
}

BOOL CDlgToolBarRight::OnEraseBkgnd(CDC* pDC) {
  CRect rc;
  GetClientRect(&rc);
  CPublicData* pData = GetPublicData();
  pDC->FillSolidRect(&rc, pData ? pData->GetColorOf(4, 0) : 0);
  const COLORREF crLine = pData ? pData->GetColorOf(17, 0x000080) : 0x000080;
  // The line goes on the edge opposite the docked side, facing the rest of the frame: a bar docked
  // at the right gets it on its left edge.
  switch (m_nDockFlags & BARDOCK_SIDES) {
    case BARDOCK_TOP: pDC->FillSolidRect(rc.left, rc.bottom - 1, rc.Width(), 1, crLine); break;
    case BARDOCK_LEFT: pDC->FillSolidRect(rc.right - 1, rc.top, 1, rc.Height(), crLine); break;
    case BARDOCK_RIGHT: pDC->FillSolidRect(rc.left, rc.top, 1, rc.Height(), crLine); break;
    case BARDOCK_BOTTOM: pDC->FillSolidRect(rc.left, rc.top, rc.Width(), 1, crLine); break;
    default: break;
  }
  return TRUE;
}
