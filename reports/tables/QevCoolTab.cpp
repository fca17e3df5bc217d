/*
 * Runs a bar of ordinary tabs between fixed tabs on the left and right tabs and command buttons on
 * the right, or hands the whole client area to an owner-drawn list. The item methods test
 * IsListBoxMode to choose between m_Tabs and the list rows. Painting lays down the rectangles that
 * the hit test later reads, so a click acts on what was last drawn. Mouse and button handlers
 * change the selection first and then tell the parent through Notify. Widths measured for
 * scrolling must match the widths used in painting, which is why both share the OneRow helpers.
 */
#include "reports/tables/QevCoolTab.h"

#include "reports/tables/CoolTabCommands.h"

#include <algorithm>

#include "chartlib/data/PageFrame.h"
#include "chartlib/views/PageView.h"
#include "chartlib/views/ShellCommands.h"
#include "core/base/DateHelpers.h"
#include "core/base/RegisteredMessages.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "reports/tables/ListBoxes.h"
#include "toolkit/menus/popup/TkTrackPopupMenu.h"

IMPLEMENT_DYNCREATE(CCoolTabButton, CTkButton)
IMPLEMENT_DYNAMIC(CQevCoolTab, CWnd)

BEGIN_MESSAGE_MAP(CQevCoolTab, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_WM_MOUSEMOVE()
  ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_RBUTTONDOWN()
  ON_WM_TIMER()
END_MESSAGE_MAP()

namespace {

constexpr COLORREF kDarkFace = RGB(0x48, 0x48, 0x48);
// The trailing values are the same colours as COLORREF numbers, which hold blue in the high byte
// and red in the low one.
constexpr COLORREF kBand = RGB(0x88, 0xA4, 0xBE);       // 0xBEA488
constexpr COLORREF kTabText = RGB(0xF7, 0xF3, 0xE9);    // 0xE9F3F7
constexpr COLORREF kFixedText = RGB(0xFF, 0xFF, 0x00);  // 0x00FFFF
constexpr COLORREF kHighlightText = RGB(0xFF, 0, 0);    // 0x0000FF
constexpr COLORREF kHighlightFace = RGB(0xD4, 0xD0, 0xC8);
constexpr COLORREF kSeparator = RGB(0x80, 0x80, 0x80);
constexpr int kIconTabWidth = 14;
constexpr int kRightMarker = 8;
const char kUnknown[] = "\xCE\xB4\xD6\xAA";  // 未知
const char kUnitText[] = "\xCE\xC4";        // 文

// The flag does two jobs: it is the bit that asks for the tab in AddMarketTabs, and it becomes the
// key of the tab made from it, so each flag must be unique across both tables.
struct MarketTab {
  DWORD flag;
  const char* text;
  int icon;
};
// Fixed tabs on the left.
constexpr MarketTab kFixedMarketTabs[] = {
    {0x1, "\xBB\xA6\xC9\xEE", -1},     // 沪深
    {0x2, "\xB8\xDB\xB9\xC9", -1},     // 港股
    {0x8, "\xC6\xDA\xBB\xF5", -1},     // 期货
    {0x10, "\xCD\xE2\xBB\xE3", -1},    // 外汇
    {0x20, "\xB0\xE5\xBF\xE9", -1},    // 板块
    {0x40, "\xD7\xD4\xB6\xA8", -1},    // 自定
    {0x80, "\xC5\xC5\xC3\xFB", -1},    // 排名
    {0x1000, "^", -1},
};
// Icon tabs on the right.
constexpr MarketTab kRightMarketTabs[] = {
    {0x4000, "\xB2\xD9", 43},    // 操
    {0x400000, "\xD4\xAD", 45},  // 原
    {0x200000, "\xB4\xF3", 102}, // 大
    {0x2000, "\xB9\xD8", 49},    // 关
};

// The bar creates a button for each entry, shown or not. With a unit of 12 pixels, an entry of 4
// units gets a window 48 wide and a layout width of 52. The table order is also the order of the
// shown buttons from the right edge inwards.
struct ButtonSpec {
  int id;
  DWORD style;    // the style bit that shows it; 0: hidden
  const char* caption;
  int units;      // width in units of "文"
};
// In the order of the bar's button slots.
constexpr ButtonSpec kButtons[] = {
    {1202, COOLTAB_SHOW_LIST_BUTTON, "\xA1\xF8", 1},  // ↑: the tab list
    {1201, 0, "\xA1\xFB", 1},                           // ←
    {1203, COOLTAB_SHOW_1203, "\xA1\xF5", 1},           // □
    {1204, COOLTAB_SHOW_PAGE, "\xD2\xB3\xC3\xE6", 4},   // 页面
    {1205, COOLTAB_SHOW_ORDER, "\xCF\xC2\xB5\xA5", 3},  // 下单
    {1206, COOLTAB_SHOW_MOBILE, "\xCA\xD6\xBB\xFA\xB3\xB4\xB9\xC9", 5},  // 手机炒股
    {1208, COOLTAB_SHOW_SETTINGS, "\xC9\xE8\xD6\xC3", 3},              // 设置
};

// Serves for the buttons, the linked bar and the embedded window alike: a null pointer and an
// object whose window is already gone both give FALSE.
BOOL IsLiveBar(const CWnd* pWnd) { return pWnd && ::IsWindow(pWnd->GetSafeHwnd()); }

}  // namespace

CQevCoolTab::CQevCoolTab() = default;

CQevCoolTab::CQevCoolTab(DWORD dwStyle) : m_dwValue(dwStyle | COOLTAB_CREATED) {}

CQevCoolTab::~CQevCoolTab() {
  // The window has to go while this is still a CQevCoolTab. Left to the base destructor,
  // WM_DESTROY would no longer reach OnDestroy here, and the buttons and list would not be
  // deleted.
  if (m_hWnd) DestroyWindow();
  for (auto& [key, pObject] : m_Attached) delete pObject;
}

// The window starts with an empty rectangle, so nothing shows until the parent sizes it. When the
// window cannot be created the object is deleted here and the caller gets null.
CQevCoolTab* CQevCoolTab::CreateTabBar(CWnd* pParent, DWORD dwStyle) {
  auto* pBar = new CQevCoolTab(dwStyle);
  if (!pBar->Create(pParent, 0x56000000, UINT(-1))) {
    delete pBar;
    return nullptr;
  }
  return pBar;
}

BOOL CQevCoolTab::Create(CWnd* pParent, DWORD dwWndStyle, UINT nID) {
  return CWnd::Create(nullptr, "", dwWndStyle, CRect(0, 0, 0, 0), pParent, nID);
}

BOOL CQevCoolTab::PreCreateWindow(CREATESTRUCT& cs) {
  // Clipping the children keeps the final BitBlt of OnPaint from drawing over the buttons. The
  // class registered below needs CS_DBLCLKS, since without it Windows sends no double-click
  // message, and it has no background brush because OnPaint fills the whole client area.
  cs.style |= WS_CLIPCHILDREN;
  if (!cs.lpszClass) cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW));
  return CWnd::PreCreateWindow(cs);
}

int CQevCoolTab::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
  // COOLTAB_LISTBOX may have been given before there was a window to hold the list, so the mode is
  // applied now. If the list cannot be created, m_pListBox stays null and the bar goes on working
  // with tabs.
  if (m_dwValue & COOLTAB_LISTBOX) SetListBoxMode(TRUE);
  // The unit must be measured before CreateButtons, which derives each button's width from it.
  m_sizeUnit = TextSize(kUnitText);
  CreateButtons();
  return 0;
}

