/*
 * Runs the editor's formatting tool bar: it lays out the buttons, places a font and a size combo
 * box over two wide separators, and keeps them all in step with the editor. SetupToolBar has to
 * bind the editor first; until then notifications and combo changes have no effect. State flows in
 * through OnEditorNotify, which compares it with cached values and touches only the controls that
 * differ. User choices flow out as editor commands, the size after a short timer and a colour by
 * way of the palette's messages and ApplyPickedColor.
 */
#include "htmleditor/HyperToolBar.h"

#include "controls/bars/QevMenu.h"
#include "controls/buttons/DropColorPaletteWnd.h"
#include "htmleditor/DomStyle.h"
#include "htmleditor/HtmlEditor.h"
#include "htmleditor/HtmlText.h"

namespace {

// The slots over the bar resource: id, style, image (a separator's width). The resource lists
// the same ids with the two outer alignment buttons in each other's places.
const CHyperToolBar::ButtonRecord kHyperSlots[CHyperToolBar::kSlotCount] = {
    {0, HYPERBAR_FONT_BOX, CHyperToolBar::kStyleSeparator, 150},
    {1, HYPERBAR_SIZE_BOX, CHyperToolBar::kStyleSeparator, 45},
    {2, 0, CHyperToolBar::kStyleSeparator, 5},
    {3, HYPERBAR_PARAGRAPH, CHyperToolBar::kStyleButton, 2},
    {4, 0, CHyperToolBar::kStyleSeparator, 5},
    {5, HYPERBAR_BOLD, CHyperToolBar::kStyleCheck, 3},
    {6, HYPERBAR_ITALIC, CHyperToolBar::kStyleCheck, 4},
    {7, HYPERBAR_UNDERLINE, CHyperToolBar::kStyleCheck, 5},
    {8, HYPERBAR_STRIKE, CHyperToolBar::kStyleCheck, 6},
    {9, HYPERBAR_TEXT_COLOR, CHyperToolBar::kStyleButton, 7},
    {10, HYPERBAR_HIGHLIGHT, CHyperToolBar::kStyleButton, 8},
    {11, HYPERBAR_PAGE_COLOR, CHyperToolBar::kStyleButton, 9},
    {12, HYPERBAR_REMOVE_FORMAT, CHyperToolBar::kStyleButton, 10},
    {13, 0, CHyperToolBar::kStyleSeparator, 5},
    {14, HYPERBAR_HYPERLINK, CHyperToolBar::kStyleButton, 11},
    {15, HYPERBAR_IMAGE, CHyperToolBar::kStyleButton, 12},
    {16, HYPERBAR_TABLE, CHyperToolBar::kStyleButton, 13},
    {17, HYPERBAR_RESERVED, CHyperToolBar::kStyleButton, 14},
    {18, 0, CHyperToolBar::kStyleSeparator, 5},
    {19, HYPERBAR_ALIGN_LEFT, CHyperToolBar::kStyleCheck, 15},
    {20, HYPERBAR_CENTER, CHyperToolBar::kStyleCheck, 16},
    {21, HYPERBAR_ALIGN_RIGHT, CHyperToolBar::kStyleCheck, 17},
    {22, HYPERBAR_ORDERED, CHyperToolBar::kStyleCheck, 18},
    {23, HYPERBAR_UNORDERED, CHyperToolBar::kStyleCheck, 19},
    {24, HYPERBAR_LINE, CHyperToolBar::kStyleButton, 20},
    {25, 0, CHyperToolBar::kStyleSeparator, 5},
    {26, HYPERBAR_EDIT_MODE, CHyperToolBar::kStyleCheck, 21},
    {27, HYPERBAR_SOURCE, CHyperToolBar::kStyleCheck, 22},
    {28, HYPERBAR_FILE_MENU, CHyperToolBar::kStyleButton, 23},
    {29, 0, CHyperToolBar::kStyleSeparator, 5},
    {30, HYPERBAR_UNDO, CHyperToolBar::kStyleButton, 24},
    {31, HYPERBAR_REDO, CHyperToolBar::kStyleButton, 25},
    {32, HYPERBAR_OPEN, CHyperToolBar::kStyleButton, 26},
    {33, HYPERBAR_SAVE, CHyperToolBar::kStyleButton, 27},
    {34, HYPERBAR_CUT, CHyperToolBar::kStyleButton, 28},
    {35, HYPERBAR_COPY, CHyperToolBar::kStyleButton, 29},
    {36, HYPERBAR_PASTE, CHyperToolBar::kStyleButton, 30},
};

// The font box offers a name only if it is in this list and also installed, because
// HyperEnumFontProc filters the system's fonts through it.
const LPCSTR kHyperFontNames[] = {
    "Arial", "MS Sans Serif", "Times New Roman", "\xB7\xC2\xCB\xCE_GB2312" /* 仿宋_GB2312 */, "\xBA\xDA\xCC\xE5" /* 黑体 */,
    "\xBF\xAC\xCC\xE5_GB2312" /* 楷体_GB2312 */, "\xC1\xA5\xCA\xE9" /* 隶书 */, "\xCB\xCE\xCC\xE5" /* 宋体 */,
};
const LPCSTR kHyperDefaultFont = "\xCB\xCE\xCC\xE5";  // 宋体

// The blank first entry reads as 0 in ApplyFontSize and is ignored there, so choosing it changes
// nothing.
const LPCSTR kHyperSizes[] = {" ",  "5",  "6",  "7",  "8",  "9",  "10", "11", "12", "13", "14", "15", "16",
                              "17", "18", "20", "22", "24", "26", "28", "30", "32", "34", "36", "40", "45"};

// Each check button shows the latched state of one editing command.
const UINT kHyperChecks[CHyperToolBar::kCheckCount][2] = {
    {HYPERBAR_SOURCE, IDM_VIEWSOURCE}, {HYPERBAR_EDIT_MODE, IDM_EDITMODE}, {HYPERBAR_BOLD, IDM_BOLD},
    {HYPERBAR_ITALIC, IDM_ITALIC},     {HYPERBAR_UNDERLINE, IDM_UNDERLINE}, {HYPERBAR_STRIKE, IDM_STRIKETHROUGH},
    {HYPERBAR_ALIGN_LEFT, IDM_JUSTIFYLEFT}, {HYPERBAR_CENTER, IDM_JUSTIFYCENTER}, {HYPERBAR_ALIGN_RIGHT, IDM_JUSTIFYRIGHT},
    {HYPERBAR_ORDERED, IDM_ORDERLIST}, {HYPERBAR_UNORDERED, IDM_UNORDERLIST},
};

// The buttons that follow the edit mode, in the order they are switched.
const UINT kHyperEditButtons[] = {
    HYPERBAR_PARAGRAPH, HYPERBAR_BOLD,       HYPERBAR_ITALIC,       HYPERBAR_UNDERLINE,   HYPERBAR_STRIKE,
    HYPERBAR_TEXT_COLOR, HYPERBAR_HIGHLIGHT, HYPERBAR_PAGE_COLOR,   HYPERBAR_REMOVE_FORMAT, HYPERBAR_HYPERLINK,
    HYPERBAR_IMAGE,     HYPERBAR_TABLE,      HYPERBAR_RESERVED,     HYPERBAR_ALIGN_LEFT,  HYPERBAR_CENTER,
    HYPERBAR_ALIGN_RIGHT, HYPERBAR_ORDERED,  HYPERBAR_UNORDERED,    HYPERBAR_LINE,
};

// A style that is neither separator nor check falls back to a plain button.
UINT BarStyleOf(UINT nStyle) {
  switch (nStyle) {
    case CHyperToolBar::kStyleSeparator: return TBBS_SEPARATOR;
    case CHyperToolBar::kStyleCheck: return TBBS_CHECKBOX;
    default: return TBBS_BUTTON;
  }
}

// The box arrives through lParam. FindStringExact keeps a face that is reported twice from being
// listed twice, and the return value 1 keeps the enumeration going.
int CALLBACK HyperEnumFontProc(const LOGFONT* pFont, const TEXTMETRIC*, DWORD, LPARAM lParam) {
  auto* pBox = reinterpret_cast<CComboBox*>(lParam);
  if (pFont && CHyperToolBar::IsAllowedFontName(pFont->lfFaceName) && pBox->FindStringExact(-1, pFont->lfFaceName) < 0)
    pBox->AddString(pFont->lfFaceName);
  return 1;
}

BOOL HyperChooseColor(CWnd* pOwner, COLORREF& crColor) {
  // Static, so the custom colours a user mixes stay available the next time the dialog opens, for
  // as long as the program runs.
  static COLORREF custom[16] = {};
  CHOOSECOLOR cc{};
  cc.lStructSize = sizeof cc;
  cc.hwndOwner = pOwner ? pOwner->GetSafeHwnd() : nullptr;
  // CC_RGBINIT makes the dialog start with this colour. When the user cancels, crColor keeps its
  // value.
  cc.rgbResult = crColor;
  cc.lpCustColors = custom;
  cc.Flags = CC_FULLOPEN | CC_RGBINIT;
  if (!ChooseColor(&cc)) return FALSE;
  crColor = cc.rgbResult;
  return TRUE;
}

}  // namespace

