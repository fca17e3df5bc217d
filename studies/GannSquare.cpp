/*
 * Lays out, paints and hit-tests a square grid of numbered price cells. Parameters enter through
 * SetParams, which marks the cached layout stale; RebuildLayout then fills m_Grid, which maps a
 * position to a number, and m_Cells, which maps a number to its price, degrees, percent and
 * rectangle. DrawIn chooses a font and paints the cells, while NumberAt leads from a point back to
 * a number for clicks and tips. The cell rectangles hold no pan offset, so both painting and hit
 * testing add it themselves. Two process-wide flags decide whether the cells show prices or
 * numbers.
 */
#include "platform/platform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "controls/dialogs/TipDialogText.h"
#include "chartlib/views/ViewObject.h"
#include "core/base/Paths.h"
#include "platform/afx/wnd/DC.h"
#include "platform/afx/wnd/GdiObjects.h"
#include "studies/GannTools.h"

IMPLEMENT_DYNCREATE(CDrawGannSquare, CDrawGannBase)

namespace {
constexpr short kSquareFontAxis = 2010;  // "横向坐标"
constexpr char kSquareName[] = "[\xBD\xAD\xB6\xF7\xD5\xFD\xB7\xBD]";  // [江恩正方]

// The price of a cell number: single precision, as the cells show it.
float CellPrice(float fStart, float fStep, int nDirection, int nNumber) {
  // Number 1 is the start price itself, hence the minus one. With start 10 and step 0.1, number 81
  // gives 18 when prices rise and 2 when they fall.
  const float k = (float)(nNumber - 1);
  return nDirection == 0 ? fStart + k * fStep : fStart - k * fStep;
}

CString PriceText(float fPrice) {
  CString text;
  text.Format("%.3f", fPrice);
  return text;
}
}  // namespace

int& CDrawGannSquare::ShowNumbers() {
  static int s_bShowNumbers = 0;
  return s_bShowNumbers;
}

// ChooseFont sets this again at each drawing of a non-empty area, so the square drawn last decides
// it for all.
int& CDrawGannSquare::PriceFits() {
  static int s_bPriceFits = 1;
  return s_bPriceFits;
}

CDrawGannSquare::CDrawGannSquare() {
  SetFixedId(GANN_SQUARE_ID, 2);
  SetName(kSquareName);
}

CDrawGannSquare::~CDrawGannSquare() = default;

// ---- Parameters ----

GannSquareParams CDrawGannSquare::GetParams() const {
  // The stored floats widen to double here, so 0.1f leaves as about 0.1000000015. SetParams
  // narrows the values again before comparing, and an untouched field does not count as changed.
  GannSquareParams p{};
  p.startPrice = m_fStartPrice;
  p.step = m_fCoefficient;
  p.gridSize = m_nColumns;
  p.arrangement = m_cArrangement;
  p.direction = m_cDirection;
  p.showNumbers = ShowNumbers();
  return p;
}

int CDrawGannSquare::SetParams(const GannSquareParams& p) {
  // Each field is judged on its own: a non-finite price or step, or a size outside 1 to 25, leaves
  // the old value while the other fields are still taken.
  BOOL bChanged = FALSE;
  if ((float)p.startPrice != m_fStartPrice && std::isfinite(p.startPrice)) {
    m_fStartPrice = (float)p.startPrice;
    bChanged = TRUE;
  }
  if ((float)p.step != m_fCoefficient && std::isfinite(p.step)) {
    m_fCoefficient = (float)p.step;
    bChanged = TRUE;
  }
  if ((BYTE)p.direction != m_cDirection) {
    m_cDirection = (BYTE)p.direction;
    bChanged = TRUE;
  }
  // The number grid holds at most 25 columns and rows.
  if (p.gridSize != m_nColumns && p.gridSize >= 1 && p.gridSize <= MAX_GRID) {
    m_nColumns = m_nRows = p.gridSize;
    bChanged = TRUE;
  }
  if ((BYTE)p.arrangement != m_cArrangement) {
    m_cArrangement = (BYTE)p.arrangement;
    bChanged = TRUE;
  }
  if (p.showNumbers != ShowNumbers()) {
    ShowNumbers() = p.showNumbers;
    bChanged = TRUE;
  }
  // The cells cache their price texts and rectangles, so a changed parameter must force a rebuild.
  if (bChanged) m_bLayoutValid = 0;
  return bChanged ? 1 : 0;
}

