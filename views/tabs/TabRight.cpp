/*
 * Decides which tabs the bar under a stock page's right column carries, and makes the panel
 * windows that some of them show. Each tab stores its command id as item data, and that id is the
 * key for titles, duplicate checks and the panels registered in the owner view.
 * CreateStandardPanes or AddPanelTab must set the owner first, because creating and hiding panels
 * go through it. SetPageKind then rebuilds the row when the page kind or market group changes. It
 * only inserts tabs and leaves panel creation to the other two.
 */
#include "views/tabs/TabRight.h"

#include "chartlib/display/PublicData.h"
#include "core/base/Paths.h"
#include "reports/right/DefRightBase.h"
#include "views/pages/ViewRight.h"

IMPLEMENT_DYNCREATE(CTabRight, CQevCoolTab)

namespace {
struct RightTitle {
  UINT command;
  const char* shortTitle;
  const char* longTitle;
};

// GBK texts of the tab titles.
#define T_BAO "\xB1\xA8"
#define T_BI "\xB1\xCA"
#define T_JIA "\xBC\xDB"
#define T_SHI "\xCA\xC6"
#define T_ZHI "\xD6\xB8"
#define T_WANG "\xCD\xF8"
#define T_CHENG "\xB3\xC9"
#define T_PAN "\xC5\xCC"
#define T_MAI3 "\xC2\xF2"
#define T_MAI4 "\xC2\xF4"
#define T_GUAN "\xB9\xD8"
#define T_JING "\xBE\xB2"
#define T_VALUE "\xD6\xB5"
#define T_DUO "\xB6\xE0"
#define T_CAI "\xB2\xC6"
#define T_PEI "\xC5\xE4"
#define T_DAN "\xB5\xA5"
#define T_ZHUANG "\xD7\xAF"

// Searched from the top by command id. Several ids share one title, so a title cannot be mapped
// back to a command.
const RightTitle kTitles[] = {
    {40000, T_BAO, T_BAO "\xBC\xDB"},  // 报价
    {40012, T_BAO, T_BAO "\xBC\xDB"},
    {40021, T_BAO, T_BAO "\xBC\xDB"},
    {40026, T_BAO, T_BAO "\xBC\xDB"},
    {40027, T_BAO, T_BAO "\xBC\xDB"},
    {40001, T_BI, "\xB7\xD6" T_BI "\xC3\xF7\xCF\xB8"},  // 分笔明细
    {40010, T_BI, "\xB7\xD6" T_BI "\xC3\xF7\xCF\xB8"},
    {40025, T_BI, "\xB7\xD6" T_BI "\xC3\xF7\xCF\xB8"},
    {40002, T_JIA, "\xB7\xD6" T_JIA "\xB1\xED"},  // 分价表
    {40003, T_SHI, "\xD7\xDF" T_SHI},              // 走势
    {40004, T_ZHI, T_ZHI "\xCA\xFD"},              // 指数
    {40007, T_WANG, T_WANG},
    {40008, T_CHENG, T_CHENG "\xB1\xBE\xB7\xD6\xB2\xBC"},  // 成本分布
    {40013, T_PAN, "\xC2\xF2\xC2\xF4" T_PAN},                // 买卖盘
    {40031, T_PAN, "\xC2\xF2\xC2\xF4" T_PAN},
    {40014, T_MAI3, T_MAI3 "-\xBA\xC5"},  // 买-号
    {40015, T_MAI4, T_MAI4 "-\xBA\xC5"},  // 卖-号
    {40016, T_MAI3, T_MAI3 "-\xC3\xFB"},  // 买-名
    {40017, T_MAI4, T_MAI4 "-\xC3\xFB"},  // 卖-名
    {40018, T_GUAN, "\xCF\xE0" T_GUAN "\xD6\xA4\xC8\xAF"},  // 相关证券
    {40019, T_JING, T_JING "\xCC\xAC\xCA\xFD\xBE\xDD"},      // 静态数据
    {40022, T_JING, T_JING "\xCC\xAC\xCA\xFD\xBE\xDD"},
    {40020, T_VALUE, T_VALUE},
    {40023, T_VALUE, T_VALUE},
    {40024, T_VALUE, T_VALUE},
    {40034, T_VALUE, T_VALUE},
    {40028, T_DUO, T_DUO "\xBF\xD5\xCD\xB3\xBC\xC6\xB1\xED"},  // 多空统计表
    {40030, T_CAI, T_CAI "\xCE\xF1\xD6\xB8\xB1\xEA"},          // 财务指标
    {40032, T_PEI, T_PEI "\xB9\xC9"},                          // 配股
    {40033, T_DAN, "\xB4\xF3" T_DAN},                          // 大单
    {40039, "ETF", "ETF"},
    {40040, "\xB1\xEA\xCC\xE2", "\xB1\xEA\xCC\xE2"},  // 标题
    {40041, T_ZHUANG, T_ZHUANG},
};

// Without public data this answers FALSE, so the cost tab is then not suppressed.
BOOL IsStockDisplayFlagSet() {
  CPublicData* pData = GetPublicData();
  return pData && pData->TestDisplayFlags(0x200000);
}
}  // namespace

