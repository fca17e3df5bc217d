// The title lines of the painter: the indicator title of a formula (its caption, then each
// marked output line with its name, parameters and the value at the cursor bar) and the item
// title of prepared caption and value records. Both return the x just after the last thing
// drawn, so that a figure overlaid on the same pane continues the line there.
#include "platform/platform.h"

#include <cstdarg>
#include <vector>

#include "chartlib/display/DrawHelpers.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/objects/TitleTextItem.h"
#include "chartlib/panes/KPMinuteFigure.h"
#include "charts/techchart/FigureLinks.h"
#include "charts/techchart/FigurePainter.h"
#include "core/base/Paths.h"
#include "formula/compiler/FormulaLexer.h"
#include "formula/evaluation/Expression.h"
#include "formula/values/FormulaLineData.h"
#include "formula/values/NumericValue.h"
#include "platform/afx/wnd/DC.h"
#include "platform/afx/wnd/GdiObjects.h"

namespace {

const char kHighlight[] = "\xBC\xD3\xC1\xC1\xB1\xB3\xBE\xB0\xD1\xD5\xC9\xAB";  // 加亮背景颜色
const char kFrameLine[] = "\xCD\xBC\xD0\xCE\xB1\xDF\xBF\xF2\xCF\xDF";        // 图形边框线
// "%s 指标不能用于当前周期！"
const char kWrongPeriod[] = "%s \xD6\xB8\xB1\xEA\xB2\xBB\xC4\xDC\xD3\xC3\xD3\xDA\xB5\xB1\xC7\xB0\xD6\xDC\xC6\xDA\xA3\xA1";

// The number that a line's value array carries for a bar without a value; such bars get a label
// but no figure.
constexpr double MISSING_VALUE = 2147483647.0;
// Pixels between the parts of an indicator title: its name and each line's label with value.
constexpr int kTitleGap = 8;

// An unknown name is no error and yields the fallback, which the callers here set to 0, black.
COLORREF NamedColour(LPCSTR pszName, COLORREF fallback) {
  const ColorItem* pItem = FindPainterColour(pszName);
  return pItem ? pItem->colour : fallback;
}

// The label of an output line: a line whose name ends in the name of a parameter shown in
// line names takes that parameter's value in its place (MAN1 with N1 = 5 reads MA5:).
CString LineLabel(const FormulaLineData& line, const OrderedValueMap* pParams) {
  CString label = line.name + ":";
  if (!pParams) return label;
  for (int i = 0; i < pParams->GetCount(); ++i) {
    CValue* pValue = pParams->GetAt(i);
    const CString key = pParams->GetKeyAt(i);
    // A parameter takes part only when it carries the flag for being shown in line names. Empty
    // keys are skipped because they would match any name.
    if (!pValue || !pValue->TestFlags(0x1000000) || key.IsEmpty()) continue;
    const int at = line.name.Find(key);
    // The key has to end the name. For MAN1 and N1 the position is 2 and 2 + 2 equals the length
    // 4, so the part before it, MA, is kept. The first parameter in table order that fits decides.
    if (at < 0 || at + key.GetLength() != line.name.GetLength()) continue;
    CString number;
    // The value is written as 5.000000 first and then loses its trailing zeros.
    number.Format("%f", pValue->GetValue(nullptr));
    return line.name.Left(at) + TrimDecimalZeros(number) + ":";
  }
  return label;
}

}  // namespace

