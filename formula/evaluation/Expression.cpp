/*
 * Keeps the contents of one formula and fills them from outside: from another formula, from a
 * call's arguments or from a foreign byte record. Each of these three ways first discards the old
 * tree, lines and parameters, then sets the texts and adds parameters one by one through AddParam.
 * None of them builds a new tree, so the formula must be parsed again before its root can be
 * evaluated. Only a sub-formula receives a ready tree, and it borrows the tables of its parent
 * formula.
 */
#include "formula/evaluation/Expression.h"

#include <cstring>

#include "formula/compiler/FormulaLexer.h"
#include "formula/compiler/FormulaTexts.h"
#include "formula/evaluation/NameTables.h"
#include "formula/compiler/NodeHolders.h"
#include "formula/values/NumericValue.h"

IMPLEMENT_DYNAMIC(CExpressionBase, CObject)
IMPLEMENT_DYNCREATE(CExpression, CExpressionBase)

CString GetFormulaTypePrefix(int type) {
  switch (type) {
    case 0: return CString();
    case FormulaTech: return CString("1");
    case FormulaExplorer: return CString("3");
    case FormulaSystem: return CString("2");
    case FormulaKColor: return CString("4");
    case 16: return CString("6");
    case 17: return CString("5");
    default: return CString(char(type));
  }
}

// Frees the tree, the lines and the own parameters. The outer tables, the parent and sourceLink
// are borrowed and left alone.
CExpression::~CExpression() {
  ClearTree();
  delete params;
  params = nullptr;
}

// Without parameters of its own, a sub-formula counts those of its outer table.
int CExpression::GetParamCount() const {
  const OrderedValueMap* table = GetParamTable();
  return table ? table->GetCount() : 0;
}

CKPDataSource* CExpression::GetOwner() { return sourceLink ? sourceLink->source : nullptr; }

// Both take the value over: one that cannot be kept (no name) is freed here.
void CExpression::AddParam(const CString& key, CValue* value) {
  if (key.IsEmpty() || !value) {
    delete value;
    return;
  }
  // The table is made only for a first parameter, because GetParamTable falls back to outerParams
  // while params is null. Once one parameter is added, the whole outer table is hidden.
  if (!params) params = new OrderedValueMap();
  params->SetAt(NormaliseName(key), value);
}

void CExpression::AddLine(const CString& key, CValue* value) {
  if (key.IsEmpty() || !value) {
    delete value;
    return;
  }
  if (!lines) lines = new OrderedValueMap();
  lines->SetAt(NormaliseName(key), value);
}

// The parameters survive this, so a formula can be compiled again with its present values.
void CExpression::ClearTree() {
  // The tree's names are resolved again, even those of a formula without tables.
  NameTablesChanged();
  FreeTree(root);
  root = nullptr;
  delete lines;
  lines = nullptr;
  // With no root and a position other than -1, IsCompiled answers false.
  position = 0;
}

// Takes the tree over: ClearTree frees it later. The parent's tables are held as plain pointers,
// so the parent must keep them as long as this formula is evaluated. Own parameters are dropped so
// that names reach outerParams, which may itself come from further out when the parent is a
// sub-formula too.
void CExpression::SetUpSubFormula(CExpression* parentFormula, CExprNode* tree) {
  ClearTree();
  delete params;
  params = nullptr;
  if (parentFormula) {
    outerLines = parentFormula->lines;
    outerParams = parentFormula->GetParamTable();
    sourceLink = parentFormula->sourceLink;
    type = parentFormula->type;
  }
  parent = parentFormula;
  root = tree;
  // Names of the tree are now looked for in the parent formula's tables too.
  NameTablesChanged();
}

// Leaves name, type and style as they are; callers set the last two themselves.
void CExpression::ResetContents() {
  source.Empty();
  fullName.Empty();
  description.Empty();
  notes.Empty();
  text2.Empty();
  text3.Empty();
  flags = flags2 = 0;
  ClearTree();
  delete params;
  params = nullptr;
  sourceLink = nullptr;
}

void CExpression::AppendTerminators() {
  // CString keeps its own terminator; the lexer is always given the length.
}

int CountOutputLines(const OrderedValueMap* table, int& outputs) {
  outputs = 0;
  if (!table) return 0;
  int others = 0;
  for (int i = 0; i < table->GetCount(); ++i) {
    if (table->GetAt(i)->TestFlags(CValue::OutputLine))
      ++outputs;
    else
      ++others;
  }
  return others;
}

// Values 12, 26 and 9 give "12,26,9". A sub-formula without own parameters lists those of its
// outer table.
CString CExpression::ParamValuesText(const CExpression* formula) {
  CString text;
  const OrderedValueMap* table = formula ? formula->GetParamTable() : nullptr;
  if (!table) return text;
  for (int i = 0; i < table->GetCount(); ++i) {
    if (i) text += ",";
    CString one;
    one.Format("%d", SaturatedInt(table->GetAt(i)->GetValue(nullptr)));
    text += one;
  }
  return text;
}

CString CExpression::ParamText(CExpression* formula) {
  if (!formula || !formula->lines || formula->lines->GetCount() == 0) return CString();
  CExpression* firstLine = formula->lines->GetAt(0)->GetExpression();
  return ParamValuesText(firstLine ? firstLine : formula);
}

