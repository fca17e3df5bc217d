// The values a job computed for its output columns: the (id, name) list of the columns
// and, per id, a number or a text.
#pragma once

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "formula/values/LazyPtrList.h"
#include "formula/values/SeriesValue.h"

class FormulaResultSet {
 public:
  int tag = 0;
  std::vector<std::pair<int, CString>> names;

  int AddName(int id, const CString& name) {
    names.emplace_back(id, name);
    return id;
  }
  void SetNumber(int id, double value);
  void SetText(int id, const CString& text);
  // Null when the id has no number (or no text).
  const SeriesValue* GetNumber(int id) const;
  const CString* GetText(int id) const;
  // Numbers back to missing, texts emptied; the ids stay.
  void ResetValues();
  void Clear();

 private:
  std::map<int, std::unique_ptr<SeriesValue>> m_numbers;
  std::map<int, std::unique_ptr<CString>> m_texts;
};

// An output formula a job is asked to compute: the column id, the formula's name, its
// compiled parts and the entry through which one bar is evaluated.
class FormulaResultSet;
class FormulaRef;
class StockRecord;
// Evaluates the referenced formula at one bar of the job data source; `securities` is
// the collection of a block report (null otherwise). The engine's result code goes to code.
typedef double (*FormulaEvalEntry)(FormulaRef* ref, int bar, const std::vector<StockRecord*>* securities, int* code);

class FormulaRef {
 public:
  int id = -1;
  CString name;
  LazyPtrList parts;
  FormulaEvalEntry entry = nullptr;

  void CopyFrom(const FormulaRef& other) {
    id = other.id;
    name = other.name;
    parts = LazyPtrList();
    for (int i = 0; i < other.parts.GetCount(); ++i) parts.Add(other.parts.GetAt(i));
    entry = other.entry;
  }
};

// Evaluates the reference at one bar into the set: the engine's code -30000 stores the
// value as text ("%.0f"), otherwise a value that is not missing is stored as a number.
// -1 without a reference or entry, else the engine's code.
int EvaluateFormulaValue(FormulaRef* ref, FormulaResultSet* set, int bar);
// The same over a block's securities: codes -10000 and -20000 store a number, any other
// code makes the value an index into the securities whose name (else code) is stored.
int EvaluateForBlock(FormulaRef* ref, FormulaResultSet* set, const std::vector<StockRecord*>& securities);
