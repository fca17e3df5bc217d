// The classic style's drawing of the toolkit elements: raised and sunken edges in the 3D
// colours, a half-tone face for pressed and hovered parts, embossed disabled text. The flat
// and gradient styles inherit what they do not draw differently.
#include "toolkit/bars/paint/TkCommandIcon.h"
#include "toolkit/bars/paint/TkDrawHelpers.h"
#include "toolkit/bars/paint/TkGlyph.h"
#include "toolkit/bars/paint/TkPaintManager.h"
#include "toolkit/bars/paint/TkPaintManagerHolder.h"
#include "toolkit/bars/paint/TkStyleDrawing.h"

#include <algorithm>

namespace {

// The glyph also sets the width or height of a push button's drop-down part, so a wider arrow
// widens that part.
const CTkGlyph& DropArrow(bool horizontal) {
  return TkChevronGlyphOf(horizontal ? TKCHEVRON_ARROW : TKCHEVRON_ARROW_CW);
}

}  // namespace

// Windows uses the low four bits of a system command internally, so they are masked off first:
// 0xF063 still becomes SC_CLOSE (0xF060). Any other id gives nullptr, which PaintSysCommandGlyph
// takes as nothing to draw; that lets menu items pass their ordinary command ids.
const CTkGlyph* TkSysCommandGlyph(UINT cmd) {
  switch (cmd & 0xFFF0) {
    case SC_CLOSE: return &TkGlyph(TKGLYPH_CLOSE);
    case SC_MINIMIZE: return &TkGlyph(TKGLYPH_MINIMIZE);
    case SC_MAXIMIZE: return &TkGlyph(TKGLYPH_MAXIMIZE);
    case SC_RESTORE: return &TkGlyph(TKGLYPH_RESTORE);
    case SC_CONTEXTHELP: return &TkGlyph(TKGLYPH_HELP);
    default: return nullptr;
  }
}

// ---- helpers shared by the styles ----

void TkDrawPushButtonText(CTkPaintManager* pm, CDC& dc, const PaintButtonData& d, CRect textRect, COLORREF textColor,
                          bool enabled, bool embossVertical) {
  // The font: the record's (a vertical button turns it), else the style's.
  CFont turned;
  HFONT font = d.m_hFont;
  if (font && !d.m_bHorizontal) {
    LOGFONTA lf{};
    ::GetObject(font, sizeof lf, &lf);
    // A font that already has an escapement is taken as turned and used unchanged. 2700 is in
    // tenths of a degree.
    if (lf.lfEscapement == 0) {
      lf.lfEscapement = 2700;
      turned.CreateFontIndirect(&lf);
      font = turned;
    }
  }
  if (!font)
    font = pm->GetFont(d.m_bHorizontal ? (d.m_bDefault ? TKFONT_BOLD : TKFONT_NORMAL)
                                       : (d.m_bDefault ? TKFONT_BOLD_VERT : TKFONT_NORMAL_VERT));
  HGDIOBJ oldFont = dc.SelectObject(static_cast<HGDIOBJ>(font));
  dc.SetTextColor(textColor);

  // The text without its mnemonic marker, and where the marked character is.
  CString plain = d.m_text;
  // Once the marker is deleted, amp is the index of the marked character itself: "E&xit" gives amp
  // 1 and "Exit", where index 1 is the x.
  const int amp = plain.Find('&');
  if (amp >= 0) plain.Delete(amp);
  if (d.m_bHorizontal) {
    CRect calc(0, 0, 0, 0);
    dc.DrawText(plain, &calc, DT_CALCRECT | DT_SINGLELINE);
    // Text larger than the rectangle gives a negative offset and so overhangs equally on both
    // sides: a width of 20 with a 30 pixel text starts 5 pixels to the left.
    const CPoint at(textRect.left + (textRect.Width() - calc.Width()) / 2,
                    textRect.top + (textRect.Height() - calc.Height()) / 2);
    // The original text is passed, not the plain copy, because DST_PREFIXTEXT needs the marker to
    // underline the mnemonic.
    dc.DrawState(at, calc.Size(), (LPCSTR)d.m_text,
                 DST_PREFIXTEXT | (enabled ? 0 : UINT(pm->GetDisabledTextStyle())), TRUE, 0, (HBRUSH) nullptr);
  } else {
    // Rotated by 270 degrees: the text runs downwards with its glyph bottoms to the left.
    const CSize extent = dc.GetTextExtent(plain);
    // GetTextExtent measures as if the text were horizontal, so cy is the space taken across the
    // button and cx the space taken down it.
    const int left = textRect.left + (textRect.Width() - extent.cy) / 2;
    const int top = textRect.top + (textRect.Height() - extent.cx) / 2;
    auto draw = [&](int dx, int dy, COLORREF color) {
      dc.SetTextColor(color);
      dc.SetBkMode(TRANSPARENT);
      // The text origin is the top left of the unturned text. After the turn that corner is at the
      // top right, hence the added extent.cy.
      dc.TextOut(left + extent.cy + dx, top + dy, plain);
      // TextOut knows no mnemonics, so the underline is drawn by hand as a one pixel wide upright
      // bar along the glyph bottoms, beginning below the characters that precede the marked one.
      // The length test drops a marker that ended the text.
      if (amp >= 0 && amp < plain.GetLength()) {
        const int before = dc.GetTextExtent(plain.Left(amp)).cx;
        const int width = dc.GetTextExtent(plain.Mid(amp, 1)).cx;
        dc.FillSolidRect(left + dx + 1, top + dy + before, 1, width, color);
      }
    };
    // The light copy goes first, one pixel down and right, so that the dark copy lies over it. In
    // this case textColor is not used; without embossVertical a disabled vertical text takes
    // textColor, and the caller chooses the dimmed colour.
    if (!enabled && embossVertical) {
      draw(1, 1, pm->GetColor(COLOR_BTNHIGHLIGHT));
      draw(0, 0, pm->GetColor(COLOR_3DSHADOW));
    } else {
      draw(0, 0, textColor);
    }
  }
  // The old font must be back in the DC before the local turned font is destroyed, since GDI does
  // not delete a font that is still selected.
  dc.SelectObject(oldFont);
}

