/*
 * Computes the values behind a chart pane, either from a named formula, from the K-line records
 * themselves or by a fixed calculation, and turns them into ranges, drawing, hit tests and
 * clipboard text. SetFormula binds a name and makes one line per formula output, SetBarCount gives
 * the lines room, Compute fills them and CalcRange then finds the extremes that scale the drawing.
 * Compute can carry on from kept steps when bars are pushed, and tells CalcRange through
 * m_nRangeStable how much of its last scan still holds. The K-line class takes its range and
 * drawing from the owning pane, while the MIKE class writes into global memory blocks instead of
 * lines. The functions at the end choose the class by name and bind the new object to its figure.
 */
#include "platform/platform.h"
#include "charts/techchart/TechAnalysisObj.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <new>
#include <vector>

#include "chartlib/data/DataProvider.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/objects/KPDrawObj.h"
#include "chartlib/panes/FigureDataRecord.h"
#include "charts/techchart/FigureGroup.h"
#include "charts/techchart/DrawTechKLine.h"
#include "core/securities/StockManager.h"
#include "core/tables/KLineRecord.h"
#include "formula/compiler/ExprNode.h"
#include "formula/compiler/FormulaLexer.h"
#include "formula/compiler/NodeHolders.h"
#include "formula/evaluation/Expression.h"
#include "formula/evaluation/FormulaRegistry.h"
#include "formula/evaluation/IncrementalLines.h"
#include "formula/evaluation/NameTables.h"
#include "formula/values/AllocHooks.h"
#include "formula/values/ExpValue.h"
#include "formula/values/FormulaLineData.h"
#include "formula/values/KPDataSource.h"
#include "formula/values/OrderedValueMap.h"
#include "formula/values/Value.h"
#include "chartlib/views/ViewObject.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/win/Clipboard.h"

IMPLEMENT_DYNCREATE(CTechAnalysisObj, CObject)
IMPLEMENT_DYNCREATE(CTechAnalysisKLine, CTechAnalysisObj)
IMPLEMENT_DYNCREATE(CTechAnalysisMIKE, CTechAnalysisObj)

namespace {


struct MainKindName {
  const char* name;
  int kind;
};
// In the order the factory compares them.
constexpr MainKindName kMainKinds[] = {
    {"KLINE", KIND_CANDLE}, {"BAR", KIND_OHLC},     {"CLOSE", KIND_CLOSE_LINE}, {"TWR", KIND_TOWER},
    {"XO", KIND_OX},        {"CNDEQV", KIND_COMPRESSED}, {"NEWPRICE", KIND_NEWPRICE},
};

// The two markers stand for an extreme that has not been found yet. They must be tested before a
// comparison or a calculation, since both are ordinary numbers to the compiler.
BOOL IsMarker(double d) { return d == RANGE_NO_LOW || d == RANGE_NO_HIGH; }

// The outputs of a compiled formula's line table, in order (variables left out).
int CollectOutputs(const OrderedValueMap* pTable, CValue** ppOut, int nMax) {
  // Counting goes on past nMax, so a first call with no array and a limit of 0 gives the size for
  // the second.
  int n = 0;
  for (int i = 0; pTable && i < pTable->GetCount(); ++i) {
    CValue* pValue = pTable->GetAt(i);
    if (pValue && pValue->TestFlags(CValue::OutputLine)) {
      if (n < nMax) ppOut[n] = pValue;
      ++n;
    }
  }
  return n;
}

// Line styles drawn from the zero level: sticks, signed sticks, rise bars, sticks with a line,
// shaded bars.
constexpr DWORD kZeroBasedStyles = 0x1 | 0x2 | 0x4 | 0x8 | 0x200;

// A number an argument tree stands for: a literal, or a negated literal.
BOOL NumberOfTree(const CExprNode* pNode, double& d) {
  if (!pNode) return FALSE;
  if (pNode->op == OpNumber) {
    d = pNode->value;
    return TRUE;
  }
  // A minus sign appears as a subtraction with either no left side or a literal 0 there. The
  // recursion on the right side makes -5 give -5 and a doubly negated 5 give 5 again.
  if (pNode->op == OpSub && pNode->right && (!pNode->left || (pNode->left->op == OpNumber && pNode->left->value == 0))) {
    if (!NumberOfTree(pNode->right, d)) return FALSE;
    d = -d;
    return TRUE;
  }
  return FALSE;
}

// The call an output is written as (its function's name and numeric arguments); FALSE when the
// output is no call, or a call that computes from series.
BOOL GetOutputCall(CValue* pOutput, CString& strName, CArray<double, double>& args) {
  CExpression* pOwn = pOutput ? pOutput->GetExpression() : nullptr;
  const CExprNode* pRoot = pOwn ? pOwn->root : nullptr;
  // Only a call node whose object is marked as a call holder may be cast below, so kind and object
  // are both tested first.
  if (!pRoot || pRoot->op != OpCall || !(pRoot->kind & CExprNode::CallHolder) || !pRoot->object) return FALSE;
  const auto* pHolder = static_cast<const CCallHolder*>(pRoot->object);
  strName = pHolder->function ? pHolder->function->name : CString();
  args.RemoveAll();
  const int nArgs = pHolder->args.GetCount();
  // Only a call written with numbers gives drawing parameters: MA(CLOSE,5) computes a line,
  // its 5 is no colour.
  for (int i = 0; i < nArgs; ++i) {
    double d = -1;
    if (!NumberOfTree(static_cast<const CExprNode*>(pHolder->args.GetAt(i)), d)) {
      args.RemoveAll();
      return FALSE;
    }
    // Arguments are added in written order, as their positions carry the meaning in
    // ApplyLineArguments. One that is not a number empties the whole list.
    args.Add(d);
  }
  return TRUE;
}

// The drawing parameters written after an output as numbers ("VOLUME:VOL,4;" draws its values
// as bars coloured by the bars' rise): they stand where a call's arguments would. FALSE when
// the output has no attributes or one of them is not a number.
BOOL GetOutputAttributeNumbers(CValue* pOutput, CArray<double, double>& args) {
  args.RemoveAll();
  // The flag is what permits the cast to CExpValue on the next line.
  if (!pOutput || !pOutput->TestFlags(CValue::FormulaValue)) return FALSE;
  OrderedValueMap* pAttributes = static_cast<CExpValue*>(pOutput)->GetAttributes();
  if (!pAttributes || pAttributes->GetCount() <= 0) return FALSE;
  for (int i = 0; i < pAttributes->GetCount(); ++i) {
    CValue* pItem = pAttributes->GetAt(i);
    CExpression* pOwn = pItem ? pItem->GetExpression() : nullptr;
    double d = -1;
    if (!pOwn || !NumberOfTree(pOwn->root, d)) {
      args.RemoveAll();
      return FALSE;
    }
    args.Add(d);
  }
  return TRUE;
}

// The copy's message, over the figure's view.
void ShowCopyMessage(const CDrawTechKLine* pFigure, LPCSTR pszText) {
  CViewObject* pView = pFigure ? pFigure->GetOwnerView() : nullptr;
  ::MessageBox(pView ? pView->GetSafeHwnd() : nullptr, pszText, "Quelbo", MB_OK | MB_ICONINFORMATION);
}

}  // namespace

// ---- Construction ----

CTechAnalysisObj::CTechAnalysisObj() {
  // Without such a colour entry the link keeps the colour it was constructed with.
  if (ColorItem* pBack = FindPainterColour("\xB1\xB3\xBE\xB0")) {  // 背景
    m_Link.colour = *pBack;
    // The caption is written over that background: in its complement, not invisibly in it.
    m_Link.colour.colour = pBack->GetInverseColor();
  }
}

// The object owns its lines, its parameter array and its global memory blocks, and frees all of
// them here; derived classes rely on this for what they allocate.
CTechAnalysisObj::~CTechAnalysisObj() {
  ResizeLines(0);
  delete[] m_pParams;
  m_pParams = nullptr;
  m_nParamCount = 0;
  FreeResultSeries();
  m_nBarCount = 0;
}

BOOL CTechAnalysisObj::IsOwnKind() const { return TRUE; }

// An index outside the list gives null. Loops bounded by the size of m_Lines use the result
// without a test, so the list must not hold null entries.
FormulaLineData* CTechAnalysisObj::GetLine(int i) const {
  return i >= 0 && i < m_Lines.GetSize() ? static_cast<FormulaLineData*>(m_Lines[i]) : nullptr;
}

// Only ever removes lines, from the end. Growing is left to the callers, which add the lines they
// miss; a count of zero or less removes them all.
void CTechAnalysisObj::ResizeLines(int n) {
  // Lines made later are none of those the steps or the range scans wrote.
  if (m_Lines.GetSize() > std::max(n, 0)) {
    m_IncrementalBuffers.clear();
    m_RangeFolds.clear();
  }
  for (INT_PTR i = m_Lines.GetSize() - 1; i >= std::max(n, 0); --i) {
    delete static_cast<FormulaLineData*>(m_Lines[i]);
    m_Lines.RemoveAt(i);
  }
}

