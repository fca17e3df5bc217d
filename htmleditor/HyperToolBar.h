// CHyperToolBar: the formatting bar above the HTML editor in the info composer. A tool bar
// with the font name and pixel size boxes over its first two slots, the formatting, colour,
// table, line, view and file buttons, a colour palette for the four remembered colours, and
// the logic that keeps buttons, check marks and the two boxes in step with the editor. Every
// action ends in ExecEditorCommand with one of the editor command numbers below.
#pragma once

#include "platform/afx/frames/ToolBar.h"
#include "platform/platform.h"

class CHtmlEditor;

// The bar's controls and buttons; the composer hands the whole range to OnToolCommand.
enum : UINT {
  HYPERBAR_FONT_BOX = 33372,
  HYPERBAR_SIZE_BOX = 33373,
  HYPERBAR_PARAGRAPH = 33374,
  HYPERBAR_BOLD = 33375,
  HYPERBAR_ITALIC = 33376,
  HYPERBAR_UNDERLINE = 33377,
  HYPERBAR_STRIKE = 33378,
  HYPERBAR_TEXT_COLOR = 33379,
  HYPERBAR_HIGHLIGHT = 33380,
  HYPERBAR_PAGE_COLOR = 33381,
  HYPERBAR_REMOVE_FORMAT = 33382,
  HYPERBAR_HYPERLINK = 33383,
  HYPERBAR_TABLE = 33384,
  HYPERBAR_IMAGE = 33385,
  HYPERBAR_RESERVED = 33386,
  HYPERBAR_ALIGN_RIGHT = 33387,
  HYPERBAR_CENTER = 33388,
  HYPERBAR_ALIGN_LEFT = 33389,
  HYPERBAR_ORDERED = 33390,
  HYPERBAR_UNORDERED = 33391,
  HYPERBAR_LINE = 33392,
  HYPERBAR_EDIT_MODE = 33393,
  HYPERBAR_SOURCE = 33394,
  HYPERBAR_FILE_MENU = 33395,
  HYPERBAR_UNDO = 33396,
  HYPERBAR_REDO = 33397,
  HYPERBAR_OPEN = 33398,
  HYPERBAR_SAVE = 33399,
  HYPERBAR_CUT = 33400,
  HYPERBAR_COPY = 33401,
  HYPERBAR_PASTE = 33402,
  HYPERBAR_SIZE_TIMER = 33403,
  HYPERBAR_RESOURCE = 468,
};

// Editor command numbers beyond the buttons' own (5 to 36).
enum : UINT {
  HYPERCMD_TEXT_COLOR = 9,
  HYPERCMD_HIGHLIGHT = 10,
  HYPERCMD_PAGE_COLOR = 11,
  HYPERCMD_SAVE = 33,
  HYPERCMD_INSERT_LINE = 4096,
  HYPERCMD_LINE_PROPERTIES = 4097,
  HYPERCMD_INSERT_TABLE = 4098,
  HYPERCMD_TABLE_PROPERTIES = 4099,
  HYPERCMD_ROW_ABOVE = 4100,
  HYPERCMD_ROW_BELOW = 4101,
  HYPERCMD_COLUMN_LEFT = 4102,
  HYPERCMD_COLUMN_RIGHT = 4103,
  HYPERCMD_DELETE_ROW = 4104,
  HYPERCMD_DELETE_COLUMN = 4105,
  HYPERCMD_SPLIT_CELL = 4106,
  HYPERCMD_MERGE_CELLS = 4107,
  HYPERCMD_CELL_COLOR = 4108,
  HYPERCMD_CLEAR = 4109,
  HYPERCMD_LOAD = 4110,
  HYPERCMD_COLOR_SETTINGS = 4111,
  HYPERCMD_NOBR = 4112,
  HYPERCMD_BACK = 4113,
  HYPERCMD_FORWARD = 4114,
  HYPERCMD_PARAGRAPH = 4115,
};

// The palette's notices (wParam: a colour).
#define HYPERBAR_COLOR_PICKED (WM_USER + 220)
#define HYPERBAR_COLOR_CLOSED (WM_USER + 221)
#define HYPERBAR_MORE_COLORS (WM_USER + 222)