// m_Buttons owns the buttons by slot, while m_RightButtons only refers to the shown ones for
// layout. A button whose style bit is missing still gets a hidden window, and GetButton finds it.
// A button whose window fails is deleted and enters neither list.
void CQevCoolTab::CreateButtons() {
  for (size_t i = 0; i < std::size(kButtons); ++i) {
    const ButtonSpec& spec = kButtons[i];
    auto* pButton = new CCoolTabButton;
    pButton->m_nId = spec.id;
    pButton->m_strCaption = spec.caption;
    // A style of 0 can match no bit, so button 1201 is created hidden whatever style the bar has.
    const BOOL bShown = spec.style && (m_dwValue & spec.style);
    if (!pButton->Create(spec.caption, WS_CHILD | BS_PUSHBUTTON | (bShown ? WS_VISIBLE : 0),
                         CRect(0, 0, m_sizeUnit.cx * spec.units, m_sizeUnit.cy), this, UINT(spec.id))) {
      delete pButton;
      continue;
    }
    pButton->SetFont(BarFont());
    pButton->m_rcLayout.SetRect(0, 0, m_sizeUnit.cx * spec.units + 4, m_sizeUnit.cy);
    if (spec.id == 1206 || spec.id == 1208) {
      // "caption,target,kind": the window keeps its fixed caption.
      CString value = AfxGetApp() ? AfxGetApp()->GetProfileString("TAB\xCC\xED\xBC\xD3\xB0\xB4\xC5\xA5",  // TAB添加按钮
                                                                  CString(std::to_string(spec.id).c_str()), "")
                                  : CString();
      CStringArray parts;
      int nStart = 0;
      // Tokenize skips empty fields and sets nStart to -1 at the end. "A,prog,1" gives three parts
      // and is taken over; "A,,1" gives two, and the button keeps its fixed caption and its
      // default target.
      for (CString part = value.Tokenize(",", nStart); nStart >= 0; part = value.Tokenize(",", nStart))
        parts.Add(part);
      if (parts.GetSize() >= 3) {
        pButton->m_strCaption = parts[0];
        pButton->m_strTarget = parts[1];
        pButton->m_nKind = atoi(parts[2]);
      }
    }
    m_Buttons[i] = pButton;
    if (bShown) m_RightButtons.push_back(pButton);
  }
}

CCoolTabButton* CQevCoolTab::GetButton(int nId) const {
  for (CCoolTabButton* pButton : m_Buttons)
    if (pButton && pButton->m_nId == nId) return pButton;
  return nullptr;
}

// Deletes the child objects while the bar's window still exists. Each pointer is cleared, so
// GetButton then gives null and IsListBoxMode FALSE for a late call. m_RightButtons is emptied
// too, as it refers to the same buttons.
void CQevCoolTab::OnDestroy() {
  for (CCoolTabButton*& pButton : m_Buttons) {
    if (pButton && ::IsWindow(pButton->GetSafeHwnd())) pButton->DestroyWindow();
    delete pButton;
    pButton = nullptr;
  }
  m_RightButtons.clear();
  if (m_pListBox) {
    if (::IsWindow(m_pListBox->GetSafeHwnd())) m_pListBox->DestroyWindow();
    delete m_pListBox;
    m_pListBox = nullptr;
  }
  CWnd::OnDestroy();
}

// ---- Items ----

int CQevCoolTab::GetItemCount() const {
  if (IsListBoxMode()) return m_pListBox->GetCount();
  return int(m_Tabs.size());
}

// The pointer leads into the vector and holds only until tabs are inserted or deleted. In list
// mode it is null, so SetItem and SetItemData, which rest on it, answer FALSE there.
CoolTabRecord* CQevCoolTab::GetTabRecord(int nIndex) {
  if (IsListBoxMode() || nIndex < 0 || nIndex >= int(m_Tabs.size())) return nullptr;
  return &m_Tabs[size_t(nIndex)];
}

CoolTabRecord* CQevCoolTab::GetFixedTab(int nIndex) {
  return nIndex >= 0 && nIndex < int(m_FixedTabs.size()) ? &m_FixedTabs[size_t(nIndex)] : nullptr;
}

CoolTabRecord* CQevCoolTab::GetRightTab(int nIndex) {
  return nIndex >= 0 && nIndex < int(m_RightTabs.size()) ? &m_RightTabs[size_t(nIndex)] : nullptr;
}

int CQevCoolTab::InsertItem(UINT nFlags, int nIndex, LPCSTR lpszText, int nKey) {
  return InsertItem(nFlags, nIndex, lpszText, nKey, 0, 0);
}

// One entry with three outcomes. In list mode a row is added and the flags, position and key are
// ignored. With COOLTAB_FIXED the tab goes to the end of the left group. Otherwise it is placed
// among the ordinary tabs, and its index is returned.
int CQevCoolTab::InsertItem(UINT nFlags, int nIndex, LPCSTR lpszText, int nKey, DWORD_PTR dwData, int nValue) {
  if (IsListBoxMode()) {
    m_pListBox->AddTextRecord(lpszText, dwData);
    return m_pListBox->GetCount() - 1;
  }
  CoolTabRecord tab;
  tab.flags = nFlags;
  tab.text = lpszText ? lpszText : "";
  tab.key = nKey;
  // Data is kept only with COOLTAB_PARAM. Without the flag the tab holds 0, and FindItemByData
  // cannot find it by the value passed here.
  tab.data = (nFlags & COOLTAB_PARAM) ? dwData : 0;
  // Only the low 16 bits survive: 70000 would be stored as 70000 - 65536 = 4464.
  tab.value = WORD(nValue);
  if (nFlags & COOLTAB_FIXED) {
    // A tab with the same key and text, in either side group, is not added again and the answer is
    // 0. The same key with another text does count as a new tab.
    auto same = [&](const CoolTabRecord& r) { return r.key == nKey && r.text == tab.text; };
    if (std::any_of(m_FixedTabs.begin(), m_FixedTabs.end(), same) ||
        std::any_of(m_RightTabs.begin(), m_RightTabs.end(), same))
      return 0;
    m_FixedTabs.push_back(tab);
    if (m_hWnd) Invalidate();
    return int(m_FixedTabs.size()) - 1;
  }
  // A position outside the row means the end, so -1 appends.
  if (nIndex < 0 || nIndex > int(m_Tabs.size())) nIndex = int(m_Tabs.size());
  m_Tabs.insert(m_Tabs.begin() + nIndex, tab);
  // Selection and hover keep naming the same tab: with tab 2 selected, an insertion at 1 moves the
  // selection to 3, while one at 3 leaves it at 2. A value of -1 is below any position and stays
  // -1.
  if (m_nCurSel >= nIndex) ++m_nCurSel;
  if (m_nHover >= nIndex) ++m_nHover;
  if (m_hWnd) Invalidate();
  return nIndex;
}

// No notice goes to the parent, even when the selected tab is the one removed. With tab 3
// selected, deleting tab 1 makes the selection 2, and deleting tab 3 makes it -1.
BOOL CQevCoolTab::DeleteItem(int nIndex) {
  if (IsListBoxMode() || nIndex < 0 || nIndex >= int(m_Tabs.size())) return FALSE;
  m_Tabs.erase(m_Tabs.begin() + nIndex);
  // The indexes must name the same tabs as before, or none: painting reads the tab they name.
  auto follow = [nIndex](int& n) {
    if (n == nIndex) n = -1;
    else if (n > nIndex) --n;
  };
  follow(m_nCurSel);
  follow(m_nHover);
  // The scroll position must stay on an existing tab, or 0 when none is left.
  if (m_nFirstVisible >= int(m_Tabs.size())) m_nFirstVisible = std::max(0, int(m_Tabs.size()) - 1);
  if (m_hWnd) Invalidate();
  return TRUE;
}