// Tells whether there is anything to show: bars for the main chart, otherwise one line with values
// or an allocated result series.
BOOL CTechAnalysisObj::HoldsValues() const {
  // The main chart draws the records themselves.
  if (IsKLineObject()) return m_nBarCount > 0;
  for (INT_PTR i = 0; i < m_Lines.GetSize(); ++i)
    if (!GetLine((int)i)->IsEmpty()) return TRUE;
  return m_nSeriesCount > 0;
}

// Puts both extremes back to their markers, so that the first real value found replaces them.
void CTechAnalysisObj::ResetRange() {
  m_Highest = SeriesValue(RANGE_NO_HIGH);
  m_Lowest = SeriesValue(RANGE_NO_LOW);
}

// Each successful call locks the block once more, so the caller must unlock it when done, as
// CalcRange does after its scan.
const INT32* CTechAnalysisObj::GetResultSeries(int i) const {
  if (i < 0 || i >= m_nSeriesCount || !m_pSeries || !m_pSeries[i]) return nullptr;
  return static_cast<const INT32*>(::GlobalLock(m_pSeries[i]));
}

void CTechAnalysisObj::FreeResultSeries() {
  for (int i = 0; i < m_nSeriesCount && m_pSeries; ++i) {
    if (!m_pSeries[i]) continue;
    // GlobalUnlock answers nonzero while locks remain, so this loop takes away those still held
    // before the block is freed.
    while (::GlobalUnlock(m_pSeries[i])) {
    }
    ::GlobalFree(m_pSeries[i]);
  }
  delete[] m_pSeries;
  m_pSeries = nullptr;
  m_nSeriesCount = 0;
}

// All or nothing: after a failure no series is left and the count is 0. m_nBarCount must be set
// before the call, because it gives the size of each block.
void CTechAnalysisObj::AllocateResultSeries(int n) {
  FreeResultSeries();
  if (n <= 0 || m_nBarCount <= 0) return;
  // The trailing parentheses set every handle to null. With the count stored before the loop,
  // FreeResultSeries can then clean up after a failure halfway and skip the blocks never
  // allocated.
  m_pSeries = new (std::nothrow) HGLOBAL[(size_t)n]();
  if (!m_pSeries) return;
  m_nSeriesCount = n;
  for (int i = 0; i < n; ++i) {
    m_pSeries[i] = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(INT32) * (size_t)m_nBarCount);
    if (!m_pSeries[i]) {
      // Without every series nothing is computed.
      FreeResultSeries();
      return;
    }
  }
}

// ---- Binding ----

CExpression* CTechAnalysisObj::FindExpression() const {
  // The last lookup is kept and reused while the name, the kind, the formula map and the
  // generation of the name tables are all unchanged. A lookup that found nothing is kept too,
  // until one of these changes.
  CPublicData* pData = GetPublicData();
  const void* pMap = pData->GetFormulaMap();
  const unsigned nGeneration = NameTablesGeneration();
  const int nKind = m_Link.flags & 0xFF;
  if (m_Found.generation == nGeneration && m_Found.map == pMap && m_Found.kind == nKind && m_Found.name == m_Link.name)
    return m_Found.formula;
  m_Found.formula = static_cast<CExpression*>(pData->FindNamedItem(m_Link.name, nKind));
  m_Found.name = m_Link.name;
  m_Found.kind = nKind;
  m_Found.map = pMap;
  m_Found.generation = nGeneration;
  return m_Found.formula;
}

// Takes the colour table's entries in turn. The counter moves on even past the end of the table,
// where the colour becomes random and the pen style 0.
void CTechAnalysisObj::TakeDefaultColour(ColorItem& pen, int& nCounter) {
  if (ColorItem* pItem = GetPublicData()->GetEntryAt(nCounter++)) {
    pen = *pItem;
    return;
  }
  pen.penStyle = 0;
  const int r = std::rand() & 0xFF, g = std::rand() & 0xFF, b = std::rand() & 0xFF;
  pen.colour = (COLORREF)((r << 16) | (g << 8) | b);
}

// Binds the object to a named formula and builds its lines. It answers 0 for an empty name, a kind
// other than 1, 2, 4 or 8, a conflict with the present binding, or a formula without outputs. A
// name not found yet still answers 1 and is left pending.
int CTechAnalysisObj::SetFormula(LPCSTR pszName, int nKind) {
  m_cAccumulate = 0;
  const CString strName = pszName ? pszName : "";
  if (strName.IsEmpty()) return 0;
  if (nKind != 1 && nKind != 2 && nKind != 4 && nKind != 8) return 0;
  // An object that already has a name accepts only that name again, in upper or lower case, and
  // only for a kind already set in its link.
  if (!m_Link.name.IsEmpty() && (m_Link.name.CompareNoCase(strName) != 0 || !m_Link.TestFlags((WORD)nKind)))
    return 0;
  m_Link.ClearFlags(LINK_PENDING);
  CPublicData* pData = GetPublicData();
  auto* pFormula = static_cast<CExpression*>(pData->FindNamedItem(strName, nKind));
  // The top three bits survive a new binding; everything below them is replaced by the kind.
  m_dwKindFlags = (m_dwKindFlags & 0xE0000000) | (DWORD)nKind;
  m_Link.SetFlags((WORD)nKind);
  if (pFormula && pFormula->type == FormulaTech) {
    m_Link.displayText = pFormula->GetName();
    m_Link.SetFlags(LINK_INDICATOR);
  }
  if (m_pOwner && PainterOf(m_pOwner)) PainterOf(m_pOwner)->AddScaleLevel(0, TRUE);
  const auto* pTable = static_cast<const OrderedValueMap*>(pData->FindNamedItemData(strName, m_Link.flags & 0xFF));
  if (!pTable) {
    // The pending flag makes Compute look the name up again, so an object can be bound before its
    // formula exists.
    m_Link.SetFlags(LINK_PENDING);
  } else {
    const int nOutputs = CollectOutputs(pTable, nullptr, 0);
    if (nOutputs == 0) {
      ResizeLines(0);
      // The name is remembered even though the formula gives nothing to draw.
      m_Link.name = strName;
      return 0;
    }
    CArray<CValue*, CValue*> outputs;
    outputs.SetSize(nOutputs);
    CollectOutputs(pTable, outputs.GetData(), nOutputs);
    ResizeLines(nOutputs);
    int nDefaults = 0;
    // The table's length is found by walking it until an entry is missing. Random colours are
    // needed only when there are more outputs than entries, and only then is the generator seeded.
    for (int n = 0; pData->GetEntryAt(n); ++n) nDefaults = n + 1;
    if (nOutputs > nDefaults) std::srand((unsigned)std::time(nullptr));
    int nCounter = 0;
    for (int i = 0; i < nOutputs; ++i) {
      CValue* pOutput = outputs[i];
      if (!pOutput) continue;
      // The caption lists the formula's parameters and is built once, with the first output: 12,
      // 26 and 9 become (12,26,9).
      if (i == 0 && pFormula) {
        CString strParams;
        const OrderedValueMap* pParams = pFormula->GetParamTable();
        for (int k = 0; pParams && k < pParams->GetCount(); ++k) {
          CString one;
          one.Format("%.3f", pParams->GetAt(k)->GetValue(nullptr));
          if (k) strParams += ",";
          strParams += TrimDecimalZeros(one);
        }
        m_Link.altCaption.Empty();
        if (!strParams.IsEmpty()) m_Link.altCaption.Format("(%s)", (LPCSTR)strParams);
      }
      // ResizeLines took away surplus lines but added none, so the missing ones are made here.
      FormulaLineData* pLine = GetLine(i);
      if (!pLine) {
        pLine = new (std::nothrow) FormulaLineData;
        if (!pLine) continue;
        m_Lines.Add(pLine);
      }
      if (!pOutput->TestFlags(LINESTYLE_SHOWN)) {
        // A hidden output still keeps its line. Line i must stay output i, because Compute pairs
        // them by counting.
        pLine->RemoveStyle(LINESTYLE_SHOWN);
        continue;
      }
      pLine->SetStyle(LINESTYLE_SHOWN);
      pLine->name = pOutput->TestFlags(CValue::UnnamedLine) ? CString() : FindKeyOfValue(pTable, pOutput);
      CString strCall;
      CArray<double, double> args;
      // The numbers come from the call an output is written as or, failing that, from the
      // attributes after it; the attributes are not read when the call already gave them.
      const BOOL bCall = GetOutputCall(pOutput, strCall, args) || GetOutputAttributeNumbers(pOutput, args);
      if (bCall && strCall.CompareNoCase("REFLINE") == 0) {
        // A REFLINE output is not drawn as a line. Its numbers become levels of the owner's scale,
        // so REFLINE(20,80) adds 20 and 80, and CalcRange later keeps both inside the range.
        // Formulas whose style has bit 8 add no levels.
        pLine->RemoveStyle(LINESTYLE_SHOWN);
        if (pFormula && !(pFormula->GetStyle() & 8) && m_pOwner && PainterOf(m_pOwner)) {
          CFigurePainter* pPainter = PainterOf(m_pOwner);
          for (INT_PTR k = 0; k < args.GetSize(); ++k) pPainter->AddScaleLevel(args[k], FALSE);
        }
      } else if (bCall) {
        ApplyLineArguments(*pLine, args.GetData(), (int)args.GetSize(), nCounter);
      }
      // The colour is the second number, so fewer than two numbers leave it open and the next
      // default is taken. With two or more, ApplyLineArguments has dealt with it.
      if (args.GetSize() < 2) TakeDefaultColour(pLine->pen, nCounter);
    }
  }
  m_Link.name = strName;
  // The formula is looked up once more under the stored name, and its style decides whether the
  // lines accumulate.
  if (auto* pAgain = static_cast<CExpression*>(pData->FindNamedItem(m_Link.name, m_Link.flags & 0xFF)))
    m_cAccumulate = (pAgain->GetStyle() & 0x10000000) ? 1 : 0;
  return 1;
}

