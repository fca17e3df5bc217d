// The Gann tools of the Gann analysis page: the Gann square (a grid of numbered cells whose
// prices step away from a start price, numbered in a counter-clockwise spiral from the centre
// or column by column) and the Gann hexagon (sixteen rings of numbers around a seasonal time
// wheel). The page owns at most one of each, shows one at a time and hands it its mouse and
// key events. Nothing of a tool is saved; the start price comes from the page's security,
// the rest from the parameter dialogs.
#pragma once

#include <memory>
#include <vector>

#include "chartlib/objects/KPDrawObj.h"
#include "studies/GannParams.h"

class CFont;
struct TipDialogText;

// The fixed object ids of the tools, the commands that open them.
constexpr DWORD GANN_SQUARE_ID = 30074;
constexpr DWORD GANN_HEXAGON_ID = 30075;
// The context menus of the tools.
constexpr int GANN_SQUARE_MENU = 26091;
constexpr int GANN_HEXAGON_MENU = 26090;

// The font (null when it is not listed) and the colour of a display option by its id.
CFont* GetGannDisplayFont(short id);
COLORREF GetGannDisplayColour(short id, COLORREF fallback);

class CDrawGannBase : public CKPDrawObj {
  DECLARE_DYNAMIC(CDrawGannBase)

 public:
  CDrawGannBase();
  ~CDrawGannBase() override;

  // ---- The tool's protocol ----
  // The parameter dialog of the tool over its owner view; 1 when a parameter changed.
  virtual int ShowParamDialog() { return 0; }
  int OnLButtonDown(UINT nFlags, int x, int y, LPARAM lExtra) override;
  // In the title strip the parameter dialog, elsewhere a click on the picture.
  int OnLButtonDblClk(UINT nFlags, int x, int y, LPARAM lExtra) override;
  int OnLButtonUp(UINT nFlags, int x, int y, LPARAM lExtra) override;
  // Drags the picture while the left button is down.
  int OnMouseMove(UINT nFlags, int x, int y, LPARAM lExtra) override;
  // The data tip of a point: 1 when the tool filled the record.
  virtual int GetTipText(TipDialogText* pTip, POINT point);
  // The tool's context menu id.
  int ShowContextMenu(CViewObject* pView, int x, int y) override;
  // Draws in the object's rectangle.
  void Draw(CDC* pDC, int nFlags) override;
  // Draws in a rectangle, which becomes the object's.
  virtual void DrawIn(CDC* pDC, const RECT& rect);
  virtual void ClickAt(int x, int y);
  virtual CString GetTitleText();
  // The point the picture is drawn from: the pan offset (the hexagon adds its centre).
  virtual POINT GetOrigin();
  // Rebuilds the cached layout when it is not valid and the drawing area is not empty.
  virtual void RecalcLayout();
  virtual void DrawTitleStrip(CDC* pDC);

  // ---- What the page asks of the tool ----
  // Zoom in (level + 1, up to 20) or out (level - 1, down to 5).
  void Zoom(BOOL bIn);
  // Adds the delta to the pan offset, or resets the offset; a zoom reset brings the level
  // back to 10.
  void Move(int dx, int dy, BOOL bResetPan, BOOL bResetZoom);
  void InvalidateLayout() { m_bLayoutValid = 0; }
  BOOL IsLayoutValid() const { return m_bLayoutValid != 0; }
  int GetZoomLevel() const { return m_nZoom; }
  POINT GetPan() const { return POINT{m_nPanX, m_nPanY}; }
  void SetStartPrice(float fPrice, int nDecimals) {
    m_fStartPrice = fPrice;
    m_nDecimals = (SHORT)nDecimals;
  }
  float GetStartPrice() const { return m_fStartPrice; }
  int GetPriceDecimals() const { return m_nDecimals; }
  float GetCoefficient() const { return m_fCoefficient; }
  const CRect& GetTitleRect() const { return m_rcTitle; }
  CRect GetDrawArea() const { return m_rcArea; }
  // The drawing area scaled by the zoom level from its top-left corner.
  CRect GetZoomedArea() const;

 protected:
  // The tool's own layout, when the cached one must be rebuilt.
  virtual void RebuildLayout() {}
  // Splits the rectangle into the title strip and the drawing area; a drawing area of
  // another size makes the cached layout stale.
  void SplitRect(const RECT& rect);
  void RedrawSelf();
  CFont* ReplaceSmallFont(CFont* pFont);

