// The look of one cell: the text colour from the text's sign character and its overrides,
// the fills for focus, selection and sort state, the border and grid lines of fixed cells,
// the "<sub>" markup, grouped header texts, numeric cells as bars, and the row-range redraw
// that marks rows selected.
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "chartlib/display/DrawHelpers.h"
#include "chartlib/display/PublicData.h"
#include "grid/GridLook.h"
#include "grid/KPGridCtrl.h"
#include "core/securities/StockRecord.h"

using namespace gridlook;

namespace {

constexpr char kSubOpen[] = "<sub>";
constexpr char kSubClose[] = "</sub>";
constexpr int kCellMargin = 1;
// Drag window's look of the dragged cell.
constexpr DWORD kLineStateDragged = 3;
// A COLORREF holds red in its lowest byte, so 0x0000FF is red and not blue.
constexpr COLORREF kPureRed = 0x0000FF;

// The text without its "<sub>" and "</sub>" tags.
CString StripSubTags(const CString& text) {
  if (text.Find('<') < 0) return text;
  CString plain = text;
  plain.Replace(kSubOpen, "");
  plain.Replace(kSubClose, "");
  return plain;
}

// A leading "-", "+" or " " cut off.
CString CutSign(const CString& text) {
  // At most one character goes, so "+-5" becomes "-5". Callers read the sign for the colour first,
  // because it is gone afterwards.
  if (!text.IsEmpty() && (text[0] == '-' || text[0] == '+' || text[0] == ' ')) return text.Mid(1);
  return text;
}

// Both ends of the range belong to it. DrawFixedCell and DrawHeaderText both test it, together
// with column flag 0x10000000.
bool IsGroupedHeaderId(WORD id) { return id >= 10128 && id <= 10146; }

}  // namespace

// Reports no definition record for the column. As long as this answer stands, the drawing code
// below takes no colour from a definition, grouped headings show no caption, and DrawBarCell sees
// mode 0 and draws no bar.
BOOL CKPGridCtrl::GetColumnDefInfo(CGridColumn*, CGridColumnDefInfo*) { return FALSE; }

// ---- Fixed cells ----