// Each number's position gives its meaning: style bits, colour, pen style, pen width, line type.
// Numbers after the fifth are ignored. For the first four, -1 means not given, so -1,255 leaves
// the style alone and sets colour 255.
void CTechAnalysisObj::ApplyLineArguments(FormulaLineData& line, const double* pArgs, int nArgs, int& nCounter) {
  for (int k = 0; k < nArgs && k < 5; ++k) {
    const double d = pArgs[k];
    // The line type is taken before the test for -1, so a -1 here is stored like any other number.
    if (k == 4) {
      line.lineType = (WORD)(INT32)d;
      continue;
    }
    if (d == -1) {
      // A colour that is left open uses up one entry of the default colours; the other open
      // positions change nothing.
      if (k == 1) TakeDefaultColour(line.pen, nCounter);
      continue;
    }
    // The way through INT64 gives a negative number defined low 32 bits; converting a negative
    // double straight to an unsigned type is undefined.
    const DWORD dw = (DWORD)(INT64)d;
    switch (k) {
      case 0:
        // With the hide flag the remaining style bits are still added, but the shown bit is taken
        // out of both the line and the number.
        if (dw & LINESTYLE_HIDE_FLAG) {
          line.RemoveStyle(LINESTYLE_SHOWN);
          line.AddStyle(dw & ~LINESTYLE_SHOWN);
        } else {
          line.AddStyle(dw);
        }
        break;
      case 1:
        line.pen.colour = (COLORREF)dw;
        break;
      case 2:
        // Pen styles above 5 fall back to 0, as do widths above 10 in the next case.
        line.pen.penStyle = (int)dw > 5 ? 0 : (int)dw;
        break;
      case 3:
        line.pen.penWidth = (int)dw > 10 ? 0 : (int)dw;
        break;
    }
  }
}

// Binds by the expression's name and type, not by the pointer, so the expression must be one that
// the name lookup can find.
int CTechAnalysisObj::BindExpression(const CExpression* pExpression) {
  if (!pExpression) return 0;
  return SetFormula(pExpression->GetName(), pExpression->type);
}

// Gives the lines room for nCount bars and matches their number to the formula's outputs. The
// values are not computed here. Without a bound formula only the count changes.
void CTechAnalysisObj::SetBarCount(int nCount) {
  // Lines may move or change size below, so no earlier range scan may be relied on until the next
  // Compute and CalcRange.
  m_nRangeStable = 0;
  const CExpression* pFormula = m_Link.name.IsEmpty() ? nullptr : FindExpression();
  const OrderedValueMap* pTable = pFormula ? pFormula->lines : nullptr;
  if (pTable) {
    const int nOutputs = CollectOutputs(pTable, nullptr, 0);
    if (nOutputs == 0) {
      ResizeLines(0);
      m_nBarCount = 0;
      return;
    }
    ResizeLines(nOutputs);
    while (m_Lines.GetSize() < nOutputs) {
      auto* pLine = new (std::nothrow) FormulaLineData;
      // When memory runs out the list stays shorter than the outputs; Compute skips outputs that
      // have no line.
      if (!pLine) break;
      m_Lines.Add(pLine);
    }
    for (INT_PTR i = 0; i < m_Lines.GetSize(); ++i) {
      FormulaLineData* pLine = GetLine((int)i);
      // A line growing past its room is reallocated: the bars it had keep their values,
      // as a push computes only the new ones.
      const int nKept = pLine->values && nCount > pLine->capacity ? std::min(pLine->count, m_nBarCount) : 0;
      // A line without values gets a buffer the steps never wrote, whatever its address.
      if (!pLine->values && (size_t)i < m_IncrementalBuffers.size()) m_IncrementalBuffers[(size_t)i] = nullptr;
      // With a capacity of 500 and 501 bars asked for, up to 500 values are copied out, the line
      // gets its new buffer, and they are written back. Only the numbers are carried over, not the
      // extra data.
      std::vector<double> kept((size_t)nKept);
      for (int k = 0; k < nKept; ++k) kept[(size_t)k] = pLine->values[k].value;
      pLine->Resize(nCount, m_nBarCount);
      for (int k = 0; k < nKept && pLine->values; ++k) pLine->values[k].value = kept[(size_t)k];
    }
  }
  // Set last, because Resize above is given the count as it was before.
  m_nBarCount = std::max(nCount, 0);
}

// Answers 1 and sets the link's flag when the formula may not be used in the figure's period. A
// mask of 0 or below sets no limit, and periods outside 1 to 9 are not judged. A mask of 12 allows
// periods 2 and 3, so period 5 answers 1.
int CTechAnalysisObj::CheckPeriod(CDrawTechKLine* pFigure) {
  m_Link.ClearFlags(LINK_WRONG_PERIOD);
  if (!pFigure) return 0;
  const CExpression* pFormula = FindExpression();
  if (!pFormula) return 0;
  const SHORT nMask = pFormula->flags;
  if (nMask <= 0) return 0;
  const int p = pFigure->GetPeriod();
  if (p < 1 || p > 9) return 0;
  // A set bit allows the period.
  if (nMask & (1 << p)) return 0;
  m_Link.SetFlags(LINK_WRONG_PERIOD);
  return 1;
}

// Reads numbers separated by semicolons over the present parameters. With a shorter list the
// remaining parameters keep their values, and surplus numbers are ignored. The key is remembered
// only after a successful read.
void CTechAnalysisObj::LoadParams(LPCSTR pszKey) {
  if (!pszKey) return;
  CString strValue;
  if (!CPublicData::ReadProfileString(m_szParamSection, pszKey, strValue, "", "")) return;
  CStringArray parts;
  const int n = CPublicData::SplitText(strValue, ";", parts);
  for (int i = 0; i < std::min(n, m_nParamCount); ++i) m_pParams[i] = std::atoi(parts[i]);
  std::strncpy(m_szParamKey, pszKey, sizeof m_szParamKey - 1);
}

int CTechAnalysisObj::GetMaxParam() const {
  if (m_nParamCount <= 0 || !m_pParams) return 0;
  return *std::max_element(m_pParams, m_pParams + m_nParamCount);
}

// ---- Computing ----