// Copying from itself must stop here, since the parameters are deleted before they are read from
// the other formula. A name already set is kept.
void CExpression::CopyFrom(const CExpression* other) {
  if (!other || other->name.IsEmpty() || other == this) return;
  type = other->type;
  style = other->style;
  text2 = other->text2;
  source = other->source;
  if (name.IsEmpty()) name = other->name;
  fullName = other->fullName;
  description = other->description;
  notes = other->notes;
  text3 = other->text3;
  flags = other->flags;
  flags2 = other->flags2;
  ClearTree();
  delete params;
  params = nullptr;
  sourceLink = nullptr;
  if (const OrderedValueMap* table = other->GetParamTable()) {
    for (int i = 0; i < table->GetCount(); ++i) {
      // Each parameter becomes a new value holding only numbers, so the two formulas share none
      // and each frees its own.
      auto* copy = new CNumericValue();
      copy->CopyNumbers(table->GetAt(i));
      AddParam(table->GetKeyAt(i), copy);
    }
  }
  AppendTerminators();
}

void CExpression::Instantiate(CExpression* caller, CReferenceHolder* holder) {
  const CExpression* referenced = holder && holder->instance ? holder->instance->GetExpression() : nullptr;
  if (!referenced) return;
  ResetContents();
  type = referenced->type;
  style = referenced->style;
  source = referenced->source;
  const OrderedValueMap* table = referenced->GetParamTable();
  for (int i = 0; table && i < table->GetCount(); ++i) {
    // Arguments match parameters by position in the table: the second argument serves the second
    // parameter.
    auto* item = static_cast<CExprNode*>(holder->args.GetAt(i));
    if (item && caller) {
      // The argument is evaluated where the parameter is used, in the caller's context.
      auto* sub = new CExpression();
      // The sub-formula frees its tree, while the holder keeps its arguments, so it needs a copy.
      sub->SetUpSubFormula(caller, CopyTree(item));
      sub->SetStyle(StyleCallArgument);
      auto* value = new CExpValue(sub);
      value->flags |= CValue::CallArgument;
      AddParam(table->GetKeyAt(i), value);
    } else {
      // With no argument or no caller, the parameter takes the referenced formula's own numbers.
      auto* copy = new CNumericValue();
      copy->CopyNumbers(table->GetAt(i));
      AddParam(table->GetKeyAt(i), copy);
    }
  }
  AppendTerminators();
}

namespace {
// Reads a 32-bit length and that many characters; false when the record is short.
bool ReadForeignText(const BYTE*& p, const BYTE* end, CString& out) {
  if (end - p < 4) return false;
  int32_t n;
  std::memcpy(&n, p, 4);
  p += 4;
  // Comparing with the bytes left, instead of adding n to p first, keeps a huge length from moving
  // the pointer out of the record.
  if (n < 0 || end - p < n) return false;
  out = CString(reinterpret_cast<LPCSTR>(p), n);
  p += n;
  return true;
}
}  // namespace

// The foreign record: i32 kind, the texts source, full name, description and notes
// (each an i32 length and its characters), an i32 parameter count and 48-byte parameter
// records (three floats, then a NUL-terminated name from byte 16).
void CExpression::ImportForeign(const BYTE* record, int length) {
  // A record too short for its kind leaves the formula untouched. One that breaks off later has
  // already emptied it, and the texts read until then stay.
  if (!record || length < 4) return;
  const BYTE* p = record;
  const BYTE* end = record + length;
  int32_t kind;
  std::memcpy(&kind, p, 4);
  p += 4;
  ResetContents();
  style = 0;
  switch (kind) {
    case 3: type = FormulaTech; style = 8; break;
    case 4: type = FormulaTech; style = 16; break;
    case 5: type = FormulaKColor; break;
    case 1: type = FormulaSystem; break;
    case 0: type = FormulaExplorer; break;
    default: type = 0; break;
  }
  if (!ReadForeignText(p, end, source) || !ReadForeignText(p, end, fullName) ||
      !ReadForeignText(p, end, description) || !ReadForeignText(p, end, notes) || end - p < 4)
    return;
  int32_t count;
  std::memcpy(&count, p, 4);
  p += 4;
  constexpr int kParamRecord = 48;
  // The count is only an upper limit: with a count of 3 and 100 bytes left, two records are read
  // and 4 bytes remain. A negative count reads none.
  for (int i = 0; i < count && end - p >= kParamRecord; ++i, p += kParamRecord) {
    const char* nameStart = reinterpret_cast<const char*>(p + 16);
    // A name may fill all 32 bytes without a NUL, so the search for its end is bounded.
    const CString paramName(nameStart, int(strnlen(nameStart, kParamRecord - 16)));
    if (paramName.IsEmpty()) continue;
    auto* value = new CNumericValue();
    value->SetFromTriple(p);
    AddParam(paramName, value);
  }
}

// The summary is filled even when text is null. Only the fields are put in upper case, so text
// must come in upper case to match. Fields 0x2200, for example, searches the name and the source.
bool CExpression::SearchText(LPCSTR text, CString& summary, DWORD fields) const {
  summary = GetKey() + FormulaTexts::FullName + fullName + FormulaTexts::Description + description +
            FormulaTexts::Notes + notes + FormulaTexts::ParamWizard + source + FormulaTexts::Source;
  if (!text) return false;
  const struct {
    DWORD bit;
    const CString* field;
  } order[] = {{0x200, &name}, {0x400, &fullName}, {0x800, &description}, {0x1000, &notes}, {0x2000, &source}};
  for (const auto& f : order) {
    if (!(fields & f.bit)) continue;
    CString upper = *f.field;
    upper.MakeUpper();
    if (upper.Find(text) >= 0) return true;
  }
  return false;
}
