// The process-wide operator table: one routine per operator code of the tree.
#pragma once

#include "formula/values/EvalResult.h"
#include "formula/compiler/ExprNode.h"

class CExpressionBase;

// Arguments: the node, its result record, the formula that evaluates operands, the
// left and right scalars, and one scratch result per operand. Answers the scalar, or
// SeriesResultMarker when the series was written into the result record.
typedef double (*OperatorRoutine)(CExprNode* node, EvalResult* result, CExpressionBase* expr, double* left,
                                  double* right, EvalResult* leftScratch, EvalResult* rightScratch);

extern OperatorRoutine OperatorTable[256];

// Fills the table once (safe from any thread); later calls do nothing.
void FillOperatorTable();

// The structural routines (list, definitions, calls, references, other-security data)
// that the evaluation stage puts into the table.
void AddStructuralOperators(OperatorRoutine table[256]);

// Records a run-time error when the result asks for it (or there is no result record).
void RecordRuntimeError(const EvalResult* result, int code);

// Evaluates one node through the table: the common part of every formula's
// EvaluateNode. Codes without a routine (and 255) go to the formula's ResolveName.
double DispatchNode(CExpressionBase* expr, CExprNode* node, EvalResult* result);
