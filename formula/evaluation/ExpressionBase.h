// The dynamic base of formulas: what the operators need of the formula they run in.
#pragma once

#include "formula/values/EvalResult.h"
#include "formula/compiler/ExprNode.h"

class CKPDataSource;

class CExpressionBase : public CObject {
  DECLARE_DYNAMIC(CExpressionBase)

 public:
  ~CExpressionBase() override = default;
  // Answers the node's scalar, or SeriesResultMarker when it wrote a series into result.
  virtual double EvaluateNode(CExprNode*, EvalResult*) { return MissingValue; }
  // Resolves a name node (and every code without a routine) at evaluation time.
  virtual double ResolveName(CExprNode*, EvalResult*) { return MissingValue; }
  // The other security's data source while a call on it runs.
  virtual CKPDataSource* GetOwner() { return nullptr; }
};
