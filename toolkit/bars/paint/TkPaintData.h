// The records that carry painting arguments to the paint manager. Each is built on the
// caller's stack by a constructor taking the fields in the order they are declared; the
// flags that bar buttons and popup menus set after construction are plain members.
#pragma once

#include "platform/platform.h"

class CTkCommandIcon;

// Every push button: bar buttons, MDI buttons, buttons with menus.
struct PaintButtonData {
  PaintButtonData(CObject* owner, int reserved, const CRect& rect, LPCSTR text, CTkCommandIcon* icon,
                  int alignment, HFONT font, UINT sysCmd, bool horizontal, bool flat, bool hover, bool pushed,
                  bool indeterminate, bool enabled, bool drawBorder, bool drawFocus, bool defaultButton,
                  bool dropDown, bool transparent)
      : m_pOwner(owner), m_nReserved(reserved), m_rect(rect), m_text(text ? text : ""), m_pIcon(icon),
        m_nAlignment(alignment), m_hFont(font), m_nSysCmd(sysCmd), m_bHorizontal(horizontal), m_bFlat(flat),
        m_bHover(hover), m_bPushed(pushed), m_bIndeterminate(indeterminate), m_bEnabled(enabled),
        m_bDrawBorder(drawBorder), m_bDrawFocus(drawFocus), m_bDefault(defaultButton), m_bDropDown(dropDown),
        m_bTransparent(transparent) {}

  // Alignment bits: the icon at the left, at the right, centred vertically.
  enum { alignLeft = 1, alignRight = 2, alignVCenter = 4 };

  CObject* m_pOwner;
  int m_nReserved;
  CRect m_rect;
  CString m_text;
  CTkCommandIcon* m_pIcon;
  int m_nAlignment;
  HFONT m_hFont;
  UINT m_nSysCmd;  // 0 or SC_CLOSE, SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE, SC_CONTEXTHELP
  bool m_bHorizontal, m_bFlat, m_bHover, m_bPushed, m_bIndeterminate, m_bEnabled, m_bDrawBorder, m_bDrawFocus;
  bool m_bDefault, m_bDropDown, m_bTransparent;
  bool m_bSplitMode = false;     // the drop-down arrow is a part of its own
  bool m_bWholePressed = false;  // the whole button is drawn pressed
};

// A caption button of a control bar or floating frame.
struct NcButtonPaintData {
  NcButtonPaintData(CObject* owner, int reserved, const CRect& rect, int glyph, bool hover, bool pushed,
                    bool enabled, bool onCaption, bool captionActive, bool keepSize)
      : m_pOwner(owner), m_nReserved(reserved), m_rect(rect), m_nGlyph(glyph), m_bHover(hover),
        m_bPushed(pushed), m_bEnabled(enabled), m_bOnCaption(onCaption), m_bCaptionActive(captionActive),
        m_bKeepSize(keepSize) {}

  CObject* m_pOwner;
  int m_nReserved;
  CRect m_rect;
  int m_nGlyph;  // index into the glyph table (TkGlyph)
  bool m_bHover, m_bPushed, m_bEnabled, m_bOnCaption, m_bCaptionActive;
  bool m_bKeepSize;  // classic: not grown by a pixel; XP: the close glyph stays the thick one
};

// One popup menu item.
struct MenuItemPaintData {
  MenuItemPaintData(CObject* owner, int reserved, const CRect& rect, int gutterWidth, LPCSTR text,
                    LPCSTR accelText, CTkCommandIcon* icon, UINT cmdId, bool popup, bool selected, bool checked,
                    bool radio, bool indeterminate, bool enabled, bool rarelyUsed, bool prevRarelyUsed,
                    bool nextRarelyUsed, const CRect& editRect = CRect(0, 0, 0, 0), LPCSTR editText = nullptr)
      : m_pOwner(owner), m_nReserved(reserved), m_rect(rect), m_nGutterWidth(gutterWidth),
        m_text(text ? text : ""), m_accelText(accelText ? accelText : ""), m_pIcon(icon), m_nCmdId(cmdId),
        m_bPopup(popup), m_bSelected(selected), m_bChecked(checked), m_bRadio(radio),
        m_bIndeterminate(indeterminate), m_bEnabled(enabled), m_bRarelyUsed(rarelyUsed),
        m_bPrevRarelyUsed(prevRarelyUsed), m_bNextRarelyUsed(nextRarelyUsed), m_editRect(editRect),
        m_editText(editText ? editText : "") {}

