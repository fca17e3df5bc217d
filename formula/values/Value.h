// What a name of a formula stands for: the CValue family. A variable, an output line,
// an attribute or a call argument is a CExpValue wrapping a (sub-)formula; a parameter
// is a CNumericValue holding numbers.
#pragma once

#include "formula/values/EvalResult.h"

class CExpression;
class FormulaLineData;

class CValue : public CObject {
  DECLARE_DYNAMIC(CValue)

 public:
  // Flag bits of the family.
  enum : DWORD {
    OutputLine = 0x200000,
    UnnamedLine = 0x400000,
    FormulaValue = 0x800000,
    NumericValueFlag = 0x1000000,
    CallArgument = 0x4000000,
    SelectResultMode = 0x8000000,
  };

  void* object = nullptr;
  DWORD flags = 0;

  ~CValue() override = default;
  virtual void SetOwner(void* o) { object = o; }
  virtual double GetValue(EvalResult*) { return 0.0; }
  // Calculates an output line into *line over positions first..end (Part of evaluation).
  virtual int Calculate(FormulaLineData**, int, int, EvalResult*) { return 0; }
  virtual void Compile() {}
  virtual CExpression* GetExpression() { return nullptr; }
  virtual CExpression* GetCompiledExpression() { return nullptr; }
  virtual void* GetObject() { return nullptr; }
  virtual void Reset() {}
  virtual void Free() {}
  virtual CString GetName() { return CString(); }
  virtual CString GetDescription() { return CString(); }
  virtual bool SearchText(LPCSTR, CString&, DWORD) { return false; }

  bool TestFlags(DWORD mask) const { return (flags & mask) != 0; }
};
