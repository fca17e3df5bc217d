// The framework's wrappers of the bar-like common controls: CToolBarCtrl, CStatusBarCtrl,
// CProgressCtrl and CSliderCtrl. Each is a CWnd whose members send the control's messages;
// an owner-drawn status bar part comes back from the parent to CStatusBarCtrl::DrawItem.
#pragma once

#include "platform/afx/controls/ImageList.h"
#include "platform/afx/wnd/Wnd.h"
#include "platform/controls/bars/ProgressDefs.h"
#include "platform/controls/bars/StatusBarDefs.h"
#include "platform/controls/bars/ToolBarDefs.h"
#include "platform/controls/bars/TrackBarDefs.h"

// Gives each control a thin class whose members pack their arguments into wParam and lParam, send
// one or two messages and convert the result. The wrappers declare no data members of their own:
// the state lives in the control, so a window must exist before the other members are of use.
// Create or CreateEx makes it. Longer members are defined in the .cpp file, while the toolbar's
// private helpers turn results into a BOOL or an image list wrapper. Most care is needed with
// packed words, with 16-bit limits, and with whether a number is an id or an index.
class CBitmap;
class CToolTipCtrl;

// Parameters called nID are command ids, while nIndex is a zero-based position in the bar. The two
// can't be swapped; CommandToIndex turns an id into a position.
class CToolBarCtrl : public CWnd {
  DECLARE_DYNAMIC(CToolBarCtrl)
 public:
  CToolBarCtrl() = default;
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  virtual BOOL CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  // The flag travels in the low word of lParam, as in the next four members. Only its low 16 bits
  // count: 0x10000 would arrive as 0, that is FALSE.
  BOOL EnableButton(int nID, BOOL bEnable = TRUE) { return Bool(TB_ENABLEBUTTON, nID, MAKELPARAM(bEnable, 0)); }
  BOOL CheckButton(int nID, BOOL bCheck = TRUE) { return Bool(TB_CHECKBUTTON, nID, MAKELPARAM(bCheck, 0)); }
  BOOL PressButton(int nID, BOOL bPress = TRUE) { return Bool(TB_PRESSBUTTON, nID, MAKELPARAM(bPress, 0)); }
  BOOL HideButton(int nID, BOOL bHide = TRUE) { return Bool(TB_HIDEBUTTON, nID, MAKELPARAM(bHide, 0)); }
  BOOL Indeterminate(int nID, BOOL bIndeterminate = TRUE) {
    return Bool(TB_INDETERMINATE, nID, MAKELPARAM(bIndeterminate, 0));
  }
  BOOL IsButtonEnabled(int nID) const { return Bool(TB_ISBUTTONENABLED, nID); }
  BOOL IsButtonChecked(int nID) const { return Bool(TB_ISBUTTONCHECKED, nID); }
  BOOL IsButtonPressed(int nID) const { return Bool(TB_ISBUTTONPRESSED, nID); }
  BOOL IsButtonHidden(int nID) const { return Bool(TB_ISBUTTONHIDDEN, nID); }
  BOOL IsButtonIndeterminate(int nID) const { return Bool(TB_ISBUTTONINDETERMINATE, nID); }
  // Replaces the whole set of TBSTATE_ flags, whereas EnableButton and its neighbours change one
  // flag. To keep the others, start from GetState.
  BOOL SetState(int nID, UINT nState) { return Bool(TB_SETSTATE, nID, MAKELPARAM(nState, 0)); }
  // Returned as an int rather than through Bool, since the value is a set of flags and -1 reports
  // failure.
  int GetState(int nID) const { return static_cast<int>(SendMessage(TB_GETSTATE, nID)); }

