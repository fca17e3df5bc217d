/*
 * Lays out, draws and steers a colour palette inside a host window's client area. Create stores
 * the host and area and calls Layout, which gives the cells their colours and rectangles; after
 * that the host passes in its paint, mouse and key events. The selection is kept as a colour,
 * m_crCurrent, and its cell is looked up by that colour whenever needed. Input changes this state
 * and invalidates parts of the host, while choices go back to it as posted messages.
 */
#include "controls/buttons/DropColorPaletteControl.h"

IMPLEMENT_DYNCREATE(CDropColorPaletteControl, CObject)

namespace {

const char kMoreColors[] = "\xB8\xFC\xB6\xE0\xD1\xD5\xC9\xAB...";  // 更多颜色...
const char kLineStyle[] = "\xC9\xE8\xD6\xC3\xCF\xDF\xCC\xF5\xB7\xE7\xB8\xF1...";  // 设置线条风格...

void EtchedLine(CDC* pDC, int left, int right, int y) {
  PaletteSysColors& c = GetPaletteSysColors();
  pDC->FillSolidRect(left, y, right - left, 1, c.shadow);
  pDC->FillSolidRect(left, y + 1, right - left, 1, c.white);
}

}  // namespace

void PaletteSysColors::Refresh() {
  face = ::GetSysColor(COLOR_BTNFACE);
  highlight = ::GetSysColor(COLOR_HIGHLIGHT);
  shadow = ::GetSysColor(COLOR_BTNSHADOW);
  text = ::GetSysColor(COLOR_BTNTEXT);
  darkShadow = ::GetSysColor(COLOR_3DDKSHADOW);
  light = ::GetSysColor(COLOR_3DLIGHT);
  white = ::GetSysColor(COLOR_BTNHIGHLIGHT);
}

PaletteSysColors& GetPaletteSysColors() {
  // Filled once, at the first call. Later changes of the system colours arrive only when a caller
  // runs Refresh on the returned reference.
  static PaletteSysColors colors = [] {
    PaletteSysColors c{};
    c.Refresh();
    return c;
  }();
  return colors;
}

// COLORREF holds blue in the high byte and red in the low one, so 0x0000FF is red. The values must
// stay distinct: GetCurrentCell finds a cell by its colour, and a duplicate would make the later
// cell unreachable as the selection.
const COLORREF CDropColorPaletteControl::s_Colors[kCells] = {
    0xFFFFFF, 0xC0C0FF, 0xC0E0FF, 0xC0FFFF, 0xC0FFC0, 0xFFFFC0, 0xFFC0C0, 0xFFC0FF,
    0xE0E0E0, 0x8080FF, 0x80E0FF, 0x80FFFF, 0x80FF80, 0xFFFF80, 0xFF8080, 0xFF80FF,
    0xC0C0C0, 0x0000FF, 0x00C0FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000, 0xFF00FF,
    0x808080, 0x0000C0, 0x0080FF, 0x00C0C0, 0x00C000, 0xC0C000, 0xC00000, 0xC000C0,
    0x404040, 0x000080, 0x004080, 0x008080, 0x008000, 0x808000, 0x800000, 0x800080,
    0x000000, 0x000040, 0x404080, 0x004040, 0x004000, 0x404000, 0x400000, 0x400040,
};

CDropColorPaletteControl::CDropColorPaletteControl() : m_strMoreColors(kMoreColors) {
  LOGFONTA lf{};
  HGDIOBJ hFont = ::GetStockObject(DEFAULT_GUI_FONT);
  if (!hFont) hFont = ::GetStockObject(ANSI_VAR_FONT);
  ::GetObject(hFont, sizeof lf, &lf);
  // Makes a font of the palette's own from the stock font's description, so m_Font can be freed
  // without touching the stock object.
  m_Font.CreateFontIndirect(&lf);
}

CDropColorPaletteControl::~CDropColorPaletteControl() = default;

BOOL CDropColorPaletteControl::Create(CWnd* pHost, COLORREF crInitial, const RECT& rc, BOOL bPopup) {
  // Without a host the palette still lays out and draws, but notifications and repaints are
  // dropped.
  m_hHost = pHost ? pHost->GetSafeHwnd() : nullptr;
  m_crCurrent = crInitial;
  m_rcArea = rc;
  m_bPopup = bPopup;
  Layout();
  return TRUE;
}

