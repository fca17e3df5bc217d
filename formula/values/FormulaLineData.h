// One computed output line of a formula (indicator line, condition, signal), as charts
// and tables draw and print it. The values are a kind-4 series with spare room, so that
// a line growing by one bar per period seldom reallocates.
#pragma once

#include "formula/values/ColorItem.h"
#include "formula/values/SeriesValue.h"

class CExprNode;

class FormulaLineData {
 public:
  int first = 0;
  CString name;
  SeriesValue* values = nullptr;  // kind 4
  int count = 0;                   // valid elements
  int capacity = 0;                // allocated elements
  WORD lineType = 0;
  DWORD style = 0;
  ColorItem pen;
  SeriesValue low;
  SeriesValue high;
  CExprNode* producer = nullptr;
  void* dataSource = nullptr;      // the calculation jobs' shared data source
  int index = -1;
  CString* note = nullptr;         // kind 5: display format of the values
  // The values hold numbers only, no element has an extension: set when the line takes
  // over a series the engine computed; whoever writes an extension into the values first
  // clears it.
  bool valuesOnly = false;

  FormulaLineData() = default;
  ~FormulaLineData();
  FormulaLineData(const FormulaLineData&) = delete;
  FormulaLineData& operator=(const FormulaLineData&) = delete;

  bool IsEmpty() const { return values == nullptr; }
  void FreeValues();
  void FreeNote();
  void SetNote(const CString* text);

  bool TestStyle(DWORD mask) const { return (style & mask) != 0; }
  void AddStyle(DWORD mask) { style |= mask; }
  void RemoveStyle(DWORD mask) { style &= ~mask; }
  void SetStyle(DWORD word) { style = word; }

  // The value at index, or 0.0 when there are no values or it is missing. index must
  // be below count.
  double GetValue(int index) const;
  // n <= 0 frees; otherwise count = n, reallocating (with 1000 spare) only when the
  // capacity is too small. All allocated elements start missing.
  void Resize(int n, int oldN);
  // Sets the range so that a scan over the values lowers low and raises high.
  void ResetRange();
  CString FormatValue(const SeriesValue& value) const;
};

// Keeps the pointer through which formula nodes find the current main data source, and
// answers the engine's static helper object.
class CFormulaEngineHelper {
 public:
  virtual ~CFormulaEngineHelper() = default;
};
CFormulaEngineHelper* SetEngineDataHook(void* hook);
void* GetEngineDataHook();