  // Both forms return the index of the first new image, or -1 on failure.
  int AddBitmap(int nNumButtons, UINT nBitmapID);
  int AddBitmap(int nNumButtons, CBitmap* pBitmap);
  // lpButtons must point to at least nNumButtons structures, each of the size that CreateEx
  // announced.
  BOOL AddButtons(int nNumButtons, LPTBBUTTON lpButtons) {
    return Bool(TB_ADDBUTTONS, nNumButtons, reinterpret_cast<LPARAM>(lpButtons));
  }
  // The new button goes to the left of the one now at nIndex.
  BOOL InsertButton(int nIndex, LPTBBUTTON lpButton) {
    return Bool(TB_INSERTBUTTON, nIndex, reinterpret_cast<LPARAM>(lpButton));
  }
  // Later buttons move down by one: after deleting index 2, the former button 3 is at 2. Delete
  // from the highest index down when removing several.
  BOOL DeleteButton(int nIndex) { return Bool(TB_DELETEBUTTON, nIndex); }
  BOOL MoveButton(UINT nOldPos, UINT nNewPos) { return Bool(TB_MOVEBUTTON, nOldPos, nNewPos); }
  BOOL GetButton(int nIndex, LPTBBUTTON lpButton) const {
    return Bool(TB_GETBUTTON, nIndex, reinterpret_cast<LPARAM>(lpButton));
  }
  int GetButtonCount() const { return static_cast<int>(SendMessage(TB_BUTTONCOUNT)); }
  // An id that isn't on the bar gives -1, which as a UINT is 0xFFFFFFFF; compare with that before
  // using the result as an index.
  UINT CommandToIndex(UINT nID) const { return static_cast<UINT>(SendMessage(TB_COMMANDTOINDEX, nID)); }
  int AddString(UINT nStringID);
  // The strings follow one another, each with its null, and an extra null ends the list. The
  // literal "Open\0Save\0" is right, as its implicit final null is the extra one.
  int AddStrings(LPCSTR lpszStrings) { return static_cast<int>(SendMessage(TB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszStrings))); }

  // Takes a position, while GetRect below takes a command id.
  BOOL GetItemRect(int nIndex, LPRECT lpRect) const { return Bool(TB_GETITEMRECT, nIndex, reinterpret_cast<LPARAM>(lpRect)); }
  BOOL GetRect(int nID, LPRECT lpRect) const { return Bool(TB_GETRECT, nID, reinterpret_cast<LPARAM>(lpRect)); }
  // CreateEx has already sent this for windows it made. A toolbar window obtained in another way
  // needs it before buttons are added.
  void SetButtonStructSize(int nSize) { SendMessage(TB_BUTTONSTRUCTSIZE, static_cast<WPARAM>(nSize)); }
  // Width and height share one lParam, so each keeps only 16 bits.
  BOOL SetButtonSize(CSize size) { return Bool(TB_SETBUTTONSIZE, 0, MAKELPARAM(size.cx, size.cy)); }
  // Has to come before the first bitmap is added, as the control cuts bitmaps into images of this
  // size.
  BOOL SetBitmapSize(CSize size) { return Bool(TB_SETBITMAPSIZE, 0, MAKELPARAM(size.cx, size.cy)); }
  // The width is in the low word and the height in the high word: 0x00160017 means 23 wide and 22
  // high.
  DWORD GetButtonSize() const { return static_cast<DWORD>(SendMessage(TB_GETBUTTONSIZE)); }
  void AutoSize() { SendMessage(TB_AUTOSIZE); }
  BOOL GetMaxSize(LPSIZE pSize) const { return Bool(TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(pSize)); }
  BOOL SetIndent(int iIndent) { return Bool(TB_SETINDENT, static_cast<WPARAM>(iIndent)); }
  // The control may not reach exactly nRows; bLarger says whether it may then use more rows.
  // lpRect receives the resulting bounding rectangle.
  void SetRows(int nRows, BOOL bLarger, LPRECT lpRect) {
    SendMessage(TB_SETROWS, MAKEWPARAM(nRows, bLarger), reinterpret_cast<LPARAM>(lpRect));
  }
  int GetRows() const { return static_cast<int>(SendMessage(TB_GETROWS)); }
  BOOL SetCmdID(int nIndex, UINT nID) { return Bool(TB_SETCMDID, nIndex, nID); }
  int GetBitmap(int nID) const { return static_cast<int>(SendMessage(TB_GETBITMAP, nID)); }
  int HitTest(LPPOINT ppt) const { return static_cast<int>(SendMessage(TB_HITTEST, 0, reinterpret_cast<LPARAM>(ppt))); }

  CToolTipCtrl* GetToolTips() const;
  void SetToolTips(CToolTipCtrl* pTip);
  // Changes which window receives the toolbar's notifications. The parent in the window tree stays
  // as it was.
  void SetOwner(CWnd* pWnd) { SendMessage(TB_SETPARENT, reinterpret_cast<WPARAM>(pWnd ? pWnd->GetSafeHwnd() : nullptr)); }

  // Returns the list that was set before, and a null argument takes the current one away. The hot
  // and disabled lists work the same way.
  CImageList* SetImageList(CImageList* pImageList) { return ImageListCall(TB_SETIMAGELIST, pImageList); }
  CImageList* GetImageList() const { return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(TB_GETIMAGELIST))); }
  CImageList* SetHotImageList(CImageList* pImageList) { return ImageListCall(TB_SETHOTIMAGELIST, pImageList); }
  CImageList* GetHotImageList() const {
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(TB_GETHOTIMAGELIST)));
  }
  CImageList* SetDisabledImageList(CImageList* pImageList) { return ImageListCall(TB_SETDISABLEDIMAGELIST, pImageList); }
  CImageList* GetDisabledImageList() const {
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(TB_GETDISABLEDIMAGELIST)));
  }

  // Success returns the button's index, which is 0 for the first button, so Bool would report that
  // one as a failure; only -1 means failure. The caller fills in cbSize and dwMask beforehand.
  BOOL GetButtonInfo(int nID, TBBUTTONINFO* ptbbi) const {
    return SendMessage(TB_GETBUTTONINFO, nID, reinterpret_cast<LPARAM>(ptbbi)) != -1;
  }
  BOOL SetButtonInfo(int nID, TBBUTTONINFO* ptbbi) { return Bool(TB_SETBUTTONINFO, nID, reinterpret_cast<LPARAM>(ptbbi)); }
  // Replaces the whole extended style and returns the previous one; to add a flag, combine it with
  // GetExtendedStyle first.
  DWORD SetExtendedStyle(DWORD dwExStyle) { return static_cast<DWORD>(SendMessage(TB_SETEXTENDEDSTYLE, 0, dwExStyle)); }
  DWORD GetExtendedStyle() const { return static_cast<DWORD>(SendMessage(TB_GETEXTENDEDSTYLE)); }
  // -1 means that no button is hot, and passing -1 to SetHotItem clears the highlight.
  int GetHotItem() const { return static_cast<int>(SendMessage(TB_GETHOTITEM)); }
  int SetHotItem(int nHot) { return static_cast<int>(SendMessage(TB_SETHOTITEM, static_cast<WPARAM>(nHot))); }
  DWORD GetPadding() const { return static_cast<DWORD>(SendMessage(TB_GETPADDING)); }
  DWORD SetPadding(int cx, int cy) { return static_cast<DWORD>(SendMessage(TB_SETPADDING, 0, MAKELPARAM(cx, cy))); }

  // The layout in the registry, under root\lpszSubKey as the value lpszValueName.
  void SaveState(HKEY hKeyRoot, LPCSTR lpszSubKey, LPCSTR lpszValueName);
  // Needs the same root, subkey and value name that SaveState was given.
  void RestoreState(HKEY hKeyRoot, LPCSTR lpszSubKey, LPCSTR lpszValueName);
  void Customize() { SendMessage(TB_CUSTOMIZE); }

 private:
  // Any nonzero result becomes TRUE, and that includes -1. Messages that return an index, a count
  // or -1 must therefore not go through here.
  BOOL Bool(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return SendMessage(message, wParam, lParam) ? TRUE : FALSE;
  }
  // Sends the raw handle, null when there is no list, and wraps the handle that comes back. For
  // the setters this is the previous list.
  CImageList* ImageListCall(UINT message, CImageList* pImageList) {
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(
        SendMessage(message, 0, reinterpret_cast<LPARAM>(pImageList ? pImageList->GetSafeHandle() : nullptr))));
  }
};