void CTechAnalysisObj::Compute(CKPDataSource* pSource, int nFrom, int nTo, int* pFlag, CDrawTechKLine* pFigure) {
  // The kept steps go on only through a computation that runs them: any other leaves
  // them behind the bars.
  // (A computation of the cursor's lines only computes none of a formula kept so: such a
  // formula has no line that reads the screen.)
  std::unique_ptr<CIncrementalLines> pKept = pFlag && *pFlag == 1 ? nullptr : std::move(m_pIncremental);
  // The number of unchanged bars is a hint for one computation. It is cleared at once so that a
  // later call cannot apply it to other changes.
  const int nUnchanged = m_nUnchangedBars;
  m_nUnchangedBars = 0;
  const int nRangeStable = m_nRangeStable;
  // Cleared ahead of the early returns: a computation that stops or goes through the engine leaves
  // no scan to continue from. Only the incremental path sets it again.
  if (!(pFlag && *pFlag == 1)) m_nRangeStable = 0;
  // For an accumulating formula, 0 and 0 without a source stand for all bars.
  const BOOL bWhole = m_cAccumulate && nFrom == 0 && nTo == 0 && !pSource;
  if (bWhole) {
    m_nDrawnLines = 0;
    nTo = m_nBarCount;
  }
  // On entry a flag of 1 asks only for the lines that read the screen; another value is cleared.
  // When the pass reaches its end the flag holds -1 if such a line was computed and 0 if not.
  if (pFlag && *pFlag != 1) *pFlag = 0;
  if (!(0 <= nFrom && nFrom < nTo && nTo <= m_nBarCount)) return;
  // A formula that was missing when the object was bound is looked up again here. If SetFormula
  // returns without storing a name, the old one is put back so that the next Compute can try
  // again.
  if (m_Link.TestFlags(LINK_PENDING)) {
    const CString strName = m_Link.name;
    m_Link.name.Empty();
    SetFormula(strName, m_Link.flags & 0xFF);
    if (m_Link.name.IsEmpty()) m_Link.name = strName;
  }
  CExpression* pFormula = FindExpression();
  OrderedValueMap* pTable = pFormula ? pFormula->lines : nullptr;
  if (!pFormula || !pTable) return;
  CDrawTechKLine* pWho = pFigure ? pFigure : m_pOwner;
  if (!pSource && pWho) pSource = pWho->PrepareDataSource();
  if (!pSource) return;
  // Callers that pass a flag go through the engine. Kept steps that cannot be used are dropped
  // with pKept, so the next run builds new ones.
  if (!pFlag && ComputeIncrementally(pKept, pFormula, pSource, nTo, nUnchanged)) {
    m_pIncremental = std::move(pKept);
    // Two computations may run before the next CalcRange, so the smaller bound counts: 480
    // followed by 499 leaves 480, as the bars from 480 on have changed since the last scan.
    m_nRangeStable = std::min(nRangeStable, m_nRangeStable);
    return;
  }
  int nFlag = 0;
  int nOutput = 0;
  // The engine's caches point into the lines it filled: every line of the pass stays alive
  // until the pass ends, so that a later output reads the variables and outputs before it.
  std::vector<std::unique_ptr<FormulaLineData>> keep;
  // Variables are computed in table order before the outputs that read them.
  for (int i = 0; i < pTable->GetCount(); ++i) {
    CValue* pValue = pTable->GetAt(i);
    if (!pValue) continue;
    if (!pValue->TestFlags(CValue::OutputLine)) {
      keep.push_back(std::make_unique<FormulaLineData>());
      FormulaLineData* pScratch = keep.back().get();
      pScratch->dataSource = pSource;
      // The result lands in a line of its own that is never drawn; it is wanted for the outputs
      // evaluated after it.
      pValue->Calculate(&pScratch, 0, 0, nullptr);
      continue;
    }
    // The counter moves for every output, with or without a line, which keeps the pairing that
    // SetFormula set up.
    FormulaLineData* pLine = GetLine(nOutput++);
    if (!pLine) continue;
    // Bit 0 of the line type marks lines that depend on the screen. They are given the drawing
    // area, the cursor, the first shown bar and the end of the window, which is one past the last
    // shown bar.
    if ((pLine->lineType & 1) && pWho) {
      pSource->drawRect = PainterOf(pWho)->GetDrawRect();
      pSource->drawValues[0] = pWho->GetCursor();
      pSource->drawValues[1] = pWho->GetFirstIndex();
      pSource->drawValues[2] = std::min(pWho->GetTotalPoints(), pWho->GetFirstIndex() + pWho->GetShownCount());
      nFlag = -1;
    } else if (pFlag && *pFlag == 1) {
      // When only the screen's lines were asked for, the other outputs keep the values they have.
      continue;
    }
    if (nFrom == 0 && nTo == m_nBarCount) {
      // Every bar: the engine fills the line itself.
      RenewLine(*pLine, pSource);
      pValue->Calculate(&pLine, 0, 0, nullptr);
      // The engine may deliver another number of values than there are bars; the line is brought
      // to the bar count so that bar indexes stay valid in it.
      if (pLine->count != m_nBarCount) pLine->Resize(m_nBarCount, std::min(pLine->count, m_nBarCount));
      continue;
    }
    // Part of the bars: a fresh evaluation whose values from..to replace the line's.
    keep.push_back(std::make_unique<FormulaLineData>());
    FormulaLineData& fresh = *keep.back();
    fresh.dataSource = pSource;
    FormulaLineData* pFresh = &fresh;
    pValue->Calculate(&pFresh, 0, 0, nullptr);
    if (pLine->count != m_nBarCount) pLine->Resize(m_nBarCount, pLine->count);
    if (!pLine->values) continue;
    // Copying ends at the shortest of the asked range, the values delivered and the line itself.
    const int nStop = std::min({nTo, fresh.count, pLine->count});
    for (int k = nFrom; k < nStop; ++k) {
      pLine->values[k].FreeExtra();
      pLine->values[k].value = fresh.values[k].value;
      if (fresh.values[k].extra) {
        pLine->values[k].extra = fresh.values[k].extra;
        // The extra data changes owner: clearing the pointer keeps the temporary line from
        // releasing what the drawn line now holds.
        fresh.values[k].extra = nullptr;
      }
    }
    // Bars that were asked for but not delivered are marked missing instead of keeping old
    // numbers. For bars 90 to 99 with 95 values delivered, 90 to 94 are copied and 95 to 99 become
    // missing.
    for (int k = std::max(nFrom, nStop); k < std::min(nTo, pLine->count); ++k) {
      pLine->values[k].FreeExtra();
      pLine->values[k].value = MissingValue;
    }
    // The line may now hold extra data, so later writers must release it value by value.
    pLine->valuesOnly = false;
  }
  if (pFlag) *pFlag = nFlag;
}

BOOL CTechAnalysisObj::ComputeIncrementally(std::unique_ptr<CIncrementalLines>& pSteps, CExpression* pFormula,
                                            CKPDataSource* pSource, int nTo, int nUnchanged) {
  // Steps are used only when the computation runs up to the last bar and the source holds exactly
  // the object's bars. FALSE tells Compute to let the engine do the work instead.
  if (m_cAccumulate || nTo != m_nBarCount || pSource->convertedCount != m_nBarCount) return FALSE;
  const OrderedValueMap* pTable = pFormula->lines;
  int nOutputs = 0;
  for (int i = 0; i < pTable->GetCount(); ++i)
    if (pTable->GetAt(i) && pTable->GetAt(i)->TestFlags(CValue::OutputLine)) ++nOutputs;
  if (nOutputs > GetLineCount()) return FALSE;
  // Lines that read the screen's context are computed with it by the engine.
  for (int k = 0; k < nOutputs; ++k)
    if (GetLine(k)->lineType & 1) return FALSE;
  if (!pSteps) pSteps = std::make_unique<CIncrementalLines>();
  CIncrementalLines& steps = *pSteps;
  // The bars before the first changed one keep their values and the state they carry,
  // however far back the caller asks for values.
  int nStart = 0;
  // Steps kept for this same formula go on from the first changed bar; steps built anew start at
  // bar 0.
  if (steps.Holds(pFormula))
    nStart = nUnchanged;
  else if (!steps.Build(pFormula))
    return FALSE;
  if (!steps.Run(pSource, nStart)) return FALSE;
  // Writing starts at the bar the run reports, which need not be the one it was asked to start
  // from.
  const int nWrite = steps.LastFrom();
  const BOOL bWhole = nWrite == 0;
  // New entries are null and match no buffer, so a line seen for the first time is written from
  // bar 0.
  m_IncrementalBuffers.resize((size_t)nOutputs, nullptr);
  // The bars written whole or from nWrite on: those before stay as the last range saw them.
  m_nRangeStable = bWhole ? 0 : nWrite;
  int nOutput = 0;
  for (int i = 0; i < pTable->GetCount(); ++i) {
    if (!pTable->GetAt(i) || !pTable->GetAt(i)->TestFlags(CValue::OutputLine)) continue;
    FormulaLineData* pLine = GetLine(nOutput);
    // The steps are indexed by position in the formula's table, variables included, while the
    // lines count outputs only; hence the two counters.
    const double* pValues = steps.Values(i);
    if (bWhole) {
      // As the engine leaves a line it fills whole: a series of the bars, every one
      // written below.
      RenewLine(*pLine, pSource);
      pLine->values = AllocSeriesForWriting(m_nBarCount);
      pLine->count = pLine->capacity = pLine->values ? m_nBarCount : 0;
      pLine->valuesOnly = true;
    } else if (pLine->count != m_nBarCount) {
      pLine->Resize(m_nBarCount, pLine->count);
    }
    if (pLine->values && pValues) {
      // A buffer that is not the one written last holds none of the bars before.
      const int nFirst = pLine->values == m_IncrementalBuffers[(size_t)nOutput] ? nWrite : 0;
      // A buffer that is filled again from the start makes the earlier range scans worthless,
      // whatever bar the run began at.
      if (nFirst == 0) m_nRangeStable = 0;
      SeriesValue* pOut = pLine->values;
      // A line with numbers only has no extra data to release, so the shorter loop is enough.
      if (pLine->valuesOnly) {
        for (int k = nFirst; k < m_nBarCount; ++k) pOut[k].value = pValues[k];
      } else {
        for (int k = nFirst; k < m_nBarCount; ++k) {
          pOut[k].FreeExtra();
          pOut[k].value = pValues[k];
        }
      }
    }
    // Remembered for the next run, which writes only the new bars if the line still has this
    // buffer.
    m_IncrementalBuffers[(size_t)nOutput] = pLine->values;
    ++nOutput;
  }
  return TRUE;
}

