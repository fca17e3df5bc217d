// CDropColorPaletteControl: the model of the drop-down colour palette: 48 cells in 6 rows of
// 8 and a button row ("more colours", optionally "set the line style"). Not a window: it lays
// out, draws and hit-tests inside the window it is given, and posts its notifications there.
#pragma once

#include "controls/buttons/ColorCellObj.h"
#include "platform/platform.h"

// Notifications (wParam = a colour, lParam 0).
#define WM_PALETTE_COLOR_CHOSEN (WM_USER + 220)
#define WM_PALETTE_CANCELLED (WM_USER + 221)
#define WM_PALETTE_MORE_COLORS (WM_USER + 222)
#define WM_PALETTE_LINE_STYLE (WM_USER + 224)

class CDropColorPaletteControl : public CObject {
  DECLARE_DYNCREATE(CDropColorPaletteControl)
 public:
  enum { kRows = 6, kColumns = 8, kCells = kRows * kColumns };
  static const COLORREF s_Colors[kCells];

  CDropColorPaletteControl();
  ~CDropColorPaletteControl() override;

  virtual BOOL Create(CWnd* pHost, COLORREF crInitial, const RECT& rc, BOOL bPopup);
  virtual void Layout();
  virtual void LayoutCells(int left, int top, int right, int bottom);
  virtual void ResetColors();
  virtual void Draw(CDC* pDC);
  virtual void RecalcLayout() { Layout(); }
  virtual CColorCellObj* HitCell(int x, int y);
  virtual void OnColorChosen(COLORREF cr, int nReserved = 0);
  virtual void OnCancel(COLORREF cr, int nReserved = 0);
  virtual BOOL SaveFile(LPCSTR lpszPath);
  virtual BOOL LoadFile(LPCSTR lpszPath);
  virtual void ReleaseFile(CFile* pFile, BOOL bAbort);
  virtual void Reserved() {}
  virtual void DrawBorder(CDC* pDC, const RECT& rc, int nStyle);
  virtual void DrawButtonRow(CDC* pDC, BOOL bWithSwatch);
  virtual void DrawPressedFrame(CDC* pDC, int left, int top, int right, int bottom);

  // Mouse and keys, as the host window receives them.
  void OnMouseDown(CPoint pt) { Track(pt); }
  void OnMouseMove(CPoint pt) { Track(pt); }
  void OnMouseUp(CPoint pt);
  // TRUE when the key was one of the palette's.
  BOOL OnKeyDown(UINT nChar);

  void SetArea(const RECT& rc) { m_rcArea = rc; }
  void EnableLineStyle(BOOL bOn) { m_bLineStyleShown = bOn; }
  BOOL IsLineStyleShown() const { return m_bLineStyleShown; }
  BOOL IsPopup() const { return m_bPopup; }
  COLORREF GetCurrentColor() const { return m_crCurrent; }
  void SetCurrentColor(COLORREF cr) { m_crCurrent = cr; }
  // The first cell with the current colour, -1 when none has it.
  int GetCurrentCell() const;
  CColorCellObj& Cell(int k) { return m_Cells[k]; }
  const RECT& GetButtonRow() const { return m_rcButtonRow; }
  const RECT& GetSeparator() const { return m_rcSeparator; }
  BOOL IsButtonPressed() const { return m_bButtonPressed; }
  BOOL IsLineStylePressed() const { return m_bLineStylePressed; }
  void Serialize(CArchive& ar) override;

 protected:
  void Track(CPoint pt);
  BOOL RunFile(LPCSTR lpszPath, BOOL bStore);
  void Notify(UINT nMessage, COLORREF cr);
  void RepaintCell(int k);
  void RepaintButtonRow();
  int LineStyleSplit() const { return (m_rcButtonRow.left + m_rcButtonRow.right) / 2; }

  CColorCellObj m_Cells[kCells];
  RECT m_rcArea{};
  RECT m_rcSeparator{};
  RECT m_rcButtonRow{};
  RECT m_rcButtonRowDrawn{};
  COLORREF m_crCurrent = 0;
  HWND m_hHost = nullptr;
  BOOL m_bPopup = FALSE;
  BOOL m_bButtonPressed = FALSE;
  BOOL m_bLineStylePressed = FALSE;
  CString m_strMoreColors;
  int m_nRows = kRows, m_nColumns = kColumns;
  BOOL m_bButtonRowShown = TRUE;
  int m_nMargin = 2;
  int m_nBorderStyle = 2;
  CFont m_Font;
  BOOL m_bLineStyleShown = FALSE;
};

// The colours and sizes the palette draws with, read at start-up and again on
// WM_SYSCOLORCHANGE.
struct PaletteSysColors {
  COLORREF face, highlight, shadow, text, darkShadow, light, white;
  void Refresh();
};
PaletteSysColors& GetPaletteSysColors();
