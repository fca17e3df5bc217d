// The flat style's drawing of the toolkit elements.
#include <algorithm>

#include "toolkit/bars/paint/TkCommandIcon.h"
#include "toolkit/bars/paint/TkDrawHelpers.h"
#include "toolkit/bars/paint/TkGlyph.h"
#include "toolkit/bars/paint/TkPaintManagerHolder.h"
#include "toolkit/bars/paint/TkPaintManagerXP.h"
#include "toolkit/bars/paint/TkSkinBitmaps.h"
#include "toolkit/bars/paint/TkStyleDrawing.h"

namespace {

// Paints the flat style's elements from solid fills, optional gradients and one-pixel outlines.
// Callers pass rectangles and state flags, and these are turned into logical colour numbers that
// GetColor resolves, so the colour map has to be built first. Larger elements reuse smaller ones:
// combo frames and the hovered expand row go through PaintPushButton, the resting expand row goes
// through PaintMenuItem, and both of those hand their pictures to PaintIcon or
// PaintSysCommandGlyph. Within each method later drawing covers earlier drawing, so the order of
// steps matters.
void Frame(CDC& dc, const CRect& rc, COLORREF color) { dc.Draw3dRect(&rc, color, color); }

}  // namespace

// Does not look at the colour depth, so callers test for more than 8 bits per pixel first and make
// a solid fill themselves when this returns false.
bool CTkPaintManagerXP::FillGradientPair(CDC& dc, const CRect& rect, int nFrom, int nTo, bool bVertical) {
  if (nFrom < 0 || nTo < 0) return false;
  FillGradient(dc, rect, GetColor(nFrom), GetColor(nTo), bVertical);
  return true;
}

void CTkPaintManagerXP::PaintChevronButton(CDC& dc, const CRect& rect, bool bHorizontal, bool bAllVisible,
                                           bool bEnabled, bool bPushed, bool bHover, CObject*, int,
                                           bool bTransparent) {
  // The mark sits one pixel further along than in the classic style.
  TkPaintChevron(this, dc, rect, bHorizontal, bAllVisible, bEnabled, bPushed, bHover, bTransparent,
                 *m_chevronGlyphs[bHorizontal ? 0 : 2], *m_chevronGlyphs[bHorizontal ? 1 : 3], 1,
                 (m_styleFlags & 4) != 0, false);
}

void CTkPaintManagerXP::PaintMenuExpandButton(CDC& dc, const CRect& rect, bool bHover, LPARAM, CTkPopupMenuWnd* pMenu,
                                              LPARAM) {
  // Both the menu and the hook must be present; otherwise the row is painted with a gutter width
  // of 0.
  PaintExpandRowBackground(dc, rect, bHover, (pMenu && s_pfnMenuGutterWidth) ? s_pfnMenuGutterWidth(pMenu) : 0);
  CRect at = rect;
  if (bHover) at.OffsetRect(GetPushedOffset());
  const COLORREF colors[2] = {0, GetColor(TKCLR_TEXT)};
  PaintGlyphCentered(dc, at, TkChevronGlyphOf(TKCHEVRON_MARK_CW), colors);
}

// At rest the second item covers all of the first but its top pixel row. With a rect from 20 to 40
// the first item spans 19 to 39 and the second 20 to 40, so row 19 above the rect is painted too.
void CTkPaintManagerXP::PaintExpandRowBackground(CDC& dc, const CRect& rect, bool bHover, int nGutter) {
  if (!bHover) {
    CRect up = rect;
    up.top -= 1;
    for (const CRect& row : {up, rect})
      PaintMenuItem(dc, MenuItemPaintData(this, 0, row, nGutter, "", "", nullptr, 0, false, false, false, false, false,
                                          true, false, false, false));
  } else {
    PaintPushButton(dc, PaintButtonData(this, 0, rect, "", nullptr, 5, nullptr, 0, true, true, false, true, false,
                                        false, true, false, false, false, false));
  }
}

void CTkPaintManagerXP::PaintTabItem(CDC& dc, const CRect& rect, bool bHorizontal, bool bTop, bool bSelected,
                                     bool bFirst, bool bLast, bool bHot, bool bCenterText, int nTextOffset,
                                     HFONT hFont, LPCSTR text, CTkCommandIcon* pIcon) {
  // A hot tab differs from a resting one just in its text colour, while a selected tab also takes
  // the bar colour as its face.
  PaintTabItemCommon(this, dc, bHorizontal, bTop, bSelected, bFirst, bLast, bCenterText, rect, nTextOffset, hFont,
                     text, pIcon, GetColor((bHot || bSelected) ? COLOR_BTNTEXT : COLOR_3DSHADOW),
                     GetColor(bSelected ? TKCLR_XP_BAR : COLOR_BTNFACE), GetColor(COLOR_BTNHIGHLIGHT),
                     GetColor(COLOR_3DDKSHADOW), GetColor(COLOR_3DSHADOW));
}

void CTkPaintManagerXP::PaintTabClientArea(CDC& dc, const CRect& rect, LPARAM, const CRect& tabRect, int nSide,
                                           bool bFlat) {
  FillTabSide(dc, rect, 0, tabRect, nSide, bFlat, GetColor(TKCLR_XP_MENU), GetColor(TKCLR_XP_BAR), RGB(0, 0, 0));
}

void CTkPaintManagerXP::PaintTabPaneFrame(CDC& dc, const CRect& rect, LPARAM, LPARAM) {
  Frame(dc, rect, GetColor(COLOR_3DSHADOW));
}