IMPLEMENT_DYNAMIC(CHyperToolBar, CToolBar)

BEGIN_MESSAGE_MAP(CHyperToolBar, CToolBar)
  ON_CBN_SELCHANGE(HYPERBAR_FONT_BOX, OnFontNameChange)
  ON_CBN_SELCHANGE(HYPERBAR_SIZE_BOX, OnSizeBoxChange)
  ON_CBN_EDITCHANGE(HYPERBAR_SIZE_BOX, OnSizeBoxChange)
  ON_CBN_CLOSEUP(HYPERBAR_SIZE_BOX, OnSizeBoxChange)
  ON_WM_TIMER()
  ON_MESSAGE(HYPERBAR_COLOR_PICKED, OnColorPicked)
  ON_MESSAGE(HYPERBAR_MORE_COLORS, OnMoreColors)
END_MESSAGE_MAP()

CHyperToolBar::CHyperToolBar() : m_EnableMap(10) {
  // The table size has to be set while the map is still empty.
  m_EnableMap.InitHashTable(17);
  m_pBar = this;
  m_strColors[kColorText] = "red";
  m_strColors[kColorHighlight] = "#AAFFBB";
  m_strColors[kColorPage] = "#FFDDAA";
  m_strColors[kColorCell] = "#CC8855";
  m_crColors[kColorText] = 0x0000FF;
  m_crColors[kColorHighlight] = 0xAAFFBB;
  m_crColors[kColorPage] = 0xFFDDAA;
  m_crColors[kColorCell] = 0xCC8855;
}

