// The program's tab strip: a row of text tabs along a page view, a report table window or a
// tabbed container, with fixed tabs on its left (the market tabs), small icon tabs and
// command buttons on its right, an optional second row and an optional list-box mode. It
// draws itself, keeps the tabs' texts and data, and tells its parent about clicks through
// "TABM_ONCHANGE_ACTIVE_TAB" and "TABM_ONRBUP_ACTIVE_TAB" (lParam: a CoolTabNotice); the
// parent decides what a tab means.
#pragma once

#include <map>

#include "platform/platform.h"
#include "toolkit/menus/buttons/TkButton.h"

// Insert flags of a tab: 1 text, 2 key, 8 item value; 0x2000 a click on the current tab
// notifies again; 0x10000000 makes a fixed tab on the left.
enum : UINT {
  COOLTAB_TEXT = 0x1,
  COOLTAB_KEY = 0x2,
  COOLTAB_PARAM = 0x8,
  COOLTAB_RECLICK = 0x2000,
  COOLTAB_EXTENDED = 0x100000,
  COOLTAB_FIXED = 0x10000000,
};

// Style bits of the bar (its style word, m_dwValue).
enum : DWORD {
  COOLTAB_HIDDEN_LEFT = 0x1,
  COOLTAB_HIDDEN_RIGHT = 0x2,
  COOLTAB_LISTBOX = 0x1000,
  COOLTAB_FIXED_WIDTH = 0x2000,
  COOLTAB_TWO_ROWS = 0x4000,
  COOLTAB_DARK = 0x8000,
  COOLTAB_FRAMED = 0x20000,
  COOLTAB_CREATED = 0x80000,
  COOLTAB_SHOW_LIST_BUTTON = 0x200000,
  COOLTAB_SHOW_1203 = 0x800000,
  COOLTAB_SHOW_ORDER = 0x1000000,
  COOLTAB_SHOW_PAGE = 0x2000000,
  COOLTAB_SHOW_MOBILE = 0x4000000,
  COOLTAB_SHOW_SETTINGS = 0x20000000,
};

// Notification codes (CoolTabNotice::code) besides "the previous current index".
enum : int {
  COOLTAB_CLICK = -1,
  COOLTAB_DBLCLK = -2,
  COOLTAB_FIXED_CLICK = -3,
  COOLTAB_FIXED_RCLICK = -5,
  COOLTAB_HOVER = -6,
  COOLTAB_RCLICK_NONE = -7,
  COOLTAB_BUTTON_1203 = -8,
};

// The record a tab notice's lParam points to: the code and the bar.
struct CoolTabNotice {
  int code;
  CWnd* pBar;
};

// One tab.
struct CoolTabRecord {
  UINT flags = 0;
  CRect rect{0, 0, 0, 0};  // last drawn, client coordinates
  CString text;
  int key = -1;            // the image member of the item interface; a fixed tab's key
  DWORD_PTR data = 0;
  CString text2;           // a link for fixed tabs of key 0x40000000
  int icon = -1;           // image of the display options' list; -1 a text tab
  WORD value = 0;
};

// A command button of the bar's right end.
class CKPListBoxIndex;

class CCoolTabButton : public CTkButton {
  DECLARE_DYNCREATE(CCoolTabButton)
 public:
  int m_nId = 0;
  int m_nKind = -1;  // the configured action of button 1206
  CString m_strCaption;
  CString m_strTarget;
  CRect m_rcLayout{0, 0, 0, 0};  // only the width is used
};

class CQevCoolTab : public CWnd {
  DECLARE_DYNAMIC(CQevCoolTab)
 public:
  CQevCoolTab();
  // A bar with the style word (0x80000 is always added).
  explicit CQevCoolTab(DWORD dwStyle);
  ~CQevCoolTab() override;

  // A new visible child bar (window style 0x56000000, id -1); null when it cannot be made.
  static CQevCoolTab* CreateTabBar(CWnd* pParent, DWORD dwStyle);
  using CWnd::Create;
  virtual BOOL Create(CWnd* pParent, DWORD dwWndStyle, UINT nID);

  // ---- Items ----
  virtual int GetItemCount() const;
  CoolTabRecord* GetTabRecord(int nIndex);
  // Inserts a tab before nIndex (at the end when out of range); its index. Flag 0x10000000
  // appends a fixed tab instead (0 when one of that key and text exists).
  virtual int InsertItem(UINT nFlags, int nIndex, LPCSTR lpszText, int nKey = -1);
  virtual int InsertItem(UINT nFlags, int nIndex, LPCSTR lpszText, int nKey, DWORD_PTR dwData, int nValue);
  virtual int GetFixedTabCount() const { return int(m_FixedTabs.size()); }
  int GetRightTabCount() const { return int(m_RightTabs.size()); }
  CoolTabRecord* GetFixedTab(int nIndex);
  CoolTabRecord* GetRightTab(int nIndex);
  // Removes a tab; the current and hover indexes follow the tabs that remain.
  virtual BOOL DeleteItem(int nIndex);
  virtual void DeleteAllItems();
  // The text (when asked) and item value of a tab; FALSE for an index out of range.
  virtual BOOL GetItem(int nIndex, CString* pText, DWORD_PTR* pData) const;
  // A new text ("未知" for an empty one).
  virtual BOOL SetItem(int nIndex, LPCSTR lpszText);
  BOOL SetItemData(int nIndex, DWORD_PTR dwData);
  DWORD_PTR GetItemData(int nIndex) const;
  CString GetItemText(int nIndex) const;
  UINT GetItemMask(int nIndex) const;
  virtual int FindItemByData(DWORD_PTR dwData) const;
  int FindItemByText(LPCSTR lpszText) const;
  BOOL SetFixedTabText(int nKey, LPCSTR lpszText);
  // The selected tab, -1 for none. SetCurSel: -1 when the index is already current and not
  // forced; it neither redraws nor notifies.
  virtual int GetCurSel() const;
  virtual int SetCurSel(int nIndex, BOOL bForce = FALSE);
  int GetHover() const { return m_nHover; }
  int GetFirstVisible() const { return m_nFirstVisible; }
  // Fixed tabs 沪深 港股 期货 外汇 板块 自定 排名 ^ and right tabs 操 原 大 关 of the flags;
  // pObject (owned from then on) belongs to the 原 and 大 tabs.
  virtual void AddMarketTabs(DWORD dwFlags, CObject* pObject = nullptr);
  // A popup of the tabs [nFirst, nEnd) ("%i、%s"); a choice selects it. The command
  // (index + 1) or 0.
  int TrackTabMenu(int nFirst, int nEnd);