// Rebuilds the line in place, so the pointer kept in m_Lines stays valid. Style, pen, name and
// line type are copied out before the destructor runs and put back afterwards; the old values are
// gone.
void CTechAnalysisObj::RenewLine(FormulaLineData& line, CKPDataSource* pSource) {
  const DWORD dwStyle = line.style;
  const ColorItem pen = line.pen;
  const CString strName = line.name;
  const WORD wType = line.lineType;
  line.~FormulaLineData();
  new (&line) FormulaLineData;
  line.style = dwStyle;
  line.pen = pen;
  line.name = strName;
  line.lineType = wType;
  line.dataSource = pSource;
}

void CTechAnalysisObj::CalcRange(CDrawTechKLine* pFigure, int nFrom, int nTo, int) {
  m_nDrawnLines = 0;
  if (m_nBarCount == 0) {
    ResetRange();
    return;
  }
  if (!(0 <= nFrom && nFrom < nTo && nTo <= m_nBarCount)) return;
  // The range is that of the lines as they are over these bars, whatever the mode: widened
  // from the one kept, it would hold the extremes of lines computed before with other
  // parameters or another formula, and of every window shown before, and the lines now
  // shown would run flat in it. (The pane widens its own range for a pushed bar.)
  ResetRange();
  if (m_Lines.GetSize() > 0) {
    CFigurePainter* pPainter = m_pOwner ? PainterOf(m_pOwner) : nullptr;
    // Scale levels widen the range before any line is looked at, so reference levels such as 20
    // and 80 stay in view even when the lines lie between them.
    if (pPainter && pPainter->GetScaleLevelCount() > 0) {
      for (int k = 0; k < pPainter->GetScaleLevelCount(); ++k) {
        const double d = pPainter->GetScaleLevel(k);
        if (IsMarker(m_Highest.value) || d > m_Highest.value) m_Highest.value = d;
        if (IsMarker(m_Lowest.value) || d < m_Lowest.value) m_Lowest.value = d;
      }
    }
    m_RangeFolds.resize((size_t)m_Lines.GetSize());
    for (INT_PTR i = 0; i < m_Lines.GetSize(); ++i) {
      FormulaLineData* pLine = GetLine((int)i);
      if (pLine->IsEmpty() || !pLine->TestStyle(LINESTYLE_SHOWN) || pLine->TestStyle(LINESTYLE_OUT_OF_RANGE)) {
        // A line left out of the range loses its kept scan, so that it starts afresh when it is
        // shown again.
        m_RangeFolds[(size_t)i] = RangeFold();
        continue;
      }
      ++m_nDrawnLines;
      pLine->ResetRange();
      double dMin = pLine->low.value, dMax = pLine->high.value;
      ScanLineRange((int)i, *pLine, nFrom, std::min(nTo, pLine->count), dMax, dMin);
      // A single bar gives a range without height, which is opened towards zero: 5 becomes 0 to 5,
      // -3 becomes -3 to 0, and 0 becomes -1 to 1.
      if (dMax == dMin && dMin != RANGE_NO_LOW && nTo == 1) {
        if (dMax > 0)
          dMin = 0.0;
        else if (dMax == 0) {
          dMax = 1.0;
          dMin = -1.0;
        } else {
          dMax = 0.0;
        }
      }
      // Sticks and bars stand on the zero level, which the range must then hold.
      if ((pLine->style & kZeroBasedStyles) && dMin != RANGE_NO_LOW && dMin != RANGE_NO_HIGH && dMin > 0) dMin = 0.0;
      // The line keeps its own extremes, and only real values, not markers, are merged into the
      // object's range.
      pLine->high.value = dMax;
      pLine->low.value = dMin;
      if (dMin != RANGE_NO_HIGH && dMin != RANGE_NO_LOW && (IsMarker(m_Lowest.value) || dMin < m_Lowest.value))
        m_Lowest.value = dMin;
      if (dMax != RANGE_NO_HIGH && dMax != RANGE_NO_LOW && (IsMarker(m_Highest.value) || dMax > m_Highest.value))
        m_Highest.value = dMax;
    }
  } else {
    for (int s = 0; s < m_nSeriesCount; ++s) {
      const INT32* p = GetResultSeries(s);
      if (!p) continue;
      double dLow = m_Lowest.value;
      // The starting maximum is raised to the lowest INT32 first, so that the cast stays within
      // its range. The lock taken by GetResultSeries is given back right after the scan.
      const INT32 nMax = CKPMinuteFigure::ScanMaxValue(p, nFrom, nTo, (INT32)std::max(m_Highest.value, -2147483648.0), &dLow);
      ::GlobalUnlock(m_pSeries[s]);
      m_Highest.value = std::max(m_Highest.value, (double)nMax);
      m_Lowest.value = dLow;
    }
  }
  // Every line's kept scan now holds for the bars as they are.
  m_nRangeStable = m_pIncremental ? INT_MAX : 0;
  // The extras describe the bars now shown, not the bars of the range passed in.
  if (pFigure) CalcWindowExtras(pFigure, pFigure->GetFirstIndex(), std::min(m_nBarCount, pFigure->GetFirstIndex() + pFigure->GetShownCount()));
}

void CTechAnalysisObj::ScanLineRange(int k, const FormulaLineData& line, int nFrom, int nEnd, double& dMax,
                                     double& dMin) {
  // The scan is a fold from its start values: taken on from where a kept part ended, it
  // gives what one scan over every bar gives.
  constexpr int kChangingBars = 4;
  auto scan = [&](int a, int b, double& hi, double& lo) {
    SeriesValue result;
    CKPMinuteFigure::ScanMaxSeries(&result, line.values, a, b, hi, &lo);
    hi = result.value;
  };
  RangeFold& fold = m_RangeFolds[(size_t)k];
  // The last four bars are never part of the kept scan, so a last bar that still changes does not
  // force a new one. With 500 bars the kept part ends at 496; with 501 bars only 496 is added to
  // it, and 497 to 500 are scanned again.
  const int nSplit = nEnd - kChangingBars;
  if (!m_pIncremental || nSplit <= nFrom) {
    fold = RangeFold();
    scan(nFrom, nEnd, dMax, dMin);
    return;
  }
  // The kept part may be continued only in the same buffer, from the same first bar, and if none
  // of the bars it covers has been rewritten since.
  if (fold.values == line.values && fold.from == nFrom && fold.to <= nSplit && fold.to <= m_nRangeStable) {
    dMax = fold.max;
    dMin = fold.min;
    scan(fold.to, nSplit, dMax, dMin);
  } else {
    scan(nFrom, nSplit, dMax, dMin);
  }
  // Stored before the last bars are scanned, so that their values cannot get into the kept
  // extremes.
  fold = RangeFold{nFrom, nSplit, line.values, dMax, dMin};
  scan(nSplit, nEnd, dMax, dMin);
}

// ---- Drawing and hit tests ----

void CTechAnalysisObj::DrawLines(CDC* pDC, CDrawTechKLine* pFigure, int nFrom, int nCount) {
  // Objects that show marks draw no lines here.
  if (!pFigure || (m_dwKindFlags & TAKIND_MARKS)) return;
  int nDrawn = 0;
  for (INT_PTR i = 0; i < m_Lines.GetSize(); ++i) {
    FormulaLineData* pLine = GetLine((int)i);
    if (pLine->IsEmpty() || !pLine->TestStyle(LINESTYLE_SHOWN)) continue;
    // The count is cut to the values the line has from nFrom on. Accumulating formulas also pass
    // the number of lines drawn before this one; hidden and empty lines do not count.
    pFigure->DrawFormulaLine(pLine->style, pDC, pLine->pen, pLine->values, nFrom, std::min(nCount, pLine->count - nFrom),
                             m_cAccumulate ? nDrawn : 0);
    ++nDrawn;
  }
}

// Answers where the title ends. BeginDraw and EndDraw must stay paired, so there is no return
// between them.
int CTechAnalysisObj::DrawTitle(CDC* pDC, CKPMinuteFigure* pFigure, int nBar, int nFlag, int nOffset) {
  if (!pDC || !pFigure || !PainterOf(pFigure)) return 0;
  CFigurePainter* pPainter = PainterOf(pFigure);
  pPainter->BeginDraw(pDC);
  if (nFlag)
    m_Link.SetFlags(LINK_TITLE_FLAG);
  else
    m_Link.ClearFlags(LINK_TITLE_FLAG);
  const BOOL bLines = !(m_dwKindFlags & TAKIND_MARKS);
  // An object that shows marks passes no lines, so its title has only the link's text.
  const int nEnd = pPainter->DrawIndicatorTitle(pFigure, &m_Link, bLines ? &m_Lines : nullptr, nBar, 0, 3, 0,
                                                m_nOptionValue ? 0x800 : 0, m_dwKindFlags, nOffset);
  pPainter->EndDraw(pDC);
  return nEnd;
}

