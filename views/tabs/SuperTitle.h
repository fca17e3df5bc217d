// The small window on top of a page box: a one-line title above a table page (title-bar
// mode), or the caption strip of a unit of a split page (strip mode): 22 pixels with the tool
// bar of the unit's page kind, the menu buttons "菜单", "图表", "窗口" and a maximise box and a
// close box at its right end. With display option 0x40000000 the strips of a page pop up
// while the mouse is at the top edge of their unit and go away when it leaves.
#pragma once

#include "controls/dialogs/QevBaseDialog.h"

class CTkButton;
class CViewCutPage;
class CTkToolControlBar;

// Style word of the strip.
enum : WORD {
  SUPERTITLE_TITLE_LEFT = 1,    // the title rectangle starts at the left of the client area
  SUPERTITLE_TITLE_STATIC = 2,  // the title rectangle is control 10206's width
  SUPERTITLE_STRIP = 0x10,
  SUPERTITLE_UNIT_NORMAL = 0x1000,     // no unit is maximised
  SUPERTITLE_UNIT_MAXIMISED = 0x2000,  // the owner's unit is maximised
};

enum : UINT {
  DLG_DETAIL_TITLE = 30844,
  DLG_ANALYSIS_TITLE = 30846,
  DLG_CAPTION_STRIP = 30855,
  TOOLBAR_STRIP_REPORT = 30862,
  TOOLBAR_STRIP_KLINE = 30863,
  TOOLBAR_STRIP_INTRADAY = 30864,
  ID_STRIP_MENU = 1201,
  ID_STRIP_CHART = 1202,
  ID_STRIP_WINDOW = 1203,
  ID_STRIP_TOOLBAR = 1032,
  ID_TITLE_STATIC = 10206,
};

// The strip's height and the widths its layout keeps at the right end.
constexpr int kStripHeight = 22;
constexpr int kStripBoxesWidth = 35;      // the maximise and close boxes
constexpr int kStripButtonStep = 44;      // from one menu button to the next
constexpr int kStripRightButton = 77;     // the left of "窗口" from the right end
constexpr int kStripPopupExtra = 167;     // the buttons and boxes of a pop-up strip
constexpr int kStripPopupBand = 4;        // the band at the top of a unit that shows it

class CSuperTitle : public CQevBaseDialog {
  DECLARE_DYNAMIC(CSuperTitle)
 public:
  CSuperTitle(CWnd* pOwner, UINT nTemplate, WORD wStyle);
  ~CSuperTitle() override;

  BOOL IsStripMode() const { return (m_wStyle & SUPERTITLE_STRIP) != 0; }
  WORD GetStyleWord() const { return m_wStyle; }
  void SetUnitState(WORD wState) { m_wStyle = WORD((m_wStyle & ~0x3000) | (wState & 0x3000)); }
  CWnd* GetOwnerWnd() const { return m_pOwner; }
  const CString& GetTitle() const { return m_strTitle; }
  int GetToolBarId() const { return m_nToolBarId; }
  CTkToolControlBar* GetToolBar() const { return m_pToolBar; }
  CWnd* GetStripButton(UINT nId) const;

  // "name[code]-text" when the key names a known security, else the text; repaints.
  virtual void SetTitle(LPCSTR pszText, const struct StockKey* pKey);
  // Hides the strip shown before, becomes the current strip and shows the tool-bar resource
  // (-1: none).
  virtual void ShowToolBar(int nResourceId);
  // Places the strip (pop-up strips against the given band) and its controls.
  virtual void LayoutStrip(const RECT* pRect, BOOL bKeep);
  virtual void SetDlgItemWidth(int nId, int nWidth);
  virtual void SetDlgItemText(int nId, LPCSTR pszText);
  virtual void ShowDlgItem(int nId, BOOL bShow);
  // The maximise box: the owner's unit is maximised or restored.
  virtual void ToggleUnit(BOOL bDoubleClick);

  // The strip shown last; the strip of an owner window.
  static CSuperTitle* GetCurrentStrip() { return s_pCurrent; }
  static CSuperTitle* FindStripOf(HWND hOwner);
  // The pop-up strips' mouse hook (one for the process, installed by the first pop-up strip).
  static LRESULT CALLBACK MouseHook(int nCode, WPARAM wParam, LPARAM lParam);
  static BOOL IsMouseHookInstalled() { return s_hMouseHook != nullptr; }
  // The menus the strip shows go through this (tests take them instead).
  static std::function<UINT(CSuperTitle*, CMenu*, CPoint)>& MenuTracker();
  // The caption strip of a split unit, made on first use and kept in the unit's title-strip
  // member: laid over the unit's top with the tool bar of the shown page. The number of
  // pixels it takes from the unit's content (0 for a pop-up strip).
  static int PlaceUnitStrip(CViewCutPage* pUnit, CWnd* pContent);
  // The title bar of a table page (title-bar mode over the template), made once and kept in
  // the view's title-strip member; the view keeps its top band for it. Null when the view has
  // a strip of another kind or the bar cannot be made.
  static CSuperTitle* MakeTitleBar(CViewCutPage* pView, UINT nTemplate);
  // Lays a view's title bar over the band the view keeps at its top; nothing without one.
  static void PlaceTitleBar(CViewCutPage* pView);
  // The view's title bar takes the text with the security of the key; nothing without one.
  static void SetViewTitle(CWnd* pView, LPCSTR pszText, const struct StockKey* pKey);
  // The tool-bar resource of a unit view's page-kind menu; -1 for none.
  static int ToolBarOfPageMenu(int nPageMenuId);
  // Where the menu of a strip button or tool-bar button opens (screen coordinates).
  CPoint MenuPointOf(UINT nId);

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

 protected:
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg BOOL OnStripButton(UINT nID);
  // Tool-bar commands with menus; any other goes to the active page frame.
  BOOL OnToolBarCommand(UINT nID);
  UINT TrackStripMenu(CMenu* pMenu, CPoint point);
  // Keys go to the current view of the active page frame.
  BOOL ForwardKey(MSG* pMsg);
  void PaintStrip(CDC* pDC);
  void DeleteButtons();
  DECLARE_MESSAGE_MAP()

 public:
  WORD m_wStyle = 0;
  CString m_strTitle;
  CDWordArray m_tipIds;
  CMap<WORD, WORD, CTkButton*, CTkButton*> m_buttons;  // owned
  CTkToolControlBar* m_pToolBar = nullptr;              // owned
  int m_nToolBarId = -1;
  CWnd* m_pOwner = nullptr;

 private:
  static CSuperTitle* s_pCurrent;
  static HHOOK s_hMouseHook;
};