// One entry of a popup menu of the bar; a separator has no text and command 0.
struct HyperMenuEntry {
  LPCSTR pszText;
  UINT nCommand;
  UINT nFlags;
};

class CHyperToolBar : public CToolBar {
  DECLARE_DYNAMIC(CHyperToolBar)
 public:
  enum { kColorText = 0, kColorHighlight = 1, kColorPage = 2, kColorCell = 3 };
  enum { kSlotCount = 37, kCheckCount = 11 };
  enum : UINT { kStyleButton = 0, kStyleSeparator = 1, kStyleCheck = 2 };

  struct ButtonRecord {
    int nSlot;
    UINT nID;
    UINT nStyle;
    int nImage;  // a separator's width
  };

  CHyperToolBar();
  ~CHyperToolBar() override;

  // Loads the bar, lays out its slots and makes the two boxes; FALSE when the bar cannot be
  // loaded or the editor or the address window is missing.
  BOOL SetupToolBar(UINT nResourceId, CHtmlEditor* pEditor, CWnd* pAddressWnd);
  void SetToolFont(CFont* pFont, BOOL bRedraw);
  // Buttons the enable map keeps disabled stay so whatever `bEnable` says.
  void EnableToolButton(UINT nID, BOOL bEnable);
  BOOL IsButtonChecked(UINT nID) const;
  // The editor's notices (HTMLEDITOR_NOTIFY_ codes).
  void OnEditorNotify(UINT nCode);

  // Opens the palette under a slot for a colour command.
  void ShowColorPalette(int nCommand, int nSlot, COLORREF crColor);
  void ApplyPickedColor(COLORREF crColor);
  static CString ColorRefToHtml(COLORREF crColor);
  void ApplyFontSize();
  static BOOL IsAllowedFontName(const CString& strFace);

  // Performs one editor command number on the editor.
  void ExecEditorCommand(UINT nCommand);
  // A button of the bar: its command, or a menu whose choice becomes one.
  void OnToolCommand(UINT nID);
  // The table, horizontal-line and paragraph dialogs.
  void InsertTableDialog();
  void EditHorizontalLine();
  void EditParagraph();

  CHtmlEditor* GetEditor() const { return m_pEditor; }
  CComboBox& GetFontBox() { return m_FontBox; }
  CComboBox& GetSizeBox() { return m_SizeBox; }
  const CString& GetColorText(int nKind) const { return m_strColors[nKind]; }
  COLORREF GetColor(int nKind) const { return m_crColors[nKind]; }
  int GetPendingColorCommand() const { return m_nPendingColorCommand; }
  CWnd* GetPalette() const { return m_pPalette; }
  const ButtonRecord* GetButtonRecord(int nSlot) const;

  CMap<UINT, UINT, int, int> m_EnableMap;
  UINT m_nResourceId = 0;
  CWnd* m_pAddressWnd = nullptr;
  CHtmlEditor* m_pEditor = nullptr;
  int m_nCachedMode = 0;
  CComboBox m_FontBox;
  CComboBox m_SizeBox;
  BOOL m_bCombosCreated = FALSE;
  CFont* m_pFont = nullptr;
  CArray<ButtonRecord, const ButtonRecord&> m_Buttons;
  CHyperToolBar* m_pBar = nullptr;
  CString m_strColors[4];
  COLORREF m_crColors[4];
  int m_nPendingColorCommand = 0xFFFF;
  CWnd* m_pPalette = nullptr;
  int m_nCheckCache[kCheckCount] = {};
  CString m_strValueCache[2];

 protected:
  // A message box with the caption "Error" owned by the bar.
  void ShowError(LPCSTR pszText);
  void RunMenu(const HyperMenuEntry* pEntries, int nCount);
  void OnFontNameChange();
  void OnSizeBoxChange();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg LRESULT OnColorPicked(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMoreColors(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void FillFontBox();
  void ShowCommandValues();
};

// The menus of the bar, in order.
extern const HyperMenuEntry kHyperTableMenu[15];
extern const HyperMenuEntry kHyperLineMenu[2];
extern const HyperMenuEntry kHyperEditMenu[13];
extern const HyperMenuEntry kHyperBrowseMenu[2];
extern const HyperMenuEntry kHyperParagraphMenu[1];