// Clears the ordinary tabs or the list rows only. Fixed tabs, right tabs and attached objects
// stay. The hidden-tab flags are dropped as well, or a right click before the next paint would
// still offer a menu of hidden tabs.
void CQevCoolTab::DeleteAllItems() {
  if (IsListBoxMode()) {
    m_pListBox->ClearRecords();
    return;
  }
  m_nCurSel = -1;
  m_nHover = -1;
  m_nFirstVisible = 0;
  m_dwValue &= ~(COOLTAB_HIDDEN_LEFT | COOLTAB_HIDDEN_RIGHT);
  m_Tabs.clear();
  if (m_hWnd) Invalidate();
}

// Works in both modes, and either output may be null. On FALSE the outputs are left untouched;
// GetItemData and GetItemText rely on this, presetting 0 and an empty string as their answer for a
// bad index.
BOOL CQevCoolTab::GetItem(int nIndex, CString* pText, DWORD_PTR* pData) const {
  if (IsListBoxMode()) {
    if (nIndex < 0 || nIndex >= m_pListBox->GetCount()) return FALSE;
    if (pData) *pData = m_pListBox->GetRecordValue(nIndex);
    if (pText) *pText = m_pListBox->GetRecordText(nIndex);
    return TRUE;
  }
  if (nIndex < 0 || nIndex >= int(m_Tabs.size())) return FALSE;
  if (pText) *pText = m_Tabs[size_t(nIndex)].text;
  if (pData) *pData = m_Tabs[size_t(nIndex)].data;
  return TRUE;
}

BOOL CQevCoolTab::SetItem(int nIndex, LPCSTR lpszText) {
  CoolTabRecord* pTab = GetTabRecord(nIndex);
  if (!pTab) return FALSE;
  // An empty text is replaced by the placeholder, so the tab still shows something to click.
  pTab->text = lpszText && *lpszText ? lpszText : kUnknown;
  if (m_hWnd) Invalidate();
  return TRUE;
}

BOOL CQevCoolTab::SetItemData(int nIndex, DWORD_PTR dwData) {
  CoolTabRecord* pTab = GetTabRecord(nIndex);
  if (!pTab) return FALSE;
  pTab->data = dwData;
  return TRUE;
}

DWORD_PTR CQevCoolTab::GetItemData(int nIndex) const {
  DWORD_PTR data = 0;
  GetItem(nIndex, nullptr, &data);
  return data;
}

CString CQevCoolTab::GetItemText(int nIndex) const {
  CString text;
  GetItem(nIndex, &text, nullptr);
  return text;
}

UINT CQevCoolTab::GetItemMask(int nIndex) const {
  return nIndex >= 0 && nIndex < int(m_Tabs.size()) ? m_Tabs[size_t(nIndex)].flags : 0;
}

// Goes through GetItemData, so it searches list rows as well as tabs. The first match wins. A
// search for 0 finds the first tab that was inserted without data.
int CQevCoolTab::FindItemByData(DWORD_PTR dwData) const {
  const int n = GetItemCount();
  for (int i = 0; i < n; ++i)
    if (GetItemData(i) == dwData) return i;
  return -1;
}

// Compares without regard to case and looks only at the tab records, not at the list rows; a null
// text is searched as an empty one.
int CQevCoolTab::FindItemByText(LPCSTR lpszText) const {
  for (size_t i = 0; i < m_Tabs.size(); ++i)
    if (m_Tabs[i].text.CompareNoCase(lpszText ? lpszText : "") == 0) return int(i);
  return -1;
}

BOOL CQevCoolTab::SetFixedTabText(int nKey, LPCSTR lpszText) {
  // The left group is searched before the right one, and only the first tab with the key is
  // changed.
  for (auto* pGroup : {&m_FixedTabs, &m_RightTabs})
    for (CoolTabRecord& tab : *pGroup)
      if (tab.key == nKey) {
        tab.text = lpszText ? lpszText : "";
        if (m_hWnd) Invalidate();
        return TRUE;
      }
  return FALSE;
}

int CQevCoolTab::GetCurSel() const { return IsListBoxMode() ? m_pListBox->GetCurSel() : m_nCurSel; }

// Answers the previous index, or -1 when the index is out of range or already selected and bForce
// is not set. Since -1 is also a previous index when nothing was selected, it does not by itself
// mean refusal. Passing -1 clears the selection. The parent gets no notice.
int CQevCoolTab::SetCurSel(int nIndex, BOOL bForce) {
  if (IsListBoxMode()) return m_pListBox->SetCurSel(nIndex);
  if (nIndex < -1 || nIndex >= int(m_Tabs.size())) return -1;
  if (nIndex == m_nCurSel && !bForce) return -1;
  const int nOld = m_nCurSel;
  m_nCurSel = nIndex;
  EnsureVisible(nIndex);
  return nOld;
}

// Can be called again with more flags: a key present in either group is skipped, so only new tabs
// are added. Flags 0x41, for example, add the tabs 0x1 and 0x40. The tabs keep the order of the
// tables within one call, and later calls append after them.
void CQevCoolTab::AddMarketTabs(DWORD dwFlags, CObject* pObject) {
  auto hasKey = [this](int nKey) {
    auto same = [nKey](const CoolTabRecord& r) { return r.key == nKey; };
    return std::any_of(m_FixedTabs.begin(), m_FixedTabs.end(), same) ||
           std::any_of(m_RightTabs.begin(), m_RightTabs.end(), same);
  };
  for (const MarketTab& m : kFixedMarketTabs) {
    if (!(dwFlags & m.flag) || hasKey(int(m.flag))) continue;
    CoolTabRecord tab;
    tab.flags = COOLTAB_FIXED | COOLTAB_TEXT;
    if (m.flag == 0x1 && (dwFlags & COOLTAB_EXTENDED)) tab.flags |= COOLTAB_EXTENDED;
    tab.text = m.text;
    tab.key = int(m.flag);
    m_FixedTabs.push_back(tab);
  }
  for (const MarketTab& m : kRightMarketTabs) {
    if (!(dwFlags & m.flag) || hasKey(int(m.flag))) continue;
    CoolTabRecord tab;
    tab.text = m.text;
    tab.key = int(m.flag);
    tab.icon = m.icon;
    m_RightTabs.push_back(tab);
  }
  if (pObject) {
    // The object is stored only under those of the two keys that are both asked for in this call
    // and present as tabs. Storing it passes its ownership to the bar.
    for (int nKey : {0x400000, 0x200000}) {
      if (!hasKey(nKey) || !(dwFlags & DWORD(nKey))) continue;
      auto it = m_Attached.find(nKey);
      if (it != m_Attached.end() && it->second != pObject) {
        // One object may stand under both keys: delete it once.
        CObject* pOld = it->second;
        // The entry is erased before the test, or it would count as a remaining user of itself.
        // When an object held under both keys is replaced, the first round finds it still under
        // the second key and keeps it; the second round deletes it.
        m_Attached.erase(it);
        if (std::none_of(m_Attached.begin(), m_Attached.end(), [pOld](auto& e) { return e.second == pOld; }))
          delete pOld;
      }
      m_Attached[nKey] = pObject;
    }
  }
  if (m_hWnd) Invalidate();
}

// Offers the items from nFirst up to but not including nEnd; a negative or too large nEnd means
// the end. Each command is the item's index plus 1, because 0 means that the menu was cancelled.
// Items 5 to 7 thus appear as 6 to 8, and choosing 7 selects item 6. The choice is selected here,
// but telling the parent and repainting are left to the caller.
int CQevCoolTab::TrackTabMenu(int nFirst, int nEnd) {
  const int nCount = GetItemCount();
  if (nEnd < 0 || nEnd > nCount) nEnd = nCount;
  nFirst = std::max(0, nFirst);
  CMenu menu;
  if (nFirst >= nEnd || !menu.CreatePopupMenu()) return 0;
  const int nCur = GetCurSel();
  for (int i = nFirst; i < nEnd; ++i) {
    CString item;
    item.Format("%i\xA1\xA2%s", i + 1, LPCSTR(GetItemText(i)));  // "%i、%s"
    menu.AppendMenu(MF_STRING | (i == nCur ? MF_CHECKED : 0), UINT(i + 1), item);
  }
  CPoint point;
  ::GetCursorPos(&point);
  const int nCommand = int(menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD | TPM_NONOTIFY, point.x, point.y, this));
  if (nCommand <= 0) return 0;
  if (IsListBoxMode()) {
    m_pListBox->SetCurSel(nCommand - 1);
  } else {
    m_nCurSel = nCommand - 1;
    EnsureVisible(m_nCurSel);
  }
  return nCommand;
}