  // ---- Modes and looks ----
  BOOL SetListBoxMode(BOOL bOn);
  BOOL IsListBoxMode() const;
  CListBox* GetListBox() const;
  void SetStyleSource(CFont* pFont);
  virtual void RefreshFont();
  void ShowCompanion(BOOL bShown, CWnd* pLayoutTarget);
  void SetSecurityCode(LPCSTR lpszCode) { m_strSecurityCode = lpszCode ? lpszCode : ""; }
  void SetEmbeddedWindow(CWnd* pWnd) { m_pEmbedded = pWnd; }
  CCoolTabButton* GetButton(int nId) const;

  // ---- Size ----
  // (w + 1, height) of "A" in the bar font: h + 4, a quarter more with 0x4000, or two rows
  // past 9 tabs on a small screen (12 otherwise); (-1, -1) in list-box mode.
  virtual CSize CalcTabSize();
  // {0, 0, width, height + height / 5} of the client; FALSE and empty without any tab.
  virtual BOOL GetIdealRect(CRect* pRect);
  int GetRows() const { return m_nRows; }
  BOOL IsTwoRowMode() const { return (m_dwValue & COOLTAB_TWO_ROWS) && m_nRows == 2; }
  // The width kept at the right end for the buttons and right tabs.
  int RightAreaWidth();
  void EnsureVisible(int nIndex);
  // One row of tabs as it is drawn: the x where the tabs begin, the slot of a fixed-width
  // tab and the width of a tab.
  int OneRowTabsLeft(const CRect& client);
  int OneRowSlot(const CRect& client);
  int OneRowTabWidth(const CoolTabRecord& tab, int nSlot);
  // The tab under a client point (tabs, fixed tabs, right tabs): group 0, 1, 2.
  int HitTest(CPoint point, int* pGroup = nullptr);

  // A command of the tab-set menu (27870-27882): a tab set, the tab-set dialog, the block of
  // a new entry; the table window that owns the tab sets applies the result.
  virtual void OnTabSetCommand(UINT nID);
  // The action of a fixed or right tab (markets, blocks, rankings, links); FALSE when no
  // notification follows it.
  BOOL RunFixedTabAction(CoolTabRecord& tab);
  // The tab-set menu below a button (1208).
  void ShowTabSetMenu(const CRect& rcButton);

  void Serialize(CArchive& ar) override;

  CWnd* m_pLinkedBar = nullptr;  // the companion bar shown with this one; not owned
  DWORD m_dwValue = COOLTAB_CREATED;  // the style word
  int m_nVisibleLimit = -1;

 protected:
  CFont* BarFont();
  CSize TextSize(LPCSTR lpszText);
  void CreateButtons();
  void LayoutButtons();
  void Notify(UINT nMessage, WPARAM wParam, int nCode);
  void DrawTab(CDC& dc, CoolTabRecord& tab, BOOL bHighlight, COLORREF crText);
  void OnButton(int nId);
  void RunConfiguredAction(CCoolTabButton* pButton);

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnDestroy();
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg LRESULT OnMouseLeave(WPARAM wParam, LPARAM lParam);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  DECLARE_MESSAGE_MAP()

  std::vector<CoolTabRecord> m_FixedTabs;
  std::vector<CoolTabRecord> m_Tabs;
  std::vector<CoolTabRecord> m_RightTabs;
  std::map<int, CObject*> m_Attached;
  int m_nCurSel = -1;
  int m_nHover = -1;
  int m_nFirstVisible = 0;
  int m_nRows = 2;
  int m_nMargin = 6;
  int m_nButtonStrip = 0;
  CSize m_sizeUnit{12, 12};
  CFont* m_pStyleFont = nullptr;
  CString m_strSecurityCode;
  std::map<UINT, CString> m_CommandLabels;
  CKPListBoxIndex* m_pListBox = nullptr;  // the rows: 256-byte records of the data and the text
  CCoolTabButton* m_Buttons[8] = {};
  std::vector<CCoolTabButton*> m_RightButtons;
  CWnd* m_pEmbedded = nullptr;
  BOOL m_bCompanionShown = FALSE;
  BOOL m_bTrackingLeave = FALSE;
  CoolTabNotice m_Notice{-1, nullptr};
};