// Parts are numbered from 0 at the left. Text is stored along with a drawing type, which says how
// the part's border looks or that its owner draws it.
class CStatusBarCtrl : public CWnd {
  DECLARE_DYNAMIC(CStatusBarCtrl)
 public:
  CStatusBarCtrl() = default;
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  virtual BOOL CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  BOOL SetText(LPCSTR lpszText, int nPane, int nType) {
    // The part sits in the low byte and the drawing type above it: part 2 with SBT_NOBORDERS
    // (0x0100) gives 0x0102. The mask keeps a large nPane from spilling into the type bits.
    return SendMessage(SB_SETTEXT, static_cast<WPARAM>((nPane & 0xFF) | nType), reinterpret_cast<LPARAM>(lpszText)) ? TRUE : FALSE;
  }
  CString GetText(int nPane, int* pType = nullptr) const;
  // Copies into the caller's buffer and returns the length; the CString form above sizes its own
  // buffer.
  int GetText(LPSTR lpszText, int nPane, int* pType = nullptr) const;
  int GetTextLength(int nPane, int* pType = nullptr) const;
  // Despite the name, pWidths holds the right edge of each part in client coordinates, and -1 runs
  // to the window's border. With {100, 250, -1} the second part is 150 wide.
  BOOL SetParts(int nParts, int* pWidths) { return SendMessage(SB_SETPARTS, nParts, reinterpret_cast<LPARAM>(pWidths)) ? TRUE : FALSE; }
  // The result is the number of parts the bar has, while nParts limits how many right edges are
  // copied into pParts.
  int GetParts(int nParts, int* pParts) const {
    return static_cast<int>(SendMessage(SB_GETPARTS, nParts, reinterpret_cast<LPARAM>(pParts)));
  }
  // pBorders must have room for three ints: horizontal border, vertical border and the gap between
  // parts, the order the other overload unpacks.
  BOOL GetBorders(int* pBorders) const { return SendMessage(SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(pBorders)) ? TRUE : FALSE; }
  BOOL GetBorders(int& nHorz, int& nVert, int& nSpacing) const;
  // The new minimum shows once the bar handles its next WM_SIZE.
  void SetMinHeight(int nMin) { SendMessage(SB_SETMINHEIGHT, static_cast<WPARAM>(nMin)); }
  // Returns TRUE whatever the control answers, so the result says nothing about success.
  BOOL SetSimple(BOOL bSimple = TRUE) { SendMessage(SB_SIMPLE, bSimple); return TRUE; }
  BOOL IsSimple() const { return SendMessage(SB_ISSIMPLE) ? TRUE : FALSE; }
  BOOL GetRect(int nPane, LPRECT lpRect) const {
    return SendMessage(SB_GETRECT, static_cast<WPARAM>(nPane), reinterpret_cast<LPARAM>(lpRect)) ? TRUE : FALSE;
  }
  BOOL SetIcon(int nPane, HICON hIcon) {
    return SendMessage(SB_SETICON, static_cast<WPARAM>(nPane), reinterpret_cast<LPARAM>(hIcon)) ? TRUE : FALSE;
  }
  HICON GetIcon(int nPane) const { return reinterpret_cast<HICON>(SendMessage(SB_GETICON, static_cast<WPARAM>(nPane))); }
  COLORREF SetBkColor(COLORREF cr) { return static_cast<COLORREF>(SendMessage(SB_SETBKCOLOR, 0, cr)); }
  // GetTipText reads back at most 255 characters, so a longer tip can't be recovered in full
  // through it.
  void SetTipText(int nPane, LPCSTR pszTipText) {
    SendMessage(SB_SETTIPTEXT, static_cast<WPARAM>(nPane), reinterpret_cast<LPARAM>(pszTipText));
  }
  CString GetTipText(int nPane) const;
  // Owner-drawn parts (SBT_OWNERDRAW) draw themselves here.
  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);

 protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