void CTechAnalysisObj::SetPainterRange(CFigurePainter* pPainter, double dLower, double dUpper, double dStep,
                                       double dRef, int nDivisor, int nDecimals, int nThird, int) {
  if (pPainter) pPainter->SetValueRange(dLower, dUpper, dStep, dRef, nDivisor, nDecimals, nThird);
}

int CTechAnalysisObj::HitTest(CDrawTechKLine* pFigure, POINT point, int nFrom, int nCount, DWORD dwFlags,
                              void** ppExtra) {
  // The whole range must lie within the computed bars and hold at least one, or nothing can be
  // hit.
  if (!pFigure || !(0 <= nFrom && nFrom < nFrom + nCount && nFrom + nCount <= m_nBarCount)) return -1;
  if (m_Highest.value == m_Lowest.value) return -1;
  // Counts the lines by the same tests as DrawLines, so an accumulating line is tested with the
  // same number it was drawn with.
  int nDrawn = 0;
  for (INT_PTR i = 0; i < m_Lines.GetSize(); ++i) {
    FormulaLineData* pLine = GetLine((int)i);
    if (pLine->IsEmpty() || !pLine->TestStyle(LINESTYLE_SHOWN)) continue;
    DWORD dwStyle = pLine->style | dwFlags;
    if (m_dwKindFlags & TAKIND_MARKS) dwStyle |= 0x40000;
    const int nHit = pFigure->HitTestFormulaLine(dwStyle, point, pLine->values, nFrom, nCount, m_cAccumulate ? nDrawn : 0);
    ++nDrawn;
    if (nHit == -1) continue;
    if ((dwFlags & TAHIT_RECORD) && ppExtra) {
      // The record is allocated for the caller, who has to delete it; the line it points to still
      // belongs to this object.
      auto* pResult = new (std::nothrow) TechHitResult{nHit, pLine};
      *ppExtra = pResult;
      return pResult ? nHit : 0;
    }
    return nHit;
  }
  return -1;
}

// ---- Commands ----

int CTechAnalysisObj::Command(int nCommand, LPARAM) {
  // The provider is fetched before the command is looked at, so no command runs without one.
  // Copying is done here; everything else goes to the provider together with the link.
  CDataProvider* pProvider = GetDefaultDataProvider();
  if (!pProvider) return 0;
  if (nCommand == TACMD_COPY_DATA) return CopyAllToClipboard();
  return (int)pProvider->OnProviderCommand((WPARAM)nCommand, (LPARAM)&m_Link);
}

int CTechAnalysisObj::AdjustParams() {
  CDataProvider* pProvider = GetDefaultDataProvider();
  if (!pProvider) return 0;
  return (int)pProvider->OnProviderCommand(TACMD_ADJUST_PARAMS, (LPARAM)&m_Link);
}

// ---- Group extremes and percent ----

// The common extreme of the figures drawn in one band: K-line objects in prices (their values
// over their figure's divisor), formulas that share the main axis as they are.
SeriesValue CTechAnalysisObj::GroupExtreme(BOOL bHighest) const {
  // Alone in its band, an object answers its own extreme, with 0 in place of a marker.
  const double dOwn = bHighest ? m_Highest.value : m_Lowest.value;
  CFigurePainter* pPainter = m_pOwner ? PainterOf(m_pOwner) : nullptr;
  CFigureGroup* pGroup = pPainter ? pPainter->FindFigureContainer(m_pOwner) : nullptr;
  if (!pGroup || pGroup->GetMemberCount() <= 1) return SeriesValue(IsMarker(dOwn) ? 0.0 : dOwn);
  auto better = [bHighest](double a, double b) { return bHighest ? std::max(a, b) : std::min(a, b); };
  double dValue = bHighest ? RANGE_NO_HIGH : RANGE_NO_LOW;
  int c = 1;
  for (int i = 0; i < pGroup->GetMemberCount(); ++i) {
    auto* pFigure = dynamic_cast<CDrawTechKLine*>(pGroup->MemberAt(i));
    CTechAnalysisObj* pObject = pFigure ? pFigure->GetTechObject() : nullptr;
    if (!pObject) continue;
    const double dTheirs = bHighest ? pObject->m_Highest.value : pObject->m_Lowest.value;
    if (pObject->IsKLineObject()) {
      // K-line extremes are divided by their figure's divisor so that they can be compared with
      // formula values; the divisor is kept for the way back.
      c = pFigure->GetDivisor() ? pFigure->GetDivisor() : 1;
      dValue = better(dValue, dTheirs / c);
    } else if (pObject == this) {
      const CExpression* pFormula = FindExpression();
      // A formula without style bit 8 does not share the axis: its own extreme is the answer,
      // whatever the other figures hold.
      if (!pFormula || !(pFormula->GetStyle() & 8)) return SeriesValue(dOwn);
    } else {
      const CExpression* pFormula = pObject->FindExpression();
      if (pFormula && (pFormula->GetStyle() & 8)) dValue = better(dValue, dTheirs);
    }
  }
  const INT64 nScaled = (INT64)(c * dValue);
  if (nScaled == 2147483647 || nScaled == -2147483648LL) return SeriesValue(0.0);
  // A K-line object gets the result back in its records' units. With divisor 1000, a K-line high
  // of 12340 and a sharing formula's high of 12.5, the common high is 12.5: the formula gets 12.5
  // and the K-line object 12500.
  return SeriesValue(IsKLineObject() ? dValue * c : dValue);
}

namespace {
// The base for percentages is the open of the first shown bar. A K-line object uses it in record
// units; for a formula it is divided by the price unit, so 12340 with unit 1000 gives 12.34. A
// missing open is passed on for the callers to test.
double PercentBase(const CTechAnalysisObj& object, CDrawTechKLine* pFigure) {
  double dBase = pFigure->GetFirstShownOpen();
  if (dBase == MissingValue) return dBase;
  if (!object.IsKLineObject()) {
    const StockRecord* pStock = pFigure->GetStockRecord();
    int nUnit = pStock ? GetPriceUnit(pStock) : 1000;
    if (nUnit == 0) nUnit = 1000;
    dBase /= nUnit;
  }
  return dBase;
}
}  // namespace

// Turns a percentage into a value on the scale: a base of 10000 and -5 percent give 9500. With
// plain values, or without a base, the group's lowest value is used.
SeriesValue CTechAnalysisObj::PercentToLower(CDrawTechKLine* pFigure, double dPercent) const {
  CFigurePainter* pPainter = pFigure ? PainterOf(pFigure) : nullptr;
  if (pPainter && !(pPainter->GetStyle() & PAINTER_PLAIN_VALUES)) {
    const double dBase = PercentBase(*this, pFigure);
    if (dBase != MissingValue) return SeriesValue(dBase * (1 + dPercent * 0.01));
  }
  return GetGroupLowest();
}

SeriesValue CTechAnalysisObj::PercentToUpper(CDrawTechKLine* pFigure, double dPercent) const {
  CFigurePainter* pPainter = pFigure ? PainterOf(pFigure) : nullptr;
  // Unlike the lower bound, the upper one also requires the painter's owner to be in the first
  // container; otherwise the group's highest value is the answer.
  if (pPainter && !(pPainter->GetStyle() & PAINTER_PLAIN_VALUES) && pPainter->OwnerInFirstContainer()) {
    const double dBase = PercentBase(*this, pFigure);
    if (dBase != MissingValue) return SeriesValue(dBase * (1 + dPercent * 0.01));
  }
  return GetGroupHighest();
}

// ---- Texts and the clipboard ----

namespace {
// Every present value is written, the line's extremes included.
BOOL IsPresent(const FormulaLineData* pLine, int nIndex) {
  // A line can be shorter than the number of bars, so the index is checked against the line's own
  // count.
  return pLine && pLine->values && nIndex >= 0 && nIndex < pLine->count &&
         pLine->values[nIndex].value != MissingValue && pLine->values[nIndex].value != RANGE_NO_HIGH;
}
}  // namespace

CString CTechAnalysisObj::GetLineNames(LPCSTR pszSeparator) const {
  CString text;
  for (INT_PTR i = 0; i < m_Lines.GetSize(); ++i) {
    const FormulaLineData* pLine = GetLine((int)i);
    // Each name is the formula's name, with a dot and the line's name if it has one. The separator
    // follows every entry, the last included, as it does in GetValuesText.
    text += m_Link.name;
    if (!pLine->name.IsEmpty()) text += "." + pLine->name;
    text += pszSeparator;
  }
  return text;
}

CString CTechAnalysisObj::GetValuesText(int nIndex, LPCSTR pszSeparator) const {
  CString text;
  if (nIndex < 0 || nIndex >= m_nBarCount || m_Lines.GetSize() == 0) return text;
  for (INT_PTR i = 0; i < m_Lines.GetSize(); ++i) {
    const FormulaLineData* pLine = GetLine((int)i);
    if (IsPresent(pLine, nIndex)) {
      CString one;
      one.Format("%-.3f", pLine->values[nIndex].value);
      text += one;
    }
    // A missing value still gets its separator, which keeps the values in step with the names from
    // GetLineNames.
    text += pszSeparator;
  }
  return text;
}

