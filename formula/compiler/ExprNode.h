// One node of a compiled formula: an operator code, up to two operands, and either a
// number or an owned text. The tree belongs to its formula.
#pragma once

#include "platform/platform.h"

class CString;
class CValue;

// Operator codes of the tree.
enum ExprCode : BYTE {
  OpInvalid = 0,
  OpNot = 33,        // '!' (operand in right)
  OpMul = 42,
  OpAdd = 43,
  OpSub = 45,
  OpDiv = 47,
  OpLess = 60,
  OpEqual = 61,
  OpGreater = 62,
  OpNumber = 64,
  OpPower = 94,
  OpName = 96,
  OpAbs = 124,
  OpSin = 151,
  OpCos = 152,
  OpExp = 153,
  OpSqrt = 154,
  OpLogx = 155,
  OpTg = 156,
  OpCtg = 157,
  OpAsin = 158,
  OpAcos = 159,
  OpAtg = 160,
  OpGreaterEqual = 161,
  OpLessEqual = 162,
  OpNotEqual = 163,
  OpOr = 164,
  OpAnd = 165,
  OpSequence = 166,  // ';'
  OpList = 167,      // ','
  OpDefine = 168,    // ':='
  OpOutput = 169,    // ':'
  OpCall = 170,
  OpReference = 171,
  OpOtherStock = 172,
  OpResolve = 255,   // always resolved by name
};

// Object attached to a call, reference or other-security node; the node owns it when
// its kind bit says so.
class CNodeHolder {
 public:
  virtual ~CNodeHolder() = default;
};

#pragma pack(push, 1)
class CExprNode {
 public:
  enum : BYTE {
    OwnsText = 0x01,
    Evaluating = 0x02,  // on a definition node while the compiler evaluates it
    CallHolder = 0x04,
    ReferenceHolder = 0x08,
    SourceHolder = 0x10,
    QuotedText = 0x20,
  };

  CExprNode* left = nullptr;
  CExprNode* right = nullptr;
  BYTE op = 0;
  BYTE kind = 0;
  CNodeHolder* object = nullptr;
  union {
    double value = 0.0;
    CString* text;
  };
  // What a name node resolved to when `resolvedBy` last evaluated it (the value and the
  // kind its lookup answered), kept while the name tables stay at `resolvedGeneration`
  // (see NameTables.h): a compiled formula evaluated over many securities looks each of
  // its names up once. A copied node starts without it.
  const void* resolvedBy = nullptr;
  CValue* resolvedValue = nullptr;
  unsigned resolvedGeneration = 0;
  int resolvedKind = 0;
  // The height of the tree below and with this node, as the compiler builds it: every walk of
  // a tree recurses, so the compiler refuses a tree too high for the stack.
  int height = 1;

  CExprNode() = default;
  CExprNode(BYTE code, double number) : op(code), value(number) {}
  ~CExprNode();  // releases what the kind bits say it owns (not the operands)
  CExprNode(const CExprNode&) = delete;
  CExprNode& operator=(const CExprNode&) = delete;

  bool HasText() const { return (kind & OwnsText) && text; }
};
#pragma pack(pop)

// Frees the left subtree, the right subtree, then the node.
void FreeTree(CExprNode* node);