// SetPos, OffsetPos and SetStep return the previous value and not the one just set.
class CProgressCtrl : public CWnd {
  DECLARE_DYNAMIC(CProgressCtrl)
 public:
  CProgressCtrl() = default;
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  virtual BOOL CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  // Both limits are 16-bit: an int of 70000 passed here typically arrives as 4464 (70000 - 65536).
  // Use SetRange32 for anything outside -32768 to 32767.
  void SetRange(short nLower, short nUpper) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(nLower, nUpper)); }
  void SetRange32(int nLower, int nUpper) { SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(nLower), nUpper); }
  void GetRange(int& nLower, int& nUpper) const;
  int GetPos() const { return static_cast<int>(SendMessage(PBM_GETPOS)); }
  int SetPos(int nPos) { return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(nPos))); }
  // Adds nPos to the current position; a negative value moves the bar back.
  int OffsetPos(int nPos) { return static_cast<int>(SendMessage(PBM_DELTAPOS, static_cast<WPARAM>(nPos))); }
  int SetStep(int nStep) { return static_cast<int>(SendMessage(PBM_SETSTEP, static_cast<WPARAM>(nStep))); }
  int GetStep() const { return static_cast<int>(SendMessage(PBM_GETSTEP)); }
  // Advances by the amount given to SetStep. Going past the upper limit starts the bar again from
  // the beginning.
  int StepIt() { return static_cast<int>(SendMessage(PBM_STEPIT)); }
  COLORREF SetBarColor(COLORREF clrBar) { return static_cast<COLORREF>(SendMessage(PBM_SETBARCOLOR, 0, clrBar)); }
  COLORREF GetBarColor() const { return static_cast<COLORREF>(SendMessage(PBM_GETBARCOLOR)); }
  COLORREF SetBkColor(COLORREF clrNew) { return static_cast<COLORREF>(SendMessage(PBM_SETBKCOLOR, 0, clrNew)); }
  COLORREF GetBkColor() const { return static_cast<COLORREF>(SendMessage(PBM_GETBKCOLOR)); }
  int SetState(int iState) { return static_cast<int>(SendMessage(PBM_SETSTATE, static_cast<WPARAM>(iState))); }
  int GetState() const { return static_cast<int>(SendMessage(PBM_GETSTATE)); }
};