void CTechAnalysisObj::AppendLineNames(CString& text) const {
  for (INT_PTR i = 0; i < m_Lines.GetSize(); ++i) {
    const FormulaLineData* pLine = GetLine((int)i);
    // A line without a name is listed under the formula's name, so every column has a heading.
    text += (pLine->name.IsEmpty() ? m_Link.name : pLine->name) + "\t";
  }
}

void CTechAnalysisObj::AppendLineValues(CString& text, int nIndex) const {
  CString one;
  for (INT_PTR i = 0; i < m_Lines.GetSize(); ++i) {
    const FormulaLineData* pLine = GetLine((int)i);
    if (IsPresent(pLine, nIndex)) {
      one.Format("%f\t", pLine->values[nIndex].value);
      text += one;
    } else {
      // An empty field stands for a missing value; leaving it out would shift the later values
      // under the wrong headings.
      text += "\t";
    }
  }
}

// Writes every bar of the owner's page data: times and line values when there are lines, otherwise
// the records themselves. FALSE means there were no records.
BOOL CTechAnalysisObj::BuildAllText(CString& text) const {
  FigureDataRecord* pData = m_pOwner ? m_pOwner->GetPageData() : nullptr;
  const KLineRecord* pRecords = m_pOwner ? m_pOwner->GetRecords() : nullptr;
  const int nCount = pData ? pData->GetCount() : 0;
  if (!pRecords || nCount <= 0) return FALSE;
  text = " \xCA\xB1  \xBC\xE4  \t";  // 时 间
  CString one;
  if (m_Lines.GetSize() > 0) {
    AppendLineNames(text);
    text += "\r\n";
    for (int k = 0; k < nCount; ++k) {
      one.Format("%d\t", (int)pRecords[k].m_dwTime);
      text += one;
      AppendLineValues(text, k);
      text += "\r\n";
    }
    return TRUE;
  }
  text += "\xBF\xAA\xC5\xCC\xBC\xDB\t\xD7\xEE\xB8\xDF\xBC\xDB\t\xD7\xEE\xB5\xCD\xBC\xDB\t\xCA\xD5\xC5\xCC\xBC\xDB\t\xB3\xC9\xBD\xBB\xC1\xBF\t\xB3\xC9\xBD\xBB\xB6\xEE\t\r\n";  // 开盘价 最高价 最低价 收盘价 成交量 成交额
  for (int k = 0; k < nCount; ++k) {
    const KLineRecord& r = pRecords[k];
    // The prices go out as the integers in the records, unlike in CopyRangeToClipboard, which
    // divides them by the price unit. The order of the fields must match the heading above.
    one.Format("%u\t%d\t%d\t%d\t%d\t%d\t%d\t\r\n", (unsigned)r.m_dwTime, r.m_lOpen, r.m_lHigh, r.m_lLow, r.m_lClose,
               r.m_lVolume, r.m_lAmount);
    text += one;
  }
  return TRUE;
}

// Expects the clipboard to be open and emptied, and closes it on every path, so callers must not
// close it again.
int CTechAnalysisObj::PutOnClipboard(const CString& text) const {
  // CF_TEXT needs its closing null character, hence one byte more than the text.
  const size_t nSize = (size_t)text.GetLength() + 1;
  HGLOBAL hMem = ::GlobalAlloc(GMEM_MOVEABLE, nSize);
  void* p = hMem ? ::GlobalLock(hMem) : nullptr;
  if (!p) {
    // Nothing was copied: the answer says so.
    if (hMem) ::GlobalFree(hMem);
    ::CloseClipboard();
    return 0;
  }
  std::memcpy(p, (LPCSTR)text, nSize);
  ::GlobalUnlock(hMem);
  // Once this call succeeds the system owns the memory; it is freed here only when the call fails.
  if (!::SetClipboardData(CF_TEXT, hMem)) {
    ::GlobalFree(hMem);
    ::CloseClipboard();
    return 0;
  }
  ::CloseClipboard();
  return 1;
}

int CTechAnalysisObj::CopyAllToClipboard() {
  // A clipboard that does not open copies nothing.
  if (!::OpenClipboard(nullptr)) return 0;
  if (!::EmptyClipboard()) {
    ::CloseClipboard();
    return 0;
  }
  CString text;
  // Up to this point closing the clipboard is the job of this method; from PutOnClipboard on it is
  // not.
  if (!BuildAllText(text)) {
    ::CloseClipboard();
    return 0;
  }
  if (!PutOnClipboard(text)) return 0;
  ShowCopyMessage(m_pOwner, "\xCA\xFD\xBE\xDD\xD2\xD1\xB8\xB4\xD6\xC6\xB5\xBD\xBC\xF4\xCC\xF9\xB0\xE5\xC9\xCF\xA3\xA1");  // 数据已复制到剪贴板上！
  return 1;
}

int CTechAnalysisObj::CopyRangeToClipboard(CDrawTechKLine* pFigure) {
  if (!pFigure) return 0;
  double dCount = 0, dLast = 0;
  pFigure->GetMarkedRange(&dCount, &dLast);
  int nLast = (int)(dLast + 2.0);
  int nCount = (int)dCount;
  int nFirst = nLast - nCount;
  // The end is one past the last shown bar and never beyond the data: with 500 bars, the first
  // shown at 100 and 50 shown, it is 150 and the last bar that can be copied is 149.
  const int nEnd = std::min(pFigure->GetTotalPoints(), pFigure->GetFirstIndex() + pFigure->GetShownCount());
  if (nCount < 1 || nFirst >= nEnd) return 0;
  nFirst = std::max(nFirst, 0);
  nLast = std::min(nLast, nEnd - 1);
  // The count is taken again after both ends were cut, so the loop below stays within the window.
  nCount = std::min(nCount, nLast - nFirst + 1);
  const StockRecord* pStock = pFigure->GetStockRecord();
  int nUnit = pStock ? GetPriceUnit(pStock) : 1000;
  // The unit divides every price, so a zero or negative one is replaced by 1000.
  if (nUnit <= 0) nUnit = 1000;
  const int nDecimals = pStock ? GetStockPriceDecimals(pStock) : 2;
  if (!::OpenClipboard(nullptr)) return 0;
  if (!::EmptyClipboard()) {
    ::CloseClipboard();
    return 0;
  }
  const KLineRecord* pRecords = pFigure->GetRecords();
  // The clipboard is already open here, so this way out has to close it.
  if (!pRecords || !pFigure->GetPageData()) {
    ::CloseClipboard();
    return 0;
  }
  CString text = " \xCA\xB1  \xBC\xE4  \t\xBF\xAA\xC5\xCC\xBC\xDB\t\xD7\xEE\xB8\xDF\xBC\xDB\t\xD7\xEE\xB5\xCD\xBC\xDB\t\xCA\xD5\xC5\xCC\xBC\xDB\t\xB3\xC9\xBD\xBB\xC1\xBF\t\xB3\xC9\xBD\xBB\xB6\xEE\t";  // 时 间 开盘价 最高价 最低价 收盘价 成交量 成交额
  AppendLineNames(text);
  text += "\r\n";
  CString one;
  auto price = [&](INT32 v) {
    CString s;
    // A record price of 12340 with unit 1000 and two decimals is written as 12.34.
    s.Format("%.*f", nDecimals, (double)v / nUnit);
    return s;
  };
  for (int k = nFirst; k < nFirst + nCount; ++k) {
    const KLineRecord& r = pRecords[k];
    // The strings returned by price live until the end of this whole call, so the pointers taken
    // from them stay valid while the text is formatted.
    one.Format("%d\t%s\t%s\t%s\t%s\t%d\t%d\t", (int)r.m_dwTime, (LPCSTR)price(r.m_lOpen), (LPCSTR)price(r.m_lHigh),
               (LPCSTR)price(r.m_lLow), (LPCSTR)price(r.m_lClose), r.m_lVolume, r.m_lAmount);
    text += one;
    // The line values follow the record fields under the same bar index, in the order in which
    // AppendLineNames wrote the headings.
    AppendLineValues(text, k);
    text += "\r\n";
  }
  if (!PutOnClipboard(text)) return 0;
  CString strMessage;
  strMessage.Format("\xD2\xD1\xB8\xB4\xD6\xC6%d\xD6\xC1%d\xCA\xFD\xBE\xDD\xB5\xBD\xBC\xF4\xCC\xF9\xB0\xE5\xC9\xCF!", (int)pRecords[nFirst].m_dwTime,  // 已复制%d至%d数据到剪贴板上!
                    (int)pRecords[nFirst + nCount - 1].m_dwTime);
  ShowCopyMessage(pFigure, strMessage);
  return 1;
}

// ---- The K-line object ----

CTechAnalysisKLine::CTechAnalysisKLine() {
  m_nClassCode = 3;
  m_Link.name = "KLINE";
  m_State.kind = -1;
  m_State.flags = 0;
  m_State.totalVolume = 0;
  m_State.ResetPass();
  m_State.towerTop = m_State.towerBottom = 0;
}