CString GetRightPanelItemTitle(UINT nCommand, BOOL bShort) {
  for (const RightTitle& t : kTitles)
    if (t.command == nCommand) return bShort ? t.shortTitle : t.longTitle;
  return CString();
}

BOOL IsRightPanelWebOnly() {
  // The file is read on each call, and a missing file or key gives the default 0, meaning the
  // normal tabs. Section and key are GBK bytes and must match the file's encoding.
  const CString strFile = GetPathOfType(PATH_SETTING) + "FilterMenu.cfg";
  return ::GetPrivateProfileInt("\xD1\xA1\xCF\xEE",  // 选项
                                "\xD3\xD2\xB1\xDF\xD0\xA1\xCD\xBC\xD6\xBB\xCF\xD4\xCA\xBEie\xD2\xB3\xC3\xE6",  // 右边小图只显示ie页面
                                0, strFile) != 0;
}

BOOL IsStockGroupIndexType(WORD wMarketType) {
  const int nSub = wMarketType & 0xF;
  // For example 0x1100 and 0x110E pass, 0x1000 fails on its empty exchange nibble and 0x1103 on
  // sub-type 3.
  return (wMarketType & 0xF000) == 0x1000 && (wMarketType & 0x0F00) != 0 && (nSub == 0 || nSub == 14);
}

CTabRight::CTabRight() : CQevCoolTab(0x80000) {
  m_dwValue |= COOLTAB_DARK;
  m_nMargin = 3;
}

CTabRight::~CTabRight() = default;

int CTabRight::InsertTab(LPCSTR lpszTitle, UINT nCommand, int nPosition) {
  // An existing tab keeps its place and text; the requested position is then ignored.
  if (FindTabById(nCommand) >= 0) return 1;
  return InsertItem(COOLTAB_TEXT | COOLTAB_PARAM, nPosition < 0 ? GetItemCount() : nPosition, lpszTitle, 0,
                    DWORD_PTR(nCommand), 0);
}

int CTabRight::FindTabById(UINT nCommand) const {
  for (int i = 0, n = GetItemCount(); i < n; ++i) {
    DWORD_PTR dwData = 0;
    if (GetItem(i, nullptr, &dwData) && dwData == nCommand) return i;
  }
  return -1;
}

void CTabRight::RemoveAllTabs() {
  if (!m_pOwner) return;
  // Panels are hidden before the tabs go, because the item data is the link from a tab to its
  // panel. After DeleteAllItems the ids would be lost and a visible panel would stay on screen.
  for (int i = 0, n = GetItemCount(); i < n; ++i) {
    CWnd* pPanel = m_pOwner->FindPanel(UINT(GetItemData(i)));
    if (pPanel && ::IsWindow(pPanel->GetSafeHwnd())) pPanel->ShowWindow(SW_HIDE);
  }
  DeleteAllItems();
}