// The bar owns the palette object. Its window is destroyed before the object is deleted, and the
// combo windows go while their members still exist.
CHyperToolBar::~CHyperToolBar() {
  m_Buttons.RemoveAll();
  if (m_pPalette) {
    if (m_pPalette->GetSafeHwnd()) m_pPalette->DestroyWindow();
    delete m_pPalette;
    m_pPalette = nullptr;
  }
  if (m_FontBox.GetSafeHwnd()) m_FontBox.DestroyWindow();
  if (m_SizeBox.GetSafeHwnd()) m_SizeBox.DestroyWindow();
  m_EnableMap.RemoveAll();
}

// The pointer leads into m_Buttons and becomes invalid when SetupToolBar fills that array again.
const CHyperToolBar::ButtonRecord* CHyperToolBar::GetButtonRecord(int nSlot) const {
  for (INT_PTR i = 0; i < m_Buttons.GetSize(); ++i)
    if (m_Buttons[i].nSlot == nSlot) return &m_Buttons[i];
  return nullptr;
}

BOOL CHyperToolBar::IsAllowedFontName(const CString& strFace) {
  // The comparison is exact and respects case, so "arial" is not accepted for "Arial".
  for (LPCSTR name : kHyperFontNames)
    if (strFace == name) return TRUE;
  return FALSE;
}