// One running x links the parts: each is measured, drawn if it ends before nLimit, and then moves
// x on. The caption may be dropped while the lines are still tried, but the first line part that
// does not fit ends the row. A result of 0 means there was nothing to draw or drawing failed.
int CFigurePainter::DrawIndicatorTitle(CKPMinuteFigure* pFigure, FormulaLink* pLink, CPtrArray* pLines, int nBar, int,
                                       SHORT nDecimals, DWORD dwValueFlags, DWORD dwOptions, DWORD dwKindFlags,
                                       int nOffset) {
  if (!m_dc || !pLink) return 0;
  if (!pLines && pLink->name.IsEmpty()) return 0;
  try {
    CFont* pFont = GetFont(11);
    CFont* pOldFont = pFont ? m_dc->SelectObject(pFont) : nullptr;
    // Called on the early return for a wrong period as well as at the normal end, so the caller's
    // DC gets its font back on both.
    auto restoreFont = [&] {
      if (pOldFont) m_dc->SelectObject(pOldFont);
    };
    m_dc->SetTextColor(pLink->colour.colour);
    SetTextAlign(0, 4);
    const int y = (m_frame.top + m_plot.top) / 2;
    const int nLimit = m_plot.left + m_plot.width + 1;
    int x = m_plot.left + nOffset + 1;
    bool bIconDue = false;
    // A figure that shares the pane continues behind the title of the visible figure before it,
    // and only then is an icon drawn to separate the two.
    if (CKPMinuteFigure* pPrev = FindPreviousVisibleFigure(pFigure, 0)) {
      x = pPrev->GetTitleEnd() + nOffset + 1;
      bIconDue = true;
    }
    // Remembered before the icon moves x, so that the marked rectangle set at the end covers the
    // icon too.
    const int nStartX = x;
    CFigureAnalysisObject* pAnalysis = pFigure ? pFigure->GetAnalysisObject() : nullptr;
    const UINT nIconStyle = (pAnalysis && (pAnalysis->GetStateBits() & 0xE0000000)) ? 3 : 1;
    CImageList* pImages = GetPublicData()->m_pPictureList;
    // It captures x by reference and moves it 16 pixels on for the text that follows. The figure's
    // own style decides before the kind flags, and among those the lowest bit wins: flags 6 give
    // image 22, not 24.
    auto drawIcon = [&](UINT nStyle) {
      if (!bIconDue || !pImages) return;
      int nIcon = 12;
      if (pFigure && pFigure->HasStyle(0x40000))
        nIcon = 6;
      else if (dwKindFlags & 2)
        nIcon = 22;
      else if (dwKindFlags & 4)
        nIcon = 24;
      else if (dwKindFlags & 8)
        nIcon = 21;
      DrawListImage(pImages, m_dc, nIcon, x, m_frame.top, nStyle, CRect());
      x += 16;
    };

    if (!pLink->TestFlags(LINK_ALT_CAPTION)) {
      drawIcon(nIconStyle);
      const CString caption = pLink->TestFlags(LINK_INDICATOR) ? pLink->displayText : pLink->name;
      const int w = m_dc->GetTextExtent(caption).cx;
      // The text needs 10 spare pixels: at x = 100 with a width of 60 it is drawn when the limit
      // is 170 and left out at 169. When it is left out x stays, so the lines begin in its place.
      if (x + w + 10 <= nLimit) {
        DrawTextAt(x, y, 0, caption);
        x += w;
        // The indicator's name stands apart from its lines as the lines do from each other.
        if (pLines) x += kTitleGap;
      }
      // A formula that cannot run in this period gets a message centred in the plot, and the
      // method ends before the output lines.
      if (pLink->TestFlags(LINK_WRONG_PERIOD)) {
        CString message;
        message.Format(kWrongPeriod, (LPCSTR)caption);
        SetTextAlign(1, 0);
        DrawTextAt(m_plot.left + m_plot.width / 2, y + m_plot.height / 2, 0, message);
        restoreFont();
        return x;
      }
    } else if (!pLink->TestFlags(LINK_NO_CAPTION)) {
      drawIcon(1);
      const CString& caption = pLink->altCaption;
      const int w = m_dc->GetTextExtent(caption).cx;
      if (x + w + 10 <= nLimit) {
        // The background is filled before the text is drawn, or it would cover the letters.
        if (pFigure && pFigure->IsTitleHighlighted()) {
          const CRect rcFill(x, m_frame.top + 1, x + w, m_frame.top + m_margins[1] - 1);
          m_dc->FillSolidRect(&rcFill, NamedColour(kHighlight, 0));
        }
        DrawTextAt(x, y, 0, caption);
        x += w + 4;
      }
    }

    if (pLines) {
      // The formula is looked up by name and by the type in the low byte of the flags. When it is
      // not found, the labels simply keep the lines' own names.
      auto* pFormula = static_cast<CExpression*>(GetPublicData()->FindNamedItem(pLink->name, pLink->flags & 0xFF));
      const OrderedValueMap* pParams = pFormula ? pFormula->GetParamTable() : nullptr;
      const INT_PTR nCount = pLines->GetSize();
      for (INT_PTR i = 0; i < nCount; ++i) {
        auto* pLine = static_cast<FormulaLineData*>(pLines->GetAt(i));
        // A line appears in the title when style 0x200000 is set and 0x20000 is not.
        if (!pLine || !pLine->TestStyle(0x200000) || pLine->TestStyle(0x20000)) continue;
        m_dc->SetTextColor(pLine->pen.colour);
        if (!pLine->name.IsEmpty()) {
          const CString label = LineLabel(*pLine, pParams);
          const int w = m_dc->GetTextExtent(label).cx;
          // Leaving the loop, rather than skipping the line, keeps a short later line from taking
          // the place of a longer one before it.
          if (x + w + 10 > nLimit) break;
          DrawTextAt(x, y, 0, label);
          x += w;
        }
        // A cursor outside the line's values, including -1 for no cursor, leaves the label
        // standing alone.
        if (pLine->values && nBar >= 0 && nBar < pLine->count && pLine->values[nBar].value != MISSING_VALUE) {
          CString text;
          FormatFixed(nDecimals, text, pLine->values[nBar].value);
          if (dwValueFlags & 1) {
            x += 4;
            if (x > nLimit) {
              x -= 4;
              break;
            }
            // DrawMarker paints with what the DC holds, so brush and pen take the line's colour
            // for the triangle and are put back right after it.
            CBrush brush(pLine->pen.colour);
            HPEN hPen = MakePen(&pLine->pen);
            CBrush* pOldBrush = m_dc->SelectObject(&brush);
            HGDIOBJ hOldPen = hPen ? m_dc->SelectObject(hPen) : nullptr;
            // The direction follows the formatted text rather than the number: -0.001 with 2
            // decimals reads "-0.00" and still points down.
            DrawMarker(x, y, text[0] == '-' ? MARKER_DOWN_TRIANGLE : MARKER_FILLED_TRIANGLE, 6);
            m_dc->SelectObject(pOldBrush);
            if (hPen) {
              m_dc->SelectObject(hOldPen);
              ::DeleteObject(hPen);
            }
            // The marker is centred on x and reaches 6 pixels to the right, so 8 leaves 2 clear
            // before the figure.
            x += 8;
          }
          const int w = m_dc->GetTextExtent(text).cx;
          // The label and marker are already on screen at this point; when the figure does not fit
          // they stay without it.
          if (x + w + 16 > nLimit) break;
          DrawTextAt(x, y, 0, text);
          x += w;
        }
        // The last entry gets no gap, so x ends where its text ends.
        if (i != nCount - 1) x += kTitleGap;
      }
    }
    restoreFont();

    if ((dwOptions & 0x800) && pImages) {
      const COLORREF cr = NamedColour(kFrameLine, 0);
      CRect rcStrip;
      if (GetPublicData()->TestOptionBits(0x100000))
        rcStrip.SetRect(m_plot.right + 1, m_frame.top, m_frame.right + 2, m_plot.bottom);
      else
        rcStrip.SetRect(m_plot.left - 1, m_frame.top, m_frame.left + 1, m_plot.bottom);
      // In the left-hand form the plot's edge is given first and the frame's edge second, so left
      // lies beyond right until the two are swapped here.
      rcStrip.NormalizeRect();
      // The same colour for both pairs of sides makes this a plain one-pixel frame.
      m_dc->Draw3dRect(&rcStrip, cr, cr);
    }
    // The rectangle is moved to the new title only when it was not empty before, so marking must
    // already have been turned on elsewhere.
    if (pLines && pFigure && pFigure->GetFigureKind() != 0x20000 && !m_markRect.IsRectEmpty())
      m_markRect.SetRect(nStartX - 1, m_frame.top + 1, x, m_frame.top + m_margins[1] - 1);
    return x;
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
  // Reached from both handlers above: a failure is logged and answered with 0 rather than passed
  // on to the drawing code.
  WriteChartLibError(__FILE__, __LINE__, "indicator title not drawn");
  return 0;
}

// The row of items from the current x; the list form fills highlighted captions over the
// whole title strip, the array form over the text's height.
int CFigurePainter::DrawTitleEntries(const TitleTextItem* const* ppItems, int nCount, BOOL bList) {
  if (!m_dc) return 0;
  try {
    CFont* pFont = GetFont(11);
    CFont* pOldFont = pFont ? m_dc->SelectObject(pFont) : nullptr;
    SetTextAlign(0, 4);
    const int y = (m_frame.top + m_plot.top) / 2 + 1;
    const int nLimit = m_plot.left + m_plot.width + 1;
    // Behind the figure's indicator title when it drew one.
    int x = m_plot.left + 1;
    if (m_owner && m_owner->GetTitleEnd() > x) x = m_owner->GetTitleEnd();
    for (int i = 0; i < nCount; ++i) {
      // The pointers are used without a null check; the two callers below build the list from
      // existing items.
      const TitleTextItem& item = *ppItems[i];
      m_dc->SetTextColor(item.m_crColor);
      const CSize ext = m_dc->GetTextExtent(item.m_strText);
      int w = ext.cx + 4;
      // The spare 16 pixels are asked for before the background is filled, so an item that does
      // not fit leaves no coloured patch.
      if (x + w + 16 > nLimit) break;
      if (item.m_cFlag & 2) {
        const CRect rcFill = bList ? CRect(x, m_frame.top + 1, x + w, m_frame.top + m_margins[1] - 1)
                                   : CRect(x, m_frame.top, x + w, m_frame.top + ext.cy);
        m_dc->FillSolidRect(&rcFill, NamedColour(kHighlight, 0));
      }
      DrawTextAt(x, y, 0, item.m_strText);
      x += w;
      // A value of exactly 0 stands for an item that is just a caption, so a real zero shows no
      // figure either.
      if (item.m_dValue == 0.0) continue;
      CString text;
      FormatFixed(item.m_nDigits, text, item.m_dValue);
      if (item.m_cFlag & 1) {
        CBrush brush(item.m_crColor);
        CPen pen(PS_SOLID, 1, item.m_crColor);
        CBrush* pOldBrush = m_dc->SelectObject(&brush);
        CPen* pOldPen = m_dc->SelectObject(&pen);
        x += 4;
        DrawMarker(x, y, text[0] == '-' ? MARKER_DOWN_TRIANGLE : MARKER_FILLED_TRIANGLE, 6);
        x += 8;
        // Brush and pen are destroyed at the end of this block, so the old ones must be back in
        // the DC by then.
        m_dc->SelectObject(pOldBrush);
        m_dc->SelectObject(pOldPen);
      }
      w = m_dc->GetTextExtent(text).cx + 4;
      // The caption and marker of this item remain when its figure does not fit, and the items
      // after it are dropped.
      if (x + w + 16 > nLimit) break;
      DrawTextAt(x, y, 0, text);
      x += w;
    }
    if (pOldFont) m_dc->SelectObject(pOldFont);
    return x;
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
  WriteChartLibError(__FILE__, __LINE__, "title items not drawn");
  return 0;
}

int CFigurePainter::DrawTitleText(const CArray<TitleTextItem, TitleTextItem&>* pItems) {
  if (!pItems) return 0;
  std::vector<const TitleTextItem*> items;
  // The list points into the caller's array, which must not change while the titles are drawn.
  for (INT_PTR i = 0; i < pItems->GetSize(); ++i) items.push_back(&pItems->GetData()[i]);
  return DrawTitleEntries(items.data(), (int)items.size(), FALSE);
}

int CFigurePainter::DrawTitleItems(const TitleTextItem* pFirst, ...) {
  std::vector<const TitleTextItem*> items;
  va_list args;
  va_start(args, pFirst);
  // The arguments carry no count, so the call must end with a null pointer. A null first item
  // gives an empty row.
  for (const TitleTextItem* p = pFirst; p; p = va_arg(args, const TitleTextItem*)) items.push_back(p);
  va_end(args);
  return DrawTitleEntries(items.data(), (int)items.size(), TRUE);
}