void CTkPaintManagerXP::PaintTabPaneFrameAlt(CDC& dc, const CRect& rect, LPARAM a, LPARAM b) {
  PaintTabPaneFrame(dc, rect, a, b);
}

// rectText is passed by reference to TkPlaceIcon, and PaintPushButton afterwards draws its text in
// whatever rectangle comes back. Without an icon the method returns early and rectText keeps its
// value.
void CTkPaintManagerXP::PaintIcon(CDC& dc, bool bHorizontal, const CString& text, CTkCommandIcon* pIcon,
                                  const CRect& rect, CRect& rectText, bool bPushed, bool bEnabled, bool bHover,
                                  int nAlignment) {
  if (!pIcon || pIcon->IsEmpty()) return;
  CPoint at = TkPlaceIcon(pIcon->GetSize(), bHorizontal, !text.IsEmpty(), rect, rectText, nAlignment);
  if (bPushed) at += GetPushedOffset();
  // With lifting on, the resting place itself moves by one pixel. An icon placed at (10,10) rests
  // at (11,11); hovered, its silhouette stays there and the icon is drawn at (9,9). Pushed and
  // disabled icons stay at the resting place.
  if (m_styleFlags & 1) {
    at.Offset(1, 1);
    if (bEnabled && bHover && !bPushed) {
      // Lifted: a grey silhouette at the resting place, the icon up and left of it.
      CBrush shadow(GetColor(COLOR_3DSHADOW));
      pIcon->Paint(dc, &at, CTkCommandIcon::stateMono, shadow);
      at.Offset(-2, -2);
      pIcon->Paint(dc, &at, CTkCommandIcon::stateNormal);
      return;
    }
  }
  if (bEnabled) {
    pIcon->Paint(dc, &at, CTkCommandIcon::stateNormal);
    return;
  }
  CBrush face(GetColor(TKCLR_XP_SEPARATOR));
  // A blend colour of -1 means none is set, and the disabled icon becomes a one-colour silhouette.
  // Otherwise tint and lightness must be set on the icon before it is painted.
  if (GetIconBlendColor() != COLORREF(-1)) {
    pIcon->SetTintColor(GetIconBlendColor());
    pIcon->SetLightness(GetIconBlendRatio());
    pIcon->Paint(dc, &at, CTkCommandIcon::stateTinted, face);
  } else {
    pIcon->Paint(dc, &at, CTkCommandIcon::stateMono, face);
  }
}

void CTkPaintManagerXP::PaintNcAreaButton(CDC& dc, const NcButtonPaintData& d) {
  CRect rc = d.m_rect;
  if (rc.IsRectEmpty()) return;
  COLORREF glyphColor;
  // Disabled is tested first, so it wins over hover and pushed. A resting button picks its glyph
  // colour by where it sits: active caption, inactive caption, or elsewhere.
  if (!d.m_bEnabled)
    glyphColor = GetColor(COLOR_3DSHADOW);
  else if (!d.m_bHover && !d.m_bPushed)
    glyphColor = GetColor(d.m_bCaptionActive ? COLOR_HIGHLIGHTTEXT : d.m_bOnCaption ? COLOR_3DDKSHADOW : COLOR_BTNHIGHLIGHT);
  else
    glyphColor = RGB(0, 0, 0);
  // A pushed button gets its face even when disabled, but hover counts just for enabled ones. The
  // frame lies one pixel outside the button's rect, so a 16 by 14 button covers 18 by 16 pixels.
  if ((d.m_bEnabled && d.m_bHover) || d.m_bPushed) {
    dc.FillSolidRect(&rc, GetColor(d.m_bPushed ? TKCLR_XP_PUSHED : TKCLR_FACE_HOT));
    CRect frame = rc;
    frame.InflateRect(1, 1);
    Frame(dc, frame, GetColor(d.m_bCaptionActive ? TKCLR_XP_PUSHED : TKCLR_XP_SELFRAME));
  }
  int glyph = d.m_nGlyph;
  // A close button on a caption changes to the thinner cross unless the caller asks to keep the
  // size.
  if (d.m_bOnCaption && glyph == TKGLYPH_CLOSE && !d.m_bKeepSize) glyph = TKGLYPH_THIN_CROSS;
  // Makes both sides even by giving up the left column or top row: a width of 17 starting at 100
  // becomes 16 starting at 101. This comes after the face and frame, which keep the full size.
  if (rc.Width() % 2) rc.left++;
  if (rc.Height() % 2) rc.top++;
  const COLORREF colors[2] = {0, glyphColor};
  PaintGlyphCentered(dc, rc, TkGlyph(glyph), colors);
}

void CTkPaintManagerXP::PaintSysCommandGlyph(CDC& dc, UINT nSysCmd, const CRect& rect, bool bHover, bool bPushed,
                                             bool bEnabled) {
  // A command without a glyph draws nothing. PaintPushButton and PaintMenuItem rely on this when
  // they have no icon and pass their command number regardless.
  const CTkGlyph* found = TkSysCommandGlyph(nSysCmd);
  if (!found) return;
  const CTkGlyph& glyph = *found;
  CRect rc = rect;
  if (bPushed) rc.OffsetRect(GetPushedOffset());
  if (!bEnabled) {
    const COLORREF colors[2] = {0, GetColor(COLOR_3DSHADOW)};
    PaintGlyphCentered(dc, rc, glyph, colors);
    return;
  }
  // The grey copy stays at the resting place and the glyph itself is then drawn two pixels up and
  // left of it. Unlike in PaintIcon, the resting place is not shifted first.
  if ((m_styleFlags & 1) && bHover && !bPushed) {
    const COLORREF shadow[2] = {0, GetColor(COLOR_3DSHADOW)};
    PaintGlyphCentered(dc, rc, glyph, shadow);
    rc.OffsetRect(-2, -2);
  }
  const COLORREF colors[2] = {0, GetColor(TKCLR_TEXT)};
  PaintGlyphCentered(dc, rc, glyph, colors);
}