// Line size is the move for an arrow key and page size the move for Page Up or Page Down.
// Positions, range and selection are all in the same logical units.
class CSliderCtrl : public CWnd {
  DECLARE_DYNAMIC(CSliderCtrl)
 public:
  CSliderCtrl() = default;
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  virtual BOOL CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  int GetLineSize() const { return static_cast<int>(SendMessage(TBM_GETLINESIZE)); }
  // The size goes in lParam, with wParam unused; the result is the previous size. SetPageSize does
  // likewise.
  int SetLineSize(int nSize) { return static_cast<int>(SendMessage(TBM_SETLINESIZE, 0, nSize)); }
  int GetPageSize() const { return static_cast<int>(SendMessage(TBM_GETPAGESIZE)); }
  int SetPageSize(int nSize) { return static_cast<int>(SendMessage(TBM_SETPAGESIZE, 0, nSize)); }
  int GetRangeMax() const { return static_cast<int>(SendMessage(TBM_GETRANGEMAX)); }
  int GetRangeMin() const { return static_cast<int>(SendMessage(TBM_GETRANGEMIN)); }
  // Asks for each end with its own message, so the two come back as full ints.
  void GetRange(int& nMin, int& nMax) const { nMin = GetRangeMin(), nMax = GetRangeMax(); }
  void SetRangeMin(int nMin, BOOL bRedraw = FALSE) { SendMessage(TBM_SETRANGEMIN, bRedraw, nMin); }
  void SetRangeMax(int nMax, BOOL bRedraw = FALSE) { SendMessage(TBM_SETRANGEMAX, bRedraw, nMax); }
  // Both ends at full width: TBM_SETRANGE would cut them to 16 bits.
  void SetRange(int nMin, int nMax, BOOL bRedraw = FALSE) {
    // The first message holds back the redraw and leaves it to the second, so the control isn't
    // painted with one new end and one old.
    SendMessage(TBM_SETRANGEMIN, FALSE, nMin);
    SendMessage(TBM_SETRANGEMAX, bRedraw, nMax);
  }
  void GetSelection(int& nMin, int& nMax) const {
    nMin = static_cast<int>(SendMessage(TBM_GETSELSTART)), nMax = static_cast<int>(SendMessage(TBM_GETSELEND));
  }
  void SetSelection(int nMin, int nMax) {
    // Here too only the second message redraws, though in this case it does so without asking the
    // caller.
    SendMessage(TBM_SETSELSTART, FALSE, nMin);
    SendMessage(TBM_SETSELEND, TRUE, nMax);
  }
  void ClearSel(BOOL bRedraw = FALSE) { SendMessage(TBM_CLEARSEL, bRedraw); }
  void GetChannelRect(LPRECT lprc) const { SendMessage(TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(lprc)); }
  void GetThumbRect(LPRECT lprc) const { SendMessage(TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(lprc)); }
  int GetPos() const { return static_cast<int>(SendMessage(TBM_GETPOS)); }
  // TRUE makes the control redraw with the thumb at its new place.
  void SetPos(int nPos) { SendMessage(TBM_SETPOS, TRUE, nPos); }
  UINT GetNumTics() const { return static_cast<UINT>(SendMessage(TBM_GETNUMTICS)); }
  // The array belongs to the control: don't free it. It leaves out the first and last tick marks,
  // which GetNumTics counts, so 5 ticks mean 3 entries.
  DWORD* GetTicArray() const { return reinterpret_cast<DWORD*>(SendMessage(TBM_GETPTICS)); }
  // Gives a tick's logical position, while GetTicPos gives its place in client coordinates. The
  // index skips the first tick, as in GetTicArray.
  int GetTic(int nTic) const { return static_cast<int>(SendMessage(TBM_GETTIC, static_cast<WPARAM>(nTic))); }
  int GetTicPos(int nTic) const { return static_cast<int>(SendMessage(TBM_GETTICPOS, static_cast<WPARAM>(nTic))); }
  BOOL SetTic(int nTic) { return SendMessage(TBM_SETTIC, 0, nTic) ? TRUE : FALSE; }
  // Works only with the TBS_AUTOTICKS style. A frequency of 10 on a range of 0 to 100 puts a tick
  // at every tenth position.
  void SetTicFreq(int nFreq) { SendMessage(TBM_SETTICFREQ, static_cast<WPARAM>(nFreq)); }
  void ClearTics(BOOL bRedraw = FALSE) { SendMessage(TBM_CLEARTICS, bRedraw); }
  // Has an effect only on a slider with the TBS_FIXEDLENGTH style.
  void SetThumbLength(int nLength) { SendMessage(TBM_SETTHUMBLENGTH, static_cast<WPARAM>(nLength)); }
  int GetThumbLength() const { return static_cast<int>(SendMessage(TBM_GETTHUMBLENGTH)); }
  // fLocation TRUE: the buddy at the left (or top) end; FALSE: at the right (or bottom).
  CWnd* GetBuddy(BOOL fLocation = TRUE) const {
    return CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(TBM_GETBUDDY, fLocation)));
  }
  // Returns the buddy that was at that end before; a null pWndBuddy sends a null handle, which
  // leaves the end without one.
  CWnd* SetBuddy(CWnd* pWndBuddy, BOOL fLocation = TRUE) {
    return CWnd::FromHandle(reinterpret_cast<HWND>(
        SendMessage(TBM_SETBUDDY, fLocation, reinterpret_cast<LPARAM>(pWndBuddy ? pWndBuddy->GetSafeHwnd() : nullptr))));
  }
};