BOOL CTechAnalysisKLine::IsOwnKind() const { return TRUE; }

void CTechAnalysisKLine::CalcRange(CDrawTechKLine* pFigure, int nFrom, int nTo, int nMode) {
  if (m_nBarCount == 0) {
    ResetRange();
    return;
  }
  if (!(0 <= nFrom && nFrom < nTo && nTo <= m_nBarCount)) return;
  if (nMode) ResetRange();
  // Without a figure there are no records to ask for extremes, so at most the reset takes effect.
  if (!pFigure) return;
  double dLow = 0;
  const double dHigh = pFigure->GetWindowExtremes(nFrom, nTo, &dLow);
  m_Highest.value = dHigh;
  m_Lowest.value = dLow;
  // The margins as the chart has always drawn them: the low's margin uses the raised high.
  if (m_Highest.value != RANGE_NO_HIGH) m_Highest.value += (m_Highest.value - m_Lowest.value) * 0.05;
  // With a high of 110 and a low of 100, the high first becomes 110.5; the low's margin is then 5
  // percent of 10.5, which gives 99.475. Swapping the two steps would change the picture.
  if (m_Lowest.value != RANGE_NO_LOW) m_Lowest.value -= (m_Highest.value - m_Lowest.value) * 0.05;
  // In mode 2 the extras describe the bars passed in; in the other modes they describe the window
  // on screen.
  if (nMode == 2)
    CalcWindowExtras(pFigure, nFrom, nTo);
  else
    CalcWindowExtras(pFigure, pFigure->GetFirstIndex(),
                     std::min(m_nBarCount, pFigure->GetFirstIndex() + pFigure->GetShownCount()));
}

void CTechAnalysisKLine::CalcWindowExtras(CDrawTechKLine* pFigure, int nFrom, int nTo) {
  // Both marked bars are cleared first, so a window without a lowest or highest bar does not keep
  // those of an earlier one.
  m_LowestBar.Reset();
  m_HighestBar.Reset();
  if (!pFigure) return;
  PaneWindowStats stats;
  pFigure->GetWindowStats(nFrom, nTo, &stats);
  if (stats.lowestIndex >= 0) {
    m_LowestBar.index = stats.lowestIndex;
    m_LowestBar.value = stats.lowest;
  }
  if (stats.highestIndex >= 0) {
    m_HighestBar.index = stats.highestIndex;
    m_HighestBar.value = stats.highest;
  }
  m_State.totalVolume = stats.volume;
  // The drawing state is put back as well, so that the next pass does not start from what the last
  // one left.
  m_State.ResetPass();
  m_State.towerTop = m_State.towerBottom = 0;
}

void CTechAnalysisKLine::DrawLines(CDC* pDC, CDrawTechKLine* pFigure, int nFrom, int nCount) {
  if (pFigure) pFigure->DrawKLineBars(pDC, &m_State, nFrom, nCount);
}

int CTechAnalysisKLine::HitTest(CDrawTechKLine* pFigure, POINT point, int nFrom, int nCount, DWORD dwFlags,
                                void** ppExtra) {
  // The bars are tried first; if none is hit, the formula lines get their turn in the base class.
  if (pFigure) {
    const int nHit = pFigure->HitTestKLineBars(point, nFrom, dwFlags);
    if (nHit != -1) return nHit;
  }
  return CTechAnalysisObj::HitTest(pFigure, point, nFrom, nCount, dwFlags, ppExtra);
}

// ---- MIKE ----

CTechAnalysisMIKE::CTechAnalysisMIKE() {
  m_nClassCode = 5;
  m_Link.name = "MIKE";
  m_nParamCount = 1;
  // Allocated as an array because the base destructor releases it with delete[]. LoadParams can
  // overwrite the single parameter but does not change their number.
  m_pParams = new INT32[1]{25};
  std::strcpy(m_szName, "MIKE");
}

BOOL CTechAnalysisMIKE::IsOwnKind() const { return TRUE; }

// The count must be stored before the seven series are allocated, since it gives their size. The
// old series are freed and the new ones start at zero, so a full computation has to follow.
void CTechAnalysisMIKE::SetBarCount(int nCount) {
  m_nBarCount = std::max(nCount, 0);
  AllocateResultSeries(7);
}

void CTechAnalysisMIKE::Compute(CKPDataSource*, int nFrom, int nTo, int* pFlag, CDrawTechKLine* pFigure) {
  // No series depends on the screen, so the flag answers 0.
  if (pFlag) *pFlag = 0;
  CDrawTechKLine* pWho = pFigure ? pFigure : m_pOwner;
  ComputeFrom(pWho ? pWho->GetRecords() : nullptr, nFrom, nTo);
}

// Fills the seven series for bars nFrom to nTo - 1 and leaves them as they are when a condition
// fails. The parameter is a divisor below, so zero and negative values are refused.
void CTechAnalysisMIKE::ComputeFrom(const KLineRecord* r, int nFrom, int nTo) {
  if (!r || !(0 <= nFrom && nFrom < nTo && nTo <= m_nBarCount) || m_nSeriesCount < 7) return;
  for (int k = 0; k < m_nParamCount; ++k)
    if (m_pParams[k] <= 0) return;
  INT32* s[7];
  for (int k = 0; k < 7; ++k) {
    s[k] = static_cast<INT32*>(::GlobalLock(m_pSeries[k]));
    if (!s[k]) {
      // Releases the locks already taken, so that a failure leaves none behind.
      for (int j = 0; j < k; ++j) ::GlobalUnlock(m_pSeries[j]);
      return;
    }
  }
  const INT64 N = m_pParams[0];
  for (int i = nFrom; i < nTo; ++i) {
    // A bar needs N bars before it. With a parameter of 25, bars 0 to 24 are set to 0 and bar 25
    // is the first computed, from bars 0 to 24.
    if (i < N) {
      for (auto* p : s) p[i] = 0;
      continue;
    }
    // Highest, lowest and sum cover the N bars before bar i and leave out the bar itself. The
    // 64-bit sum keeps adding up INT32 prices from overflowing.
    INT64 H = r[i - N].m_lHigh, L = r[i - N].m_lLow, S = 0;
    for (INT64 j = i - N; j < i; ++j) {
      H = std::max<INT64>(H, r[j].m_lHigh);
      L = std::min<INT64>(L, r[j].m_lLow);
      S += ((INT64)r[j].m_lHigh + r[j].m_lLow + r[j].m_lClose) / 3;
    }
    // S / N is the mean of the bars' average prices, and multiplying before the division keeps its
    // remainder. With N 2, H 110, L 100 and S 210, the six levels are 110, 115, 120, 100, 95 and
    // 90.
    s[0][i] = (INT32)((2 * S - N * L) / N);
    s[1][i] = (INT32)(((H - L) * N + S) / N);
    s[2][i] = (INT32)(2 * H - L);
    s[3][i] = (INT32)((2 * S - N * H) / N);
    s[4][i] = (INT32)(((L - H) * N + S) / N);
    s[5][i] = (INT32)(2 * L - H);
    // The close is stored as a seventh series, so CalcRange, which scans the series of an object
    // without lines, includes it in the range.
    s[6][i] = r[i].m_lClose;
  }
  for (int k = 0; k < 7; ++k) ::GlobalUnlock(m_pSeries[k]);
}

// ---- The factory ----

int MainChartKindOf(LPCSTR pszName) {
  // Upper and lower case are treated alike; a null or unknown name gives -1.
  if (!pszName) return -1;
  for (const auto& k : kMainKinds)
    if (CString(pszName).CompareNoCase(k.name) == 0) return k.kind;
  return -1;
}

// A main chart name gives a K-line object with that kind. Any other name gives null when bStrict
// is set and a plain formula object when it is not; that includes MIKE, which is not among the
// main kinds. The caller owns the result, which is null when memory runs out.
CTechAnalysisObj* CreateTechAnalysisObj(LPCSTR pszName, BOOL bStrict) {
  if (!pszName) return new (std::nothrow) CTechAnalysisObj;
  const int nKind = MainChartKindOf(pszName);
  if (nKind != -1) {
    auto* pObject = new (std::nothrow) CTechAnalysisKLine;
    if (pObject) pObject->SetKind(nKind);
    return pObject;
  }
  if (bStrict) return nullptr;
  return new (std::nothrow) CTechAnalysisObj;
}

CTechAnalysisObj* CreateBoundAnalysisObj(LPCSTR pszName, const CExpression* pExpression, CDrawTechKLine* pOwner) {
  CTechAnalysisObj* pObject = CreateTechAnalysisObj(pszName, FALSE);
  if (!pObject) return nullptr;
  // The owner must be set before the binding, because SetFormula adds scale levels to the owner's
  // painter.
  pObject->SetOwnerFigure(pOwner);
  if (pExpression)
    pObject->BindExpression(pExpression);
  else if (!pObject->IsKLineObject())
    pObject->SetFormula(pszName, FormulaTech);
  return pObject;
}