int CDrawGannSquare::ShowParamDialog() {
  if (!m_pView) return 0;
  GannSquareParams params = GetParams();
  // The dialog edits a local copy, so cancelling leaves the tool as it was. SetParams runs only
  // after a confirmation, and only a real change redraws.
  if (!m_pView->OpenGannParamDialog(GANN_PARAMS_SQUARE, &params) || !SetParams(params)) return 0;
  RedrawSelf();
  return 1;
}

// ---- Layout ----

void CDrawGannSquare::NumberGrid() {
  const int N = m_nColumns;
  for (int x = 0; x < N; ++x)
    for (int y = 0; y < N; ++y) m_Grid[x][y] = 0;
  if (m_cArrangement == 1) {
    // Column by column from the bottom-left cell upwards.
    int n = 1;
    for (int x = 0; x < N; ++x)
      for (int y = N - 1; y >= 0; --y) m_Grid[x][y] = n++;
    return;
  }
  // The spiral starts in the middle and first steps right. Around the centre of a 3 by 3 grid, 2
  // lies right, 3 top right, 4 above, 5 top left, 6 left, 7 bottom left, 8 below and 9 bottom
  // right. Each ring of an odd grid thus ends at its bottom-right corner with an odd square
  // number.
  const int c = N / 2;
  int x = c, y = c, n = 1;
  m_Grid[x][y] = n++;
  if (N < 2) return;
  ++x;
  m_Grid[x][y] = n++;
  // Counter-clockwise on screen: round each ring, then out into the next one.
  while (n <= N * N) {
    // The quadrant and the larger of the two distances from the centre tell which side of the ring
    // the walk is on, and so its next step; no ring counter is needed.
    const int dx = std::abs(x - c), dy = std::abs(y - c);
    if (x >= N - 1 && y >= N - 1) break;
    if (x >= c && y >= c) {
      if (dx <= dy) ++x; else --y;
    } else if (x >= c) {
      if (dx <= dy) --x; else --y;
    } else if (y >= c) {
      if (dx <= dy) ++x; else ++y;
    } else {
      if (dx >= dy) ++y; else --x;
    }
    if (x < 0 || y < 0 || x >= N || y >= N) break;
    m_Grid[x][y] = n++;
  }
}

void CDrawGannSquare::BuildCells() {
  m_Cells.clear();
  const int N = m_nColumns;
  const CRect Z = GetZoomedArea();
  // Whole-pixel cell sizes: a zoomed width of 905 with 9 columns gives 100 per cell and leaves 5
  // pixels unused at the right.
  const int w = Z.Width() / N, h = Z.Height() / N;
  // Percentages are relative to the start price; a start of 0 is replaced by 1 to avoid dividing
  // by zero.
  const float base = m_fStartPrice != 0 ? m_fStartPrice : 1.0f;
  // Cells are appended in number order, which lets GetCell use number - 1 as the index. Stopping
  // early keeps the cells built so far, and GetCell answers null for the rest.
  for (int n = 1; n <= N * N; ++n) {
    int cx = -1, cy = -1;
    for (int x = 0; x < N && cx < 0; ++x)
      for (int y = 0; y < N; ++y)
        if (m_Grid[x][y] == n) {
          cx = x;
          cy = y;
          break;
        }
    if (cx < 0) {
      WriteRunLog(FormatErrorLine(MODULE_CHARTLIB, "DrawGannSquare", 615, "GetDescStr() get rect error"));
      return;
    }
    std::unique_ptr<GannSquareCell> cell(new (std::nothrow) GannSquareCell);
    if (!cell) {
      WriteRunLog(FormatErrorLine(MODULE_CHARTLIB, "DrawGannSquare", 607, "malloc memory fail..."));
      return;
    }
    cell->number = n;
    const int left = cx * w + Z.left + 2, top = cy * h + Z.top + 2;
    cell->rect = RECT{left, top, left + w - 2, top + h - 2};
    const float price = CellPrice(m_fStartPrice, m_fCoefficient, m_cDirection, n);
    const CString text = PriceText(price);
    const int nLength = std::min(text.GetLength(), (int)sizeof(cell->price) - 1);
    std::memcpy(cell->price, text.GetString(), (size_t)nLength);
    cell->price[nLength] = 0;
    // Number 101 gives 36 degrees. With start 10 and step 0.1, number 5 costs 10.4, which is 4
    // percent.
    cell->degrees = (float)((n - 1) * 0.36);
    cell->percent = (price - base) * 100 / base;
    m_Cells.push_back(std::move(cell));
  }
}