// ---- Modes and looks ----

BOOL CQevCoolTab::SetListBoxMode(BOOL bOn) {
  if (bOn) m_dwValue |= COOLTAB_LISTBOX;
  else m_dwValue &= ~COOLTAB_LISTBOX;
  // An existing list is only shown or hidden, so its rows survive a switch to tabs and back. It is
  // resized on showing, because OnSize leaves it alone while the bar is in tab mode.
  if (m_pListBox) {
    m_pListBox->ShowWindow(bOn ? SW_SHOW : SW_HIDE);
    if (bOn) {
      CRect client;
      GetClientRect(&client);
      m_pListBox->MoveWindow(&client);
    }
    if (m_hWnd) Invalidate();
    return TRUE;
  }
  // Without a window the flag alone is recorded, and OnCreate calls this again to make the list.
  if (!bOn || !m_hWnd) return TRUE;
  m_pListBox = new CKPListBoxIndex;
  CRect client;
  GetClientRect(&client);
  if (!m_pListBox->Create(0x50310110, client, this, 1001)) {
    delete m_pListBox;
    m_pListBox = nullptr;
    return FALSE;
  }
  m_pListBox->SetFont(BarFont());
  return TRUE;
}

CListBox* CQevCoolTab::GetListBox() const { return m_pListBox; }

// Both conditions count: the flag can be set before the list exists or after its creation failed,
// and the list can exist while tabs are shown. The other methods may use m_pListBox without a test
// only after this answers TRUE.
BOOL CQevCoolTab::IsListBoxMode() const { return m_pListBox && (m_dwValue & COOLTAB_LISTBOX); }

// The font is borrowed, not copied. BarFont checks its handle on each use and falls back when the
// handle is gone, but the CFont object itself must outlive the bar's use of it.
void CQevCoolTab::SetStyleSource(CFont* pFont) { m_pStyleFont = pFont; }

void CQevCoolTab::RefreshFont() {
  if (!m_hWnd) return;
  SetFont(BarFont(), FALSE);
  m_sizeUnit = TextSize(kUnitText);
  if (IsWindowVisible()) {
    // Text widths have changed, so the old scroll position means nothing: the row starts again at
    // the first tab and scrolls only as far as the selected tab needs.
    m_nFirstVisible = 0;
    EnsureVisible(m_nCurSel);
  }
  Invalidate();
}

void CQevCoolTab::ShowCompanion(BOOL bShown, CWnd* pLayoutTarget) {
  // Set before the layout message goes out, since CalcTabSize adds the linked bar's height only
  // while this is on.
  m_bCompanionShown = bShown;
  if (IsLiveBar(m_pLinkedBar) && bool(m_pLinkedBar->IsWindowVisible()) != bool(bShown)) {
    m_pLinkedBar->ShowWindow(bShown ? SW_SHOW : SW_HIDE);
    m_pLinkedBar->EnableWindow(bShown);
  }
  if (IsLiveBar(pLayoutTarget)) {
    CRect rect;
    pLayoutTarget->GetClientRect(&rect);
    // The target gets its own present size once more, which makes it lay out its children again
    // although its size has not changed.
    pLayoutTarget->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(rect.Width(), rect.Height()));
  }
}

// Tries the style font, then the parent's font, then the system's default GUI font. Measuring and
// painting both take the font from here, which keeps their widths equal.
CFont* CQevCoolTab::BarFont() {
  if (m_pStyleFont && m_pStyleFont->GetSafeHandle()) return m_pStyleFont;
  CWnd* pParent = m_hWnd ? GetParent() : nullptr;
  CFont* pFont = pParent ? pParent->GetFont() : nullptr;
  return pFont ? pFont : CFont::FromHandle(HFONT(::GetStockObject(DEFAULT_GUI_FONT)));
}

CSize CQevCoolTab::TextSize(LPCSTR lpszText) {
  // Before the window exists there is no DC to measure with, so 6 pixels for each byte and a
  // height of 12 stand in: "A" gives 6 by 12, a two-byte character 12 by 12.
  if (!m_hWnd) return CSize(6 * int(strlen(lpszText)), 12);
  CClientDC dc(this);
  CFont* pOld = dc.SelectObject(BarFont());
  const CSize size = dc.GetTextExtent(lpszText);
  dc.SelectObject(pOld);
  return size;
}

// ---- Size and layout ----

CSize CQevCoolTab::CalcTabSize() {
  // Measures the height the bar wants and, on the way, sets m_nRows. With a letter height of 12
  // the base is 16. In the two-row style, more than 12 tabs (9 on a small screen) give 16 / 2 + 16
  // * 2 = 40, and fewer give 16 + 16 / 4 = 20. Without that style it stays 16. A shown companion
  // bar adds its own height. In list mode the answer is -1 by -1 and m_nRows is left alone.
  if (IsListBoxMode()) return CSize(-1, -1);
  const CSize a = TextSize("A");
  int nHeight = a.cy + 4;
  if (m_dwValue & COOLTAB_TWO_ROWS) {
    const int nLimit = IsSmallScreen() ? 9 : 12;
    if (int(m_Tabs.size()) > nLimit) {
      m_nRows = 2;
      nHeight = nHeight / 2 + nHeight * 2;
    } else {
      m_nRows = 1;
      nHeight += nHeight / 4;
    }
  } else {
    m_nRows = 1;
  }
  if (m_bCompanionShown)
    if (auto* pCompanion = DYNAMIC_DOWNCAST(CQevCoolTab, m_pLinkedBar)) nHeight += pCompanion->CalcTabSize().cy;
  return CSize(a.cx + 1, nHeight);
}

BOOL CQevCoolTab::GetIdealRect(CRect* pRect) {
  if (!pRect) return FALSE;
  pRect->SetRectEmpty();
  if (m_Tabs.empty() && m_FixedTabs.empty() && m_RightTabs.empty()) return FALSE;
  CRect client(0, 0, 0, 0);
  if (m_hWnd) GetClientRect(&client);
  const int nHeight = CalcTabSize().cy;
  // A fifth is added to the tab height: 40 becomes 48, and 16 becomes 16 + 3 = 19. A bar with no
  // tabs of any group has already answered FALSE with an empty rectangle.
  pRect->SetRect(0, 0, client.Width(), nHeight + nHeight / 5);
  return TRUE;
}

int CQevCoolTab::RightAreaWidth() {
  // Rests on m_nButtonStrip as LayoutButtons last measured it. The 12 pixels added to each right
  // tab must match the width OnPaint gives it.
  int nWidth = m_nButtonStrip + 4;
  for (const CoolTabRecord& tab : m_RightTabs) nWidth += TextSize(tab.text).cx + 12;
  return nWidth;
}

void CQevCoolTab::LayoutButtons() {
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  const BOOL bFramed = (m_dwValue & COOLTAB_FRAMED) != 0;
  const int nTop = client.top + (bFramed ? 2 : 1);
  const int nBottom = client.bottom - (bFramed ? 3 : 1);
  // Buttons are placed from the right edge inwards. In a client 500 wide, layout widths 16 and 52
  // put the first button at 484 and the second at 432, and the strip becomes 68. A button without
  // a window takes no room.
  int x = client.right;
  m_nButtonStrip = 0;
  for (CCoolTabButton* pButton : m_RightButtons) {
    if (!IsLiveBar(pButton)) continue;
    const int nWidth = pButton->m_rcLayout.Width();
    x -= nWidth;
    pButton->MoveWindow(x, nTop, nWidth, std::max(0, nBottom - nTop));
    m_nButtonStrip += nWidth;
  }
}