// Works from back to front: arrow part, body, frames, arrow glyph, icon, then picture or text, and
// the focus rectangle last. An empty rect draws nothing.
void CTkPaintManagerXP::PaintPushButton(CDC& dc, const PaintButtonData& data) {
  if (data.m_rect.IsRectEmpty()) return;
  PaintButtonData d = data;
  // The flags are changed in a local copy. Pushed and whole-pressed survive, so a disabled button
  // can still look pressed, but it gets no hover colours and no focus rectangle.
  if (!d.m_bEnabled) d.m_bHover = d.m_bIndeterminate = d.m_bDrawFocus = false;
  TkSavedTextState saved(dc);
  dc.SetBkMode(TRANSPARENT);

  // Colours of the face and of the arrow part.
  const bool hot = d.m_bHover || d.m_bPushed || d.m_bWholePressed;
  int face, arrowPart;
  if (hot) {
    face = arrowPart = TKCLR_FACE_HOT;
    // The press colour goes to the arrow part when the whole button is pressed, otherwise to the
    // face. It is the strong pushed colour under the mouse and the pale hover colour away from it.
    if (d.m_bPushed || d.m_bWholePressed) {
      const int press = d.m_bHover ? TKCLR_XP_PUSHED : TKCLR_FACE_HOT;
      (d.m_bWholePressed ? arrowPart : face) = press;
    }
    // A split button whose main part is pushed without the mouse over it shows its arrow part at
    // rest.
    if (d.m_bPushed && !d.m_bHover && d.m_bSplitMode && !d.m_bWholePressed) arrowPart = TKCLR_FACE;
  } else {
    face = arrowPart = d.m_bFlat ? TKCLR_FACE : COLOR_BTNFACE;
  }
  const bool pushedLook = d.m_bPushed || d.m_bWholePressed;
  // Offsets into m_buttonGradient: 4 for hovered and pressed, 0 for hovered, 2 for pressed. At
  // rest the pointer stays null, which means a solid face.
  const int* pair = nullptr;
  if (d.m_bHover && pushedLook)
    pair = &m_buttonGradient[4];
  else if (d.m_bHover)
    pair = &m_buttonGradient[0];
  else if (pushedLook)
    pair = &m_buttonGradient[2];
  const COLORREF frame = GetColor((hot || d.m_bFlat) ? TKCLR_XP_SELFRAME : COLOR_3DDKSHADOW);
  // Pushing the main part of a split button does not count as pressed here, so icon, text and
  // arrow keep their place; pressing the whole button does count.
  const bool pressed = (d.m_bPushed && !d.m_bSplitMode) || d.m_bWholePressed;

  const CRect rect = d.m_rect;
  CRect main = rect, drop(0, 0, 0, 0);
  const CTkGlyph& arrow = TkChevronGlyphOf(d.m_bHorizontal ? TKCHEVRON_ARROW : TKCHEVRON_ARROW_CW);
  // The two parts share one pixel column or row, so that their frames meet in a single line. With
  // a right edge of 100 and an arrow 5 wide, main ends at 89 and drop starts at 88, both covering
  // column 88.
  if (d.m_bDropDown) {
    drop = rect;
    if (d.m_bHorizontal) {
      main.right = rect.right - (6 + arrow.GetWidth());
      drop.left = main.right - 1;
    } else {
      main.bottom = rect.bottom - (6 + arrow.GetHeight());
      drop.top = main.bottom - 1;
    }
    if (!d.m_bTransparent) dc.FillSolidRect(&drop, GetColor(arrowPart));
    // In split mode a raised button's arrow part is framed in each state. A flat one needs
    // m_bDrawBorder, and also hover while it is not pressed.
    if (d.m_bSplitMode && ((!pressed && (!d.m_bFlat || (d.m_bHover && d.m_bDrawBorder))) ||
                           (pressed && (!d.m_bFlat || d.m_bDrawBorder))))
      Frame(dc, drop, frame);
  }

  // Without split mode the body is the full rect, so its fill covers the arrow part painted above.
  // That is why the arrow glyph is drawn after this.
  const CRect body = d.m_bSplitMode ? main : rect;
  if (!d.m_bTransparent) {
    // Both numbers of the pair must be set and the screen must have more than 8 bits per pixel. A
    // horizontal button passes the pair end first with the vertical flag on; a vertical one passes
    // it in order with the flag off.
    const bool gradient = pair && GetScreenBitsPerPixel() > 8 && pair[0] >= 0 && pair[1] >= 0;
    if (gradient && d.m_bHorizontal)
      FillGradient(dc, body, GetColor(pair[1]), GetColor(pair[0]), true);
    else if (gradient)
      FillGradient(dc, body, GetColor(pair[0]), GetColor(pair[1]), false);
    else
      dc.FillSolidRect(&body, GetColor(face));
  }
  // A flat button without a border gets no frame, and with one it needs to be pushed or hovered. A
  // raised button is framed even at rest; hover adds a frame round the whole rect, which shows in
  // split mode because the body is then just the main part.
  if (pushedLook) {
    if (!(d.m_bFlat && !d.m_bDrawBorder)) Frame(dc, body, frame);
  } else if (d.m_bFlat) {
    if (d.m_bHover && d.m_bDrawBorder) Frame(dc, body, frame);
  } else {
    Frame(dc, body, frame);
    if (d.m_bHover) Frame(dc, rect, frame);
  }

  if (d.m_bDropDown) {
    CRect at = drop;
    if (pressed) at.OffsetRect(GetPushedOffset());
    // The tests run from most to least specific. Disabled comes first, and hover with
    // whole-pressed must come before the test that accepts either one.
    const int color = !d.m_bEnabled                      ? TKCLR_SHADOW
                      : (d.m_bHover && d.m_bWholePressed) ? COLOR_HIGHLIGHTTEXT
                      : (d.m_bHover || d.m_bWholePressed) ? TKCLR_TEXT_HOT
                      : d.m_bFlat                         ? TKCLR_TEXT
                                                          : COLOR_BTNTEXT;
    const COLORREF colors[2] = {0, GetColor(color)};
    PaintGlyphCentered(dc, at, arrow, colors);
  }

  // Starts as the whole main part; PaintIcon can change it through its reference parameter before
  // the text is drawn.
  CRect textRect = main;
  if (!main.IsRectEmpty()) {
    if (d.m_pIcon && !d.m_pIcon->IsEmpty())
      PaintIcon(dc, d.m_bHorizontal, d.m_text, d.m_pIcon, main, textRect, pressed, d.m_bEnabled, d.m_bHover,
                d.m_nAlignment);
    else
      PaintSysCommandGlyph(dc, d.m_nSysCmd, main, false, pressed, d.m_bEnabled);
  }

  // A skin picture named after the text takes the text's place.
  bool skinned = false;
  // This runs after the icon and covers the same main area. When it returns false, the text is
  // drawn as usual.
  if (!d.m_text.IsEmpty())
    skinned = DrawSkinBitmap(dc, main.left, main.top, main.Width(), main.Height(),
                             GetSkinPictureName(d.m_text, d.m_bTransparent), TKSKIN_DEFAULT);

  if (!skinned && !textRect.IsRectEmpty() && !d.m_text.IsEmpty()) {
    if (pressed) textRect.OffsetRect(GetPushedOffset());
    dc.SetBkColor(GetColor(face));
    int text;
    // Pushed text turns to the selected text colour just while hovered, matching the strong face
    // chosen above. Pushed without hover uses the hot text colour on the pale face.
    if (!d.m_bEnabled)
      text = COLOR_3DSHADOW;
    else if (d.m_bHover || d.m_bPushed)
      text = (d.m_bHover && d.m_bPushed) ? TKCLR_XP_PUSHED_TEXT : TKCLR_TEXT_HOT;
    else
      text = d.m_bFlat ? TKCLR_TEXT : COLOR_BTNTEXT;
    if (d.m_bHorizontal) {
      // The caller's font wins; otherwise the default button is told apart by bold text.
      HFONT font = d.m_hFont ? d.m_hFont : (HFONT)GetFont(d.m_bDefault ? TKFONT_BOLD : TKFONT_NORMAL);
      HGDIOBJ old = dc.SelectObject(static_cast<HGDIOBJ>(font));
      dc.SetTextColor(GetColor(text));
      dc.DrawText(d.m_text, &textRect, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
      dc.SelectObject(old);
    } else {
      TkDrawPushButtonText(this, dc, d, textRect, GetColor(text), d.m_bEnabled, false);
    }
  }
  if (d.m_bDrawFocus) {
    CRect focus = rect;
    focus.DeflateRect(3, 3);
    dc.DrawFocusRect(&focus);
  }
}

// Paints from back to front: gutter and background, selection, texts, check boxes, icon, edit
// field. The selection is laid over the gutter as well, so boxes and icon have to come later.
void CTkPaintManagerXP::PaintMenuItem(CDC& dc, const MenuItemPaintData& d) {
  const CRect r = d.m_rect;
  if (r.IsRectEmpty()) return;
  const int h = r.Height(), g = d.m_nGutterWidth;
  TkSavedTextState saved(dc);
  const int gutterColor = d.m_bRarelyUsed ? TKCLR_XP_RARE_GUTTER : TKCLR_FACE;
  const COLORREF selFrame = GetColor(TKCLR_XP_SELFRAME), text = GetColor(TKCLR_TEXT);
  const int checkFace = d.m_bSelected ? TKCLR_XP_PUSHED : TKCLR_FACE_HOT;

  // The gutter (icon column) and the rest.
  CRect rest = r;
  if (!d.m_bNoGutter) {
    CRect gutter(r.left, r.top, r.left + g, r.bottom);
    rest.left = gutter.right;
    const int* pair = &m_gutterGradient[d.m_bRarelyUsed ? 2 : 0];
    if (GetScreenBitsPerPixel() > 8 && pair[0] >= 0 && pair[1] >= 0) {
      // In this case the gradient ends after 70% of the gutter and the end colour fills the rest.
      // A gutter 30 wide gets 21 pixels of gradient and 9 solid. Rarely used items, and holders
      // with theme colours, spread it over the full width.
      if (!d.m_bRarelyUsed && !TkPaintManagerHolder().HasThemeColors()) {
        CRect first = gutter;
        first.right = gutter.left + TkMulDiv(gutter.Width(), 7, 10);
        FillGradient(dc, first, GetColor(pair[0]), GetColor(pair[1]), false);
        dc.FillSolidRect(first.right, gutter.top, gutter.right - first.right, gutter.Height(), GetColor(pair[1]));
      } else {
        FillGradient(dc, gutter, GetColor(pair[0]), GetColor(pair[1]), false);
      }
    } else {
      dc.FillSolidRect(&gutter, GetColor(gutterColor));
    }
  }
  dc.FillSolidRect(&rest, GetColor(TKCLR_XP_MENU));
  if (d.m_bSelected) {
    CRect sel = r;
    // Leaves the bottom pixel row in the unselected colours, so the selection frame does not touch
    // the next item.
    sel.bottom -= 1;
    dc.FillSolidRect(&sel, GetColor(TKCLR_FACE_HOT));
    Frame(dc, sel, selFrame);
  }

  // Text and accelerator.
  CRect tr = r;
  tr.left += d.m_bNoGutter ? 0 : g;
  tr.DeflateRect(3, 1);
  TkDrawMenuItemTexts(this, dc, d, tr, text, d.m_bEnabled ? nullptr : ::GetSysColorBrush(COLOR_BTNSHADOW), text);

  // Icon area, check boxes, the icon.
  const bool hasIcon = d.m_pIcon && !d.m_pIcon->IsEmpty();
  const bool marked = d.m_bChecked || d.m_bRadio;
  // Without an icon a 16 by 16 place is assumed, so marks and command glyphs still have a
  // position.
  CSize iconSize = hasIcon ? d.m_pIcon->GetSize() : CSize(16, 16);
  // Small icons that are wider than tall get a square place: 16 by 12 becomes 16 by 16, while 24
  // by 16 is left alone.
  if (iconSize.cx <= 18 && iconSize.cy < iconSize.cx) iconSize.cy = iconSize.cx;
  // With two columns the icon is centred in the second. For a gutter of 48 the column is 24 wide,
  // and a 16-pixel icon starts at 24 + 4 = 28 from the left.
  const int column = d.m_bTwoColumnGutter ? g / 2 : g;
  const int columnLeft = d.m_bTwoColumnGutter ? r.left + g / 2 : r.left;
  CRect iconRect(CPoint(columnLeft + (column - iconSize.cx) / 2, r.top + (h - iconSize.cy) / 2), iconSize);
  auto fillBox = [&](const CRect& box) {
    // A checked box counts as pushed, and as hovered and pushed while the item is selected; the
    // solid fallback colour follows the same choice.
    const int* pair = &m_buttonGradient[d.m_bSelected ? 4 : 2];
    if (!(GetScreenBitsPerPixel() > 8 && FillGradientPair(dc, box, pair[0], pair[1], false)))
      dc.FillSolidRect(&box, GetColor(checkFace));
    Frame(dc, box, selFrame);
  };
  // Here the check mark has its own box in the first column, next to the icon instead of around
  // it. For a gutter of 48 and a 16-pixel icon place, the box spans 2 to 22 from the left.
  if (d.m_bTwoColumnGutter && d.m_bCheckInFirstColumn) {
    CRect box(CPoint(r.left + (g / 2 - iconSize.cx) / 2, iconRect.top), iconSize);
    box.InflateRect(2, 2);
    fillBox(box);
    DrawCheckMark(dc, box.CenterPoint().x - 3, box.CenterPoint().y - 3, text);
  }
  // The box extends two pixels beyond the icon on each side. With an icon the box alone shows the
  // mark; without one a check or dot is drawn inside, and the check wins if both flags are set.
  if (marked) {
    CRect box = iconRect;
    box.InflateRect(2, 2);
    fillBox(box);
    if (!hasIcon) {
      const CPoint c = iconRect.CenterPoint();
      if (d.m_bChecked)
        DrawCheckMark(dc, c.x - 3, c.y - 3, text);
      else
        DrawRadioDot(dc, c.x - 3, c.y - 3, text);
    }
  }
  // The selected flag is passed as hover, so glyphs and icons lift with the selection. An icon in
  // a marked item is passed as pushed, which keeps it from lifting out of its box.
  if (!hasIcon) {
    PaintSysCommandGlyph(dc, d.m_nCmdId, iconRect, d.m_bSelected, false, d.m_bEnabled);
  } else {
    CRect unused = iconRect;
    PaintIcon(dc, true, CString(), d.m_pIcon, iconRect, unused, marked, d.m_bEnabled, d.m_bSelected, 4);
  }

  // The in-place edit field.
  if (!d.m_editRect.IsRectEmpty()) {
    CRect e = d.m_editRect;
    e.InflateRect(1, 2);
    const int thumb = GetSystemMetrics(SM_CXHTHUMB);
    // A field with a drop button is widened to the right by the button's width. The extra pixel
    // all round makes room for PaintComboFrame, which draws one pixel inside the rect it gets;
    // taking that pixel off again puts e on that inner frame.
    if (d.m_bPopup) {
      e.right += thumb;
      e.InflateRect(1, 1);
      ControlFramePaintData frame(this, 0, e, d.m_bSelected, d.m_bSelected && d.m_bEditDropped, d.m_bEnabled);
      frame.m_bNoOuterFrame = true;
      PaintComboFrame(dc, frame);
      e.DeflateRect(1, 1);
      if (d.m_bSelected) {
        Frame(dc, e, selFrame);
      } else {
        Frame(dc, e, GetColor(TKCLR_FACE));
        CRect button(e.right - thumb, e.top, e.right, e.bottom);
        button.DeflateRect(0, 1, 1, 1);
        Frame(dc, button, GetColor(COLOR_WINDOW));
      }
      // Takes the button's width off again, so the field fill below does not paint over the
      // button.
      e.right -= thumb;
    } else {
      Frame(dc, e, d.m_bSelected ? selFrame : GetColor(COLOR_3DLIGHT));
    }
    e.DeflateRect(1, 1);
    // The field was shrunk by one pixel just before, so this fill leaves the frame standing.
    dc.FillSolidRect(&e, GetColor(d.m_bEnabled ? COLOR_WINDOW : COLOR_BTNFACE));
    TkDrawEditFieldText(this, dc, d, CRect(e.left + 5, e.top + 3, e.right - 1, e.bottom - 2));
  }
}

// Uses the same gutter colour numbers as PaintMenuItem, so the icon column carries on through the
// separator.
void CTkPaintManagerXP::PaintMenuSeparator(CDC& dc, const CRect& rect, int nGutterWidth, bool bRarelyUsed) {
  CRect gutter = rect;
  gutter.right = rect.left + nGutterWidth;
  const int color = bRarelyUsed ? TKCLR_XP_RARE_GUTTER : TKCLR_FACE;
  const int* pair = &m_gutterGradient[bRarelyUsed ? 2 : 0];
  if (!(GetScreenBitsPerPixel() > 8 && FillGradientPair(dc, gutter, pair[0], pair[1], false)))
    dc.FillSolidRect(&gutter, GetColor(color));
  dc.FillSolidRect(gutter.right, rect.top, rect.right - gutter.right, rect.Height(), GetColor(TKCLR_XP_MENU));
  // The line starts three pixels past the gutter and runs to the right edge, in the gutter's solid
  // colour. For a height of 3 it lies on the middle row, top + 1.
  const int y = rect.top + rect.Height() / 2;
  dc.FillSolidRect(gutter.right + 3, y, rect.right - gutter.right - 3, 1, GetColor(color));
}

void CTkPaintManagerXP::PaintBarSeparator(CDC& dc, const CRect& rect, bool bHorizontal, bool bTransparent,
                                          CControlBar*, LPARAM) {
  if (!bTransparent) dc.FillSolidRect(&rect, GetColor(TKCLR_FACE));
  const COLORREF line = GetColor(TKCLR_XP_SEPARATOR);
  // The line runs across the bar: upright on a horizontal bar, level on a vertical one. It stops
  // one pixel short at both ends; in a rect 8 wide it stands at left + 3.
  if (bHorizontal)
    dc.FillSolidRect(rect.left + rect.Width() / 2 - 1, rect.top + 1, 1, rect.Height() - 2, line);
  else
    dc.FillSolidRect(rect.left + 1, rect.top + rect.Height() / 2 - 1, rect.Width() - 2, 1, line);
}

void CTkPaintManagerXP::PaintGripper(CDC& dc, GripperPaintData& d) {
  CRect rc = d.m_rect;
  // A caption or highlighted gripper is a filled strip with text and returns before the dotted
  // pattern. Keeping the background skips the fill and the rounded frame, but the text is still
  // drawn.
  if (d.m_bCaption || d.m_bHighlighted) {
    if (!d.m_bKeepBackground) {
      // An active caption takes the selection colour and an inactive one the bar colour; a
      // highlighted gripper that is no caption takes the shadow colour.
      const int fill = (d.m_bCaption && d.m_bActive) ? COLOR_HIGHLIGHT : d.m_bCaption ? TKCLR_XP_BAR : COLOR_3DSHADOW;
      dc.FillSolidRect(&rc, GetColor(fill));
      if (!d.m_bActive && !d.m_bHighlighted)
        DrawRoundedFrame(dc, rc.left, rc.top, rc.Width(), rc.Height(), GetColor(COLOR_3DSHADOW),
                         GetColor(COLOR_3DSHADOW));
    }
    const COLORREF text = GetColor((!d.m_bActive && !d.m_bHighlighted) ? COLOR_BTNTEXT : COLOR_HIGHLIGHTTEXT);
    // A horizontal bar uses the fonts for vertical text. Captions get the normal weight and
    // highlighted grippers without a caption the bold one.
    const int font = d.m_bHorizontalBar ? (d.m_bCaption ? TKFONT_SMALL + TKFONT_NORMAL_VERT90 : TKFONT_SMALL + TKFONT_BOLD_VERT90)
                                        : (d.m_bCaption ? TKFONT_SMALL : TKFONT_SMALL + TKFONT_BOLD);
    TkDrawGripperText(this, dc, d, font, text);
    return;
  }
  // The plain gripper: a strip of dotted lines.
  CRect inner = rc;
  inner.DeflateRect(1, 1);
  dc.FillSolidRect(&inner, GetColor(TKCLR_FACE));
  CBitmap pattern;
  CBrush brush;
  const bool highColor = GetScreenBitsPerPixel() > 8;
  if (highColor) {
    const COLORREF face = GetColor(COLOR_BTNFACE), shadow = GetColor(COLOR_3DSHADOW);
    // One part shadow to two parts face: 128 and 212 give (128 + 424) / 3 = 184. The result is
    // then matched to a colour the device can show.
    const COLORREF dot = dc.GetNearestColor(RGB((GetRValue(shadow) + 2 * GetRValue(face)) / 3,
                                                (GetGValue(shadow) + 2 * GetGValue(face)) / 3,
                                                (GetBValue(shadow) + 2 * GetBValue(face)) / 3));
    const COLORREF bar = GetColor(TKCLR_FACE);
    DWORD bits[64];
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        // Even rows carry the dot colour on a horizontal bar and even columns on a vertical one,
        // so the lines run across the gripper's length.
        const bool on = d.m_bHorizontalBar ? (y % 2 == 0) : (x % 2 == 0);
        const COLORREF c = on ? dot : bar;
        // A 32-bit bitmap pixel has blue in its low byte while a COLORREF has red there, so the
        // channels are put together in the other order.
        bits[y * 8 + x] = (DWORD(GetRValue(c)) << 16) | (DWORD(GetGValue(c)) << 8) | GetBValue(c);
      }
    pattern.CreateBitmap(8, 8, 1, 32, bits);
  } else {
    WORD rows[8];
    // CreateBitmap expects rows padded to 16 bits, hence WORD. 0xAA sets every second column; 0xFF
    // and 0x00 alternate whole rows.
    for (int y = 0; y < 8; ++y) rows[y] = d.m_bHorizontalBar ? ((y % 2 == 0) ? 0xFF : 0x00) : 0xAA;
    pattern.CreateBitmap(8, 8, 1, 1, rows);
  }
  brush.CreatePatternBrush(&pattern);
  CRect strip = rc;
  // Cuts a three-pixel band out of the gripper. On a horizontal bar it spans left + 6 to left + 9,
  // two pixels short of top and bottom; on a vertical one it spans top + 6 to top + 9, from left +
  // 3 to right - 1.
  if (d.m_bHorizontalBar) {
    strip.DeflateRect(5, 2);
    strip.right = strip.left + 5;
    strip.DeflateRect(1, 0);
  } else {
    strip.OffsetRect(1, 0);
    strip.DeflateRect(2, 5);
    strip.bottom = strip.top + 5;
    strip.DeflateRect(0, 1);
  }
  dc.FillRect(&strip, &brush);
}