void CDrawGannSquare::RebuildLayout() {
  // BuildCells searches the grid for each number, so the numbering must be finished first.
  NumberGrid();
  BuildCells();
}

const GannSquareCell* CDrawGannSquare::GetCell(int nNumber) const {
  // Number 0, which NumberAt returns outside the grid, ends here as null. A returned pointer lasts
  // only until BuildCells clears the list.
  if (nNumber < 1 || nNumber > (int)m_Cells.size()) return nullptr;
  return m_Cells[nNumber - 1].get();
}

// ---- Drawing ----

void CDrawGannSquare::ChooseFont(CDC* pDC) {
  const int N = m_nColumns;
  const CRect Z = GetZoomedArea();
  const int nCellWidth = Z.Width() / N;
  // The text taken as widest is the highest price: the start when prices fall, the last cell when
  // they rise. It stands for all cells, so one font serves the whole grid.
  CString strWidest;
  if (ShowNumbers())
    strWidest.Format("%d", N * N);
  else
    strWidest = PriceText(m_cDirection == 1 ? m_fStartPrice : CellPrice(m_fStartPrice, m_fCoefficient, 0, N * N));
  LOGFONTA lf{};
  CFont* pAxis = GetGannDisplayFont(kSquareFontAxis);
  if (pAxis)
    pAxis->GetLogFont(&lf);
  else
    ::GetObject(::GetStockObject(SYSTEM_FONT), sizeof(lf), &lf);
  CFont* pOld = pAxis ? pDC->SelectObject(pAxis) : nullptr;
  const int nWidth = pDC->GetTextExtent(strWidest).cx;
  if (pOld) pDC->SelectObject(pOld);
  if (nWidth > nCellWidth) {
    lf.lfHeight = 12;
    lf.lfWidth = 4;
  }
  auto* pFont = new CFont;
  pFont->CreateFontIndirect(&lf);
  ReplaceSmallFont(pFont);
  PriceFits() = 1;
  // Measured again with the final font, since even the narrow one may be too wide. DrawIn then
  // falls back to numbers.
  if (!ShowNumbers()) {
    pOld = pDC->SelectObject(m_pSmallFont);
    PriceFits() = nCellWidth - 2 >= pDC->GetTextExtent(strWidest).cx ? 1 : 0;
    pDC->SelectObject(pOld);
  }
}