// Scrolls so that the given tab gets drawn, by walking back from it and adding up widths until the
// room is used. An index that names no tab, or a bar without a window, leads only to the button
// layout. A tab left of the first visible one simply becomes the first.
void CQevCoolTab::EnsureVisible(int nIndex) {
  if (nIndex < 0 || nIndex >= int(m_Tabs.size()) || !m_hWnd) {
    LayoutButtons();
    return;
  }
  CRect client;
  GetClientRect(&client);
  if (nIndex < m_nFirstVisible) {
    m_nFirstVisible = nIndex;
  } else if (IsTwoRowMode()) {
    const int nAreaRight = client.right - RightAreaWidth() - 1;
    int nMinX = client.left + 12 + 16;
    for (const CoolTabRecord& tab : m_FixedTabs) nMinX += TextSize(tab.text).cx + 12;
    // The rows are split as in OnPaint, the first row taking the extra tab: 13 tabs make rows of 7
    // and 6. The walk back stops at the start of the tab's own row.
    const int nPerRow = (int(m_Tabs.size()) + 1) / 2;
    const int nFirstOfRow = nIndex >= nPerRow ? nPerRow : 0;
    int x = nAreaRight;
    for (int i = nIndex; i >= nFirstOfRow; --i) {
      x -= TextSize(m_Tabs[size_t(i)].text).cx + 12;
      if (x <= nMinX) {
        m_nFirstVisible = std::clamp(i + 1, 0, int(m_Tabs.size()) - 1);
        break;
      }
    }
  } else {
    // Measured as the row is drawn: the tabs scroll only when the chosen one would not be
    // drawn, never while there is room for it (a scroll then hides the first tabs for nothing).
    const int nAreaRight = client.right - RightAreaWidth();
    const int nLeft = OneRowTabsLeft(client);
    const int nSlot = OneRowSlot(client);
    int x = nAreaRight;
    // With tabs from 50 to 300, each 60 wide, and tab 6 chosen, x runs 240, 180, 120, 60, 0. It
    // passes 50 at tab 2, so tab 3 becomes the first visible one, and tabs 3 to 6 take 240 of the
    // 250 pixels.
    for (int i = nIndex; i >= 0; --i) {
      x -= OneRowTabWidth(m_Tabs[size_t(i)], nSlot);
      if (x < nLeft) {
        m_nFirstVisible = std::clamp(i + 1, 0, int(m_Tabs.size()) - 1);
        break;
      }
    }
  }
  LayoutButtons();
}

// The x where the first drawn ordinary tab begins in one-row mode. EnsureVisible and OnPaint both
// use it, so a change here moves scrolling and drawing together. The 12 pixels for each fixed tab
// must stay equal to the width OnPaint gives those tabs.
int CQevCoolTab::OneRowTabsLeft(const CRect& client) {
  int x = client.left;
  for (const CoolTabRecord& tab : m_FixedTabs) x += TextSize(tab.text).cx + 12;
  if (m_FixedTabs.empty()) x += 5;
  if (!(m_dwValue & COOLTAB_FIXED_WIDTH)) x += 2 * m_nMargin;
  return x;
}

int CQevCoolTab::OneRowSlot(const CRect& client) {
  // The room is shared equally: 250 pixels for 5 tabs give 50 each. With no tabs the divisor is 1
  // instead of 0. The result can be 0 or negative in a narrow bar, and OnPaint then draws no
  // ordinary tabs.
  return (client.right - RightAreaWidth() - OneRowTabsLeft(client)) / std::max(int(m_Tabs.size()), 1);
}

// An icon tab has a fixed width in either style. Otherwise the tab takes its equal slot with
// COOLTAB_FIXED_WIDTH, or its text plus 8: a text of 40 pixels gives 48.
int CQevCoolTab::OneRowTabWidth(const CoolTabRecord& tab, int nSlot) {
  if (tab.icon >= 0) return kIconTabWidth;
  return (m_dwValue & COOLTAB_FIXED_WIDTH) ? nSlot : int(TextSize(tab.text).cx) + 8;
}

void CQevCoolTab::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  if (IsListBoxMode()) {
    m_pListBox->MoveWindow(0, 0, cx, cy);
    return;
  }
  // Scrolling starts over on each new size, so a wider bar shows its first tabs again if the
  // selected one fits without a scroll.
  m_nFirstVisible = 0;
  EnsureVisible(m_nCurSel);
  LayoutButtons();
  // The embedded window starts at x 400 and ends 3 pixels before the right area. With cx 1000 and
  // a right area of 100 it is 1000 - 100 - 3 - 400 = 497 wide; a narrow bar gives 0, not a
  // negative width.
  if (IsLiveBar(m_pEmbedded)) m_pEmbedded->MoveWindow(400, 3, std::max(0, cx - RightAreaWidth() - 3 - 400), std::max(0, cy - 5));
}

// ---- Hit tests ----

int CQevCoolTab::HitTest(CPoint point, int* pGroup) {
  // Answers an index within a group and sets pGroup to 1 for the left tabs, 2 for the right tabs
  // and 0 for the ordinary ones or no hit. The index means nothing without the group. The
  // rectangles come from the last OnPaint, and ordinary tabs that were not drawn have empty ones,
  // which contain no point.
  CRect client;
  GetClientRect(&client);
  for (size_t i = 0; i < m_FixedTabs.size(); ++i)
    if (m_FixedTabs[i].rect.PtInRect(point)) {
      if (pGroup) *pGroup = 1;
      return int(i);
    }
  for (size_t i = 0; i < m_RightTabs.size(); ++i)
    if (m_RightTabs[i].rect.PtInRect(point)) {
      if (pGroup) *pGroup = 2;
      return int(i);
    }
  if (pGroup) *pGroup = 0;
  for (int i = std::max(0, m_nFirstVisible); i < int(m_Tabs.size()); ++i) {
    if (m_nVisibleLimit >= 0 && i >= m_nVisibleLimit) break;
    const CRect& rect = m_Tabs[size_t(i)].rect;
    if (!IsTwoRowMode() && rect.left > client.right) break;
    if (rect.PtInRect(point)) return i;
  }
  return -1;
}

// ---- Painting ----

BOOL CQevCoolTab::OnEraseBkgnd(CDC*) { return TRUE; }

