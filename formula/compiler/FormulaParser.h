// The compiler of the formula language: recursive descent, one routine per level of
// the grammar, from the loosest binding to the tightest:
//
//   Program    := Line { ';' Line }                                  166
//   Line       := Statement { ',' Statement }                        167
//   Statement  := Or | Head Or           (Head = name ':=' | name ':')  168 / 169
//   Or         := And { or And }                                     164
//   And        := Comparison { and Comparison }                      165
//   Comparison := Additive { relop Additive }        60-62, 161-163 (255 for a lone '!')
//   Additive   := Term { '+'|'-' Term }                              43 / 45
//   Term       := Power { '*'|'/' Power }                            42 / 47
//   Power      := Not { '^' Not }                                    94
//   Not        := '!' Not | Primary                                  33
//   Primary    := '-' Power | '(' Line ')' | '|' Line '|' | Factor   (sign: -1 * operand)
//   Factor     := number | name | math-function Primary | function Primary
//               | "reference" [Primary] | 'text'
//
// A minus is a sign wherever an operand is expected, and the sign applies to the power
// that follows (-1+2 is 1, 2*-3 is -6). Errors are appended to the compile-error list;
// every level stops as soon as the list is not empty.
#pragma once

#include <initializer_list>

#include "formula/compiler/FormulaLexer.h"

class CExpression;
class CExprNode;

class CFormulaParser {
 public:
  explicit CFormulaParser(CExpression* formula);
  // Parses the whole source; answers the tree (null on error or for an empty text).
  CExprNode* Program();
  int Position() { return m_lex.SkipBlanks(); }

 private:
  CExprNode* Line();
  CExprNode* Statement();
  CExprNode* Or();
  CExprNode* And();
  CExprNode* Comparison();
  CExprNode* Additive();
  CExprNode* Term();
  CExprNode* Power();
  CExprNode* Not();
  CExprNode* Primary();
  CExprNode* Factor();
  CExprNode* NameFactor(const FormulaTokenInfo& name);
  CExprNode* Reference(const FormulaTokenInfo& quoted);
  CExprNode* Call(const FormulaTokenInfo& name, const struct CFormulaFunction* function, const CString& code);

  bool Failed() const;
  // Records an error at the current position up to the end of the source.
  void Error(int code, LPCSTR text);
  // Refuses a tree higher than the walks of a finished tree can follow: records the error,
  // frees the tree and answers true.
  bool TooHigh(CExprNode*& tree);
  // One level of left-associative binary operators: reads operands with `next` while
  // `match` answers an operator code for the current token.
  template <class Next, class Match>
  CExprNode* Binary(Next next, Match match);
  // A level whose operators are single tokens.
  struct OperatorSpec {
    FormulaToken token;
    BYTE op;
    int error;  // recorded when the right operand is missing
    const char* text;
  };
  template <class Next>
  CExprNode* Operators(Next next, std::initializer_list<OperatorSpec> specs);
  // Registers a line as an unnamed output line when it defines nothing, then evaluates
  // it once at compile time (definitions' attributes are attached there).
  void RegisterAndEvaluate(CExprNode* line);

  CExpression* m_formula;
  CFormulaLexer m_lex;
  // Levels of brackets, signs, negations and calls being read, those of the parses that a
  // reference of theirs started this one from included.
  int m_nesting = 0;
};

// Makes a node with a code and operands.
CExprNode* MakeNode(BYTE op, CExprNode* left = nullptr, CExprNode* right = nullptr);
// Makes a name node owning a text.
CExprNode* MakeTextNode(BYTE op, const CString& text, BYTE extraKind = 0);
// True when the tree holds a definition (168 or 169) anywhere.
bool ContainsDefinition(const CExprNode* tree);