BOOL CHyperToolBar::SetupToolBar(UINT nResourceId, CHtmlEditor* pEditor, CWnd* pAddressWnd) {
  m_nResourceId = nResourceId;
  if (!GetSafeHwnd() || !LoadToolBar(nResourceId)) return FALSE;
  // Checked before the pointers are stored, so a failed call does not bind the bar to a missing
  // window. The function can be called again: button records, enable map and both combo boxes are
  // rebuilt.
  if (!pEditor || !pAddressWnd || !::IsWindow(pEditor->GetSafeHwnd()) || !::IsWindow(pAddressWnd->GetSafeHwnd()))
    return FALSE;
  if (!m_pFont) m_pFont = GetFont();
  m_pAddressWnd = pAddressWnd;
  m_pEditor = pEditor;

  m_Buttons.RemoveAll();
  for (const ButtonRecord& record : kHyperSlots) {
    m_Buttons.Add(record);
    // For a separator the last argument is its width in pixels. Slots 0 and 1 thereby become gaps
    // of 150 and 45, which the combo boxes fill below.
    SetButtonInfo(record.nSlot, record.nID, BarStyleOf(record.nStyle), record.nImage);
  }

  m_EnableMap.RemoveAll();
  // The loop relies on the ids from HYPERBAR_BOLD to HYPERBAR_PASTE being consecutive.
  for (UINT id = HYPERBAR_BOLD; id <= HYPERBAR_PASTE; ++id) m_EnableMap.SetAt(id, 1);
  // A 0 overrides later requests: while it stands, EnableToolButton keeps these buttons disabled
  // even when asked to enable them.
  for (UINT id : {HYPERBAR_PARAGRAPH, HYPERBAR_RESERVED, HYPERBAR_SOURCE, HYPERBAR_FILE_MENU}) m_EnableMap.SetAt(id, 0);

  CRect rc;
  // The slot's rectangle is valid only after the separator width was set above. The 200 added to
  // the bottom is room for the dropped list, not for the closed box.
  GetItemRect(0, &rc);
  rc.bottom += 200;
  if (m_FontBox.GetSafeHwnd()) m_FontBox.DestroyWindow();
  if (!m_FontBox.Create(WS_CHILD | 0x10210143, rc, this, HYPERBAR_FONT_BOX)) return FALSE;
  if (m_pFont) m_FontBox.SetFont(m_pFont);
  FillFontBox();
  // If the default font is not installed, nothing matches and the box stays without a selection.
  m_FontBox.SelectString(-1, kHyperDefaultFont);

  GetItemRect(1, &rc);
  rc.bottom += 200;
  if (m_SizeBox.GetSafeHwnd()) m_SizeBox.DestroyWindow();
  if (!m_SizeBox.Create(WS_CHILD | 0x10210042, rc, this, HYPERBAR_SIZE_BOX)) return FALSE;
  if (m_pFont) m_SizeBox.SetFont(m_pFont);
  for (LPCSTR size : kHyperSizes) m_SizeBox.AddString(size);
  // The same size that OnEditorNotify gives to BODY and TABLE, so box and document agree at the
  // start.
  m_SizeBox.SetCurSel(m_SizeBox.FindStringExact(-1, "16"));

  m_bCombosCreated = TRUE;
  return TRUE;
}