void CDropColorPaletteControl::ResetColors() {
  for (int k = 0; k < kCells; ++k) m_Cells[k].SetColor(s_Colors[k]);
}

void CDropColorPaletteControl::Layout() {
  // Each layout puts the standard colours back, so a colour set through Cell() lasts only until
  // the next one.
  ResetColors();
  RECT rc = m_rcArea;
  rc.left += m_nMargin;
  rc.right -= m_nMargin;
  rc.bottom -= m_nMargin;
  int cellsBottom = rc.bottom;
  if (m_bButtonRowShown) {
    // Works upwards from the bottom: with rc.bottom = 138 the button row takes 120 to 138, the
    // separator 116 to 120, and the cells end at 114, two pixels above it.
    m_rcSeparator = {rc.left, rc.bottom - 22, rc.right, rc.bottom - 18};
    m_rcButtonRow = {rc.left, rc.bottom - 18, rc.right, rc.bottom};
    cellsBottom = rc.bottom - 24;
  }
  LayoutCells(rc.left, rc.top + (m_bPopup ? 14 : 4), rc.right, cellsBottom);
}

void CDropColorPaletteControl::LayoutCells(int left, int top, int right, int bottom) {
  double width = right - left, height = bottom - top;
  for (int k = 0; k < kCells; ++k) {
    int row = k / m_nColumns, col = k % m_nColumns;
    // Each edge is computed from the full width or height, not by adding up cell sizes, so
    // neighbours meet without gaps and the rounding does not pile up. A width of 100 over 8
    // columns gives edges at 0, 12, 25, 37, 50.
    RECT rc{left + int(double(col) / m_nColumns * width), top + int(double(row) / m_nRows * height),
            left + int(double(col + 1) / m_nColumns * width), top + int(double(row + 1) / m_nRows * height)};
    m_Cells[k].SetRect(rc);
  }
}

int CDropColorPaletteControl::GetCurrentCell() const {
  for (int k = 0; k < kCells; ++k)
    if (m_Cells[k].GetColor() == m_crCurrent) return k;
  return -1;
}

void CDropColorPaletteControl::Draw(CDC* pDC) {
  PaletteSysColors& c = GetPaletteSysColors();
  CFont* pOldFont = pDC->SelectObject(&m_Font);
  pDC->FillSolidRect(&m_rcArea, c.face);
  if (m_bPopup) EtchedLine(pDC, m_rcArea.left + m_nMargin, m_rcArea.right - m_nMargin, m_rcArea.top + 10);
  DrawBorder(pDC, m_rcArea, m_nBorderStyle);
  for (CColorCellObj& cell : m_Cells) cell.Draw(pDC);
  int nCurrent = GetCurrentCell();
  // Drawn after all the cells, because the selection frame reaches into the neighbours, which
  // would paint over it.
  if (nCurrent >= 0) m_Cells[nCurrent].DrawSelected(pDC);
  if (m_bButtonRowShown) {
    EtchedLine(pDC, m_rcSeparator.left, m_rcSeparator.right, m_rcSeparator.top + 1);
    // The swatch appears only when no cell has the current colour, as after a colour from
    // elsewhere was set.
    DrawButtonRow(pDC, nCurrent < 0);
    int split = LineStyleSplit();
    const RECT& r = m_rcButtonRow;
    if (m_bLineStyleShown && m_bLineStylePressed) DrawPressedFrame(pDC, r.left, r.top, split, r.bottom);
    if (m_bButtonPressed) DrawPressedFrame(pDC, m_bLineStyleShown ? split + 1 : r.left, r.top, r.right, r.bottom);
  }
  pDC->SelectObject(pOldFont);
}

void CDropColorPaletteControl::DrawBorder(CDC* pDC, const RECT& rc, int nStyle) {
  PaletteSysColors& c = GetPaletteSysColors();
  CRect r(rc);
  // Style 1 is a flat single line and style 2 a raised double edge; other values draw nothing.
  if (nStyle == 1) {
    pDC->Draw3dRect(&r, c.shadow, c.shadow);
  } else if (nStyle == 2) {
    pDC->Draw3dRect(&r, c.light, c.darkShadow);
    r.DeflateRect(1, 1);
    pDC->Draw3dRect(&r, c.white, c.shadow);
  }
}