void CQevCoolTab::DrawTab(CDC& dc, CoolTabRecord& tab, BOOL bHighlight, COLORREF crText) {
  CRect rect = tab.rect;
  // A highlighted tab ignores crText and takes the highlight colour. The frame of a framed bar
  // reaches one pixel above and below the tab. In two-row mode the face is not filled, so the text
  // goes over what was drawn before.
  if (bHighlight) {
    const BOOL bFramed = (m_dwValue & COOLTAB_FRAMED) != 0;
    if (!IsTwoRowMode()) dc.FillSolidRect(&rect, kHighlightFace);
    CRect frame = rect;
    if (bFramed) frame.InflateRect(0, 1);
    CBrush brush(bFramed ? RGB(255, 255, 255) : RGB(0, 0, 0));
    dc.FrameRect(&frame, &brush);
    if (bFramed && !IsTwoRowMode()) dc.FillSolidRect(rect.right - 1, rect.top, 1, rect.Height(), RGB(0, 0, 0));
    crText = kHighlightText;
  } else {
    dc.FillSolidRect(rect.right - 1, rect.top + 2, 1, std::max(0, rect.Height() - 4), kSeparator);
  }
  dc.SetTextColor(crText);
  dc.DrawText(tab.text, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void CQevCoolTab::OnPaint() {
  // Constructed before the list-mode return because it validates the update region; without it
  // Windows would keep sending WM_PAINT.
  CPaintDC paint(this);
  if (IsListBoxMode()) return;
  CRect client;
  GetClientRect(&client);
  CDC dc;
  CBitmap bitmap;
  dc.CreateCompatibleDC(&paint);
  // The bitmap is kept at least 1 by 1, since the bar is created with an empty rectangle.
  bitmap.CreateCompatibleBitmap(&paint, std::max(1, client.Width()), std::max(1, client.Height()));
  CBitmap* pOldBitmap = dc.SelectObject(&bitmap);
  CFont* pOldFont = dc.SelectObject(BarFont());
  dc.SetBkMode(TRANSPARENT);

  const COLORREF crFace = (m_dwValue & COOLTAB_DARK) ? kDarkFace : RGB(255, 255, 255);
  const BOOL bTwoRows = IsTwoRowMode();
  CRect area = client;
  CBrush black(RGB(0, 0, 0));
  if (bTwoRows) {
    dc.FillSolidRect(&client, kBand);
    CRect inner = client;
    inner.DeflateRect(2, 2);
    dc.FillSolidRect(&inner, crFace);
    dc.FrameRect(&inner, &black);
    area.DeflateRect(0, 2);
  } else if (m_dwValue & COOLTAB_FRAMED) {
    // Drawn past the right edge so that the frame shows no right side.
    CRect wide = client;
    wide.right += 48;
    dc.FillSolidRect(&wide, crFace);
    CRect band(wide.left, wide.bottom - 2, wide.right, wide.bottom);
    dc.FillSolidRect(&band, kBand);
    dc.Draw3dRect(&wide, ::GetSysColor(COLOR_GRAYTEXT), RGB(255, 255, 255));
    area.DeflateRect(0, 2);
  } else {
    dc.FillSolidRect(&client, crFace);
    dc.FillSolidRect(client.left, client.top, client.Width(), 2, kBand);
    dc.FillSolidRect(client.left, client.top + 2, client.Width(), 1, RGB(0, 0, 0));
    area.top += 2;
  }

  // Fixed tabs.
  int x = client.left;
  const int nTabHeight = area.Height() / (bTwoRows ? 2 : 1);
  for (size_t i = 0; i < m_FixedTabs.size(); ++i) {
    CoolTabRecord& tab = m_FixedTabs[i];
    const int nWidth = TextSize(tab.text).cx + 12;
    tab.rect.SetRect(x, area.top, x + nWidth, area.top + nTabHeight);
    DrawTab(dc, tab, FALSE, kFixedText);
    if (i == 0 && !m_strSecurityCode.IsEmpty()) {
      CRect code(tab.rect.left, nTabHeight + 3, tab.rect.right, 2 * nTabHeight + 3);
      dc.SetTextColor(kTabText);
      dc.DrawText(m_strSecurityCode, &code, DT_CENTER | DT_SINGLELINE);
    }
    x += nWidth;
  }
  if (m_FixedTabs.empty()) x += 5;

  // Tabs.
  const int nRightArea = RightAreaWidth();
  const int nAreaRight = client.right - nRightArea;
  const int nCount = int(m_Tabs.size());
  // Emptied first, so that a tab scrolled out or cut off in this pass cannot be hit at its old
  // place.
  for (CoolTabRecord& tab : m_Tabs) tab.rect.SetRectEmpty();
  if (bTwoRows) {
    x += 2;
    // 13 tabs make 7 in the first row and 6 in the second; 700 pixels of room then give slots of
    // 100. A tab takes its text width, plus 6 for texts of up to 8 characters, but never more than
    // its slot, so a long text cannot push the row into the right area.
    const int nPerRow = std::max(1, (nCount + 1) / 2);
    const int nSlot = std::max(1, (nAreaRight - x) / nPerRow);
    const int nRowHeight = area.Height() / 2;
    int rx[2] = {x, x};
    for (int i = 0; i < nCount; ++i) {
      const int row = i >= nPerRow ? 1 : 0;
      CoolTabRecord& tab = m_Tabs[size_t(i)];
      int nWidth = TextSize(tab.text).cx + (tab.text.GetLength() <= 8 ? 6 : 0);
      nWidth = std::min(nWidth, nSlot);
      tab.rect.SetRect(rx[row], area.top + row * nRowHeight, rx[row] + nWidth, area.top + (row + 1) * nRowHeight);
      rx[row] += nWidth;
      DrawTab(dc, tab, FALSE, kTabText);
    }
  } else {
    // In the fixed-width style the slots divide the whole room, so the row does not scroll and
    // nothing is hidden on the left.
    if (m_nFirstVisible < 0 || (m_dwValue & COOLTAB_FIXED_WIDTH)) {
      m_nFirstVisible = 0;
      m_dwValue &= ~COOLTAB_HIDDEN_LEFT;
    }
    x = OneRowTabsLeft(client);
    const int nSlot = OneRowSlot(client);
    if (nSlot >= 1) {
      if (m_nFirstVisible > 0) m_dwValue |= COOLTAB_HIDDEN_LEFT;
      else m_dwValue &= ~COOLTAB_HIDDEN_LEFT;
      m_dwValue &= ~COOLTAB_HIDDEN_RIGHT;
      for (int i = m_nFirstVisible; i < nCount; ++i) {
        CoolTabRecord& tab = m_Tabs[size_t(i)];
        const int nWidth = OneRowTabWidth(tab, nSlot);
        // Drawing stops at the first tab that does not fit whole. The flag set here lets
        // OnRButtonDown offer the remaining tabs in a menu.
        if (x + nWidth > nAreaRight) {
          m_dwValue |= COOLTAB_HIDDEN_RIGHT;
          if (m_nVisibleLimit < 0 || m_nVisibleLimit > i) m_nVisibleLimit = i;
          break;
        }
        tab.rect.SetRect(x, area.top, x + nWidth, area.bottom);
        DrawTab(dc, tab, FALSE, kTabText);
        x += nWidth;
      }
      if (!(m_dwValue & COOLTAB_HIDDEN_RIGHT)) m_nVisibleLimit = -1;
    }
  }
  // Drawn last, so that the highlight frame lies over the neighbouring tabs. An empty rectangle
  // means that the tab is out of view.
  for (int n : {m_nCurSel, m_nHover})
    if (n >= 0 && n < nCount && !m_Tabs[size_t(n)].rect.IsRectEmpty()) DrawTab(dc, m_Tabs[size_t(n)], TRUE, kTabText);

  // Right tabs at the right area's left edge.
  int rx = nAreaRight;
  for (CoolTabRecord& tab : m_RightTabs) {
    const int nWidth = TextSize(tab.text).cx + 12;
    tab.rect.SetRect(rx, area.top, rx + nWidth, bTwoRows ? area.top + area.Height() / 2 : area.bottom);
    DrawTab(dc, tab, FALSE, kFixedText);
    rx += nWidth;
  }

  paint.BitBlt(0, 0, client.Width(), client.Height(), &dc, 0, 0, SRCCOPY);
  // The bitmap is declared after the DC and so is destroyed before it; it must be deselected
  // first, because a bitmap still selected into a DC cannot be deleted.
  dc.SelectObject(pOldFont);
  dc.SelectObject(pOldBitmap);
}

// ---- Mouse ----

void CQevCoolTab::Notify(UINT nMessage, WPARAM wParam, int nCode) {
  // The notice is a member because a posted message is read after this call has returned, when a
  // local one would be gone.
  m_Notice = {nCode, this};
  CWnd* pParent = GetParent();
  if (!pParent) return;
  // A record pointer in wParam must be read before the tabs change again: those go at once.
  if (nCode == COOLTAB_FIXED_CLICK || nCode == COOLTAB_FIXED_RCLICK || nCode == COOLTAB_HOVER)
    pParent->SendMessage(nMessage, wParam, LPARAM(&m_Notice));
  else
    pParent->PostMessage(nMessage, wParam, LPARAM(&m_Notice));
}

void CQevCoolTab::OnMouseMove(UINT, CPoint point) {
  int nGroup = 0;
  const int nHit = HitTest(point, &nGroup);
  const int nOld = m_nHover;
  // Only ordinary tabs take the hover highlight. The parent is told once on entering a tab, not
  // for each movement within it.
  if (nGroup != 0 || nHit < 0) {
    m_nHover = -1;
  } else {
    m_nHover = nHit;
    if (nHit != nOld) Notify(g_nMsgTabChangeActive, WPARAM(&m_Tabs[size_t(nHit)]), COOLTAB_HOVER);
  }
  if (m_nHover != nOld) Invalidate();
  // One TrackMouseEvent request yields one WM_MOUSELEAVE, so OnMouseLeave clears the flag and the
  // next movement asks again.
  if (!m_bTrackingLeave) {
    TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, m_hWnd, 0};
    m_bTrackingLeave = ::TrackMouseEvent(&tme);
  }
}

LRESULT CQevCoolTab::OnMouseLeave(WPARAM, LPARAM) {
  m_bTrackingLeave = FALSE;
  m_nHover = -1;
  Invalidate();
  return 0;
}

void CQevCoolTab::OnLButtonDown(UINT nFlags, CPoint point) {
  // The value 0x201 is also what OnTimer passes for the press it repeats; a press carrying it
  // skips the activation.
  if (nFlags != 0x201) {
    // A real press on a table window's bar activates the table first.
    if (CWnd* pParent = GetParent(); pParent && pParent->IsKindOf(RUNTIME_CLASS(CView)) == FALSE)
      pParent->SendMessage(WM_MOUSEACTIVATE, WPARAM(pParent->GetParentFrame() ? pParent->GetParentFrame()->m_hWnd : nullptr),
                           MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
  }
  int nGroup = 0;
  const int nHit = HitTest(point, &nGroup);
  if (nHit < 0) return;
  if (nGroup == 1) {
    // The fixed tab's own action runs first, and the parent is notified only when it answers TRUE.
    if (!RunFixedTabAction(m_FixedTabs[size_t(nHit)])) return;
    Notify(g_nMsgTabChangeActive, WPARAM(&m_FixedTabs[size_t(nHit)]), COOLTAB_FIXED_CLICK);
    return;
  }
  if (nGroup == 2) {
    CoolTabRecord& tab = m_RightTabs[size_t(nHit)];
    if (tab.key & 0x200000) InvalidateRect(&tab.rect);
    if (!RunFixedTabAction(tab)) return;
    Notify(g_nMsgTabChangeActive, WPARAM(&tab), COOLTAB_FIXED_CLICK);
    return;
  }
  // A press on the selected tab is ignored unless the tab carries COOLTAB_RECLICK, so an owner
  // that wants repeated clicks has to set that flag.
  if (nHit == m_nCurSel && !(m_Tabs[size_t(nHit)].flags & COOLTAB_RECLICK)) return;
  m_nCurSel = nHit;
  Invalidate();
  Notify(g_nMsgTabChangeActive, WPARAM(nHit), COOLTAB_CLICK);
}

void CQevCoolTab::OnLButtonDblClk(UINT, CPoint point) {
  int nGroup = 0;
  const int nHit = HitTest(point, &nGroup);
  if (nHit < 0 || nGroup != 0) return;
  // Windows sends a button-down before the double click, so the parent may already have had
  // COOLTAB_CLICK for this tab. Side-group tabs give no double-click notice.
  m_nCurSel = nHit;
  Invalidate();
  Notify(g_nMsgTabChangeActive, WPARAM(nHit), COOLTAB_DBLCLK);
}

void CQevCoolTab::OnRButtonDown(UINT, CPoint point) {
  CRect client;
  GetClientRect(&client);
  const int nCount = int(m_Tabs.size());
  // The hidden-tab markers: the strip at the right edge of the tabs, the left marker.
  const int nAreaRight = client.right - RightAreaWidth();
  // The strip is tested before the tabs, so it wins where a drawn tab reaches into it. With the
  // tabs ending at 300 it covers x 292 to 299, and its menu lists the tabs from the first one that
  // did not fit.
  if ((m_dwValue & COOLTAB_HIDDEN_RIGHT) && point.x >= nAreaRight - kRightMarker && point.x < nAreaRight) {
    const int nFirst = m_nVisibleLimit >= 0 ? m_nVisibleLimit : nCount - 1;
    if (const int nCommand = TrackTabMenu(nFirst, -1)) {
      Invalidate();
      Notify(g_nMsgTabChangeActive, WPARAM(nCommand - 1), COOLTAB_CLICK);
    }
    return;
  }
  int nGroup = 0;
  const int nHit = HitTest(point, &nGroup);
  if ((m_dwValue & COOLTAB_HIDDEN_LEFT) && nHit < 0 && point.x < client.left + 12 + 2 * m_nMargin +
                                                                     (m_FixedTabs.empty() ? 5 : m_FixedTabs.back().rect.right)) {
    // Lists exactly the tabs scrolled out on the left. The answer is an index plus 1 in the whole
    // row, so 1 is taken off before it goes to the parent.
    if (const int nCommand = TrackTabMenu(0, m_nFirstVisible)) {
      Invalidate();
      Notify(g_nMsgTabChangeActive, WPARAM(nCommand - 1), COOLTAB_CLICK);
    }
    return;
  }
  if (nHit >= 0 && nGroup == 1) {
    Notify(g_nMsgTabChangeActive, WPARAM(&m_FixedTabs[size_t(nHit)]), COOLTAB_FIXED_RCLICK);
    return;
  }
  if (nHit >= 0 && nGroup == 0) {
    // The right-clicked tab becomes the selected one, and the notice's code field carries the
    // index selected before, so the owner can tell what changed.
    const int nOld = m_nCurSel;
    m_nCurSel = nHit;
    Invalidate();
    Notify(g_nMsgTabRButtonUp, WPARAM(nHit), nOld);
    return;
  }
  if (nHit < 0) Notify(g_nMsgTabRButtonUp, WPARAM(COOLTAB_RCLICK_NONE), COOLTAB_RCLICK_NONE);
}

// ---- Buttons ----

BOOL CQevCoolTab::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int nId = LOWORD(wParam);
  // A nonzero lParam means that the command comes from a control. Menu commands that happen to
  // have the same numbers pass on to the base class.
  if (lParam && nId >= 1200 && nId <= 1210) {
    OnButton(nId);
    return TRUE;
  }
  return CWnd::OnCommand(wParam, lParam);
}

void CQevCoolTab::OnTimer(UINT_PTR nIDEvent) {
  // A held 1201/1202 repeats its press.
  if (nIDEvent == 1201 || nIDEvent == 1202) {
    // Killed first, so one timer gives one repeat at most. The press is repeated only while the
    // left button is still held.
    KillTimer(nIDEvent);
    if (CCoolTabButton* pButton = GetButton(int(nIDEvent)); IsLiveBar(pButton) && (::GetKeyState(VK_LBUTTON) & 0x8000)) {
      CPoint point;
      ::GetCursorPos(&point);
      pButton->ScreenToClient(&point);
      pButton->SendMessage(WM_LBUTTONDOWN, 0x201, MAKELPARAM(point.x, point.y));
    }
    return;
  }
  CWnd::OnTimer(nIDEvent);
}

void CQevCoolTab::OnButton(int nId) {
  CCoolTabButton* pButton = GetButton(nId);
  CRect rc(0, 0, 0, 0);
  if (IsLiveBar(pButton)) pButton->GetWindowRect(&rc);
  switch (nId) {
    case 1201:
    case 1202: {
      CMenu menu;
      if (m_Tabs.empty() || !menu.CreatePopupMenu()) return;
      for (size_t i = 0; i < m_Tabs.size(); ++i)
        menu.AppendMenu(MF_STRING | (int(i) == m_nCurSel ? MF_CHECKED : 0), UINT(i + 1), m_Tabs[i].text);
      const int nCommand = int(TrackToolkitPopupMenu(this, menu.GetSafeHmenu(), rc.left, rc.bottom, kTrackAnswersChoice));
      // Checked against the count again, because the tabs can change while the menu is open.
      if (nCommand <= 0 || nCommand > int(m_Tabs.size())) return;
      m_nCurSel = nCommand - 1;
      // Starting from the first tab makes EnsureVisible scroll no further than the chosen tab
      // needs.
      m_nFirstVisible = 0;
      EnsureVisible(m_nCurSel);
      Invalidate();
      Notify(g_nMsgTabChangeActive, WPARAM(m_nCurSel), COOLTAB_CLICK);
      return;
    }
    case 1203:
      Notify(g_nMsgTabChangeActive, WPARAM(m_nCurSel), COOLTAB_BUTTON_1203);
      return;
    case 1204: {
      // The page menu of the active page frame, which receives the chosen command.
      CPageFrame* pFrame = GetActivePageFrame();
      CMenu menu;
      if (!menu.CreatePopupMenu()) return;
      menu.AppendMenu(MF_STRING, 40502, "\xD0\xC2\xBD\xA8(&N)");  // 新建
      if (pFrame) {
        menu.AppendMenu(MF_STRING, 40504, "\xB1\xA3\xB4\xE6(&S)");        // 保存
        menu.AppendMenu(MF_STRING, 40505, "\xC1\xED\xB4\xE6\xCE\xAA(&A)...");  // 另存为
      }
      menu.AppendMenu(MF_STRING, 40506, pFrame ? "\xB4\xF2\xBF\xAA/\xC9\xBE\xB3\xFD(&O)..."  // 打开/删除
                                               : "\xB4\xF2\xBF\xAA");                     // 打开
      const UINT nCommand = TrackToolkitPopupMenu(this, menu.GetSafeHmenu(), rc.left, rc.bottom, kTrackAnswersChoice);
      if (nCommand == 0) return;
      if (pFrame) pFrame->SendMessage(WM_COMMAND, nCommand, 0);
      else if (nCommand == 40502 && AfxGetMainWnd()) AfxGetMainWnd()->SendMessage(WM_COMMAND, 40502, 0);
      return;
    }
    case 1205: {
      CPageFrame* pFrame = GetActivePageFrame();
      if (!pFrame) return;
      const char kSection[] = "\xCD\xE2\xB2\xBF\xCE\xAF\xCD\xD0\xC9\xE8\xD6\xC3";  // 外部委托设置
      const LPCSTR pszProfile = AfxGetApp() ? AfxGetApp()->m_pszProfileName : nullptr;
      CStringArray keys, values;
      if (pszProfile) ReadIniSectionKeys(kSection, keys, pszProfile);
      CMenu menu;
      if (!menu.CreatePopupMenu()) return;
      for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
        const CString value = GetIniString(kSection, keys[i], "", pszProfile);
        // Keys without a value get no menu entry, and commands are numbered by position in values,
        // not in keys. With A empty and B and C filled, B is command 1 and C command 2, matching
        // values[0] and values[1].
        if (value.IsEmpty()) continue;
        values.Add(value);
        menu.AppendMenu(MF_STRING, UINT(values.GetSize()), keys[i]);
      }
      const UINT nCommand = TrackToolkitPopupMenu(this, menu.GetSafeHmenu(), rc.left, rc.bottom, kTrackAnswersChoice);
      if (nCommand >= 1 && nCommand <= UINT(values.GetSize())) pFrame->OpenWebLink(values[nCommand - 1], kSection, "");
      return;
    }
    case 1206:
      if (pButton) RunConfiguredAction(pButton);
      return;
    case 1208:
      ShowTabSetMenu(rc);
      return;
    default:
      return;
  }
}