void CHyperToolBar::FillFontBox() {
  CClientDC dc(this);
  // The enumeration finishes before the call returns, so passing the address of the member is
  // enough.
  EnumFontFamilies(dc.GetSafeHdc(), nullptr, HyperEnumFontProc, reinterpret_cast<LPARAM>(&m_FontBox));
}

void CHyperToolBar::SetToolFont(CFont* pFont, BOOL bRedraw) {
  HFONT hFont = pFont ? static_cast<HFONT>(pFont->GetSafeHandle()) : nullptr;
  if (GetSafeHwnd()) SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(hFont), bRedraw);
  // Only the pointer is kept and the font stays the caller's, so it must live as long as the bar
  // may use it. SetupToolBar hands it to combo boxes created later.
  m_pFont = pFont;
  if (!m_bCombosCreated) return;
  // Child windows do not take over their parent's font, so the boxes are told separately.
  if (m_FontBox.GetSafeHwnd()) m_FontBox.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(hFont), TRUE);
  if (m_SizeBox.GetSafeHwnd()) m_SizeBox.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(hFont), TRUE);
}

void CHyperToolBar::EnableToolButton(UINT nID, BOOL bEnable) {
  int nAllowed = 1;
  BOOL bOn = bEnable;
  // An id missing from the map is switched as requested. One that is in it must also have the
  // value 1 there.
  if (m_EnableMap.Lookup(nID, nAllowed)) bOn = bEnable && nAllowed == 1;
  if (GetSafeHwnd()) SendMessage(TB_ENABLEBUTTON, nID, MAKELONG(bOn ? 1 : 0, 0));
}

BOOL CHyperToolBar::IsButtonChecked(UINT nID) const {
  return GetSafeHwnd() && SendMessage(TB_ISBUTTONCHECKED, nID) != 0;
}

void CHyperToolBar::OnEditorNotify(UINT nCode) {
  // Three codes are handled: the UI update runs on into the synchronisation below the switch,
  // while the other two do their work and return.
  if (!m_pEditor) return;
  switch (nCode) {
    case HTMLEDITOR_NOTIFY_UPDATEUI: break;
    case HTMLEDITOR_NOTIFY_CLEANED: {
      // The editor's base font, for the body and for tables, which do not inherit it.
      CDomDocument& doc = m_pEditor->GetDocument();
      doc.SetRuleProperty("BODY", CDomStyle::PROP_FONTSIZE, "16");
      doc.SetRuleProperty("TABLE", CDomStyle::PROP_FONTSIZE, "16");
      doc.SetRuleProperty("BODY", CDomStyle::PROP_FONTFAMILY, kHyperDefaultFont);
      doc.SetRuleProperty("TABLE", CDomStyle::PROP_FONTFAMILY, kHyperDefaultFont);
      CDomElement body = doc.GetBodyElement(FALSE);
      if (body.IsValid()) {
        body.SetAttribute("topMargin", "2");
        body.SetAttribute("leftMargin", "3");
      }
      return;
    }
    case HTMLEDITOR_NOTIFY_REFRESHED: {
      CString strUrl;
      if (IHTMLDocument2* pDoc = m_pEditor->GetDocument().m_pDocument2) {
        // BstrToAnsi does not free its argument, so the string is released here; a null one does
        // no harm. If the URL cannot be read, the address window is emptied.
        BSTR url = nullptr;
        if (SUCCEEDED(pDoc->get_URL(&url))) strUrl = BstrToAnsi(url);
        SysFreeString(url);
      }
      if (m_pAddressWnd && m_pAddressWnd->GetSafeHwnd()) m_pAddressWnd->SetWindowText(PercentDecode(strUrl));
      return;
    }
    default: return;
  }

  const int nMode = int(m_pEditor->GetEditMode());
  // Buttons and boxes are switched only when the mode differs from the last one seen, so frequent
  // update notifications stay cheap. A changed entry in the enable map therefore has no visible
  // effect here until the next mode change.
  if (nMode != m_nCachedMode) {
    m_nCachedMode = nMode;
    const BOOL bEdit = nMode == IDM_EDITMODE;
    if (m_FontBox.GetSafeHwnd()) m_FontBox.EnableWindow(bEdit);
    if (m_SizeBox.GetSafeHwnd()) m_SizeBox.EnableWindow(bEdit);
    for (UINT id : kHyperEditButtons) EnableToolButton(id, bEdit);
    EnableToolButton(HYPERBAR_FILE_MENU, TRUE);
    EnableToolButton(HYPERBAR_SOURCE, TRUE);
    for (UINT id = HYPERBAR_UNDO; id <= HYPERBAR_PASTE; ++id) EnableToolButton(id, bEdit);
    // In the source view the edit-mode button is not available.
    EnableToolButton(HYPERBAR_EDIT_MODE, nMode != IDM_VIEWSOURCE);
  }
  for (int i = 0; i < kCheckCount; ++i) {
    // The bit is reduced to 0 or 1 so that it can be compared with the cache; a button whose state
    // is unchanged gets no message.
    const int nState = (m_pEditor->QueryCommandStatus(kHyperChecks[i][1]) & OLECMDF_LATCHED) ? 1 : 0;
    if (nState == m_nCheckCache[i]) continue;
    m_nCheckCache[i] = nState;
    if (GetSafeHwnd()) SendMessage(TB_CHECKBUTTON, kHyperChecks[i][0], MAKELONG(nState, 0));
  }
  // Outside the edit mode both boxes are disabled, so their values are not fetched.
  if (nMode == IDM_EDITMODE) ShowCommandValues();
}