void CDropColorPaletteControl::DrawButtonRow(CDC* pDC, BOOL bWithSwatch) {
  PaletteSysColors& c = GetPaletteSysColors();
  m_rcButtonRowDrawn = m_rcButtonRow;
  CRect row(m_rcButtonRow);
  pDC->FillSolidRect(&row, c.face);
  pDC->SetTextColor(RGB(0, 0, 0));
  pDC->SetBkMode(TRANSPARENT);
  CRect more(row);
  if (m_bLineStyleShown) {
    int split = LineStyleSplit();
    CRect line(row.left, row.top, split, row.bottom);
    // Leaves the column at split free between the two halves; Draw places the pressed frames by
    // the same rule.
    more.left = split + 1;
    line.DeflateRect(2, 2);
    pDC->DrawText(kLineStyle, -1, &line, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  if (bWithSwatch) {
    CRect swatch(more.right - 23, more.top, more.right, more.bottom);
    // The swatch takes the last 23 pixels, and the text is centred in what is left.
    more.right = swatch.left;
    pDC->Draw3dRect(&swatch, c.shadow, c.white);
    swatch.DeflateRect(4, 4);
    pDC->FillSolidRect(&swatch, m_crCurrent);
    pDC->Draw3dRect(&swatch, c.shadow, c.shadow);
  }
  more.DeflateRect(2, 2);
  pDC->DrawText(m_strMoreColors, -1, &more, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void CDropColorPaletteControl::DrawPressedFrame(CDC* pDC, int left, int top, int right, int bottom) {
  PaletteSysColors& c = GetPaletteSysColors();
  CRect rc(left, top, right, bottom);
  pDC->Draw3dRect(&rc, c.shadow, c.white);
}

CColorCellObj* CDropColorPaletteControl::HitCell(int x, int y) {
  for (CColorCellObj& cell : m_Cells)
    if (cell.HitTest(x, y)) return &cell;
  return nullptr;
}

void CDropColorPaletteControl::Notify(UINT nMessage, COLORREF cr) {
  // Posted, not sent: the host handles the message after the palette's own code has returned, so
  // its handler may close or delete the palette.
  if (m_hHost) ::PostMessage(m_hHost, nMessage, WPARAM(cr), 0);
}

void CDropColorPaletteControl::RepaintCell(int k) {
  // A negative k is normal here, as GetCurrentCell gives -1 for a colour outside the cells.
  if (k < 0 || !m_hHost) return;
  CRect rc(m_Cells[k].GetRect());
  rc.InflateRect(3, 3);  // the selection frame reaches past the cell
  ::InvalidateRect(m_hHost, &rc, FALSE);
}

void CDropColorPaletteControl::RepaintButtonRow() {
  if (m_hHost) ::InvalidateRect(m_hHost, &m_rcButtonRow, FALSE);
}

void CDropColorPaletteControl::OnColorChosen(COLORREF cr, int) {
  // A Return key pressed while the line-style half is held down chooses nothing. OnMouseUp clears
  // the flag before it comes here, so a click on a cell gets through.
  if (!m_bLineStylePressed) Notify(WM_PALETTE_COLOR_CHOSEN, cr);
  RepaintButtonRow();
}

void CDropColorPaletteControl::OnCancel(COLORREF cr, int) {
  Notify(WM_PALETTE_CANCELLED, cr);
  RepaintButtonRow();
}

// Serves both button-down and move, and does not look at the mouse button: each point passed in
// over a cell selects that cell at once.
void CDropColorPaletteControl::Track(CPoint pt) {
  if (CColorCellObj* pCell = HitCell(pt.x, pt.y)) {
    if (pCell->GetColor() != m_crCurrent) {
      // The old cell must be invalidated before m_crCurrent changes, since it can be found only
      // through the old colour.
      RepaintCell(GetCurrentCell());
      m_crCurrent = pCell->GetColor();
      RepaintCell(GetCurrentCell());
      RepaintButtonRow();  // the swatch goes
    }
    return;
  }
  if (!m_bButtonRowShown || !::PtInRect(&m_rcButtonRow, pt)) return;
  BOOL bLine = m_bLineStyleShown && pt.x < LineStyleSplit();
  // True unless the flags already show this half as pressed, so moves within one half cause no
  // repaint. With both flags clear the second test lets the first press through.
  if (bLine != m_bLineStylePressed || bLine == m_bButtonPressed) {
    m_bLineStylePressed = bLine;
    m_bButtonPressed = !bLine;
    RepaintButtonRow();
  }
}

void CDropColorPaletteControl::OnMouseUp(CPoint pt) {
  if (m_bButtonPressed || m_bLineStylePressed) {
    m_bButtonPressed = m_bLineStylePressed = FALSE;
    RepaintButtonRow();
  }
  // The release point alone decides what is chosen, whatever was under the pointer when the button
  // went down.
  if (CColorCellObj* pCell = HitCell(pt.x, pt.y)) {
    OnColorChosen(pCell->GetColor());
  } else if (m_bButtonRowShown && ::PtInRect(&m_rcButtonRow, pt)) {
    BOOL bLine = m_bLineStyleShown && pt.x < LineStyleSplit();
    Notify(bLine ? WM_PALETTE_LINE_STYLE : WM_PALETTE_MORE_COLORS, m_crCurrent);
  }
}

BOOL CDropColorPaletteControl::OnKeyDown(UINT nChar) {
  // A colour outside the cells counts as cell 0, so Right then goes to cell 1.
  int k = std::max(GetCurrentCell(), 0), next = k;
  switch (nChar) {
    case VK_ESCAPE:
    case VK_CANCEL:
      // Only a popup reports Escape and Return; an embedded palette still returns TRUE, so the
      // host sees the keys as used.
      if (m_bPopup) OnCancel(m_crCurrent);
      return TRUE;
    case VK_RETURN:
      if (m_bPopup) OnColorChosen(m_crCurrent);
      return TRUE;
    case VK_TAB:
      if (::GetKeyState(VK_SHIFT) < 0) {
        HWND hParent = m_hHost ? ::GetParent(m_hHost) : nullptr;
        // TRUE asks for the previous tab stop in the host's parent, as Shift+Tab does in a dialog.
        if (hParent) ::SetFocus(::GetNextDlgTabItem(hParent, m_hHost, TRUE));
      } else if (m_bButtonRowShown) {
        Notify(WM_PALETTE_MORE_COLORS, m_crCurrent);
      }
      return TRUE;
    // Left stops at cell 0, while the other arrows wrap round.
    case VK_LEFT: next = k > 0 ? k - 1 : 0; break;
    case VK_RIGHT: next = (k + 1) % kCells; break;
    // Adding kCells keeps the value from going negative: Up from cell 3 gives (3 - 8 + 48) % 48 =
    // 43, the same column in the last row.
    case VK_UP: next = (k - m_nColumns + kCells) % kCells; break;
    case VK_DOWN: next = (k + m_nColumns) % kCells; break;
    default: return FALSE;
  }
  RepaintCell(GetCurrentCell());
  m_crCurrent = m_Cells[next].GetColor();
  RepaintCell(next);
  RepaintButtonRow();
  return TRUE;
}

void CDropColorPaletteControl::Serialize(CArchive&) {}  // the palette keeps nothing in files

// The palette has nothing of its own to keep, so a save would only empty the file at that
// path and report success: it is refused, and the file is left alone.
BOOL CDropColorPaletteControl::SaveFile(LPCSTR) { return FALSE; }

// TRUE says that the file could be opened and read through; the Serialize above takes nothing from
// it.
BOOL CDropColorPaletteControl::LoadFile(LPCSTR lpszPath) { return RunFile(lpszPath, FALSE); }

BOOL CDropColorPaletteControl::RunFile(LPCSTR lpszPath, BOOL bStore) {
  CWaitCursor wait;
  auto* pFile = new CFile;
  if (!pFile->Open(lpszPath, bStore ? CFile::modeCreate | CFile::modeWrite : CFile::modeRead)) {
    delete pFile;
    return FALSE;
  }
  try {
    if (bStore || pFile->GetLength() > 0) {  // an empty file loads as it is
      CArchive ar(pFile, bStore ? CArchive::store : CArchive::load, 4096);
      Serialize(ar);
      // Closed inside the try, so an error while the buffer is flushed reaches the handler, and
      // before ReleaseFile closes the file beneath the archive.
      ar.Close();
    }
  } catch (CException* e) {
    e->Delete();
    ReleaseFile(pFile, TRUE);
    return FALSE;
  }
  ReleaseFile(pFile, FALSE);
  return TRUE;
}

// Takes over pFile and deletes it, so the caller must not use it afterwards. Abort closes the file
// without throwing, which suits the error path.
void CDropColorPaletteControl::ReleaseFile(CFile* pFile, BOOL bAbort) {
  if (!pFile) return;
  if (bAbort) pFile->Abort();
  else pFile->Close();
  delete pFile;
}
