// CToolBarEx: the program's own tool bars: text labels under or beside the icons (three text
// options), small or large icons (two icon options, process-wide), 256-colour button bitmaps
// whose black, grays and white follow the system colours, drop-down buttons with menus,
// controls placed over buttons, a chevron popup for the buttons that do not fit and the
// customise dialog with a text-option choice (CCustomizeDialog). The customised layout is
// kept under "ToolBars-<bar id>" and read back when the bar loads its buttons.
// CPageToolBar: the page frame's bar, which the mouse never drags or floats.
#pragma once

#include <map>
#include <vector>

#include "platform/platform.h"
#include "platform/afx/frames/ToolBar.h"
#include "platform/controls/bars/ToolBarSaveDefs.h"

// One button the bar can show: the control's record, its text and whether the bar's
// resource shows it (the default buttons).
struct ToolButtonDef {
  TBBUTTON tbinfo{};
  CString strText;
  BOOL bInitiallyVisible = FALSE;
};

enum : int {
  TOOLBAR_TEXT_LABELS = 0,    // texts under every icon
  TOOLBAR_TEXT_ON_RIGHT = 1,  // texts beside the icons of the buttons that ask for it
  TOOLBAR_TEXT_NONE = 2,
  TOOLBAR_ICONS_SMALL = 0,    // 16 x 15
  TOOLBAR_ICONS_LARGE = 1,    // 24 x 24
};

class CCustomizeDialog;

class CToolBarEx : public CToolBar {
  DECLARE_DYNAMIC(CToolBarEx)
 public:
  // Reads the text option from the profile ("工具条", "工具条-DispText"; -1 counts as 2).
  CToolBarEx();
  ~CToolBarEx() override;

  // A flat bar.
  BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT nID = AFX_IDW_TOOLBAR) override;
  // Remembers the id as the bar id, loads the resource's buttons and bitmap, builds the
  // definitions and puts back the layout the user saved (profile copy, else registry); the
  // resource's buttons stay when the saved layout names a button the bar does not know.
  virtual BOOL LoadToolBar(UINT nIDResource);

  using CToolBar::SetButtons;
  // Rebuilds the definitions from the buttons on the bar (their texts from the commands'
  // string resources, after the last '\n'), then appends the optional pExtra ones.
  void SetButtons(const ToolButtonDef* pExtra, int nExtra);
  void SetTextOptions(int nTextOptions, BOOL bRedraw = TRUE);
  void SetIconOptions(int nIconOptions, BOOL bRedraw = TRUE);
  static int GetTextOptions() { return s_nTextOptions; }
  static int GetIconOptions() { return s_nIconOptions; }

  // Drop-down buttons: the first sub-menu of nMenuId is tracked under the button.
  void AddDropDownButton(UINT nButtonId, UINT nMenuId);
  // A control lies over the button nButtonId and takes its width; the bar owns pControl.
  void AddControl(UINT nButtonId, CWnd* pControl);
  // Opens the customise dialog; the layout is saved when it closes.
  void Customize();
  // Writes the layout to the registry and copies it into the profile ("Toolbar Setting").
  void SaveLayout();
  // Puts back the saved layout; FALSE when none fits, the bar keeping its buttons.
  BOOL RestoreLayout();

  const std::vector<ToolButtonDef>& GetDefinitions() const { return m_Definitions; }
  int GetDefaultButtonCount() const { return m_nDefaultButtons; }
  UINT GetBarId() const { return m_nBarId; }
  const CString& GetValueName() const { return m_strValueName; }

  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  CSize CalcDynamicLayout(int nLength, DWORD nMode) override;
  // The dotted gripper in place of the class library's raised one.
  void DrawGripper(CDC* pDC, const CRect& rect);

  // The registry key of the layouts, under the current user.
  static const char kRegistryKey[];
  // Replaces black, dark gray, light gray and white among the first nColours (at most 16)
  // entries of a palette by the system colours of button text, shadow, face and highlight.
  static void RemapSystemColours(RGBQUAD* pColours, int nColours);
  // The dotted gripper of a docked bar, in the button-shadow colour.
  static void DrawDottedGripper(CDC* pDC, const CRect& rect, BOOL bHorz);

 protected:
  // Whether a button shows its text beside its icon under text option 1.
  virtual BOOL HasTextOnRight(UINT nID) const;
  // Moves the controls onto their buttons (hidden while the bar stands vertically).
  virtual void Layout();
  void ApplyTextOption(ToolButtonDef& def);
  // The resource's picture stretched to the icon size, with the system colours; the bar's
  // images stay as they are when the bitmap cannot be read.
  BOOL ReloadButtonBitmap();
  void Resize();
  // The chevron popup: the buttons beyond the bar's end.
  void TrackChevronMenu(CPoint ptScreen);
  BOOL InChevron(CPoint point) const;
  // Tracks the chevron popup when the click lies on the chevron.
  BOOL ClickChevron(CPoint point);
  // The width the other visible bars of this bar's dock row leave it, -1 when not docked.
  int RoomInDockRow() const;

  afx_msg void OnPaint();
  afx_msg void OnNcPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
  afx_msg void OnSysColorChange();
  afx_msg LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
  afx_msg void OnDropDown(NMHDR* pNotify, LRESULT* pResult);
  afx_msg void OnGetButtonInfo(NMHDR* pNotify, LRESULT* pResult);
  afx_msg void OnQueryInsert(NMHDR* pNotify, LRESULT* pResult);
  afx_msg void OnQueryDelete(NMHDR* pNotify, LRESULT* pResult);
  afx_msg void OnReset(NMHDR* pNotify, LRESULT* pResult);
  afx_msg void OnToolBarChange(NMHDR* pNotify, LRESULT* pResult);
  afx_msg void OnSave(NMHDR* pNotify, LRESULT* pResult);
  afx_msg void OnRestore(NMHDR* pNotify, LRESULT* pResult);
  afx_msg void OnBeginAdjust(NMHDR* pNotify, LRESULT* pResult);
  afx_msg void OnEndAdjust(NMHDR* pNotify, LRESULT* pResult);
  afx_msg void OnCustHelp(NMHDR* pNotify, LRESULT* pResult);
  afx_msg void OnInitCustomize(NMHDR* pNotify, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()

  CString m_strKey;
  CString m_strValueName;
  std::vector<ToolButtonDef> m_Definitions;
  int m_nDefaultButtons = 0;
  std::map<CString, int> m_TextIndex;       // a text's index in the control's string list
  std::map<UINT, CWnd*> m_Controls;         // controls over buttons, owned
  std::vector<std::pair<UINT, UINT>> m_DropDowns;  // button id, menu resource
  int m_cxChevron = 60;
  COLORREF m_crHighlight, m_crShadow, m_crSeparator;
  UINT m_nBarId = UINT(-1);
  HINSTANCE m_hBitmapModule = nullptr;
  UINT m_nBitmapId = 0;

  static int s_nTextOptions;
  static int s_nIconOptions;
  static HIMAGELIST s_hChevronImages;  // bitmap 16129: chevron and gripper images, 9 wide
  static CCustomizeDialog* s_pCustomizeDialog;
  static HHOOK s_hCbtHook;
  static CRect s_rcSpecialRow;  // where the wide bar lay at the last frame layout
  static LRESULT CALLBACK CbtHook(int nCode, WPARAM wParam, LPARAM lParam);

  friend class CCustomizeDialog;
};

