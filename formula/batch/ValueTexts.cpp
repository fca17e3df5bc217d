/*
 * Builds the display text of a selection item from its period, its formula name with parameters,
 * and its condition. Describe looks the formula up in the catalogue for the parameter text, then
 * lets the formula type choose the layout, calling PeriodText and ConditionText for the pieces.
 * Types without a layout give an empty text.
 */
#include "formula/batch/ValueTexts.h"

#include "formula/evaluation/Expression.h"
#include "formula/evaluation/ExpressionMap.h"
#include "formula/compiler/FormulaLexer.h"
#include "formula/evaluation/FormulaRegistry.h"
#include "formula/compiler/FormulaTexts.h"
#include "formula/batch/SelectResult.h"

CString ConditionText(int kind, const CString& first, const CString& second) {
  // Both values are trimmed before any wording is chosen, so "10.50" is shown as "10.5".
  const CString a = TrimDecimalZeros(first);
  const CString b = TrimDecimalZeros(second);
  CString text;
  switch (kind) {
    // These kinds show one value; the second is ignored.
    case 0: case 1: case 2: case 4: case 5:
      text.Format("%s%s", FormulaTexts::ConditionWords[kind], a);
      break;
    case 3:
      text.Format(FormulaTexts::Between, FormulaTexts::ConditionWords[3], a, b);
      break;
    case 6:
      // The leading word of the two delayed crossings stays empty: the format itself
      // says what crosses.
      text.Format(FormulaTexts::CrossUpAfter, "", atoi(a), b);
      break;
    case 7:
      text.Format(FormulaTexts::CrossDownAfter, "", atoi(a), b);
      break;
    default:
      break;
  }
  return text;
}

CString PeriodText(int period, int& index) {
  // PeriodNumber answers 1 to 9, so its result is accepted here.
  if (period < 1 || period > 9) {
    index = -1;
    return CString();
  }
  index = period - 1;
  return CString(FormulaTexts::PeriodNames[index]);
}

// Case is ignored: "week" matches entry 6 and gives 7.
int PeriodNumber(const CString& name) {
  static const char* names[] = {"MIN1", "MIN5", "MIN15", "MIN30", "MIN60", "DAY", "WEEK", "MONTH"};
  for (int i = 0; i < 8; ++i)
    if (name.CompareNoCase(names[i]) == 0) return i + 1;
  return 9;
}

CString SelectParamItem::Describe(LPCSTR prefix) {
  CString paramText;
  CExpValue* value = nullptr;
  if (CExpressionMap* catalogue = GetFormulaCatalogue(); catalogue && catalogue->Lookup(name, formulaType, value)) {
    CExpression* formula = value->GetExpression();
    // Must be noted before GetCompiledExpression is called, since the value is reset below only if
    // its formula was not compiled beforehand.
    const bool compiledHere = formula && !formula->IsCompiled();
    if (value->GetCompiledExpression()) {
      const CString params = CExpression::ParamText(formula);
      if (!params.IsEmpty()) paramText.Format("(%s)", params);
    }
    if (compiledHere) value->Reset();
  }
  int index;
  const CString periodText = PeriodText(period, index);
  CString text;
  const bool hasPrefix = prefix && *prefix;
  switch (formulaType) {
    case 1:
      // These layouts need a prefix; without one the text stays empty. Type 18 below uses neither
      // prefix nor period.
      if (hasPrefix)
        text.Format(FormulaTexts::TechItem, periodText, prefix, name, paramText, this->text, ConditionText(op, left, right));
      break;
    case 2: case 4: case 8:
      if (hasPrefix) text.Format("[%s]%s:%s%s", periodText, prefix, name, paramText);
      break;
    case 18:
      text.Format("%s:[%s]%s", name, this->text, ConditionText(op, left, right));
      break;
    default:
      break;
  }
  return text;
}
