// The small buttons of a bar's caption (or of its floating frame's caption): close, and the
// menu button of a floating fixed-size bar. Laid out from the caption's end, 3 pixels apart,
// drawn by the paint manager.
#pragma once

#include "platform/platform.h"

class CTkControlBar;
class CTkPopupBaseWnd;

// A button in a bar's caption (or its floating frame's caption).
class CTkBarNcAreaButton : public CObject {
  DECLARE_DYNCREATE(CTkBarNcAreaButton)
 public:
  enum { stateHover = 0x01, statePressed = 0x02, stateDisabled = 0x04, stateInPopup = 0x08 };
  CTkBarNcAreaButton() = default;
  explicit CTkBarNcAreaButton(CTkControlBar* pBar) : m_pBar(pBar) {}
  ~CTkBarNcAreaButton() override = default;

  void Serialize(CArchive&) override {}
  virtual void Destroy() { delete this; }
  virtual void Layout(CTkBarNcAreaButton* pPrevious);
  virtual bool IsVisible() const;
  virtual void Paint(CDC& dc);
  // 1 outside the button; inside, a hit code (0 here, 8 for the close and menu buttons).
  virtual UINT OnHover(CPoint point);
  virtual HCURSOR GetCursor(CPoint point) const;
  virtual bool OnClick(CPoint point);
  virtual INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI);

  // The rectangle the buttons live in, in the holder window's coordinates, and the holder's
  // window rectangle; false when the bar shows no caption.
  bool GetCaptionRects(CRect& rcCaption, CRect& rcHolderWindow, bool& bCaptionOnTop) const;
  bool IsCaptionActive() const;
  INT_PTR FillToolInfo(TOOLINFO* pTI, LPCSTR lpszText) const;
  // Draws a caption button into a popup menu combined with it (the menu's painter).
  static void PaintIntoPopup(LPARAM button, CDC& dc, CTkPopupBaseWnd& popup, const CRect& rect, int nEdge);

  CTkControlBar* m_pBar = nullptr;
  CRect m_rect;
  BYTE m_nState = 0;

 protected:
  void PaintGlyph(CDC& dc, int nGlyph);
};

class CTkBarNcAreaButtonClose : public CTkBarNcAreaButton {
  DECLARE_DYNCREATE(CTkBarNcAreaButtonClose)
 public:
  CTkBarNcAreaButtonClose() = default;
  explicit CTkBarNcAreaButtonClose(CTkControlBar* pBar) : CTkBarNcAreaButton(pBar) {}
  bool IsVisible() const override;
  void Paint(CDC& dc) override { PaintGlyph(dc, 1); }
  UINT OnHover(CPoint point) override;
  bool OnClick(CPoint point) override;
  INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) override;
};

class CTkBarNcAreaButtonMenu : public CTkBarNcAreaButton {
  DECLARE_DYNCREATE(CTkBarNcAreaButtonMenu)
 public:
  CTkBarNcAreaButtonMenu() = default;
  explicit CTkBarNcAreaButtonMenu(CTkControlBar* pBar) : CTkBarNcAreaButton(pBar) {}
  bool IsVisible() const override;
  void Paint(CDC& dc) override { PaintGlyph(dc, 3); }
  UINT OnHover(CPoint point) override;
  bool OnClick(CPoint point) override;
  INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) override;
};
