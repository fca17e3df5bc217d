// The objects attached to call, reference and other-security nodes.
#pragma once

#include "formula/compiler/ExprNode.h"
#include "formula/values/LazyPtrList.h"

struct CFormulaFunction;
class CExpValue;
class CKPDataSource;

// Code 170: the function and its argument trees (which belong to the tree).
class CCallHolder : public CNodeHolder {
 public:
  const CFormulaFunction* function = nullptr;
  LazyPtrList args;
  // The library's own index of `function` when the engine last asked (see
  // FunctionLibrary.cpp), kept while the function and the name tables stay the same, so
  // that the loops that recognise calls need no search for every security.
  mutable const CFormulaFunction* indexedFunction = nullptr;
  mutable unsigned indexedGeneration = 0;
  mutable int libraryIndex = -1;
};

// Code 171: the private instance of the referenced formula, the line name and the
// argument trees.
class CReferenceHolder : public CNodeHolder {
 public:
  ~CReferenceHolder() override;
  CExpValue* instance = nullptr;  // owned
  CString lineName;
  LazyPtrList args;
};

// Code 172: the data source of another security or period.
class CSourceHolder : public CNodeHolder {
 public:
  ~CSourceHolder() override;
  CKPDataSource* source = nullptr;  // owned
};

// The items of a `,` chain in written order (a lone tree is one item).
void CollectListItems(CExprNode* tree, LazyPtrList& items);