  int m_nZoom = 10;
  int m_nPanX = 0;
  int m_nPanY = 0;
  float m_fCoefficient = 0.1f;
  float m_fStartPrice = 0;
  SHORT m_nDecimals = 2;
  int m_bLayoutValid = 0;
  int m_nStartDate = 0;
  int m_bDragging = 0;
  POINT m_ptLast{0, 0};
  CRect m_rcTitle;
  CRect m_rcArea;
  CFont* m_pSmallFont = nullptr;
  COLORREF m_crText;
  COLORREF m_crBack;
  COLORREF m_crLine;
  COLORREF m_crCross = 0xC8C800;
  COLORREF m_crDiagonal = 0xC80000;
  COLORREF m_crCentre = 0x0000C8;
  COLORREF m_crSelection = 0xFF64C8;
};

// One cell of a square.
struct GannSquareCell {
  int number = 0;
  char price[24] = {};
  float degrees = 0;
  float percent = 0;
  RECT rect{};  // inset by 2 pixels, without the pan offset
};

class CDrawGannSquare : public CDrawGannBase {
  DECLARE_DYNCREATE(CDrawGannSquare)

 public:
  static constexpr int MAX_GRID = 25;

  CDrawGannSquare();
  ~CDrawGannSquare() override;
  int ShowParamDialog() override;
  int GetTipText(TipDialogText* pTip, POINT point) override;
  int ShowContextMenu(CViewObject*, int, int) override { return GANN_SQUARE_MENU; }
  void DrawIn(CDC* pDC, const RECT& rect) override;
  void ClickAt(int x, int y) override;
  CString GetTitleText() override;

  // The process-wide flags of every square: the cells show numbers, and the prices fit.
  static int& ShowNumbers();
  static int& PriceFits();

  GannSquareParams GetParams() const;
  // Takes every parameter (the show-numbers flag is process-wide); 1 when one changed, which
  // makes the layout stale.
  int SetParams(const GannSquareParams& params);
  int GetGridSize() const { return m_nColumns; }
  int GetNumberAt(int nColumn, int nRow) const { return m_Grid[nColumn][nRow]; }
  int GetCellCount() const { return (int)m_Cells.size(); }
  // The record of a number 1..N², or null.
  const GannSquareCell* GetCell(int nNumber) const;
  // The number of the cell under a point, or 0.
  int NumberAt(POINT point);
  int GetSelectedNumber() const { return m_nSelected; }

 protected:
  void RebuildLayout() override;

 private:
  void NumberGrid();
  void BuildCells();
  void ChooseFont(CDC* pDC);

  int m_nColumns = 9;
  int m_nRows = 9;
  BYTE m_cDirection = 0;
  BYTE m_cArrangement = 0;
  int m_Grid[MAX_GRID][MAX_GRID] = {};
  std::vector<std::unique_ptr<GannSquareCell>> m_Cells;
  int m_nSelected = -1;
};

// One number on a side of a hexagon ring.
struct GannHexPoint {
  int number = 0;
  int flags = 0;  // bits 0-3 the mark (0 none, 1 first, 2 second), bit 4 the start number
  RECT label{};   // the text of the last drawing, inflated by 1 pixel
};

struct GannHexSide {
  int count = 0;
  std::unique_ptr<GannHexPoint[]> points;
  POINT start{0, 0};
  POINT end{0, 0};
};

class CDrawGannHexagon : public CDrawGannBase {
  DECLARE_DYNCREATE(CDrawGannHexagon)

 public:
  static constexpr int RINGS = 16;
  static constexpr int HIGHLIGHT = 0x10;

  CDrawGannHexagon();
  ~CDrawGannHexagon() override;
  int ShowParamDialog() override;
  int GetTipText(TipDialogText*, POINT) override { return 0; }
  int ShowContextMenu(CViewObject*, int, int) override { return GANN_HEXAGON_MENU; }
  void DrawIn(CDC* pDC, const RECT& rect) override;
  void ClickAt(int x, int y) override;
  CString GetTitleText() override;
  POINT GetOrigin() override;

  GannHexagonParams GetParams() const;
  int SetParams(const GannHexagonParams& params);
  int GetStartDate() const { return m_nStartDate; }
  int GetStartAngle() const { return m_nStartAngle; }
  int GetRadius() const { return m_nRadius; }
  POINT GetCentre() const { return POINT{m_nCentreX, m_nCentreY}; }
  const GannHexSide& GetSide(int nRing, int nSide) const { return m_Rings[nRing][nSide]; }
  // The point holding a number, or null.
  const GannHexPoint* FindNumber(int nNumber) const;
  // The angle of a date in degrees: 21 March 0, 21 June 90.
  static int AngleOfDate(int nDate);

 protected:
  void RebuildLayout() override;

 private:
  void DrawWheel(CDC* pDC, POINT origin);
  void DrawDirections(CDC* pDC, POINT origin);
  void DrawRings(CDC* pDC, const CRect& rcPaint);

  GannHexSide m_Rings[RINGS][6];
  int m_nCentreX = 0;
  int m_nCentreY = 0;
  int m_nRadius = 0;
  int m_nStartAngle = 0;
};