BOOL CKPGridCtrl::DrawFixedCell(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBk, DWORD lineState,
                                CGridColumn* pColumn, DWORD* pFormat, CFont* pFont, CFont*) {
  if (!pDC || !IsValid(nRow, nCol)) return FALSE;
  // The column record is reached through the item data of the cell in row 0, so a caller may leave
  // pColumn null.
  if (!pColumn) pColumn = reinterpret_cast<CGridColumn*>(GetItemData(0, nCol));
  CGridCell* pCell = GetCell(nRow, nCol);
  const UINT state = pCell ? pCell->state : 0;
  const bool printing = pDC->IsPrinting() != FALSE;
  const bool headerRow = nRow < m_nFixedRows;
  const DWORD line = lineState & 0xFFFF;
  CString text = GetCellText(nRow, nCol);
  if (headerRow && pColumn) {
    CString override;
    // A text registered for the column's id replaces the cell's own heading, and the sign test,
    // the markup and the sort mark below then work on the replacement.
    if (m_HeaderTexts.Lookup(pColumn->id, override)) text = override;
  }
  const CString plain = StripSubTags(text);

  // The starting colour, then the sign and the overrides.
  COLORREF colour;
  if (headerRow) colour = Colour(kHeaderText, 0xE5E5E5);
  else {
    const StockRecord* pRowStock = GetRowStock(nRow);
    // In a fixed column, a row whose security is on the watch list takes the heading colour
    // instead of the fixed-text colour.
    colour = pRowStock && IsWatchListCode(&pRowStock->m_Key) ? Colour(kHeaderText, 0xE5E5E5) : Colour(kFixedText, 0xE5E5E5);
  }
  bool blank = false;
  // The first character left after removing the tags picks the colour; an empty text counts as a
  // space and keeps the starting colour.
  switch (plain.IsEmpty() ? ' ' : plain[0]) {
    case '+': colour = Colour(kRise, 0x3C3CFF); break;
    case '-': colour = Colour(kFall, 0x00E600); break;
    case '?':
      if (pColumn && IsGridColourSet(pColumn->textColour)) colour = *pColumn->textColour;
      break;
    // A text starting with "!" is drawn as a single space, while the cell still gets its fill and
    // lines.
    case '!': blank = true; break;
    default: break;
  }
  CGridColumnDefInfo info;
  const BOOL hasInfo = pColumn && GetColumnDefInfo(pColumn, &info);
  if (pColumn && ((pColumn->Flags() & 0x1000) || (hasInfo && info.hasColour))) {
    // The column's own colour comes before the definition's, and either one replaces the colour
    // chosen by the sign.
    if (IsGridColourSet(pColumn->textColour)) colour = *pColumn->textColour;
    else if (hasInfo && info.hasColour) colour = info.colour;
  }
  // The sort column's heading takes the colour of its direction, unless that colour is the
  // background's (as a colour scheme may leave it): the heading keeps its own then.
  const bool sortHeading = (m_dwStyle & GS_SORT_ALLOWED) && headerRow && nCol == m_nSortColumn;
  if (sortHeading) {
    const COLORREF sortColour = m_bySortDirection ? Colour(kSortAscending, 0) : Colour(kSortDescending, 0);
    if (sortColour != GetGridBackColor()) colour = sortColour;
  }

  // 1. Background and highlight.
  CRect rcFill = rect;
  // Fills below add 1 to right and bottom, so this subtraction keeps them off the grid line. With
  // rect.bottom 20 and horizontal lines the fill ends at pixel row 19 and the line lies on 20;
  // without lines the fill covers row 20 too.
  if (m_dwStyle & GS_ANY_HORZ) rcFill.bottom -= 1;
  if (m_dwStyle & GS_ANY_VERT) rcFill.right -= 1;
  const bool selected = !headerRow && (state & GVIS_SELECTED) && !printing;
  if (selected) {
    pDC->FillSolidRect(CRect(rcFill.left, rcFill.top, rcFill.right + 1, rcFill.bottom + 1),
                       Colour(kSelectionBack, 0));
    colour = Colour(kSelectionText, 0x00FFFF);
  } else if (!printing && (bEraseBk || (pColumn && IsGridColourSet(pColumn->background)))) {
    COLORREF back = line == kLineStateDragged ? kPureRed : GetGridBackColor();
    pDC->FillSolidRect(CRect(rect.left, rect.top, rect.right + 1, rect.bottom + 1), back);
  }
  // Printed text is black whatever was chosen above, and neither the selection nor the background
  // is filled on paper.
  if (printing) colour = 0;

  // 2. Three-dimensional edges.
  const bool focusRow = !headerRow && nRow == m_FocusCell.row;
  // The row holding the focus is drawn without the raised edges.
  if ((m_dwStyle & GS_3D_HEADER) && !focusRow) {
    CPen light(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
    CPen dark(PS_SOLID, 1, ::GetSysColor(COLOR_3DDKSHADOW));
    CPen* pOld = pDC->SelectObject(&light);
    pDC->MoveTo(rect.left, rect.bottom);
    pDC->LineTo(rect.left, rect.top);
    pDC->LineTo(rect.right, rect.top);
    pDC->SelectObject(&dark);
    pDC->LineTo(rect.right, rect.bottom);
    // LineTo leaves out its end point, so the line runs to left - 1 to include the corner pixel at
    // left. The + 1 in the grid lines further down has the same reason.
    pDC->LineTo(rect.left - 1, rect.bottom);
    // The old pen must be back in the device context before light and dark are destroyed at the
    // end of the block.
    pDC->SelectObject(pOld);
  }

  // 3. Grid lines of the cell.
  if (!(m_dwStyle & (GS_3D_HEADER | GS_MULTI_PANE | GS_NO_OUTER_LINE)) && line != kLineStateDragged) {
    std::unique_ptr<CPen> solid(MakeLinePen(kHorzLine, false));
    CPen* pOld = pDC->SelectObject(solid.get());
    if (headerRow && (m_dwStyle & (GS_LINES_HORZ | GS_LINES_BOTH))) {
      std::unique_ptr<CPen> dotted(MakeLinePen(kHorzLine, true));
      pDC->SelectObject(dotted.get());
      pDC->MoveTo(rect.left, rect.bottom);
      pDC->LineTo(rect.right + 1, rect.bottom);
      // The dotted pen is deleted when this block ends, so the solid one is selected again first;
      // it also draws the vertical line below.
      pDC->SelectObject(solid.get());
    } else if (m_dwStyle & GS_ANY_HORZ) {
      pDC->MoveTo(rect.left, rect.bottom);
      pDC->LineTo(rect.right + 1, rect.bottom);
    }
    if (m_dwStyle & GS_ANY_VERT) {
      pDC->MoveTo(rect.right, rect.top);
      pDC->LineTo(rect.right, rect.bottom + 1);
    }
    pDC->SelectObject(pOld);
  }

  // Marker cells show their two buttons.
  CGridColumn item;
  // The marker test reads an item, so a temporary one carrying just the cell's text is handed to
  // it.
  item.title = text;
  if (IsMarkerCell(pDC, nRow, nCol, rect, &item, pColumn) && !headerRow) {
    if (CBitmap* pBitmap = GetMarkerBitmap()) {
      CDC mem;
      mem.CreateCompatibleDC(pDC);
      CBitmap* pOld = mem.SelectObject(pBitmap);
      // Centres the 16-pixel picture: a cell 20 high starts it 2 pixels down, and a cell lower
      // than 16 starts it at the top.
      const int top = rect.top + std::max(0, (rect.Height() - 16) / 2);
      pDC->BitBlt(rect.left, top, std::min(32, rect.Width()), std::min(16, rect.Height() + 1), &mem, 0, 0, SRCCOPY);
      mem.SelectObject(pOld);
    }
    // A marker cell shows no text. Leaving here is possible because the font, text colour and
    // background mode have not been changed yet.
    return TRUE;
  }

  // 4. The text.
  CFont* pUse = pFont ? pFont : GetCellFont(nRow, nCol);
  CFont* pOldFont = pUse ? pDC->SelectObject(pUse) : nullptr;
  const int oldMode = pDC->SetBkMode(TRANSPARENT);
  const COLORREF oldColour = pDC->SetTextColor(colour);
  DWORD format = pFormat ? *pFormat : GetItemFormat(nRow, nCol);
  bool drawn = false;
  // A grouped heading draws its own two-part text; when DrawHeaderText returns 0 the ordinary text
  // drawing below takes over.
  if (headerRow && pColumn && (pColumn->Flags() & 0x10000000) && IsGroupedHeaderId(pColumn->id))
    drawn = DrawHeaderText(pDC, nRow, nCol, rect, format, pColumn) != 0;
  if (!drawn) {
    CRect rcText = rect;
    rcText.DeflateRect(kCellMargin, 0);
    const CString shown = blank ? CString(" ") : text;
    if (shown.Find(kSubOpen) >= 0) DrawSubText(pDC, shown, rcText, format | DT_NOPREFIX);
    else pDC->DrawText(shown, &rcText, format | DT_NOPREFIX);
    // The mark is placed from the width of the text without its tags, since the tags take no room
    // on the screen.
    if (sortHeading) DrawSortMark(pDC, rcText, format, pDC->GetTextExtent(StripSubTags(shown)).cx, colour);
  }
  pDC->SetTextColor(oldColour);
  pDC->SetBkMode(oldMode);
  if (pOldFont) pDC->SelectObject(pOldFont);
  return TRUE;
}

// The direction of the sort beside its column's heading: a triangle pointing up for an
// ascending sort, down for a descending one, on the free side of the heading's text.
void CKPGridCtrl::DrawSortMark(CDC* pDC, const CRect& rcText, DWORD format, int textWidth, COLORREF colour) {
  constexpr int kMarkWidth = 9, kMarkHeight = 11, kGap = 2;
  // Below 9 pixels of width or 8 of height no mark is drawn. The width test also keeps the clamp
  // below valid, as its upper bound would otherwise fall under its lower one.
  if (rcText.Width() < kMarkWidth || rcText.Height() < 8) return;
  int x;
  // For a rectangle from 0 to 100 and a text 40 wide, x is 49 when right-aligned (100 - 40 - 2 -
  // 9), 19 when centred (30 - 2 - 9) and 42 when left-aligned.
  if (format & DT_RIGHT) x = rcText.right - textWidth - kGap - kMarkWidth;
  else if (format & DT_CENTER) x = rcText.left + (rcText.Width() - textWidth) / 2 - kGap - kMarkWidth;
  else x = rcText.left + textWidth + kGap;
  // A heading that leaves no free room gets the mark over its text, because the mark is kept
  // inside the rectangle.
  x = std::clamp(x, int(rcText.left), int(rcText.right) - kMarkWidth);
  const int y = rcText.top + std::max(0, (rcText.Height() - kMarkHeight) / 2);
  DrawArrowMarker(pDC, x, y, colour, MakeMarkerShape(0, m_bySortDirection != 0));
}

// ---- Scrollable cells ----

BOOL CKPGridCtrl::DrawCell(CDC* pDC, int nRow, int nCol, int left, int top, int right, int bottom, double, double,
                           BOOL bEraseBk, DWORD lineState, CGridColumn* pColumn, DWORD* pFormat, CFont* pFont,
                           CFont* pUnderlineFont, CGridChangeRecord* pChange) {
  if (!pDC) return FALSE;
  if (nRow < m_nFixedRows && IsPlaceholderMode()) return FALSE;
  if (!(m_dwStyle & GS_LIVE)) return FALSE;
  CGridColumn item;
  DWORD mask = GRID_ITEM_MASK_DRAW;
  // The item borrows the address of the local mask, so both ways out below reset the pointer to
  // null before the item is destroyed.
  item.flags = &mask;
  item.row = nRow;
  item.column = nCol;
  BOOL ok;
  // A caller that gives the format without a column record has the cell drawn without one (by
  // its sign alone); without either, the cell's own column record is needed.
  const bool bOwnRecord = !pColumn && !pFormat;
  // With a column or a format from the caller GetItemEx fills the item from them; otherwise the
  // cell is read by itself and its column record is looked up in row 0.
  if (!bOwnRecord) {
    ok = GetItemEx(&item, pColumn, pFormat);
  } else {
    ok = GetItem(&item);
    pColumn = reinterpret_cast<CGridColumn*>(GetItemData(0, nCol));
  }
  // The item does not own the words it points at.
  item.owned = 0;
  if (!ok || (bOwnRecord && !pColumn)) {
    item.flags = nullptr;
    return FALSE;
  }
  const BOOL result = DrawCellItem(pDC, nRow, nCol, CRect(left, top, right, bottom), bEraseBk, lineState, pColumn,
                                   pFormat, pFont, pUnderlineFont, &item, pChange);
  item.flags = nullptr;
  (void)result;
  // TRUE means that the item could be fetched and was passed on; the result of the drawing itself
  // is not handed back.
  return TRUE;
}

// Paints in layers, each over the one before: fill, border, box, text, arrow. The colour is
// settled first because the box, the text and the arrow share it. Marker cells leave after the
// border with their picture alone.
BOOL CKPGridCtrl::DrawCellItem(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBk, DWORD,
                               CGridColumn* pColumn, DWORD*, CFont* pFont, CFont* pUnderlineFont,
                               CGridColumn* pItem, CGridChangeRecord* pChange) {
  if (!pDC || !pItem) return FALSE;
  // Without a column record the flags become 0x100, which makes the sign cut below apply: the sign
  // sets the colour and is not shown.
  const DWORD h = pColumn ? pColumn->Flags() : 0x100;
  const bool printing = pDC->IsPrinting() != FALSE;
  const bool changed = pChange && UsesOwnColorForPriceColumn(pItem, pColumn);
  CString text = pItem->title;
  const CString plain = StripSubTags(text);
  const char first = plain.IsEmpty() ? ' ' : plain[0];

  // Colour by the sign, then the overrides.
  COLORREF colour = Colour(kFlat, 0xFFFFFF);
  // Remembered now because the arrow at the end needs the direction, and by then the sign may have
  // been cut from the text.
  const bool falling = first == '-';
  switch (first) {
    case '+': colour = Colour(kRise, 0x3C3CFF); break;
    case '-': colour = Colour(kFall, 0x00E600); break;
    case '?':
      colour = IsGridColourSet(pItem->textColour) ? *pItem->textColour : Colour(kVolume, 0x00C4C4);
      break;
    default: break;
  }
  CGridColumnDefInfo info;
  const BOOL hasInfo = pColumn && GetColumnDefInfo(pColumn, &info);
  // The item's own colour wins over the column's, and that over the definition's. A change record
  // then overrides these, and printing overrides the change record.
  if (IsGridColourSet(pItem->textColour)) {
    colour = *pItem->textColour;
  } else if (pColumn && ((h & 0x1000) || (hasInfo && info.hasColour))) {
    if (IsGridColourSet(pColumn->textColour)) colour = *pColumn->textColour;
    else if (hasInfo && info.hasColour) colour = info.colour;
  }
  if (changed) colour = pChange->text;
  if (printing) colour = 0;

  // 1. Fills.
  CRect rcFill = rect;
  if (m_dwStyle & GS_ANY_HORZ) rcFill.bottom -= 1;
  if (m_dwStyle & GS_ANY_VERT) rcFill.right -= 1;
  if (!printing) {
    // One fill at most is painted: the change background first, then the selection, then the
    // ordinary background, which needs bEraseBk.
    if (changed) {
      pDC->FillSolidRect(CRect(rcFill.left, rcFill.top, rcFill.right + 1, rcFill.bottom + 1), pChange->background);
    } else if (pItem->state & GVIS_SELLOOK) {
      pDC->FillSolidRect(CRect(rcFill.left, rcFill.top, rcFill.right + 1, rcFill.bottom + 1),
                         Colour(kSelectionBack, 0));
    } else if (bEraseBk) {
      const COLORREF back = IsGridColourSet(pItem->background) ? *pItem->background : GetGridBackColor();
      pDC->FillSolidRect(CRect(rcFill.left, rcFill.top, rcFill.right + 1, rcFill.bottom + 1), back);
    }
  }
  // 2. Border.
  if ((pItem->state & GVIS_BORDER) && !printing) {
    CGdiObject* pOldPen = pDC->SelectStockObject(BLACK_PEN);
    // The hollow brush keeps Rectangle from painting over the fill just made. Stock objects need
    // no deletion.
    CGdiObject* pOldBrush = pDC->SelectStockObject(HOLLOW_BRUSH);
    pDC->Rectangle(&rect);
    pDC->SelectObject(pOldPen);
    pDC->SelectObject(pOldBrush);
  }
  // Marker cells show their buttons.
  if (IsMarkerCell(pDC, nRow, nCol, rect, pItem, pColumn)) {
    if (CBitmap* pBitmap = GetMarkerBitmap()) {
      CDC mem;
      mem.CreateCompatibleDC(pDC);
      CBitmap* pOld = mem.SelectObject(pBitmap);
      const int top = rect.top + std::max(0, (rect.Height() - 16) / 2);
      pDC->BitBlt(rect.left, top, std::min(32, rect.Width()), 16, &mem, 0, 0, SRCCOPY);
      mem.SelectObject(pOld);
    }
    return TRUE;
  }
  // 3. Font and the text rectangle.
  CFont* pUse = changed && pChange->font ? pChange->font : pFont ? pFont : GetCellFont(nRow, nCol);
  const bool link = (h & 0x400) && !text.IsEmpty();
  if (link) {
    CFont* pUnder = pUnderlineFont;
    if (!pUnder) {
      CPublicData* pData = GetPublicData();
      // The underlined font is derived from the font already chosen, so a link in a changed cell
      // is based on the change record's font.
      pUnder = pData && pUse ? pData->GetUnderlineFont(HFONT(pUse->GetSafeHandle())) : nullptr;
    }
    if (pUnder) pUse = pUnder;
  }
  CFont* pOldFont = pUse ? pDC->SelectObject(pUse) : nullptr;
  const int oldMode = pDC->SetBkMode(TRANSPARENT);
  const COLORREF oldColour = pDC->SetTextColor(colour);
  CRect rcText = rect;
  rcText.DeflateRect(kCellMargin, 0);
  const DWORD format = pItem->Alignment();
  // 5. Arrow marker: room on the left of a left-aligned text.
  const bool arrow = (h & 0x200) && !text.IsEmpty() && text != " ";
  // These 10 pixels are the room that the arrow takes when it is drawn at textLeft - 10.
  // Right-aligned and centred texts are not moved for it.
  if (arrow && !(format & (DT_RIGHT | DT_CENTER))) rcText.left += 10;
  // 6. Sign cut.
  if (((h & 0x400) && !(h & 0x800)) || (h & 0x100) || (h & 0x200)) text = CutSign(text);
  // The text's extent places the box and the arrow; plain texts need none.
  const bool boxed = (pItem->state & GVIS_MARKED) || changed;
  CSize ext(0, 0);
  if (boxed || arrow) {
    const CString shownPlain = StripSubTags(text);
    // Measured after the sign cut and without the tags, with the final font selected, so that it
    // matches the characters shown. Without a box or an arrow it stays 0 and nothing below depends
    // on it.
    ext = pDC->GetTextExtent(shownPlain, shownPlain.GetLength());
  }
  // 7. Boxed text.
  if (boxed) {
    CRect box;
    // The box reaches 2 pixels past the text edge it is anchored to. With rcText.right 99 and a
    // text 30 wide it runs from 65 to 101.
    if (format & DT_RIGHT) box.SetRect(rcText.right - ext.cx - 4, rect.top + 1, rcText.right + 2, rect.bottom);
    else box.SetRect(rcText.left - 2, rect.top + 1, rcText.left + ext.cx + 2, rect.bottom);
    // Outside the selection the box is filled and its text takes the grid's background colour, an
    // inverted look. A selected cell keeps its selection fill and gets just the frame.
    if (!(pItem->state & GVIS_SELLOOK)) {
      const COLORREF fill = IsGridColourSet(pItem->background) ? *pItem->background : colour;
      if (!printing) pDC->FillSolidRect(&box, fill);
      pDC->SetTextColor(printing ? 0 : GetGridBackColor());
    }
    pDC->Draw3dRect(&box, colour, colour);
  }
  // 8. The text.
  int textLeft = rcText.left;
  if (format & DT_RIGHT) textLeft = rcText.right - ext.cx;
  else if (format & DT_CENTER) textLeft = rcText.left + (rcText.Width() - ext.cx) / 2;
  if (text.Find(kSubOpen) >= 0) {
    DrawSubText(pDC, text, rcText, format | DT_NOPREFIX);
  } else if (link) {
    if (CPublicData* pData = GetPublicData())
      pData->DrawAlignedText(pDC, text, text.GetLength(), rcText, format | DT_NOPREFIX, nullptr, FALSE);
  } else {
    pDC->DrawText(text, &rcText, format | DT_NOPREFIX);
  }
  if (arrow) {
    const int y = rect.top + (rect.Height() - 10) / 2;
    // The arrow follows the sign read at the start: a "-" gives the falling shape, and other
    // texts, unsigned ones included, the rising one.
    DrawArrowMarker(pDC, textLeft - 10, y, colour, MakeMarkerShape(1, !falling));
  }
  pDC->SetTextColor(oldColour);
  pDC->SetBkMode(oldMode);
  if (pOldFont) pDC->SelectObject(pOldFont);
  return TRUE;
}

// ---- Markup, grouped headings, coloured texts ----

void CKPGridCtrl::DrawSubText(CDC* pDC, LPCSTR text, const CRect& rect, UINT format) {
  const CString plain = StripSubTags(text);
  CFont* pCurrent = pDC->GetCurrentFont();
  LOGFONTA lf{};
  // The small font is made from the current font's description; if that can't be read, the text is
  // drawn in one size without its tags.
  if (!pCurrent || !pCurrent->GetLogFont(&lf)) {
    CRect rc = rect;
    pDC->DrawText(plain, &rc, format);
    return;
  }
  CFont small;
  // The sign of the height is kept, so both ways of giving a font height work: -12 becomes -8 and
  // 12 becomes 8.
  lf.lfHeight = lf.lfHeight * 2 / 3;
  small.CreateFontIndirect(&lf);
  const CSize ext = pDC->GetTextExtent(plain, plain.GetLength());
  int y = rect.top;
  // Each alignment is limited to the top or left edge, so a text too large for the rectangle loses
  // its end and not its beginning.
  if (format & DT_BOTTOM) y = std::max<int>(rect.top, rect.bottom - ext.cy);
  else if (format & DT_VCENTER) y = std::max<int>(rect.top, rect.top + (rect.bottom - ext.cy - rect.top) / 2);
  int x = rect.left;
  if (format & DT_RIGHT) x = std::max<int>(rect.left, rect.right - ext.cx);
  else if (format & DT_CENTER) x = std::max<int>(rect.left, rect.left + (rect.right - rect.left - ext.cx) / 2);
  // The low four bits are the centre, right, vertical-centre and bottom flags. They are already
  // worked into x and y, and leaving them in would align each part a second time.
  const UINT plainFormat = format & ~0xFu;
  const int subTop = std::max<int>(rect.top, rect.top + (rect.bottom - rect.top) / 3);
  auto drawAt = [&](const CString& part, int px, int py) {
    CRect rc(px, py, rect.right, rect.bottom);
    pDC->DrawText(part, &rc, plainFormat | DT_NOCLIP);
  };
  CString rest = text;
  // Each turn draws the text before a tag and the tagged part, then shortens rest past them, so
  // the loop ends when rest is used up or x passes the right edge.
  while (!rest.IsEmpty()) {
    const int open = rest.Find(kSubOpen);
    if (open < 0) {
      drawAt(rest, x, y);
      break;
    }
    const CString before = rest.Left(open);
    if (!before.IsEmpty()) {
      drawAt(before, x, y);
      x += pDC->GetTextExtent(before, before.GetLength()).cx;
      if (x > rect.right) break;
    }
    const int close = rest.Find(kSubClose, open);
    if (close > open) {
      // 5 and 6 are the lengths of the two tags. In "H<sub>2</sub>O" open is 1 and close is 7, so
      // sub is "2" and rest goes on at 13 with "O".
      const CString sub = rest.Mid(open + 5, close - open - 5);
      // Measured before the small font is selected, so x advances by the same width that the
      // aligned start position assumed for this part.
      const int width = pDC->GetTextExtent(sub, sub.GetLength()).cx;
      CFont* pOld = pDC->SelectObject(&small);
      drawAt(sub, x, subTop);
      pDC->SelectObject(pOld);
      x += width;
      if (x > rect.right) break;
      rest = rest.Mid(close + 6);
    } else {
      // A lone "<sub>" is dropped and the text goes on in the normal font.
      rest = rest.Mid(open + 5);
    }
  }
  // The small font was deselected after each use, so it can be deleted here.
  small.DeleteObject();
}

int CKPGridCtrl::DrawColumnText(CDC* pDC, int nColumnId, LPCSTR text, const CRect& rect, UINT format) {
  CString shown = text ? text : "";
  COLORREF colour = Colour(kFlat, 0xFFFFFF);
  const char first = shown.IsEmpty() ? ' ' : shown[0];
  if (first == '+') colour = Colour(kRise, 0x3C3CFF);
  else if (first == '-') colour = Colour(kFall, 0x00E600);
  if (CGridColumn* pColumn = FindColumnById(nColumnId, nullptr)) {
    CGridColumnDefInfo info;
    // A colour from the column's definition replaces the one picked by the sign.
    if (GetColumnDefInfo(pColumn, &info) && info.hasColour) colour = info.colour;
  }
  // Cut after the colour is chosen, since the sign is read from the same string.
  shown = CutSign(shown);
  const COLORREF old = pDC->SetTextColor(colour);
  CRect rc = rect;
  pDC->DrawText(shown, &rc, format | DT_SINGLELINE | DT_VCENTER);
  pDC->SetTextColor(old);
  return rect.right;
}

int CKPGridCtrl::DrawHeaderText(CDC* pDC, int nRow, int nCol, const CRect& rect, DWORD, CGridColumn* pColumn) {
  if (nRow >= m_nFixedRows || !pColumn || !IsGroupedHeaderId(pColumn->id) || !(pColumn->Flags() & 0x10000000))
    return 0;
  CGridColumnDefInfo info;
  if (GetColumnDefInfo(pColumn, &info) && !info.caption.IsEmpty()) {
    CRect rc = rect;
    // Widens the caption to the left over the columns it spans: with subColumns 2 in column 5 the
    // widths of columns 4 and 3 are added, and the caption is centred over the three. The second
    // test stops at column 0.
    for (int i = 1; i <= info.subColumns && nCol - i >= 0; ++i) rc.left -= GetColumnWidth(nCol - i);
    rc.top += 2;
    pDC->DrawText(info.caption, &rc, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  const int amp = pColumn->title.Find('&');
  // The title up to the "&" is the column's own part, drawn at the bottom under the caption:
  // "High&Low" shows "High". A title that begins with "&", or has none, is shown whole.
  const CString part = amp > 0 ? pColumn->title.Left(amp) : pColumn->title;
  CRect rc = rect;
  rc.bottom -= 2;
  pDC->DrawText(part, &rc, DT_CENTER | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX);
  return 1;
}

int CKPGridCtrl::DrawBarCell(CDC* pDC, int nRow, int nCol, CRect rect, CGridColumn* pItem, CGridColumn* pColumn,
                             double dMax, double dMin) {
  if (!pDC || !pItem) return 0;
  const CString plain = StripSubTags(pItem->title);
  // Bars show magnitude, so "-12.5" counts as 12.5; the sign survives only in the colour. atof
  // stops at the first character that is no part of a number, and "12.5%" gives 12.5 as well.
  const double value = std::abs(atof(CutSign(plain)));
  // A value above the maximum returns 1 without painting anything, not even the selection or the
  // border.
  if (value > dMax) return 1;
  COLORREF colour = Colour(kFlat, 0xFFFFFF);
  switch (plain.IsEmpty() ? ' ' : plain[0]) {
    case '+': colour = Colour(kRise, 0x3C3CFF); break;
    case '-': colour = Colour(kFall, 0x00E600); break;
    case '?': if (IsGridColourSet(pItem->textColour)) colour = *pItem->textColour; break;
    default: break;
  }
  CGridColumnDefInfo info;
  const BOOL hasInfo = pColumn && GetColumnDefInfo(pColumn, &info);
  if (IsGridColourSet(pItem->textColour)) colour = *pItem->textColour;
  else if (hasInfo && info.hasColour) colour = info.colour;
  const bool printing = pDC->IsPrinting() != FALSE;
  if (printing) colour = 0;
  if (!printing && (pItem->state & GVIS_SELLOOK)) pDC->FillSolidRect(&rect, Colour(kSelectionBack, 0));
  if ((pItem->state & GVIS_BORDER) && !printing) {
    CGdiObject* pOldPen = pDC->SelectStockObject(BLACK_PEN);
    CGdiObject* pOldBrush = pDC->SelectStockObject(HOLLOW_BRUSH);
    pDC->Rectangle(&rect);
    pDC->SelectObject(pOldPen);
    pDC->SelectObject(pOldBrush);
  }
  const DWORD mode = hasInfo ? info.altFormat : 0;
  // With none of the three mode bits no bar is drawn, but the selection fill and the border are
  // already painted by then.
  if (!(mode & (0x2000000 | 0x4000000 | 0x8000000))) return 0;
  CRect inner = rect;
  inner.DeflateRect(3, 3);
  const double span = dMax - dMin;
  // An empty or reversed range gives 0 instead of a division by zero, and values under the minimum
  // are held at 0. With dMin 50 and dMax 200, a value of 80 gives 0.2.
  const double ratio = span > 0 ? std::clamp((value - dMin) / span, 0.0, 1.0) : 0.0;
  const DWORD align = pItem->Alignment();
  // When both direction bits are set, the horizontal one wins.
  const bool vertical = (mode & 0x4000000) && !(mode & 0x2000000);
  CRect bar = inner;
  if (vertical) {
    const int height = int(ratio * inner.Height());
    const int width = std::max(1, inner.Width() / 3);
    // The bar stands on the bottom edge and grows upwards; its width is a third of the cell's
    // inner width and at least 1 pixel.
    bar.top = inner.bottom - height;
    if (align & DT_RIGHT) bar.left = inner.right - width;
    else if (align & DT_CENTER) bar.left = inner.left + (inner.Width() - width) / 2;
    bar.right = bar.left + width;
  } else {
    // A full bar takes 80 percent of the inner width: at 100 pixels a ratio of 0.5 gives 40. A
    // left-aligned bar keeps the left edge copied from inner.
    const int length = int(ratio * inner.Width() * 0.8);
    if (align & DT_RIGHT) bar.left = inner.right - length;
    else if (align & DT_CENTER) bar.left = inner.left + (inner.Width() - length) / 2;
    bar.right = bar.left + length;
  }
  if (mode & 0x8000000) {
    CRect rcText = rect;
    // The text gets what is left beside the bar: the space to its left when right-aligned, else
    // the space to its right.
    if (align & DT_RIGHT) rcText.right = bar.left - 1;
    else rcText.left = bar.right + 1;
    DrawCellItem(pDC, nRow, nCol, rcText, FALSE, 0, pColumn, nullptr, nullptr, nullptr, pItem, nullptr);
  }
  // A ratio of 0 leaves an empty bar and returns 0, though the text may have been drawn already.
  if (bar.IsRectEmpty()) return 0;
  if (vertical) {
    if (CPublicData* pData = GetPublicData())
      pData->DrawShadedBar(pDC, bar.left, bar.top, bar.right, bar.bottom, 0, colour, colour);
  } else {
    pDC->FillSolidRect(&bar, colour);
  }
  return 1;
}

// ---- Row ranges ----

void CKPGridCtrl::DrawRowRange(CDC* pDC, int nFirstRow, int nLastRow, BOOL bSelect, UINT nKeyFlags) {
  // Heading rows can't be selected, so a range touching them is refused as a whole, before a
  // cell's state changes.
  if (nFirstRow < m_nFixedRows || nLastRow < m_nFixedRows) return;
  if (pDC) pDC->SetBkMode(TRANSPARENT);
  if (nLastRow >= m_nRows) return;
  CGridCellRange vis;
  GetVisibleRowsRect(&vis);
  CRect rcPane;
  GetGridClientRect(&rcPane);
  // The rows may come in either order, as when a selection is extended upwards.
  for (int r = std::min(nFirstRow, nLastRow); r <= std::max(nFirstRow, nLastRow); ++r) {
    for (int c = 0; c < m_nCols; ++c) {
      CGridCell* pCell = GetCell(r, c);
      if (!pCell) continue;
      const CGridCellPos pos(r, c);
      CGridCellPos dummy;
      const bool inMap = m_SelectedCellMap.Lookup(pos.Key(), dummy);
      // Selecting sets both state bits and enters the cell in the map. Unselecting with Ctrl
      // clears just the look, so the cell stays selected and in the map; without Ctrl both bits
      // and the map entry go.
      if (bSelect) {
        pCell->state |= GVIS_SELECTED | GVIS_SELLOOK;
        if (!inMap) m_SelectedCellMap.SetAt(pos.Key(), pos);
      } else if (nKeyFlags & MK_CONTROL) {
        pCell->state &= ~GVIS_SELLOOK;
      } else {
        pCell->state &= ~(GVIS_SELECTED | GVIS_SELLOOK);
        if (inMap) m_SelectedCellMap.RemoveKey(pos.Key());
      }
      // With a null pDC the call still updates the state and the map and skips the painting.
      if (!pDC) continue;
      // Fixed columns stay on screen when the grid is scrolled sideways, so columns left of the
      // visible range are skipped only if they are not fixed.
      if (r < vis.minRow || r > vis.maxRow || c > vis.maxCol || (c >= m_nFixedCols && c < vis.minCol)) continue;
      CRect rc;
      if (!GetCellRect(r, c, &rc)) continue;
      if (c < m_nFixedCols) {
        DrawFixedCell(pDC, r, c, rc, TRUE, 0, nullptr, nullptr, nullptr, nullptr);
      } else {
        if (m_nPaneCount > 1 && c == vis.maxCol) {
          // Row 0 is left out of the count: with 20 rows per pane, row 25 gives 24 / 20 = 1, the
          // second pane, and with panes 300 wide its right edge is at 600.
          const int pane = m_nRowsPerPane > 0 ? (r - 1) / m_nRowsPerPane : 0;
          const int edge = (pane + 1) * rcPane.Width();
          // The last visible column is fitted to its pane. With the edge at 600, a cell ending at
          // 620 is cut to 595 and one ending at 580 is stretched to 600; the last pane then adds
          // 4.
          rc.right = edge - 5 < rc.right ? edge - 5 : edge;
          if (pane == m_nPaneCount - 1) rc.right += 4;
        }
        DrawCell(pDC, r, c, rc.left, rc.top, rc.right, rc.bottom, 0, 0, TRUE, 0, nullptr, nullptr, nullptr,
                 nullptr, nullptr);
      }
    }
  }
}

// Estimates the room for nChars characters from the width of "A" in the cell's font; the cell's
// actual text is not measured.
CSize CKPGridCtrl::GetCellTextExtent(int nRow, int nCol, CDC* pDC, int nChars) {
  CDC* pOwnDC = nullptr;
  if (!pDC) pDC = pOwnDC = GetGridDC();
  if (!pDC) return CSize(0, 0);
  CFont* pOld = pDC->SelectObject(GetCellFont(nRow, nCol));
  const CSize a = pDC->GetTextExtent("A", 1);
  pDC->SelectObject(pOld);
  // Only a context fetched here is released; one passed in stays the caller's.
  if (pOwnDC) ReleaseGridDC(pOwnDC);
  int imageWidth = 0, imageHeight = 0;
  if (CPublicData* pData = GetPublicData()) {
    // The first picture's size stands for the whole list, and an empty or absent list adds
    // nothing.
    if (pData->m_pPictureList && pData->m_pPictureList->GetImageCount() > 0) {
      IMAGEINFO info{};
      pData->m_pPictureList->GetImageInfo(0, &info);
      imageWidth = info.rcImage.right - info.rcImage.left;
      imageHeight = info.rcImage.bottom - info.rcImage.top;
    }
  }
  // One spare character is added to the width. With "A" 8 wide and 16 high, 10 characters and no
  // pictures, the result is 8 * 11 + 4 = 92 by 18; a picture 20 high would raise the height to 20.
  return CSize(a.cx * (nChars + 1) + 4 * kCellMargin + imageWidth,
               std::max<int>(a.cy + 2 * kCellMargin, imageHeight));
}