// The common controls' customise dialog, subclassed while it runs: a text-option combo box
// (1000) under the lists and owner-drawn button lists (201 and 203) with the icons.
class CCustomizeDialog : public CWnd {
  DECLARE_DYNAMIC(CCustomizeDialog)
 public:
  CCustomizeDialog(CToolBarEx* pToolBar, int nTextOptions, int nIconOptions);

  // The dialog's text choice follows the bar's options (after a reset).
  void SetOptions(int nTextOptions, int nIconOptions);
  int GetTextOptions() const { return m_nTextOptions; }
  CComboBox m_wndTextOptions;

  // The list items' height: the icon height + 6.
  int ItemHeight() const;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override {}
  void OnInitDialog();
  void DrawItem(const DRAWITEMSTRUCT* pDraw);
  void LoadColours();

  CToolBarEx* m_pToolBar;
  int m_nTextOptions;
  int m_nIconOptions;
  CStatic m_wndLabel;
  COLORREF m_crHighlightText, m_crButtonText, m_crHighlight, m_crButtonFace, m_crGrayText, m_crShadow,
      m_crButtonHighlight;
};

// The page frame's tool bar: left clicks go to the chevron, double clicks do nothing, and the
// mouse never drags or floats it.
class CPageToolBar : public CToolBarEx {
 public:
  CPageToolBar() = default;
  BOOL LoadToolBar(UINT nIDResource) override;
  UINT GetResourceId() const { return m_nBarId; }

 protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT, CPoint) {}
  afx_msg void OnLButtonUp(UINT, CPoint) { Default(); }
  afx_msg void OnRButtonUp(UINT, CPoint) { Default(); }
  afx_msg BOOL OnSetCursor(CWnd*, UINT, UINT) { return BOOL(Default()); }
  afx_msg void OnSize(UINT, int, int) { Default(); }
  DECLARE_MESSAGE_MAP()
};