void CTkPaintManagerXP::PaintDockingFrame(CDC& dc, const DockingFramePaintData& d) {
  const int saveId = dc.SaveDC();
  // Cutting out the inner rect means the fills and frames below touch just the border. RestoreDC
  // at the end brings the earlier clipping back.
  dc.ExcludeClipRect(&d.m_rectInner);
  CRect rc = d.m_rectOuter;
  dc.FillSolidRect(&rc, GetColor(d.m_bFloating ? (d.m_bFlat ? TKCLR_XP_FLAT_FLOAT : TKCLR_XP_FLOAT) : TKCLR_FACE));
  const COLORREF shadow = GetColor(COLOR_3DSHADOW);
  // A floating frame gets a shadow edge two pixels thick. A docked one gets a single face-coloured
  // line, and none if it is flat.
  if (d.m_bFloating) {
    Frame(dc, rc, shadow);
    CRect inner = rc;
    inner.DeflateRect(1, 1);
    Frame(dc, inner, shadow);
    dc.SetPixel(inner.left, inner.top, shadow);
    dc.SetPixel(inner.right - 1, inner.top, shadow);
    dc.SetPixel(inner.left, inner.bottom - 1, shadow);
    dc.SetPixel(inner.right - 1, inner.bottom - 1, shadow);
  } else if (!d.m_bFlat) {
    Frame(dc, rc, GetColor(COLOR_BTNFACE));
  }
  if (GetScreenBitsPerPixel() <= 8 && !d.m_bNoPattern) {
    // A checkerboard outline: square, or with its corners cut by two pixels.
    WORD rows[8];
    // Neighbouring rows are shifted by one pixel, which makes the checkerboard.
    for (int y = 0; y < 8; ++y) rows[y] = (y % 2 == 0) ? 0xAA : 0x55;
    CBitmap checker;
    checker.CreateBitmap(8, 8, 1, 1, rows);
    // A pattern needs a geometric pen, since cosmetic pens accept solid colours only. For
    // BS_PATTERN the hatch member carries the bitmap handle.
    LOGBRUSH lb{BS_PATTERN, 0, ULONG_PTR(HBITMAP(checker))};
    CPen pen(PS_GEOMETRIC | PS_SOLID, 1, &lb);
    CPen* oldPen = dc.SelectObject(&pen);
    // With a cut of 0 the corner points fall together in pairs and the outline is square. With 2,
    // the top left corner runs from (left, top + 2) to (left + 2, top). The ninth point repeats
    // the first to close the shape.
    const int cut = (m_styleFlags & 2) ? 0 : 2;
    const POINT pts[] = {{rc.left + cut, rc.top},          {rc.right - 1 - cut, rc.top},
                         {rc.right - 1, rc.top + cut},     {rc.right - 1, rc.bottom - 1 - cut},
                         {rc.right - 1 - cut, rc.bottom - 1}, {rc.left + cut, rc.bottom - 1},
                         {rc.left, rc.bottom - 1 - cut},   {rc.left, rc.top + cut},
                         {rc.left + cut, rc.top}};
    dc.Polyline(pts, 9);
    // The pen must be out of the device context before it is destroyed at the end of this block.
    dc.SelectObject(oldPen);
  }
  dc.RestoreDC(saveId);
}

