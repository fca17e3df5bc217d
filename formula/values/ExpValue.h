// A formula value: a variable, output line, attribute or call argument wrapping a
// (sub-)formula, with the cache of its last calculated line. In selection-result mode it
// holds a CSelectResult instead.
#pragma once

#include "formula/values/Value.h"

class CSelectResult;
class OrderedValueMap;

class CExpValue : public CValue {
  DECLARE_DYNCREATE(CExpValue)

 public:
  // Where the values of the last calculated line are: they stay valid only while that
  // line lives.
  struct Cache {
    SeriesValue* values = nullptr;
    int start = 0;
    int count = 0;
  };

  CExpValue() { flags = FormulaValue; }
  // A value that wraps formula (and owns it).
  explicit CExpValue(CExpression* formula) : CExpValue() { object = formula; }
  ~CExpValue() override;

  double GetValue(EvalResult* result) override;
  // Storing writes a tag byte (1 formula, 2 selection result, 0 nothing) and the body;
  // loading reads the body only: the owner reads the tag (see LoadTagged).
  void Serialize(CArchive& ar) override;
  // Reads a tag byte and the value it announces; null for tag 0.
  static CExpValue* LoadTagged(CArchive& ar);
  int Calculate(FormulaLineData** line, int first, int end, EvalResult* outer) override;
  void Compile() override;
  CExpression* GetExpression() override;
  CExpression* GetCompiledExpression() override;
  void* GetObject() override { return object; }
  void Reset() override;
  void Free() override;
  CString GetName() override;
  bool SearchText(LPCSTR text, CString& summary, DWORD flags) override;

  void CopyFrom(const CExpression* formula);
  void ImportForeign(const BYTE* record, int length);
  void AddAttribute(CValue* value);
  Cache& GetCache() { return m_cache; }
  OrderedValueMap* GetAttributes() { return m_attributes; }

  bool IsSelectResult() const { return (flags & SelectResultMode) != 0; }
  CSelectResult* GetSelectResult() const { return IsSelectResult() ? static_cast<CSelectResult*>(object) : nullptr; }
  // Switches to selection-result mode holding result (owned).
  void SetSelectResult(CSelectResult* result);

 private:
  CExpression* Formula() const { return IsSelectResult() ? nullptr : static_cast<CExpression*>(object); }
  void DeleteHeld();
  Cache m_cache;
  OrderedValueMap* m_attributes = nullptr;
};