// The kind read by CreateButtons decides what the target is: 0 a text shown in a page opened from
// a template, 1 a program path taken whole and without arguments, 2 a command number for the main
// window, and any other kind a command line to be split. An empty target does nothing.
void CQevCoolTab::RunConfiguredAction(CCoolTabButton* pButton) {
  const CString& target = pButton->m_strTarget;
  if (target.IsEmpty()) return;
  switch (pButton->m_nKind) {
    case 0:
      if (IShellCommands* pShell = GetShellCommands())
        if (CPageFrame* pFrame = pShell->OpenPageByTemplate(28691, TRUE))
          pShell->ShowInfoPageText(pFrame->GetActiveView(), target, TRUE);
      return;
    case 1:
      if (IShellCommands* pShell = GetShellCommands()) pShell->RunExternalProgram(target, nullptr);
      return;
    case 2:
      if (CWnd* pMain = AfxGetMainWnd()) pMain->SendMessage(WM_COMMAND, WPARAM(atoi(target)), 0);
      return;
    default: {
      // A configured line is a program and its arguments, started as such: no shell reads it.
      CString program, arguments;
      IShellCommands* pShell = GetShellCommands();
      if (pShell && SplitProgramCommand(target, program, arguments))
        pShell->RunExternalProgram(program, arguments.IsEmpty() ? nullptr : arguments.GetString());
      return;
    }
  }
}