void CHyperToolBar::ShowCommandValues() {
  CComboBox* boxes[2] = {&m_FontBox, &m_SizeBox};
  const int commands[2] = {IDM_FONTNAME, HTMLEDITOR_CMD_PIXELFONTSIZE};
  for (int i = 0; i < 2; ++i) {
    CString strText;
    if (!m_pEditor->GetCommandValue(commands[i], strText)) continue;
    if (strText == m_strValueCache[i] || strText.IsEmpty()) continue;
    // A box whose list is open is left alone. The cache is written only after this test, so the
    // skipped value is still shown by a later update.
    if (!boxes[i]->GetSafeHwnd() || boxes[i]->GetDroppedState()) continue;
    m_strValueCache[i] = strText;
    // The font must be an entry of the list, whereas the size is set as plain text, so that a
    // value such as 19, which the list lacks, can be shown too.
    if (i == 0)
      boxes[i]->SelectString(-1, strText);
    else
      boxes[i]->SetWindowText(strText);
  }
}

// ---- Colours ----

CString CHyperToolBar::ColorRefToHtml(COLORREF crColor) {
  CString strText;
  // "%2X" pads with a blank, which the replacement turns into a zero. The COLORREF 0x0000FF, pure
  // red, first gives "#FF 0 0" and then "#FF0000".
  strText.Format("#%2X%2X%2X", GetRValue(crColor), GetGValue(crColor), GetBValue(crColor));
  strText.Replace(" ", "0");
  return strText;
}

void CHyperToolBar::ShowColorPalette(int nCommand, int nSlot, COLORREF crColor) {
  CRect rc;
  GetItemRect(nSlot, &rc);
  ClientToScreen(&rc);
  // The palette reports only a colour, so the command it is meant for has to be remembered until
  // the answer arrives.
  m_nPendingColorCommand = nCommand;
  // At most one palette exists. The previous one is removed here, or by the destructor, and not
  // when a colour is picked.
  if (m_pPalette) {
    if (m_pPalette->GetSafeHwnd()) m_pPalette->DestroyWindow();
    delete m_pPalette;
    m_pPalette = nullptr;
  }
  auto* pPalette = new CDropColorPaletteWnd;
  m_pPalette = pPalette;
  const CRect rcPalette(rc.left, rc.bottom, rc.left + 300, rc.bottom + 200);
  // If the palette window cannot be created, the system's colour dialog opens at once, starting
  // from red, and the choice takes the same way through ApplyPickedColor.
  if (pPalette->Create(0x90000001, rcPalette, this, 0, crColor, TRUE))
    pPalette->EnableLineStyle(FALSE, TRUE);
  else
    OnMoreColors(0x0000FF, 0);
}

