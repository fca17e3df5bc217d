// CColorCellObj: one colour cell of the drop-down palette, drawn as a rectangle or as a
// hexagon, with its own brush and hit test.
#pragma once

#include "platform/platform.h"

class CColorCellObj : public CObject {
  DECLARE_DYNCREATE(CColorCellObj)
 public:
  CColorCellObj() = default;
  ~CColorCellObj() override;

  virtual BOOL HitTest(int x, int y);
  virtual void PrepareDC(CDC* pDC);
  virtual void Draw(CDC* pDC);
  virtual void DrawSelected(CDC* pDC);
  virtual void RestoreDC(CDC* pDC);
  // The hexagon of width nSize round (x, y); the cell takes the hexagon form.
  virtual void SetHexagon(int x, int y, int nSize);

  void SetRect(const RECT& rc) { m_rcCell = rc, m_bHexagon = FALSE; }
  const RECT& GetRect() const { return m_rcCell; }
  void SetColor(COLORREF cr);
  COLORREF GetColor() const { return m_crColor; }
  BOOL IsHexagon() const { return m_bHexagon; }
  const POINT* GetVertices() const { return m_ptVertex; }

 private:
  RECT m_rcCell{};
  COLORREF m_crColor = RGB(255, 255, 255);
  HBRUSH m_hBrush = nullptr;
  int m_nInset = 1;
  POINT m_ptVertex[6]{};
  BOOL m_bHexagon = TRUE;
  int m_nSavedDC = 0;
};