  CObject* m_pOwner;
  int m_nReserved;
  CRect m_rect;
  int m_nGutterWidth;
  CString m_text, m_accelText;
  CTkCommandIcon* m_pIcon;
  UINT m_nCmdId;
  bool m_bPopup, m_bSelected, m_bChecked, m_bRadio, m_bIndeterminate, m_bEnabled, m_bRarelyUsed,
      m_bPrevRarelyUsed;
  bool m_bNextRarelyUsed;
  // Set by the popup menu after construction.
  bool m_bNoGutter = false;
  bool m_bSubmenuGlyph = false;   // the submenu arrow as a glyph instead of the symbol-font character
  bool m_bSplitSubmenu = false;   // the split form of that glyph
  bool m_bTwoColumnGutter = false;
  bool m_bCheckInFirstColumn = false;
  CRect m_editRect;  // the in-place edit field, empty when none
  CString m_editText;
  bool m_bEditDropped = false;  // the field's drop-down is open
};

// A bar's gripper, or its caption with text.
struct GripperPaintData {
  GripperPaintData(CObject* owner, int reserved, const CRect& rect, const CRect& textRect, bool active,
                   bool highlighted, bool horizontalBar, bool caption, LPCSTR text)
      : m_pOwner(owner), m_nReserved(reserved), m_rect(rect), m_textRect(textRect), m_bActive(active),
        m_bHighlighted(highlighted), m_bHorizontalBar(horizontalBar), m_bCaption(caption),
        m_text(text ? text : "") {}

  CObject* m_pOwner;
  int m_nReserved;
  CRect m_rect, m_textRect;
  bool m_bActive, m_bHighlighted;
  bool m_bHorizontalBar;  // gripper at the left edge, caption text rotated by 90 degrees
  bool m_bCaption;
  CString m_text;
  bool m_bBackgroundPainted = false;  // set by a style that painted an inactive caption's background
  bool m_bKeepBackground = false;     // the caption background is left unfilled
};

// The frame round a docked or floating bar; the inner rectangle is left alone.
struct DockingFramePaintData {
  DockingFramePaintData(CObject* owner, int reserved, const CRect& outer, const CRect& inner, bool floating,
                        bool flat, bool noPattern)
      : m_pOwner(owner), m_nReserved(reserved), m_rectOuter(outer), m_rectInner(inner), m_bFloating(floating),
        m_bFlat(flat), m_bNoPattern(noPattern) {}

  CObject* m_pOwner;
  int m_nReserved;
  CRect m_rectOuter, m_rectInner;
  bool m_bFloating, m_bFlat, m_bNoPattern;
};

// The frame round an edit or combo control in a bar.
struct ControlFramePaintData {
  ControlFramePaintData(CObject* owner, int reserved, const CRect& rect, bool hover, bool droppedDown,
                        bool enabled)
      : m_pOwner(owner), m_nReserved(reserved), m_rect(rect), m_bHover(hover), m_bDroppedDown(droppedDown),
        m_bEnabled(enabled) {}

  CObject* m_pOwner;
  int m_nReserved;
  CRect m_rect;
  bool m_bHover, m_bDroppedDown, m_bEnabled;
  bool m_bFocused = false;
  // Colour overrides, -1 for the style's colours (window, face, frame).
  COLORREF m_clrWindow = COLORREF(-1), m_clrFace = COLORREF(-1), m_clrFrame = COLORREF(-1);
  bool m_bNoOuterFrame = false;
};

// The bar-style borders of a control bar (kind 2: a floating frame's border).
struct BarBordersPaintData {
  BarBordersPaintData(CObject* owner, int reserved, int kind, DWORD barStyle, const CRect& rect)
      : m_pOwner(owner), m_nReserved(reserved), m_nKind(kind), m_dwBarStyle(barStyle), m_rect(rect) {}

  CObject* m_pOwner;
  int m_nReserved;
  int m_nKind;
  DWORD m_dwBarStyle;  // CBRS_BORDER_* bits
  CRect m_rect;
};

// An edit or combo field placed on a tool bar.
struct TextFieldPaintData {
  TextFieldPaintData(CObject* owner, int reserved, UINT format, LPCSTR text, const CRect& comboRect,
                     const CRect& textRect, bool combo, bool hover, bool droppedDown, bool enabled)
      : m_pOwner(owner), m_nReserved(reserved), m_nFormat(format), m_text(text ? text : ""),
        m_rectCombo(comboRect), m_rectText(textRect), m_bCombo(combo), m_bHover(hover),
        m_bDroppedDown(droppedDown), m_bEnabled(enabled) {}

  CObject* m_pOwner;
  int m_nReserved;
  UINT m_nFormat;  // DrawText format
  CString m_text;
  CRect m_rectCombo, m_rectText;
  bool m_bCombo, m_bHover, m_bDroppedDown, m_bEnabled;
};