// Draws the item text, the accelerator and the submenu arrow over a background the caller has
// already filled. DrawState uses disabledBrush only with DSS_MONO, so a style whose disabled text
// is DSS_DISABLED can pass null. The text colour and background mode stay changed on return.
void TkDrawMenuItemTexts(CTkPaintManager* pm, CDC& dc, const MenuItemPaintData& d, const CRect& tr, COLORREF text,
                         HBRUSH disabledBrush, COLORREF arrowColor) {
  CFont* oldFont = dc.SelectObject(&pm->GetFont(TKFONT_NORMAL));
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(text);
  const UINT state = d.m_bEnabled ? 0 : UINT(pm->GetDisabledTextStyle());
  // The item text at the left, the accelerator 16 pixels in from the right.
  const struct {
    const CString& text;
    bool right;
  } texts[] = {{d.m_text, false}, {d.m_accelText, true}};
  for (const auto& t : texts) {
    if (t.text.IsEmpty()) continue;
    CRect calc(0, 0, 0, 0);
    dc.DrawText(t.text, &calc, DT_CALCRECT | DT_SINGLELINE);
    // The inset keeps the accelerator clear of the submenu arrow. In the classic style tr ends 6
    // pixels inside the item, so the text ends 22 pixels from the item's right edge, while the
    // arrow area starts 19 pixels from it.
    const int x = t.right ? tr.right - calc.Width() - 16 : tr.left;
    dc.DrawState(CPoint(x, tr.top + (tr.Height() - calc.Height()) / 2), calc.Size(), (LPCSTR)t.text,
                 DST_PREFIXTEXT | state, TRUE, 0, disabledBrush);
  }
  if (d.m_bPopup) {
    CRect arrowArea = d.m_rect;
    arrowArea.DeflateRect(3, 3);
    // The arrow is placed from the whole item rectangle, not from the text rectangle, so its
    // position does not depend on the gutter or on the text margins.
    arrowArea.left = arrowArea.right - 16;
    if (d.m_bSubmenuGlyph) {
      const COLORREF colors[2] = {0, arrowColor};
      pm->PaintGlyphCentered(
          dc, arrowArea, TkChevronGlyphOf(d.m_bSplitSubmenu ? TKCHEVRON_SPLIT_SUBMENU_ARROW : TKCHEVRON_SUBMENU_ARROW),
          colors);
    } else {
      // The arrow here is a character of the symbol face and takes the text colour set above;
      // arrowColor applies only to the glyph branch. The font replaced here is the normal one, so
      // its return value is dropped and oldFont still holds the caller's font.
      dc.SelectObject(&pm->GetFont(TKFONT_GLYPH));
      dc.DrawText("8", 1, &arrowArea, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
  }
  dc.SelectObject(oldFont);
}

// Draws the content of a menu item's edit field. The text is aligned to the top, so the caller's
// rectangle decides its height, and DT_NOPREFIX shows an ampersand in the content as it is. The
// text colour and background mode are not put back.
void TkDrawEditFieldText(CTkPaintManager* pm, CDC& dc, const MenuItemPaintData& d, CRect textRect) {
  if (d.m_editText.IsEmpty()) return;
  CFont* old = dc.SelectObject(&pm->GetFont(TKFONT_NORMAL));
  dc.SetTextColor(pm->GetColor(COLOR_BTNTEXT));
  dc.SetBkMode(TRANSPARENT);
  dc.DrawText(d.m_editText, &textRect, DT_SINGLELINE | DT_NOPREFIX);
  dc.SelectObject(old);
}

// ---- classic drawing ----

void TkPaintChevron(CTkPaintManager* pm, CDC& dc, const CRect& rect, bool horizontal, bool allVisible, bool enabled,
                    bool pushed, bool hover, bool transparent, const CTkGlyph& arrow, const CTkGlyph& mark,
                    int markNudge, bool swapVertical, bool embossDisabled) {
  // The face comes first, because its fill would cover the glyphs, and through the virtual
  // PaintPushButton, so each style supplies its own. It gets neither text nor icon.
  pm->PaintPushButton(dc, PaintButtonData(pm, 0, rect, "", nullptr, 5, nullptr, 0, horizontal, true, hover, pushed,
                                          false, enabled, true, false, false, false, transparent));
  const CSize off = pm->GetPushedOffset();
  const int w = rect.Width(), h = rect.Height();
  // The margin unit follows the pushed offset, so a glyph that moves when pressed still keeps its
  // distance from the edge. The minimum of 1 preserves a 3 pixel margin in a style whose offset is
  // 0; an offset of 2 gives 6 pixels.
  const int t = std::max(1, int(horizontal ? off.cy : off.cx));
  CPoint arrowAt, markAt;
  if (horizontal) {
    // The arrow sits at the bottom and the mark at the top; on a vertical bar the arrow is at the
    // left and the mark at the right, unless swapVertical exchanges them. Positions are relative
    // to rect until the offsets below.
    arrowAt = CPoint((w - arrow.GetWidth()) / 2, h - arrow.GetHeight() - 3 * t);
    markAt = CPoint((w - mark.GetWidth()) / 2 + markNudge, 3 * t);
  } else {
    arrowAt = CPoint(3 * t, (h - arrow.GetHeight()) / 2);
    markAt = CPoint(w - mark.GetWidth() - 3 * t, (h - mark.GetHeight()) / 2 + markNudge);
    if (swapVertical) std::swap(arrowAt, markAt);
  }
  arrowAt.Offset(rect.left, rect.top);
  markAt.Offset(rect.left, rect.top);
  if (pushed) {
    arrowAt.Offset(off.cx, off.cy);
    markAt.Offset(off.cx, off.cy);
  }
  if (enabled) {
    const COLORREF colors[2] = {0, pm->GetColor(TKCLR_TEXT)};
    pm->PaintGlyph(dc, arrowAt.x, arrowAt.y, arrow, colors);
    // The mark tells that some elements are hidden, so it is left out when all are visible. The
    // disabled branches draw the arrow alone.
    if (!allVisible) pm->PaintGlyph(dc, markAt.x, markAt.y, mark, colors);
  } else if (embossDisabled) {
    const COLORREF light[2] = {0, pm->GetColor(COLOR_BTNHIGHLIGHT)}, dark[2] = {0, pm->GetColor(COLOR_3DSHADOW)};
    pm->PaintGlyph(dc, arrowAt.x + 1, arrowAt.y + 1, arrow, light);
    pm->PaintGlyph(dc, arrowAt.x, arrowAt.y, arrow, dark);
  } else {
    const COLORREF colors[2] = {0, pm->GetColor(COLOR_3DSHADOW)};
    pm->PaintGlyph(dc, arrowAt.x, arrowAt.y, arrow, colors);
  }
}

// The classic form of the shared routine: glyphs turned for a vertical bar, no nudge, no swap, and
// an embossed arrow when disabled. The button object and the reserved value are ignored.
void CTkPaintManager::PaintChevronButton(CDC& dc, const CRect& rect, bool bHorizontal, bool bAllVisible,
                                         bool bEnabled, bool bPushed, bool bHover, CObject*, int, bool bTransparent) {
  TkPaintChevron(this, dc, rect, bHorizontal, bAllVisible, bEnabled, bPushed, bHover, bTransparent,
                 TkChevronGlyphOf(bHorizontal ? TKCHEVRON_ARROW : TKCHEVRON_ARROW_CW),
                 TkChevronGlyphOf(bHorizontal ? TKCHEVRON_MARK : TKCHEVRON_MARK_CW), 0, false, true);
}

void CTkPaintManager::PaintMenuExpandButton(CDC& dc, const CRect& rect, bool bHover, LPARAM, CTkPopupMenuWnd*,
                                            LPARAM) {
  if (bHover) {
    dc.FillRect(&rect, &m_halftoneBrush);
    dc.Draw3dRect(&rect, GetColor(TKCLR_HILIGHT), GetColor(TKCLR_SHADOW));
  } else {
    // Without hover the face is that of a blank menu item, painted through the virtual
    // PaintMenuItem, so the button blends into the menu in styles that override only the item.
    PaintMenuItem(dc, MenuItemPaintData(this, 0, rect, 0, "", "", nullptr, 0, false, false, false, false, false,
                                        true, false, false, false));
  }
  const COLORREF colors[2] = {0, GetColor(TKCLR_TEXT)};
  PaintGlyphCentered(dc, rect, TkChevronGlyphOf(TKCHEVRON_MARK_CW), colors);
}

// Hovering alone changes just the text colour. The three edge colours depend on selection: an
// unselected tab gets the same shadow colour for all of them and so looks flat, a selected one
// gets distinct light and dark edges.
void CTkPaintManager::PaintTabItem(CDC& dc, const CRect& rect, bool bHorizontal, bool bTop, bool bSelected,
                                   bool bFirst, bool bLast, bool bHot, bool bCenterText, int nTextOffset, HFONT hFont,
                                   LPCSTR text, CTkCommandIcon* pIcon) {
  const bool lit = bHot || bSelected;
  PaintTabItemCommon(this, dc, bHorizontal, bTop, bSelected, bFirst, bLast, bCenterText, rect, nTextOffset, hFont,
                     text, pIcon, GetColor(lit ? COLOR_BTNTEXT : COLOR_BTNHIGHLIGHT), GetColor(COLOR_BTNFACE),
                     GetColor(bSelected ? COLOR_BTNHIGHLIGHT : COLOR_3DSHADOW),
                     GetColor(bSelected ? COLOR_3DDKSHADOW : COLOR_3DSHADOW),
                     GetColor(bSelected ? COLOR_3DLIGHT : COLOR_3DSHADOW));
}

void CTkPaintManager::PaintTabClientArea(CDC& dc, const CRect& rect, LPARAM, const CRect& tabRect, int nSide,
                                         bool bFlat) {
  FillTabSide(dc, rect, 0, tabRect, nSide, bFlat, GetColor(bFlat ? COLOR_BTNFACE : COLOR_3DSHADOW),
              GetColor(COLOR_BTNFACE), GetColor((nSide == 1 || nSide == 4) ? COLOR_BTNHIGHLIGHT : COLOR_3DDKSHADOW));
}

void CTkPaintManager::PaintTabPaneFrame(CDC& dc, const CRect& rect, LPARAM, LPARAM) {
  // Draw3dRect takes the top and left colour first, then the bottom and right one. Dark before
  // light, as here, gives a sunken frame; the reverse order gives a raised one.
  dc.Draw3dRect(&rect, GetColor(COLOR_3DSHADOW), GetColor(COLOR_BTNHIGHLIGHT));
}

void CTkPaintManager::PaintTabPaneFrameAlt(CDC& dc, const CRect& rect, LPARAM a, LPARAM b) {
  // This goes through the virtual call, so a style that overrides PaintTabPaneFrame changes both
  // frames.
  PaintTabPaneFrame(dc, rect, a, b);
}

// Where an icon goes in a button, by the alignment; the text rectangle loses the icon's room.
CPoint TkPlaceIcon(const CSize& size, bool horizontal, bool hasText, const CRect& rect, CRect& rectText,
                   int alignment) {
  CPoint at;
  if (horizontal) {
    // Centring is the default, and without text it always stands. With text and a left alignment,
    // a 16 pixel icon in a rectangle from 0 to 100 goes to x = 3 and the text starts at 19; with a
    // right alignment the icon goes to 81 and the text ends there. rectText is only trimmed, so
    // the caller must pass it in filled.
    at.x = rect.left + (rect.Width() - size.cx) / 2;
    if ((alignment & PaintButtonData::alignLeft) && hasText) {
      at.x = rect.left + 3;
      rectText.left = at.x + size.cx;
    } else if ((alignment & PaintButtonData::alignRight) && hasText) {
      at.x = rect.right - 3 - size.cx;
      rectText.right = at.x;
    }
    at.y = (alignment & PaintButtonData::alignVCenter) ? rect.top + (rect.Height() - size.cy) / 2 : rect.top;
  } else {
    // On a vertical button the alignments turn with it: left means the top, right means the
    // bottom, and alignVCenter centres the icon across the width.
    at.y = rect.top + (rect.Height() - size.cy) / 2;
    if ((alignment & PaintButtonData::alignLeft) && hasText) {
      at.y = rect.top + 3;
      rectText.top = at.y + size.cy;
    } else if ((alignment & PaintButtonData::alignRight) && hasText) {
      at.y = rect.bottom - 3 - size.cy;
      rectText.bottom = at.y;
    }
    at.x = (alignment & PaintButtonData::alignVCenter) ? rect.left + (rect.Width() - size.cx) / 2 : rect.left;
  }
  return at;
}

// A missing or empty icon leaves rectText as it came. The pushed offset moves the icon only;
// PaintPushButton shifts the trimmed text rectangle itself, so adding the offset here as well
// would move the text twice.
void CTkPaintManager::PaintIcon(CDC& dc, bool bHorizontal, const CString& text, CTkCommandIcon* pIcon,
                                const CRect& rect, CRect& rectText, bool bPushed, bool bEnabled, bool, int nAlignment) {
  if (!pIcon || pIcon->IsEmpty()) return;
  CPoint at = TkPlaceIcon(pIcon->GetSize(), bHorizontal, !text.IsEmpty(), rect, rectText, nAlignment);
  if (bPushed) at += GetPushedOffset();
  pIcon->Paint(dc, &at, bEnabled ? CTkCommandIcon::stateNormal : CTkCommandIcon::stateDisabled);
}

void CTkPaintManager::PaintNcAreaButton(CDC& dc, const NcButtonPaintData& data) {
  CRect rc = data.m_rect;
  if (rc.IsRectEmpty()) return;
  const int glyph = data.m_nGlyph == TKGLYPH_CLOSE ? TKGLYPH_SMALL_CLOSE : data.m_nGlyph;
  const COLORREF face = GetColor(COLOR_BTNFACE), shadow = GetColor(COLOR_3DSHADOW),
                 light = GetColor(COLOR_BTNHIGHLIGHT), dark = GetColor(COLOR_3DDKSHADOW);
  // These steps always end in an odd size, which has a middle pixel. Widths of 12 and 13 both
  // become 12 here, then 13 when the size is kept, or 15 after the inflation. The added pixels lie
  // outside the given rectangle.
  if (rc.Width() % 2) rc.left++;
  if (rc.Height() % 2) rc.top++;
  if (!data.m_bKeepSize) rc.InflateRect(1, 1);
  rc.left--;
  rc.top--;
  dc.FillSolidRect(&rc, face);
  const COLORREF colors[2] = {0, data.m_bEnabled ? RGB(0, 0, 0) : shadow};
  CRect glyphRect = rc;
  if (data.m_bPushed) glyphRect.OffsetRect(1, 1);
  PaintGlyphCentered(dc, glyphRect, TkGlyph(glyph), colors);
  if (data.m_bEnabled && data.m_bPushed) {
    dc.Draw3dRect(&rc, shadow, light);
  } else if (data.m_bEnabled && data.m_bHover) {
    // Hover draws two rings, a dark outer one and the usual raised one inside it, so the button
    // seems to stand higher. A disabled button falls through to the plain raised edge.
    dc.Draw3dRect(&rc, face, dark);
    rc.DeflateRect(1, 1);
    dc.Draw3dRect(&rc, light, shadow);
  } else {
    dc.Draw3dRect(&rc, light, shadow);
  }
}

// Draws nothing for an id without a glyph, so PaintPushButton and PaintMenuItem can call it for
// any element that has no icon. PaintMenuItem passes its selected state as bHover, which picks the
// text colour that suits the highlight bar.
void CTkPaintManager::PaintSysCommandGlyph(CDC& dc, UINT nSysCmd, const CRect& rect, bool bHover, bool bPushed,
                                           bool bEnabled) {
  const CTkGlyph* glyph = TkSysCommandGlyph(nSysCmd);
  if (!glyph) return;
  CRect rc = rect;
  if (bPushed) rc.OffsetRect(GetPushedOffset());
  if (bEnabled) {
    const COLORREF colors[2] = {0, GetColor(bHover ? COLOR_HIGHLIGHTTEXT : TKCLR_TEXT)};
    PaintGlyphCentered(dc, rc, *glyph, colors);
  } else {
    const COLORREF light[2] = {0, GetColor(TKCLR_HILIGHT)}, dark[2] = {0, GetColor(TKCLR_SHADOW)};
    CRect shifted = rc;
    shifted.OffsetRect(1, 1);
    // The light copy, one pixel down and right, must come before the dark one to look embossed.
    PaintGlyphCentered(dc, shifted, *glyph, light);
    PaintGlyphCentered(dc, rc, *glyph, dark);
  }
}

// Paints from back to front: the drop-down part, the body with its edges, the arrow, the icon or
// system glyph, the text and last the focus rectangle. An empty rectangle draws nothing.
void CTkPaintManager::PaintPushButton(CDC& dc, const PaintButtonData& data) {
  if (data.m_rect.IsRectEmpty()) return;
  // A copy is taken because the two lines below switch off flags that must not take effect in this
  // state, and the caller's record is const.
  PaintButtonData d = data;
  if (!d.m_bEnabled) d.m_bHover = d.m_bIndeterminate = d.m_bDrawFocus = false;
  // The half-tone fills below need the hover flag, so a split button that is held down gets a
  // solid face instead.
  if (d.m_bSplitMode && (d.m_bPushed || d.m_bWholePressed)) d.m_bHover = false;
  TkSavedTextState saved(dc);
  dc.SetBkMode(TRANSPARENT);
  const COLORREF face = GetColor((d.m_bHover || d.m_bPushed) ? TKCLR_FACE_HOT : TKCLR_FACE);
  // This is the state of the drop-down part only. In split mode a push sinks the body and leaves
  // the drop part raised unless the whole button is pressed; without split mode both move
  // together.
  const bool pressed = (d.m_bPushed && !d.m_bSplitMode) || d.m_bWholePressed;

  const CRect rect = d.m_rect;
  CRect main = rect, drop(0, 0, 0, 0);
  const CTkGlyph& arrow = DropArrow(d.m_bHorizontal);
  if (d.m_bDropDown) {
    drop = rect;
    if (d.m_bHorizontal) {
      // The 6 pixels leave 3 on either side of the centred arrow: an arrow 5 wide makes a part 11
      // wide. What remains in main holds the icon and the text.
      drop.left = rect.right - (6 + arrow.GetWidth());
      main.right = drop.left;
    } else {
      drop.top = rect.bottom - (6 + arrow.GetHeight());
      main.bottom = drop.top;
    }
    // A transparent button keeps what is already in the DC as its background, so both this fill
    // and the body's are skipped.
    if (!d.m_bTransparent) {
      if (d.m_bEnabled && pressed && d.m_bHover)
        dc.FillRect(&drop, &m_halftoneBrush);
      else
        dc.FillSolidRect(&drop, face);
    }
    if (d.m_bSplitMode) {
      if (pressed) {
        if (!(d.m_bFlat && !d.m_bDrawBorder)) dc.Draw3dRect(&drop, GetColor(TKCLR_SHADOW_HOT), GetColor(TKCLR_HILIGHT_HOT));
      } else if (!d.m_bFlat || (d.m_bHover && d.m_bDrawBorder)) {
        dc.Draw3dRect(&drop, GetColor(TKCLR_HILIGHT), GetColor(TKCLR_SHADOW));
      }
    }
  }

  // Without split mode the body spans the whole rectangle and its fill covers the drop part too,
  // which is why the arrow is drawn only after this.
  const CRect body = d.m_bSplitMode ? main : rect;
  if (!d.m_bTransparent) {
    if (d.m_bEnabled && d.m_bPushed && d.m_bHover)
      dc.FillRect(&body, &m_halftoneBrush);
    else
      dc.FillSolidRect(&body, face);
  }
  if (d.m_bPushed) {
    // A flat button without a border shows no edge even when pushed. One with a border shows an
    // edge when pushed or hovered, and a button that is not flat always has one.
    if (!(d.m_bFlat && !d.m_bDrawBorder)) dc.Draw3dRect(&body, GetColor(TKCLR_SHADOW_HOT), GetColor(TKCLR_HILIGHT_HOT));
  } else if (d.m_bFlat) {
    if (d.m_bHover && d.m_bDrawBorder) dc.Draw3dRect(&body, GetColor(TKCLR_HILIGHT), GetColor(TKCLR_SHADOW));
  } else {
    dc.Draw3dRect(&body, GetColor(TKCLR_HILIGHT), GetColor(TKCLR_SHADOW));
    if (d.m_bHover) {
      // The hover rings go round the whole rectangle, not just the body, so they also enclose the
      // drop part of a split button.
      dc.Draw3dRect(&rect, GetColor(TKCLR_SHADOW), GetColor(TKCLR_DKSHADOW));
      CRect inner = rect;
      inner.DeflateRect(1, 1);
      dc.Draw3dRect(&inner, GetColor(TKCLR_HILIGHT), GetColor(TKCLR_SHADOW));
    }
  }

  if (d.m_bDropDown) {
    CRect at = drop;
    if (pressed) at.OffsetRect(GetPushedOffset());
    const COLORREF colors[2] = {0, GetColor(d.m_bEnabled ? TKCLR_TEXT : TKCLR_SHADOW)};
    PaintGlyphCentered(dc, at, arrow, colors);
  }

  // The text starts with all of main, and PaintIcon takes away the icon's room if the alignment
  // asks for it.
  CRect textRect = main;
  if (d.m_pIcon && !d.m_pIcon->IsEmpty())
    PaintIcon(dc, d.m_bHorizontal, d.m_text, d.m_pIcon, main, textRect, d.m_bPushed, d.m_bEnabled, d.m_bHover,
              d.m_nAlignment);
  else
    PaintSysCommandGlyph(dc, d.m_nSysCmd, main, false, d.m_bPushed, d.m_bEnabled);

  if (!textRect.IsRectEmpty() && !d.m_text.IsEmpty()) {
    if (d.m_bPushed) textRect.OffsetRect(GetPushedOffset());
    dc.SetBkColor(face);
    const COLORREF text = GetColor(!d.m_bEnabled                   ? COLOR_BTNFACE
                                   : (d.m_bHover || d.m_bPushed) ? COLOR_3DDKSHADOW
                                                                   : COLOR_BTNTEXT);
    TkDrawPushButtonText(this, dc, d, textRect, text, d.m_bEnabled, true);
  }
  if (d.m_bDrawFocus) {
    // The focus rectangle follows the text area after trimming and shifting, so it leaves out an
    // aligned icon and moves with a pushed text.
    CRect focus = textRect;
    focus.DeflateRect(3, 3);
    dc.DrawFocusRect(&focus);
  }
}

// Paints one item in layers that must keep their order: background, rarely used band, highlight
// bar, texts, mark background, icon, mark frame and finally the edit field over all of them.
void CTkPaintManager::PaintMenuItem(CDC& dc, const MenuItemPaintData& d) {
  CRect r = d.m_rect;
  if (r.IsRectEmpty()) return;
  const int h = r.Height(), g = d.m_nGutterWidth;
  TkSavedTextState saved(dc);
  const COLORREF back = GetColor(d.m_bSelected ? COLOR_HIGHLIGHT : TKCLR_FACE);
  const COLORREF text = GetColor(d.m_bSelected ? COLOR_HIGHLIGHTTEXT : TKCLR_TEXT);
  dc.FillSolidRect(&r, GetColor(TKCLR_FACE));

  if (d.m_bRarelyUsed) {
    CRect wide = r;
    // The band reaches 3 pixels beyond the item at the left and 4 at the right, the same as in
    // PaintMenuSeparator, so a run of rarely used items and separators has straight sides.
    wide.left -= 3;
    wide.right += 4;
    dc.FillRect(&wide, &m_halftoneBrush);
    // Only the ends of a run get a line: of two neighbouring rarely used items the first draws the
    // dark top line and the second the light bottom line, which makes the run look sunken as one
    // block.
    if (!d.m_bPrevRarelyUsed) dc.FillSolidRect(wide.left, wide.top, wide.Width(), 1, GetColor(COLOR_3DSHADOW));
    if (!d.m_bNextRarelyUsed) dc.FillSolidRect(wide.left, wide.bottom - 1, wide.Width(), 1, GetColor(COLOR_BTNHIGHLIGHT));
  }
  const bool hasIcon = d.m_pIcon && !d.m_pIcon->IsEmpty();
  const bool marked = d.m_bChecked || d.m_bRadio;
  CRect fill = r;
  // With an icon or a mark the highlight bar starts after the gutter; otherwise it covers the full
  // width. An unselected rarely used item is not filled at all, since that would hide its
  // half-tone band.
  if (hasIcon || marked) fill.left += g;
  if (d.m_bSelected || !d.m_bRarelyUsed) dc.FillSolidRect(&fill, back);

  // Text and accelerator.
  CRect tr = r;
  tr.DeflateRect(6, 3);
  tr.left += g;
  TkDrawMenuItemTexts(this, dc, d, tr, text, nullptr,
                      GetColor(d.m_bSelected ? COLOR_HIGHLIGHTTEXT : TKCLR_TEXT));

  // The icon column.
  CSize iconSize = hasIcon ? d.m_pIcon->GetSize() : CSize(16, 16);
  if (iconSize.cx <= 18 && iconSize.cy < iconSize.cx) iconSize.cy = iconSize.cx;
  CRect iconRect(r.TopLeft(), iconSize);
  if (d.m_bTwoColumnGutter) {
    // The icon is centred in the right half of the gutter and moved 2 pixels left. A gutter of 48
    // and an icon of 16 give (24 - 16) / 2 + 24 - 2 = 26.
    iconRect.OffsetRect((g / 2 - iconSize.cx) / 2 + g / 2 - 2, (h - iconSize.cy) / 2);
    if (d.m_bCheckInFirstColumn) {
      // Both sides come to the item height less 3, so the box is square: an item 22 high gives 19
      // by 19.
      CRect box(r.left + 1, r.top + 1, r.left + h - 2, r.bottom - 2);
      dc.FillRect(&box, &m_halftoneBrush);
      DrawCheckMark(dc, box.CenterPoint().x - 3, box.CenterPoint().y - 3, GetColor(TKCLR_TEXT));
      dc.Draw3dRect(&box, GetColor(TKCLR_SHADOW), GetColor(TKCLR_HILIGHT));
    }
  } else {
    iconRect.OffsetRect((g - iconSize.cx) / 2, (h - iconSize.cy) / 2);
  }
  CRect markBox = iconRect;
  markBox.InflateRect(2, 2);
  // The half-tone must lie under the icon, so it is filled now, while the sunken frame is drawn
  // after the icon.
  if (marked) dc.FillRect(&markBox, &m_halftoneBrush);
  if (hasIcon) {
    CPoint at = iconRect.TopLeft();
    d.m_pIcon->Paint(dc, &at, d.m_bEnabled ? CTkCommandIcon::stateNormal : CTkCommandIcon::stateDisabled);
    // A marked item gets the sunken frame below instead, so the raised one is left out for it.
    if (d.m_bSelected && d.m_bEnabled && !marked)
      dc.Draw3dRect(&markBox, GetColor(TKCLR_HILIGHT), GetColor(TKCLR_SHADOW));
  } else {
    PaintSysCommandGlyph(dc, d.m_nCmdId, iconRect, d.m_bSelected, false, d.m_bEnabled);
  }
  if (marked) {
    // With an icon, the half-tone box and its sunken frame alone show the checked state. If both
    // flags are set, the check mark wins over the radio dot.
    if (!hasIcon) {
      const CPoint c = iconRect.CenterPoint();
      if (d.m_bChecked)
        DrawCheckMark(dc, c.x - 3, c.y - 3, GetColor(TKCLR_TEXT));
      else
        DrawRadioDot(dc, c.x - 3, c.y - 3, GetColor(TKCLR_TEXT));
    }
    dc.Draw3dRect(&markBox, GetColor(TKCLR_SHADOW), GetColor(TKCLR_HILIGHT));
  }

  // The in-place edit field.
  if (!d.m_editRect.IsRectEmpty()) {
    // Both branches below end with the same field. An edit rectangle of (10, 10, 110, 30) becomes
    // (8, 8, 112, 33) here, and after two deflations of one pixel it is (10, 10, 110, 31).
    CRect e = d.m_editRect;
    e.left -= 2;
    e.top -= 2;
    e.right += 2;
    e.bottom += 3;
    const int thumb = GetSystemMetrics(SM_CXHTHUMB);
    if (d.m_bPopup) {
      // The frame is widened to make room for the drop-down button beside the field. The same
      // width is taken off again afterwards, so that the field's fill does not cover the button.
      e.right += thumb;
      ControlFramePaintData frame(this, 0, e, d.m_bSelected, d.m_bSelected && d.m_bEditDropped, d.m_bEnabled);
      frame.m_bNoOuterFrame = true;
      PaintComboFrame(dc, frame);
      e.DeflateRect(1, 1);
      e.right -= thumb;
    } else {
      dc.Draw3dRect(&e, GetColor(COLOR_BTNFACE), GetColor(COLOR_BTNFACE));
      e.DeflateRect(1, 1);
      if (d.m_bSelected)
        dc.Draw3dRect(&e, GetColor(COLOR_3DSHADOW), GetColor(COLOR_BTNHIGHLIGHT));
      else
        dc.Draw3dRect(&e, GetColor(COLOR_BTNFACE), GetColor(COLOR_BTNFACE));
    }
    e.DeflateRect(1, 1);
    dc.FillSolidRect(&e, GetColor(d.m_bEnabled ? COLOR_WINDOW : COLOR_BTNFACE));
    TkDrawEditFieldText(this, dc, d, CRect(e.left + 5, e.top + 2, e.right - 1, e.bottom - 2));
  }
}

void CTkPaintManager::PaintMenuSeparator(CDC& dc, const CRect& rect, int, bool bRarelyUsed) {
  if (bRarelyUsed) {
    CRect wide = rect;
    wide.left -= 3;
    wide.right += 4;
    dc.FillRect(&wide, &m_halftoneBrush);
  } else {
    dc.FillSolidRect(&rect, GetColor(TKCLR_FACE));
  }
  CRect rc = rect;
  // The line stays half a small icon's width away from both ends, so 8 pixels when the system's
  // small icon is 16 wide.
  rc.DeflateRect(GetSystemMetrics(SM_CXSMICON) / 2, 0);
  // A dark row with a light row beneath it looks like a groove. In a height of 6 they take rows 2
  // and 3. On the half-tone band the upper row uses the face colour instead of the shadow.
  const int y = rc.top + rc.Height() / 2 - 1;
  dc.FillSolidRect(rc.left, y, rc.Width(), 1, GetColor(bRarelyUsed ? TKCLR_FACE : TKCLR_SHADOW));
  dc.FillSolidRect(rc.left, y + 1, rc.Width(), 1, GetColor(TKCLR_HILIGHT));
}

void CTkPaintManager::PaintBarSeparator(CDC& dc, const CRect& rect, bool bHorizontal, bool bTransparent,
                                        CControlBar*, LPARAM) {
  if (!bTransparent) dc.FillSolidRect(&rect, GetColor(TKCLR_FACE));
  // A horizontal bar is divided by an upright line and a vertical bar by a level one, each made of
  // a dark and a light pixel line around the middle.
  if (bHorizontal) {
    const int x = rect.left + rect.Width() / 2 - 1;
    dc.FillSolidRect(x, rect.top, 1, rect.Height() - 1, GetColor(TKCLR_SHADOW));
    dc.FillSolidRect(x + 1, rect.top, 1, rect.Height() - 1, GetColor(TKCLR_HILIGHT));
  } else {
    const int y = rect.top + rect.Height() / 2 - 1;
    dc.FillSolidRect(rect.left, y, rect.Width() - 1, 1, GetColor(TKCLR_SHADOW));
    dc.FillSolidRect(rect.left, y + 1, rect.Width() - 1, 1, GetColor(TKCLR_HILIGHT));
  }
}

// The caption text of a gripper, rotated on a horizontal bar.
void TkDrawGripperText(CTkPaintManager* pm, CDC& dc, const GripperPaintData& d, int font, COLORREF color) {
  if (d.m_text.IsEmpty() || d.m_textRect.IsRectEmpty()) return;
  TkSavedTextState saved(dc);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(color);
  CFont* old = dc.SelectObject(&pm->GetFont(font));
  if (d.m_bHorizontalBar) {
    // Rotated by 90 degrees: the text starts at the bottom and runs upwards.
    const int saveId = dc.SaveDC();
    if (d.m_rect.top < d.m_textRect.top) dc.ExcludeClipRect(d.m_rect.left, d.m_rect.top, d.m_rect.right, d.m_textRect.top);
    CRect tr = d.m_textRect;
    tr.DeflateRect(2, 2);
    // TextOut sets no limit of its own, so the clip cuts off a caption that is too long. The
    // unrotated branch shortens it with an ellipsis instead.
    dc.IntersectClipRect(&tr);
    const CSize extent = dc.GetTextExtent(d.m_text);
    // This needs a font with an escapement of 900, as PaintGripper passes. The glyph tops then
    // face left, so x is the left edge of the text and the bottom of the rectangle is its start.
    dc.TextOut(tr.left + (tr.Width() - extent.cy) / 2, tr.bottom, d.m_text);
    dc.RestoreDC(saveId);
  } else {
    CRect tr = d.m_textRect;
    dc.DrawText(d.m_text, &tr, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
  }
  dc.SelectObject(old);
}

void CTkPaintManager::PaintGripper(CDC& dc, GripperPaintData& d) {
  CRect rc = d.m_rect;
  if (!d.m_bCaption && !d.m_bHighlighted) {
    const COLORREF hi = GetColor(TKCLR_HILIGHT), sh = GetColor(TKCLR_SHADOW);
    // Two raised ridges, each 3 pixels thick, lie side by side and take pixels 4 to 9 from the
    // leading edge. This plain gripper has no caption text, hence the early return.
    for (int k : {4, 7}) {
      if (d.m_bHorizontalBar)
        dc.Draw3dRect(rc.left + k, rc.top + 1, 3, rc.Height() - 1, hi, sh);
      else
        dc.Draw3dRect(rc.left + 1, rc.top + k, rc.Width() - 1, 3, hi, sh);
    }
    return;
  }
  if (!d.m_bHighlighted) rc.DeflateRect(1, 1);
  COLORREF text;
  if (d.m_bHighlighted && !d.m_bCaption) {
    dc.FillSolidRect(&rc, GetColor(COLOR_HIGHLIGHT));
    text = GetColor(COLOR_HIGHLIGHTTEXT);
  } else {
    // Only grippers with a caption reach this branch, and a highlighted one is coloured as if it
    // were active.
    const bool active = d.m_bActive || d.m_bHighlighted;
    const COLORREF from = GetColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    const COLORREF to = GetColor(active ? COLOR_GRADIENTACTIVECAPTION : COLOR_GRADIENTINACTIVECAPTION);
    // At 8 bits per pixel or less a gradient has too few colours, so the start colour fills the
    // strip. The gradient runs along the strip: downwards on a horizontal bar, sideways on a
    // vertical one.
    if (GetScreenBitsPerPixel() > 8)
      FillGradient(dc, rc, from, to, d.m_bHorizontalBar);
    else
      dc.FillSolidRect(&rc, from);
    text = GetColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT);
  }
  // Adding TKFONT_SMALL selects the small variant of a font: 6 + 5 = 11 is the small bold face
  // turned by 90 degrees, 6 + 3 = 9 the small bold upright one.
  TkDrawGripperText(this, dc, d, d.m_bHorizontalBar ? TKFONT_SMALL + TKFONT_BOLD_VERT90 : TKFONT_SMALL + TKFONT_BOLD,
                    text);
}

void CTkPaintManager::PaintDockingFrame(CDC& dc, const DockingFramePaintData& d) {
  const int saveId = dc.SaveDC();
  // Cutting the inner rectangle out of the clip lets the whole outer rectangle be filled without
  // touching the content. RestoreDC brings the caller's clip back.
  dc.ExcludeClipRect(&d.m_rectInner);
  CRect rc = d.m_rectOuter;
  dc.FillSolidRect(&rc, GetColor(TKCLR_FACE));
  if (d.m_bFloating) {
    dc.Draw3dRect(&rc, GetColor(TKCLR_FACE), GetColor(TKCLR_DKSHADOW));
    rc.DeflateRect(1, 1);
    dc.Draw3dRect(&rc, GetColor(TKCLR_HILIGHT), GetColor(TKCLR_SHADOW));
  } else if (!d.m_bFlat) {
    dc.Draw3dRect(&rc, GetColor(TKCLR_HILIGHT), GetColor(TKCLR_SHADOW));
  }
  dc.RestoreDC(saveId);
}

// Draws five rings outwards from the given rectangle, so the caller must leave 4 pixels free
// around it: (10, 10, 110, 30) ends at (6, 6, 114, 34).
void CTkPaintManager::PaintControlFrame(CDC& dc, const ControlFramePaintData& d) {
  CRect rc = d.m_rect;
  const COLORREF window = GetColor(COLOR_WINDOW);
  for (int k = 0; k < 3; ++k) {
    dc.Draw3dRect(&rc, window, window);
    rc.InflateRect(1, 1);
  }
  // Exactly one of dropped down and focused gives a single sunken ring, both together give a
  // double one.
  const bool one = d.m_bEnabled && (d.m_bDroppedDown != d.m_bFocused);
  const bool both = d.m_bEnabled && d.m_bDroppedDown && d.m_bFocused;
  const COLORREF face = GetColor(TKCLR_FACE);
  if (one) {
    dc.Draw3dRect(&rc, GetColor(COLOR_3DSHADOW), GetColor(COLOR_BTNHIGHLIGHT));
    rc.InflateRect(1, 1);
    dc.Draw3dRect(&rc, face, face);
  } else if (both) {
    dc.Draw3dRect(&rc, GetColor(COLOR_3DDKSHADOW), GetColor(COLOR_BTNFACE));
    rc.InflateRect(1, 1);
    dc.Draw3dRect(&rc, GetColor(COLOR_3DSHADOW), GetColor(COLOR_BTNHIGHLIGHT));
  } else {
    // Plain face rings are drawn even at rest, since they erase the edges left by an earlier hot
    // state.
    dc.Draw3dRect(&rc, face, face);
    rc.InflateRect(1, 1);
    dc.Draw3dRect(&rc, face, face);
  }
}

// The drop-down button's symbol font: "Marlett" at 6 points scaled to the DC.
void TkCreateComboGlyphFont(CFont& font, CDC& dc) {
  // CreatePointFont takes tenths of a point and scales by the DC's resolution; the factor cancels
  // that scaling. At 192 dpi the size is 30, or 3 points, which is 8 pixels, just as 6 points are
  // at 96 dpi.
  font.CreatePointFont(TkMulDiv(60, 96, dc.GetDeviceCaps(LOGPIXELSX)), "Marlett", &dc);
}

// Works inwards through nested rectangles: the outer edge, a ring inside it, the button strip at
// the right and the push button within that. The field's interior is not filled here; the callers
// do that after this returns.
void CTkPaintManager::PaintComboFrame(CDC& dc, const ControlFramePaintData& d) {
  const COLORREF face = GetColor(TKCLR_FACE), light = GetColor(TKCLR_HILIGHT);
  const COLORREF window = GetColor(d.m_bEnabled ? COLOR_WINDOW : COLOR_BTNFACE);
  const bool hot = d.m_bHover || d.m_bDroppedDown;
  CRect rc = d.m_rect;
  if (hot)
    dc.Draw3dRect(&rc, GetColor(TKCLR_SHADOW_HOT), GetColor(TKCLR_HILIGHT_HOT));
  else
    dc.Draw3dRect(&rc, face, face);
  CRect inner = rc;
  inner.DeflateRect(1, 1);
  dc.Draw3dRect(&inner, d.m_bEnabled ? face : light, d.m_bEnabled ? face : light);
  CRect button = inner;
  button.left = button.right - GetSystemMetrics(SM_CXHTHUMB);
  dc.Draw3dRect(&button, face, face);
  CRect buttonInner = button;
  buttonInner.DeflateRect(1, 1);
  dc.Draw3dRect(&buttonInner, light, light);
  // This covers the upright edges where the field meets the button, 3 pixels wide, so that no
  // double line is left between them.
  dc.FillSolidRect(button.left - 1, button.top + 1, 3, button.Height() - 2, d.m_bEnabled ? window : face);
  if (hot) dc.FillSolidRect(&buttonInner, face);
  CRect push = buttonInner;
  push.left += 1;
  CFont glyphFont;
  TkCreateComboGlyphFont(glyphFont, dc);
  // The character "6" is Marlett's down arrow. Hover is withheld while dropped down, so the pushed
  // button gets a solid hot face instead of the half-tone.
  PaintPushButton(dc, PaintButtonData(this, 0, push, "6", nullptr, 5, glyphFont, 0, true, true,
                                      d.m_bHover && !d.m_bDroppedDown, d.m_bDroppedDown, false, d.m_bEnabled, true,
                                      false, false, false, false));
  // At rest the button's own raised edge is painted over with the light colour, so this has to
  // follow PaintPushButton.
  if (!hot) dc.Draw3dRect(&push, light, light);
}

// The rings take 4 pixels from each side: two for the raised edge and two in the face colour.
void CTkPaintManager::PaintMenuBorder(CDC& dc, const CRect& rect, LPARAM, LPARAM) {
  CRect rc = rect;
  dc.Draw3dRect(&rc, GetColor(TKCLR_FACE), GetColor(TKCLR_DKSHADOW));
  rc.DeflateRect(1, 1);
  dc.Draw3dRect(&rc, GetColor(TKCLR_HILIGHT), GetColor(TKCLR_SHADOW));
  for (int k = 0; k < 2; ++k) {
    rc.DeflateRect(1, 1);
    dc.Draw3dRect(&rc, GetColor(TKCLR_FACE), GetColor(TKCLR_FACE));
  }
}

namespace {

// Grows the joined side of an area rectangle (1 bottom, 2 top, 3 left, 4 right).
void ExtendJoinedSide(CRect& rc, int side, int by) {
  // The values match nSide of PaintMenuCombinedArea; another value leaves the rectangle unchanged.
  switch (side) {
    case 1: rc.bottom += by; break;
    case 2: rc.top -= by; break;
    case 3: rc.left -= by; break;
    case 4: rc.right += by; break;
    default: break;
  }
}

// The menu rectangle narrowed across the joined side.
CRect NarrowAcross(const CRect& menu, int side, int by) {
  CRect rc = menu;
  // A join at the top or bottom narrows the menu at the left and right, a join at the side narrows
  // it at the top and bottom. The strips left free let the area's edges run on across the menu's
  // border.
  if (side == 1 || side == 2)
    rc.DeflateRect(by, 0);
  else
    rc.DeflateRect(0, by);
  return rc;
}

}  // namespace

void CTkPaintManager::PaintMenuCombinedArea(CDC& dc, const CRect& rectArea, const CRect& rectMenu, int nSide,
                                            CTkPopupMenuWnd*, LPARAM) {
  // With a menu border of 4 this is 3: the fill reaches 3 pixels past the joined side and the
  // edges 6.
  const int a = GetMenuBorderSize() - 1;
  // The caller's clip region is dropped here and not restored at the end, so a caller that needs
  // one must set it again.
  dc.SelectClipRgn(nullptr);
  CRect area = rectArea;
  ExtendJoinedSide(area, nSide, a);
  // The fill must come before the menu is excluded from the clip, because it is meant to wipe out
  // the menu's border where the two join.
  dc.FillSolidRect(&area, GetColor(TKCLR_FACE));
  ExtendJoinedSide(area, nSide, a);
  const CRect menu = NarrowAcross(rectMenu, nSide, a);
  dc.ExcludeClipRect(&menu);
  // The edges on every side but the joined one: outer, then one pixel inside.
  const struct {
    int inset, topLeft, bottomRight;
  } rings[] = {{0, TKCLR_FACE, TKCLR_SHADOW}, {1, TKCLR_HILIGHT, TKCLR_DKSHADOW}};
  for (const auto& ring : rings) {
    CRect rc = area;
    rc.DeflateRect(ring.inset, ring.inset);
    const COLORREF tl = GetColor(ring.topLeft), br = GetColor(ring.bottomRight);
    if (nSide != 2) dc.FillSolidRect(rc.left, rc.top, rc.Width(), 1, tl);
    if (nSide != 3) dc.FillSolidRect(rc.left, rc.top, 1, rc.Height(), tl);
    if (nSide != 4) dc.FillSolidRect(rc.right - 1, rc.top, 1, rc.Height(), br);
    if (nSide != 1) dc.FillSolidRect(rc.left, rc.bottom - 1, rc.Width(), 1, br);
  }
  dc.SelectClipRgn(nullptr);
}

void CTkPaintManager::PaintControlBarBorders(CDC& dc, const BarBordersPaintData& d) {
  // Kind 2 gets a one pixel sunken ring; the other kinds go to the shared routine with the face
  // colour for both of its colours.
  if (d.m_nKind == 2)
    dc.Draw3dRect(&d.m_rect, GetColor(TKCLR_SHADOW), GetColor(TKCLR_HILIGHT));
  else
    PaintBarBorders(dc, d, GetColor(TKCLR_FACE), GetColor(TKCLR_FACE));
}

// The text of a tool-bar field, common to the styles.
void TkDrawFieldText(CTkPaintManager* pm, CDC& dc, const TextFieldPaintData& d) {
  // The fill precedes the test for empty text, so that a field whose text was cleared is still
  // erased.
  dc.FillSolidRect(&d.m_rectText, pm->GetColor(d.m_bEnabled ? COLOR_WINDOW : COLOR_BTNFACE));
  if (d.m_text.IsEmpty()) return;
  TkSavedTextState saved(dc);
  CFont* old = dc.SelectObject(&pm->GetFont(TKFONT_NORMAL));
  dc.SetTextColor(pm->GetColor(COLOR_BTNTEXT));
  dc.SetBkMode(TRANSPARENT);
  CRect tr = d.m_rectText;
  tr.left += 5;
  tr.top += 2;
  dc.DrawText(d.m_text, &tr, d.m_nFormat);
  dc.SelectObject(old);
}

// Returns true when the field is a combo box and its frame has been drawn, which tells the caller
// to add no edge of its own. In that case the DC's clip region is also reset; for other fields
// nothing is touched.
bool TkPaintComboField(CTkPaintManager* pm, CDC& dc, const TextFieldPaintData& d) {
  if (!d.m_bCombo) return false;
  ControlFramePaintData frame(pm, 0, d.m_rectCombo, d.m_bHover, d.m_bDroppedDown, d.m_bEnabled);
  frame.m_bNoOuterFrame = true;
  pm->PaintComboFrame(dc, frame);
  dc.SelectClipRgn(nullptr);
  return true;
}

void CTkPaintManager::PaintToolbarTextField(CDC& dc, const TextFieldPaintData& d) {
  // The frame has to come before the text, since TkDrawFieldText fills the field's interior. A
  // field that is not a combo box gets an edge only while it is enabled and hovered or dropped
  // down.
  if (!TkPaintComboField(this, dc, d) && d.m_bEnabled && (d.m_bHover || d.m_bDroppedDown)) {
    dc.Draw3dRect(&d.m_rectCombo, GetColor(COLOR_3DSHADOW), GetColor(COLOR_BTNHIGHLIGHT));
  }
  TkDrawFieldText(this, dc, d);
}