// Draws five rings outward from the control: three in the window colour, then two that show the
// state. The caller has to leave four free pixels around the rect. The fourth ring marks an
// enabled control that is focused or dropped down; the fifth joins in when it is both.
void CTkPaintManagerXP::PaintControlFrame(CDC& dc, const ControlFramePaintData& d) {
  CRect rc = d.m_rect;
  const COLORREF window = GetColor(COLOR_WINDOW);
  for (int k = 0; k < 3; ++k) {
    Frame(dc, rc, window);
    rc.InflateRect(1, 1);
  }
  const bool active = d.m_bEnabled && (d.m_bDroppedDown || d.m_bFocused);
  const COLORREF face = GetColor(TKCLR_FACE), sel = GetColor(TKCLR_XP_SELFRAME);
  Frame(dc, rc, active ? sel : face);
  rc.InflateRect(1, 1);
  Frame(dc, rc, (active && d.m_bDroppedDown && d.m_bFocused) ? sel : face);
}

void CTkPaintManagerXP::PaintComboFrame(CDC& dc, const ControlFramePaintData& d) {
  const int saveId = dc.SaveDC();
  const COLORREF window = GetColor(d.m_bEnabled ? COLOR_WINDOW : COLOR_BTNFACE), face = GetColor(TKCLR_FACE),
                 selection = GetColor(TKCLR_XP_MENU);
  const bool hot = d.m_bHover || d.m_bDroppedDown;
  CRect rc = d.m_rect;
  if (!d.m_bNoOuterFrame) Frame(dc, rc, face);
  CRect inner = rc;
  inner.DeflateRect(1, 1);
  Frame(dc, inner, selection);
  CRect button = inner;
  // The button takes the right end of the inner frame, as wide as a scroll bar thumb.
  // PaintMenuItem widens its edit field by the same metric, so the two must stay in step.
  button.left = button.right - GetSystemMetrics(SM_CXHTHUMB);
  dc.FillSolidRect(button.left - 1, button.top + 1, 1, button.Height() - 2, window);
  dc.FillSolidRect(&button, face);
  CFont glyphFont;
  TkCreateComboGlyphFont(glyphFont, dc);
  // The button's glyph is the text "6" in the font created above. It takes the normal text path,
  // so a skin picture found for that text would replace it.
  PaintPushButton(dc, PaintButtonData(this, 0, button, "6", nullptr, 5, glyphFont, 0, true, true, hot,
                                      d.m_bDroppedDown, false, d.m_bEnabled, true, false, false, false, false));
  // At rest this covers the button's edge with the menu colour, so the button blends into the
  // inner frame.
  if (!hot) Frame(dc, button, selection);
  // Runs before glyphFont goes out of scope, so the context no longer holds the font when it is
  // destroyed.
  dc.RestoreDC(saveId);
}