void CDrawGannSquare::DrawIn(CDC* pDC, const RECT& rect) {
  CDrawGannBase::DrawIn(pDC, rect);
  if (!pDC) return;
  const int nOldMode = pDC->SetBkMode(TRANSPARENT);
  pDC->FillSolidRect(&m_rcArea, m_crBack);
  const int N = m_nColumns;
  if (!m_rcArea.IsRectEmpty() && N > 0) {
    ChooseFont(pDC);
    CFont* pOldFont = pDC->SelectObject(m_pSmallFont);
    const COLORREF crOldText = pDC->SetTextColor(m_crText);
    CPen pen(PS_SOLID, 1, m_crLine);
    CPen* pOldPen = pDC->SelectObject(&pen);
    const BOOL bNumbers = PriceFits() != 1 || ShowNumbers();
    const int c = N / 2;
    for (int x = 0; x < N; ++x) {
      for (int y = 0; y < N; ++y) {
        const GannSquareCell* pCell = GetCell(m_Grid[x][y]);
        if (!pCell) continue;
        COLORREF crFill;
        // The first match wins: the centre keeps its colour even when selected, and a selection
        // hides the cross and diagonal colours.
        if (x == c && y == c)
          crFill = m_crCentre;
        else if (pCell->number == m_nSelected)
          crFill = m_crSelection;
        else if (x == c || y == c)
          crFill = m_crCross;
        else if (std::abs(x - c) == std::abs(y - c))
          crFill = m_crDiagonal;
        else
          crFill = m_crBack;
        CRect rc(pCell->rect);
        rc.OffsetRect(m_nPanX, m_nPanY);
        CRect both;
        // Cells wholly outside the area are skipped, but a partly visible one is painted in full
        // and may reach past the edge.
        if (!both.IntersectRect(&rc, &m_rcArea)) continue;
        pDC->FillSolidRect(&rc, crFill);
        CString text;
        if (bNumbers)
          text.Format("%d", pCell->number);
        else
          text = pCell->price;
        pDC->DrawText(text, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
        pDC->MoveTo(rc.left, rc.top);
        pDC->LineTo(rc.right, rc.top);
        pDC->LineTo(rc.right, rc.bottom);
        pDC->LineTo(rc.left, rc.bottom);
        pDC->LineTo(rc.left, rc.top);
      }
    }
    pDC->SelectObject(pOldPen);
    pDC->SetTextColor(crOldText);
    pDC->SelectObject(pOldFont);
  }
  // Painted after the cells so that those reaching past the drawing area do not cover it.
  DrawTitleStrip(pDC);
  pDC->SetBkMode(nOldMode);
}

CString CDrawGannSquare::GetTitleText() {
  CString strFormat, strTitle;
  // Formatted in two passes: the first inserts the number of decimals and turns each doubled
  // percent sign into a single one, so 2 decimals yield %.2f for the second pass.
  strFormat.Format(
      "\xBD\xAD\xB6\xF7\xD5\xFD\xB7\xBD   \xC6\xF0\xCA\xBC\xBC\xDB\xB8\xF1:%%.%df   "
      "\xB1\xE4\xBB\xBB\xCF\xB5\xCA\xFD:%%.3f   \xB8\xF1\xCA\xFD:%%d   %%s   %%s   ",
      (int)m_nDecimals);
  strTitle.Format(strFormat, (double)m_fStartPrice, (double)m_fCoefficient, m_nColumns,
                  m_cDirection == 0 ? "\xD7\xE8\xC1\xA6\xCE\xBB" : "\xD6\xA7\xB3\xC5\xCE\xBB",  // 阻力位 / 支撑位
                  m_cArrangement == 0 ? "\xC4\xE6\xCA\xB1\xD5\xEB\xC2\xDD\xD0\xFD\xC5\xC5\xC1\xD0"  // 逆时针螺旋排列
                                      : "\xC6\xD5\xCD\xA8\xC5\xC5\xC1\xD0");                      // 普通排列
  // The same test as bNumbers in DrawIn, so the title names what the cells show.
  strTitle += PriceFits() != 1 || ShowNumbers() ? "\xCF\xD4\xCA\xBE\xB1\xE0\xBA\xC5"   // 显示编号
                                                : "\xCF\xD4\xCA\xBE\xBC\xDB\xB8\xF1";  // 显示价格
  return strTitle;
}

// ---- Selection and tip ----

int CDrawGannSquare::NumberAt(POINT pt) {
  const int N = m_nColumns;
  CRect Z = GetZoomedArea();
  Z.OffsetRect(m_nPanX, m_nPanY);
  if (N <= 0 || Z.IsRectEmpty() || !Z.PtInRect(CPoint(pt))) return 0;
  // Fractional cell sizes spread the whole zoomed area over the grid, including the pixels left
  // over by the whole-pixel cells. The clamp keeps a rounded quotient inside the grid.
  const double w = (double)Z.Width() / N, h = (double)Z.Height() / N;
  const int x = std::clamp((int)((pt.x - Z.left) / w), 0, N - 1);
  const int y = std::clamp((int)((pt.y - Z.top) / h), 0, N - 1);
  return m_Grid[x][y];
}

void CDrawGannSquare::ClickAt(int x, int y) {
  const int n = NumberAt(POINT{x, y});
  // A click outside the grid or on the selected cell changes nothing and saves a redraw.
  if (n <= 0 || n > (int)m_Cells.size() || n == m_nSelected) return;
  m_nSelected = n;
  RedrawSelf();
}

int CDrawGannSquare::GetTipText(TipDialogText* pTip, POINT point) {
  const GannSquareCell* pCell = GetCell(NumberAt(point));
  if (!pTip || !pCell) return 0;
  pTip->strKey = "\xBD\xAD\xB6\xF7\xB9\xA4\xBE\xDF";  // 江恩工具
  pTip->strMessage.Format(
      "\xB1\xE0\xBA\xC5\xA3\xBA%d\r\n\xCA\xFD\xBE\xDD\xA3\xBA%s\r\n\xB6\xC8\xCA\xFD\xA3\xBA%.2f\r\n"
      "\xB0\xD9\xB7\xD6\xB1\xC8\xA3\xBA%.2f%%",
      pCell->number, pCell->price, (double)pCell->degrees, (double)pCell->percent);
  return 1;
}