// ---- Saving ----

void CQevCoolTab::Serialize(CArchive& ar) {
  // A tabbed page view keeps each tab's page; other owners' tabs are only named.
  IPageView* pOwner = PageViewOf(CWnd::FromHandlePermanent(::GetParent(GetSafeHwnd())));
  if (ar.IsStoring()) {
    const int nCount = int(m_Tabs.size());
    // A single tab is not worth a list, so one zero byte says that nothing follows.
    if (nCount <= 1) {
      ar << BYTE(0);
      return;
    }
    ar << BYTE(1);
    // The selected tab is left out of the record, and the count must agree with the loop's skip or
    // reading would lose its place. Three tabs with tab 1 selected are written as count 2, then
    // tabs 0 and 2.
    const BOOL bCurValid = m_nCurSel >= 0 && m_nCurSel < nCount;
    ar << INT32(bCurValid ? nCount - 1 : nCount);
    for (int i = 0; i < nCount; ++i) {
      if (i == m_nCurSel) continue;
      const CoolTabRecord& tab = m_Tabs[size_t(i)];
      ar << tab.text;
      // The item's data is only taken for a page when the owner knows it as one of its tabs.
      CWnd* pPage = pOwner ? pOwner->GetTabPageWnd(tab.data) : nullptr;
      ar << BYTE(pPage ? 1 : 0);
      if (pPage) pOwner->SerializeTabPage(ar, pPage, tab.text);
    }
    return;
  }
  BYTE bHas = 0;
  ar >> bHas;
  if (!bHas) return;
  INT32 n = 0;
  ar >> n;
  // A count outside 0 to 4096 is taken as a damaged archive and stops the read before the loop.
  if (n < 0 || n > 4096) AfxThrowArchiveException(CArchiveException::badIndex);
  for (INT32 i = 0; i < n; ++i) {
    CString text;
    BYTE bState = 0;
    ar >> text >> bState;
    // A tab stored without a page has nothing more to read. Its name is dropped, since this loop
    // adds no tabs itself; restoring pages is the owner's work in SerializeTabPage.
    if (!bState) continue;
    // A tab's page can only be read by the page view that keeps tab pages; anything else
    // cannot find where the record ends.
    if (!pOwner || !pOwner->SerializeTabPage(ar, nullptr, text))
      AfxThrowArchiveException(CArchiveException::badSchema);
  }
}
