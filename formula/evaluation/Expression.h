// One formula of the formula language: its texts, type, parameters, its table of
// variables and output lines, and its compiled tree.
//
// The class is split by what it does: Expression.cpp (object, tables, copies, texts),
// FormulaParser.cpp (compiling), ExpressionEval.cpp (evaluation).
#pragma once

#include "formula/values/ExpValue.h"
#include "formula/evaluation/ExpressionBase.h"
#include "formula/values/OrderedValueMap.h"

class CReferenceHolder;
class CSourceHolder;

// Formula types.
enum FormulaType : BYTE {
  FormulaTech = 1,      // technical indicator
  FormulaExplorer = 2,  // condition selection
  FormulaSystem = 4,    // trading system
  FormulaKColor = 8,    // coloured K-line
};

// The catalogue prefix character of a type ('1', '3', '2', '4', '6', '5'; another
// non-zero type is its own prefix; type 0 has none).
CString GetFormulaTypePrefix(int type);

class CExpression : public CExpressionBase {
  DECLARE_DYNCREATE(CExpression)

 public:
  enum : DWORD {
    StyleNotSaved = 0x8000,         // not saved inside its CExpValue
    StyleCallArgument = 0x4000000,  // a sub-formula made for a call argument
    StyleReportMeasure = 0x20000000,  // a built-in measure of the reports, not offered to pick
  };

  OrderedValueMap* lines = nullptr;
  OrderedValueMap* params = nullptr;
  OrderedValueMap* outerLines = nullptr;
  void* reserved = nullptr;
  OrderedValueMap* outerParams = nullptr;
  CExpression* parent = nullptr;
  CString source;
  int position = 0;
  CExprNode* root = nullptr;
  CString name;
  CString fullName;
  CString description;
  CString notes;
  CString text2;
  CString text3;
  short flags = 0;
  short flags2 = 64;
  BYTE type = 0;
  DWORD style = 16;
  CSourceHolder* sourceLink = nullptr;
  // Set while the formula parses: a reference back to it (directly or through other
  // formulas) finds it not compiled instead of compiling it again without end.
  bool compiling = false;

  CExpression() = default;
  ~CExpression() override;

  // ---- object ----
  CString GetName() const { return name; }
  CString GetFullName() const { return fullName; }
  void SetName(const CString& text) { name = text; }
  CString GetKey() const { return GetFormulaTypePrefix(type) + name; }
  OrderedValueMap* GetParamTable() const { return params ? params : outerParams; }
  int GetParamCount() const;
  bool TestStyle(DWORD mask) const { return (style & mask) != 0; }
  void SetStyle(DWORD mask) { style |= mask; }
  void ClearStyle(DWORD mask) { style &= ~mask; }
  DWORD GetStyle() const { return style; }
  CKPDataSource* GetOwner() override;
  void AddParam(const CString& key, CValue* value);
  void AddLine(const CString& key, CValue* value);
  bool IsCompiled() const { return root != nullptr || position == -1; }
  // Frees the tree and the lines with their values; position 0.
  void ClearTree();
  void SetUpSubFormula(CExpression* parentFormula, CExprNode* tree);
  bool SearchText(LPCSTR text, CString& summary, DWORD fields) const;

  // The saved form: version 2, type, name, text2, source (ending in ';'), full name,
  // description, notes, text3, flags, flags2, style, parameter count, then each
  // parameter's key and numbers.
  void Serialize(CArchive& ar) override;
  virtual void CopyFrom(const CExpression* other);
  virtual void ImportForeign(const BYTE* record, int length);
  // Makes this formula a private instance of the holder's formula with the holder's
  // arguments as parameters (each evaluated where it is used).
  virtual void Instantiate(CExpression* caller, CReferenceHolder* holder);

  // ---- compiling (FormulaParser.cpp) ----
  // Empties the error list and parses; answers the number of errors.
  int Compile();
  // 0 for an empty source, -1 after a successful parse, else the position reached.
  int Parse();
  // Name resolution shared by compiling and evaluation: kind 1 catalogue formula, 2
  // global name, 3 function (answered through function), 4 variable or output line, 6
  // parameter; 0 not found.
  CValue* Lookup(const CString& name, int& kind, int type, const struct CFormulaFunction** function = nullptr);
  // Performs a definition node during the compile pass.
  void Define(CExprNode* node);
  // Attaches the items of a `,` chain to the last line as its attributes.
  void AttachAttributes(CExprNode* chain);

  // ---- evaluation (ExpressionEval.cpp) ----
  double EvaluateNode(CExprNode* node, EvalResult* result) override;
  double ResolveName(CExprNode* node, EvalResult* result) override;
  // -1 without a tree; else 0 with the root's scalar in value.
  int EvaluateRoot(double& value, EvalResult* result);
  int CalcLine(FormulaLineData** line, int first, int end, EvalResult* outer, CExpValue::Cache* cache);

  // The parameter values as "%d" joined by ",".
  static CString ParamValuesText(const CExpression* formula);
  // The parameter text of a formula's first line; empty without output lines.
  static CString ParamText(CExpression* formula);

 private:
  void AppendTerminators();
  // Empties the texts, flags, tables and tree.
  void ResetContents();
};

// Appends ';' to a source longer than one character that does not end in ';' or "；".
CString EnsureTrailingSemicolon(const CString& source);

// Counts the output lines of a table into outputs and answers the number of the other
// entries (variables).
int CountOutputLines(const OrderedValueMap* lines, int& outputs);

// Deep copy of a tree: texts are copied; call nodes get a holder of their own over the
// copied arguments; other attached objects are shared and not owned by the copy.
CExprNode* CopyTree(const CExprNode* node);