CWnd* CTabRight::CreatePanel(UINT nCommand) {
  if (!m_pOwner || !::IsWindow(m_pOwner->GetSafeHwnd())) return nullptr;
  CDefRightBase* pPanel = NewRightPanelHost(int(nCommand));
  if (!pPanel) return nullptr;
  // Until registration the panel belongs to this method, so a failed Create must delete it here.
  // After RegisterPanel the view decides its fate, and on refusal pPanel must not be used again.
  if (!pPanel->Create(m_pOwner, nCommand)) {
    delete pPanel;
    return nullptr;
  }
  // The view keeps the first panel of a command; it destroys a second one.
  return m_pOwner->RegisterPanel(nCommand, pPanel) ? pPanel : m_pOwner->FindPanel(nCommand);
}

void CTabRight::CreateStandardPanes(CViewCutPage* pOwner, const UINT* pCommands, int nCount) {
  // A view of another type clears the stored owner here, whereas AddPanelTab keeps the previous
  // one in that case.
  m_pOwner = dynamic_cast<CViewRight*>(pOwner);
  if (!m_pOwner) return;
  if (pCommands) {
    for (int i = 0; i < nCount; ++i) InsertTab(pCommands[i], i);
    return;
  }
  InsertTab(RIGHTCMD_TICKS, 0);
  InsertTab(RIGHTCMD_PRICES, 1);
  InsertTab(RIGHTCMD_INDEX, 2);
  // The result is not checked: the tab is inserted even when its panel could not be made.
  CreatePanel(RIGHTCMD_CHART_VALUE);
  InsertTab(RIGHTCMD_CHART_VALUE, 3);
  CreatePanel(RIGHTCMD_PLACING);
  InsertTab(RIGHTCMD_PLACING, 4);
  int nNext = 5;
  const int nKind = m_pOwner->GetPageKind(nullptr);
  const BOOL bNoCost = nKind == 0 || nKind == 3 || nKind == 6 || nKind == 7 || nKind == 15;
  // The cost tab takes position 5 and moves the finance tab to 6; when it is left out, finance
  // gets 5.
  if (!bNoCost && !IsStockDisplayFlagSet()) InsertTab(RIGHTCMD_COST, nNext++);
  CreatePanel(RIGHTCMD_FINANCE);
  InsertTab(RIGHTCMD_FINANCE, nNext);
}

CWnd* CTabRight::AddPanelTab(CViewCutPage* pOwner, int nCommand, int nPosition) {
  const UINT nId = nCommand == -1 ? RIGHTCMD_QUOTE : UINT(nCommand);
  auto* pView = dynamic_cast<CViewRight*>(pOwner);
  if (!pView) return nullptr;
  m_pOwner = pView;
  CWnd* pPanel = nullptr;
  if (nId >= RIGHTCMD_FINANCE && nId <= RIGHTCMD_CHART_VALUE) pPanel = CreatePanel(nId);
  InsertTab(nId, nPosition);
  return pPanel;
}