LRESULT CHyperToolBar::OnColorPicked(WPARAM wParam, LPARAM) {
  ApplyPickedColor(COLORREF(wParam));
  return 1;
}

LRESULT CHyperToolBar::OnMoreColors(WPARAM wParam, LPARAM) {
  COLORREF crColor = COLORREF(wParam);
  // After a cancel no colour is stored and no command runs.
  if (HyperChooseColor(this, crColor)) ApplyPickedColor(crColor);
  return 1;
}

void CHyperToolBar::ApplyPickedColor(COLORREF crColor) {
  int nKind = -1;
  switch (m_nPendingColorCommand) {
    case HYPERCMD_TEXT_COLOR: nKind = kColorText; break;
    case HYPERCMD_HIGHLIGHT: nKind = kColorHighlight; break;
    case HYPERCMD_PAGE_COLOR: nKind = kColorPage; break;
    case HYPERCMD_CELL_COLOR: nKind = kColorCell; break;
    default: break;
  }
  // The colour is stored in both forms before the command starts, since the command is given its
  // number and no colour. A command that is not one of the four leaves the stored colours
  // unchanged but is still executed.
  if (nKind >= 0) {
    m_crColors[nKind] = crColor;
    m_strColors[nKind] = ColorRefToHtml(crColor);
  }
  ExecEditorCommand(UINT(m_nPendingColorCommand));
}

// ---- Font name and size ----

void CHyperToolBar::ShowError(LPCSTR pszText) {
  ::MessageBox(GetSafeHwnd(), pszText, "Error", MB_ICONERROR);
}

void CHyperToolBar::OnFontNameChange() {
  if (!m_pEditor) return;
  CString strFace;
  m_FontBox.GetWindowText(strFace);
  VARIANT value;
  value.vt = VT_BSTR;
  value.bstrVal = AnsiToBstr(strFace);
  const BOOL ok = m_pEditor->ExecCommand(IDM_FONTNAME, value, TRUE);
  // Frees the BSTR made above, whether or not the command succeeded.
  VariantClear(&value);
  if (!ok) ShowError("The selection or cursor position is invalid!");
}

// Setting a timer again under the same id restarts it, so typing "12" quickly leads to one change
// instead of two. The delay also matters for a list choice, as the selection message arrives
// before the new text is in the box.
void CHyperToolBar::OnSizeBoxChange() { SetTimer(HYPERBAR_SIZE_TIMER, 200, nullptr); }

void CHyperToolBar::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == HYPERBAR_SIZE_TIMER) {
    // Stopped before the size is applied: the error box there runs its own message loop, in which
    // the timer would fire again.
    KillTimer(HYPERBAR_SIZE_TIMER);
    ApplyFontSize();
  }
  CToolBar::OnTimer(nIDEvent);
}

void CHyperToolBar::ApplyFontSize() {
  if (!m_pEditor || !m_SizeBox.GetSafeHwnd()) return;
  CString strSize;
  m_SizeBox.GetWindowText(strSize);
  const int n = atoi(strSize);
  // Sizes from 4 to 99 are applied and others are ignored without a message. A blank or a word
  // reads as 0, and the "1" of a half-typed "16" is dropped as well.
  if (n < 4 || n > 99) return;
  VARIANT value;
  // An integer variant owns no memory, so unlike the font name it needs no VariantClear.
  value.vt = VT_I4;
  value.lVal = n;
  if (!m_pEditor->ExecCommand(HTMLEDITOR_CMD_PIXELFONTSIZE, value, TRUE))
    ShowError("The selection or cursor position is invalid!");
}