// The third frame starts at the same top left as the second but ends one pixel earlier, so it adds
// a line at the right and bottom alone. Inside the border line the menu colour is thus one pixel
// wide at left and top and two at right and bottom.
void CTkPaintManagerXP::PaintMenuBorder(CDC& dc, const CRect& rect, LPARAM, LPARAM) {
  CRect rc = rect;
  Frame(dc, rc, GetColor(TKCLR_XP_MENU_BORDER));
  rc.DeflateRect(1, 1);
  Frame(dc, rc, GetColor(TKCLR_XP_MENU));
  rc.right -= 1;
  rc.bottom -= 1;
  Frame(dc, rc, GetColor(TKCLR_XP_MENU));
}

void CTkPaintManagerXP::PaintMenuCombinedArea(CDC& dc, const CRect& rectArea, const CRect& rectMenu, int nSide,
                                              CTkPopupMenuWnd*, LPARAM) {
  dc.FillSolidRect(&rectArea, GetColor(TKCLR_XP_BAR));
  CRect menu = rectMenu;
  // The menu is shrunk by one pixel at both ends along one axis before it is cut out. The area's
  // frame stays open where it meets the menu but still joins the menu's own border at the corners.
  if (nSide == 1 || nSide == 2)
    menu.DeflateRect(1, 0);
  else
    menu.DeflateRect(0, 1);
  dc.ExcludeClipRect(&menu);
  Frame(dc, rectArea, GetColor(TKCLR_XP_MENU_BORDER));
  // Drops all clipping, not just the cut-out made above, so a clip region the caller had selected
  // is no longer in force afterwards.
  dc.SelectClipRgn(nullptr);
}

void CTkPaintManagerXP::PaintControlBarBorders(CDC& dc, const BarBordersPaintData& d) {
  // Kind 2 gets a plain outline. Other kinds pass the face colour for both edges, which leaves no
  // light and dark side.
  if (d.m_nKind == 2)
    Frame(dc, d.m_rect, GetColor(COLOR_3DSHADOW));
  else
    PaintBarBorders(dc, d, GetColor(TKCLR_FACE), GetColor(TKCLR_FACE));
}

void CTkPaintManagerXP::PaintToolbarTextField(CDC& dc, const TextFieldPaintData& d) {
  // The selection frame is drawn one pixel outside the text rect, and just when TkPaintComboField
  // returned false. The text follows in either case, after all frames.
  if (!TkPaintComboField(this, dc, d) && d.m_bEnabled && (d.m_bHover || d.m_bDroppedDown)) {
    CRect rc = d.m_rectText;
    rc.InflateRect(1, 1);
    Frame(dc, rc, GetColor(TKCLR_XP_SELFRAME));
  }
  TkDrawFieldText(this, dc, d);
}