int CTabRight::SetPageKind(BOOL bReduced, int nPageKind, WORD wMarketType) {
  const WORD wGroup = WORD(wMarketType & 0xF000);
  // Only bits 12-15 of the market type are compared, so going from 0x1100 to 0x1200 on the same
  // page kind keeps the row.
  if (nPageKind == m_nPageKind && wGroup == (m_wMarketType & 0xF000)) return 0;
  m_nPageKind = nPageKind;
  m_wMarketType = wMarketType;
  ++m_nRebuilds;
  RemoveAllTabs();
  // Checked only during a rebuild, so a changed setting shows at the next change of page kind or
  // group.
  if (IsRightPanelWebOnly()) {
    InsertTab(RIGHTCMD_WEB, 0);
    return 0;
  }
  if (bReduced) {
    // For kinds 3, 6, 7 and 9 the reduced row stays empty.
    if (nPageKind != 3 && nPageKind != 6 && nPageKind != 7 && nPageKind != 9) InsertTab(RIGHTCMD_TREND, 0);
    return 0;
  }
  int p = 0;
  if (nPageKind == 3 || nPageKind == 6 || nPageKind == 7 || nPageKind == 15) {
    InsertTab(wGroup == 0x4000 || wGroup == 0x5000 ? RIGHTCMD_TICKS_B : RIGHTCMD_TICKS, 0);
    // Group 0x8000 ends the row early here and in the other branch; these are the two paths that
    // return 1.
    if (wGroup == 0x8000) {
      m_nCurSel = 0;
      return 1;
    }
    InsertTab(RIGHTCMD_PRICES, 1);
    p = 2;
    if (wGroup == 0x1000) InsertTab(RIGHTCMD_INDEX, p++);
    m_nCurSel = 0;
  } else {
    if (wGroup == 0x8000) {
      InsertTab(RIGHTCMD_TICKS, 0);
      InsertTab(RIGHTCMD_TREND, 1);
      m_nCurSel = 0;
      return 1;
    }
    // Inserted first at the end: the later tabs go in front of it, so it stays the last.
    if (!IsStockDisplayFlagSet() && wGroup == 0x1000) InsertTab(RIGHTCMD_COST, -1);
    InsertTab(wGroup == 0x4000 ? RIGHTCMD_TICKS_B : RIGHTCMD_TICKS, 0);
    InsertTab(RIGHTCMD_PRICES, 1);
    InsertTab(RIGHTCMD_TREND, 2);
    // p is the next free position before any cost tab. For group 0x1000 the index tab takes 3 and
    // p becomes 4, so the switch fills 4 to 6 and the cost tab ends at 7.
    p = 3;
    if (wGroup == 0x1000) InsertTab(RIGHTCMD_INDEX, p++);
  }
  // Groups without a case, such as 0x4000, keep just the tabs inserted above.
  switch (wGroup) {
    case 0x2000:
      InsertTab(RIGHTCMD_BUY_NO, p);
      InsertTab(RIGHTCMD_SELL_NO, p + 1);
      InsertTab(RIGHTCMD_RELATED, p + 2);
      InsertTab((wMarketType & 0xF) == 3 ? RIGHTCMD_VALUE_B : RIGHTCMD_VALUE, p + 3);
      break;
    case 0x1000:
      InsertTab(RIGHTCMD_PLACING, p);
      InsertTab(RIGHTCMD_FINANCE, p + 1);
      InsertTab(RIGHTCMD_CHART_VALUE, p + 2);
      break;
    case 0x5000: InsertTab(RIGHTCMD_VALUE_C, p); break;
    default: break;
  }
  // The row can be built before the bar has a window, and Invalidate needs a valid handle.
  if (::IsWindow(m_hWnd)) Invalidate();
  return 0;
}

int CTabRight::ReserveBarHeight(CRect* pRect, CRect* pArea) {
  CRect ideal(0, 0, 0, 0);
  GetIdealRect(&ideal);
  if (pRect) *pRect = ideal;
  // Adds the negative height less one: with an ideal rectangle from 0 to 20, a bottom of 500
  // becomes 479.
  if (pArea) pArea->bottom += ideal.top - ideal.bottom - 1;
  return 0;
}

CString CTabRight::DescribeTabs() const {
  CString s;
  for (int i = 0, n = GetItemCount(); i < n; ++i) {
    // A fresh string for each tab, so a failed read adds an empty title rather than repeating the
    // previous one.
    CString strText;
    GetItem(i, &strText, nullptr);
    if (i) s += ' ';
    s += strText;
  }
  return s;
}
