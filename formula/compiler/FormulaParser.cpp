/*
 * Turns formula text into a CExprNode tree by recursive descent and registers the lines the text
 * defines. Compile takes the lock and clears the error list, Parse runs a CFormulaParser over the
 * source, and Program descends through the operator levels to Factor. The shared compile-error
 * list is the failure signal: after reading an operand a level asks Failed, frees what it holds
 * and returns null. A null without an error means that no operand stood there. Definitions are
 * evaluated during the parse, so later statements find earlier names through CExpression::Lookup.
 */
#include "formula/compiler/FormulaParser.h"

#include <algorithm>
#include <cstring>

#include "formula/compiler/CompileErrors.h"
#include "formula/evaluation/ExpressionMap.h"
#include "formula/evaluation/Expression.h"
#include "formula/evaluation/FormulaRegistry.h"
#include "formula/compiler/FormulaTexts.h"
#include "formula/values/KPDataSource.h"
#include "formula/compiler/NodeHolders.h"
#include "formula/values/NumericValue.h"
#include "formula/batch/ValueTexts.h"

namespace {

// The empty operands matter: once Statement has hung the name and value on the head, this answers
// false, and Binary may join the finished definition to what follows a comma.
bool IsHead(const CExprNode* n) { return n && (n->op == OpDefine || n->op == OpOutput) && !n->left && !n->right; }

struct MathFunction {
  const char* name;
  BYTE op;
};
// NameFactor tries these names before the general lookup. Each takes one Primary as its operand,
// so brackets are optional and SIN 2^3 reads as (SIN 2)^3.
constexpr MathFunction kMathFunctions[] = {
    {"SIN", OpSin},   {"COS", OpCos}, {"EXP", OpExp},   {"SQRT", OpSqrt}, {"LOGX", OpLogx}, {"TG", OpTg},
    {"CTG", OpCtg},   {"ASIN", OpAsin}, {"ACOS", OpAcos}, {"ATG", OpAtg}, {"ATAN", OpAtg},
};

// How deep brackets, signs, negations and calls may nest, and how high a tree may grow (a
// long chain like C+C+...+C is as high as it has terms): far above any real formula, and
// low enough that neither the compiler's descent nor the walks of the finished tree (which
// recurse) run out of stack, also under the sanitizers.
constexpr int kMaxNesting = 200;
constexpr int kMaxTreeHeight = 2000;

// A missing operand counts as 0, so a node with no operands gets height 1 from UpdateHeight.
int HeightOf(const CExprNode* n) { return n ? n->height : 0; }

// The height of a node whose operands were hung on it.
void UpdateHeight(CExprNode* n) { n->height = 1 + std::max(HeightOf(n->left), HeightOf(n->right)); }

// The nesting of the parses under way on this thread when a reference starts the compile of
// the formula it names: that compile recurses on top of them, so it goes on counting from
// there instead of from zero (a chain of formulas, each referring to the next from deep
// inside brackets, would otherwise run out of stack though every text is within the bound).
thread_local int t_enclosingNesting = 0;

// Counts one level of the descent while it is in scope.
class NestingLevel {
 public:
  // Holds a reference to the parser's counter, so the level is given back on every way out of the
  // scope, early error returns included.
  explicit NestingLevel(int& depth) : m_depth(depth) { ++m_depth; }
  ~NestingLevel() { --m_depth; }
  // A copy would count down a second time for a single count up.
  NestingLevel(const NestingLevel&) = delete;
  NestingLevel& operator=(const NestingLevel&) = delete;

 private:
  int& m_depth;
};

CString Formatted(LPCSTR format, const CString& a, const CString& b, const CString& c = CString()) {
  CString text;
  text.Format(format, a, b, c);
  return text;
}

}  // namespace

// The operands belong to the new node from here on and go with it in FreeTree. The height is taken
// from the operands passed in; code that hangs one on later must call UpdateHeight again.
CExprNode* MakeNode(BYTE op, CExprNode* left, CExprNode* right) {
  auto* n = new CExprNode(op, 0.0);
  n->left = left;
  n->right = right;
  UpdateHeight(n);
  return n;
}

// The node gets its own heap copy of the text, so the caller's string may go away. The extra kind
// bits tell what else the node carries, such as a holder in its object field.
CExprNode* MakeTextNode(BYTE op, const CString& text, BYTE extraKind) {
  auto* n = new CExprNode(op, 0.0);
  n->kind = CExprNode::OwnsText | extraKind;
  n->text = new CString(text);
  return n;
}

bool ContainsDefinition(const CExprNode* tree) {
  if (!tree) return false;
  if (tree->op == OpDefine || tree->op == OpOutput) return true;
  return ContainsDefinition(tree->left) || ContainsDefinition(tree->right);
}

// An outermost parse starts at nesting 0. One started by a reference that sits 150 levels deep
// starts at 150 and has 50 levels left.
CFormulaParser::CFormulaParser(CExpression* formula)
    : m_formula(formula), m_lex(formula->source, formula->source.GetLength()), m_nesting(t_enclosingNesting) {}

// Looks at the shared list rather than at a flag of this parser, so errors recorded by the lexer
// or by a compile-time evaluation stop the descent too. Entries left from an earlier compile would
// do the same, which is why Compile clears the list first.
bool CFormulaParser::Failed() const { return GetCompileErrorCount() > 0; }

void CFormulaParser::Error(int code, LPCSTR text) {
  AddCompileError(code, m_lex.SkipBlanks(), m_lex.Length(), text, nullptr);
}

// A height of exactly kMaxTreeHeight still passes. The caller's pointer is set to null because
// Program calls FreeTree on it once more after a refusal.
bool CFormulaParser::TooHigh(CExprNode*& tree) {
  if (HeightOf(tree) <= kMaxTreeHeight) return false;
  Error(-1039, FormulaTexts::NestedTooDeep);
  FreeTree(tree);
  tree = nullptr;
  return true;
}

// Builds to the left: 8-3-2 becomes (8-3)-2, each finished node serving as the left operand of the
// next. A null first operand is handed up without an error, since the caller knows whether one was
// required.
template <class Next, class Match>
CExprNode* CFormulaParser::Binary(Next next, Match match) {
  CExprNode* left = next();
  if (Failed()) {
    FreeTree(left);
    return nullptr;
  }
  // A definition head ends its level: the value after it is read by Statement.
  while (left && !IsHead(left)) {
    BYTE op = 0;
    int error = 0;
    CString text;
    // A match has already consumed its operator, so an operand must follow; without a match the
    // token stays for a looser level.
    if (!match(op, error, text)) break;
    CExprNode* right = next();
    if (Failed()) {
      FreeTree(left);
      FreeTree(right);
      return nullptr;
    }
    // No error was recorded, yet nothing that could start an operand followed the operator, as in
    // "1+". The error code of that operator is used.
    if (!right) {
      Error(error, text);
      FreeTree(left);
      return nullptr;
    }
    left = MakeNode(op, left, right);
    if (TooHigh(left)) return nullptr;
  }
  return left;
}

template <class Next>
CExprNode* CFormulaParser::Operators(Next next, std::initializer_list<OperatorSpec> specs) {
  return Binary(next, [this, specs](BYTE& op, int& error, CString& text) {
    const FormulaToken k = m_lex.Peek().kind;
    for (const OperatorSpec& spec : specs) {
      // The token is only peeked at until a spec fits. Taking it earlier would lose an operator
      // that belongs to another level.
      if (spec.token != k) continue;
      m_lex.Next();
      op = spec.op;
      error = spec.error;
      text = spec.text;
      return true;
    }
    return false;
  });
}

// ---- Program, Line, Statement ----

CExprNode* CFormulaParser::Program() {
  // Lines are joined to the left under OpSequence nodes, so A;B;C is ((A;B);C). An empty line, as
  // after a trailing ';', is allowed and leaves a null operand.
  CExprNode* left = Line();
  if (Failed()) {
    FreeTree(left);
    return nullptr;
  }
  while (m_lex.Peek().kind == FormulaToken::Semicolon) {
    m_lex.Next();
    // The first line is handled when its ';' is met. On later rounds left is already a sequence
    // whose lines have been registered, and doing it again would add them twice. A text without
    // any ';' does not get here; Parse registers its line.
    if (left && left->op != OpSequence) RegisterAndEvaluate(left);
    CExprNode* right = Failed() ? nullptr : Line();
    if (right && !Failed()) RegisterAndEvaluate(right);
    // The node is made even after a failure, so that one FreeTree releases both sides.
    left = MakeNode(OpSequence, left, right);
    if (TooHigh(left) || Failed()) {
      FreeTree(left);
      return nullptr;
    }
  }
  return left;
}

// Attributes stay on the left spine: A:C,X,Y becomes OpList(OpList(A:C, X), Y), the shape
// AttachAttributes walks.
CExprNode* CFormulaParser::Line() {
  return Operators([this] { return Statement(); }, {{FormulaToken::Comma, OpList, -1025, ","}});
}

// Reads either a plain expression or a definition. NameFactor returns a bare head, which passes up
// through the operator levels untouched because Binary does not loop on one; the second Or then
// reads the value.
CExprNode* CFormulaParser::Statement() {
  CExprNode* head = Or();
  if (Failed()) {
    FreeTree(head);
    return nullptr;
  }
  if (!IsHead(head)) return head;
  CExprNode* value = Or();
  if (Failed()) {
    FreeTree(head);
    FreeTree(value);
    return nullptr;
  }
  if (!value) {
    Error(head->op == OpDefine ? -1028 : -1029, head->op == OpDefine ? ":=" : ":");
    FreeTree(head);
    return nullptr;
  }
  // The left operand gets its own copy of the name, while the head keeps its text, which Define
  // and AttachAttributes read.
  head->left = MakeTextNode(OpName, *head->text);
  head->right = value;
  UpdateHeight(head);
  // The definition is made now, so that later statements find the name.
  m_formula->position = m_lex.SkipBlanks();
  // The mark is set for this evaluation alone. The same head is evaluated again without it when
  // RegisterAndEvaluate handles the whole line.
  head->kind |= CExprNode::Evaluating;
  EvalResult r(EvalResult::ReportErrors | EvalResult::CompilePass);
  m_formula->EvaluateNode(head, &r);
  head->kind &= BYTE(~CExprNode::Evaluating);
  return head;
}

// The unnamed line is added before the evaluation because AttachAttributes works on the last line
// in the table.
void CFormulaParser::RegisterAndEvaluate(CExprNode* line) {
  if (!ContainsDefinition(line)) {
    // An unnamed output line: NONE, NONE(1), NONE(2), ...
    CString name("NONE");
    // The first free name is taken: with NONE and NONE(1) present, the third unnamed line becomes
    // NONE(2).
    for (int i = 1; m_formula->lines && m_formula->lines->Lookup(name); ++i) name.Format("%s(%i)", "NONE", i);
    auto* sub = new CExpression();
    if (!m_formula->lines) m_formula->lines = new OrderedValueMap();
    // The sub-formula gets a copy because the line itself stays in the program tree, and each tree
    // frees its own nodes.
    sub->SetUpSubFormula(m_formula, CopyTree(line));
    auto* value = new CExpValue(sub);
    value->flags |= CValue::OutputLine | CValue::UnnamedLine;
    m_formula->AddLine(name, value);
  }
  m_formula->position = m_lex.SkipBlanks();
  EvalResult r(EvalResult::ReportErrors | EvalResult::CompilePass);
  m_formula->EvaluateNode(line, &r);
}

// ---- operators ----

CExprNode* CFormulaParser::Or() {
  // And reads its whole chain first, so A || B && C is A || (B && C).
  return Operators([this] { return And(); }, {{FormulaToken::Or, OpOr, -1026, "||"}});
}

CExprNode* CFormulaParser::And() {
  return Operators([this] { return Comparison(); }, {{FormulaToken::And, OpAnd, -1027, "&&"}});
}

// Needs its own matcher because an operator may span two tokens. Chains build to the left, so
// 1<2<3 compares the result of 1<2 with 3.
CExprNode* CFormulaParser::Comparison() {
  return Binary([this] { return Additive(); },
                [this](BYTE& op, int& error, CString& text) {
                  // A copy, not a reference: the lexer's peeked token is replaced when the next
                  // one is peeked below, but position and length of the first are still needed.
                  const FormulaTokenInfo first = m_lex.Peek();
                  char c;
                  switch (first.kind) {
                    case FormulaToken::Less: c = '<'; break;
                    case FormulaToken::Greater: c = '>'; break;
                    case FormulaToken::Equals: c = '='; break;
                    case FormulaToken::Not: c = '!'; break;
                    default: return false;
                  }
                  m_lex.Next();
                  // A second character right after the first: '=' or '>'.
                  char second = 0;
                  const FormulaTokenInfo& next = m_lex.Peek();
                  // The two characters must touch. In "< =" the '<' stands alone, and the '=' then
                  // fails as a missing right operand. Using the token's length lets two-byte
                  // full-width operators join in the same way.
                  if (next.pos == first.pos + first.length &&
                      (next.kind == FormulaToken::Equals || next.kind == FormulaToken::Greater)) {
                    second = next.kind == FormulaToken::Equals ? '=' : '>';
                    // "!>" is no operator, so the '>' is left in the lexer.
                    if (c == '!' && second == '>') second = 0;
                    if (second) m_lex.Next();
                  }
                  switch (c) {
                    case '<': op = second == '=' ? OpLessEqual : second == '>' ? OpNotEqual : OpLess; break;
                    case '>': op = second == '=' ? OpGreaterEqual : OpGreater; break;
                    // "=" and "==" give the same node.
                    case '=': op = OpEqual; break;
                    default: op = second == '=' ? OpNotEqual : OpResolve; break;
                  }
                  error = -1024;
                  text = CString(c);
                  if (second) text += second;
                  return true;
                });
}

CExprNode* CFormulaParser::Additive() {
  return Operators([this] { return Term(); }, {{FormulaToken::Plus, OpAdd, -1014, "+"},
                   {FormulaToken::Minus, OpSub, -1015, "-"}});
}

CExprNode* CFormulaParser::Term() {
  return Operators([this] { return Power(); }, {{FormulaToken::Times, OpMul, -1016, "*"},
                   {FormulaToken::Divide, OpDiv, -1017, "/"}});
}

// Also builds to the left: 2^3^2 is (2^3)^2 = 64, not 2^9 = 512.
CExprNode* CFormulaParser::Power() {
  return Operators([this] { return Not(); }, {{FormulaToken::Power, OpPower, -1018, "^"}});
}

// Binds tighter than '^' and the comparisons, so !A>B is (!A)>B. Each '!' counts as one level,
// since a run of them recurses here; without a '!' nothing is counted.
CExprNode* CFormulaParser::Not() {
  if (m_lex.Peek().kind != FormulaToken::Not) return Primary();
  NestingLevel level(m_nesting);
  if (m_nesting > kMaxNesting) {
    Error(-1039, FormulaTexts::NestedTooDeep);
    return nullptr;
  }
  m_lex.Next();
  CExprNode* operand = Not();
  if (Failed()) {
    FreeTree(operand);
    return nullptr;
  }
  if (!operand) {
    Error(-1030, "!");
    return nullptr;
  }
  // The operand hangs on the right and the left stays null, unlike OpAbs and the math functions,
  // which use the left.
  return MakeNode(OpNot, nullptr, operand);
}

// Brackets, bars, signs, math functions and argument lists all come back through here, so this one
// count bounds their nesting: level 200 is read, level 201 is refused. The level is counted before
// any token is taken.
CExprNode* CFormulaParser::Primary() {
  NestingLevel level(m_nesting);
  if (m_nesting > kMaxNesting) {
    Error(-1039, FormulaTexts::NestedTooDeep);
    return nullptr;
  }
  const FormulaToken k = m_lex.Peek().kind;
  if (k == FormulaToken::Minus) {
    // A sign: -1 times the power that follows.
    m_lex.Next();
    // Reading a Power rather than a Primary puts the sign outside the exponent: -2^2 is -1*(2^2) =
    // -4.
    CExprNode* operand = Power();
    if (Failed()) {
      FreeTree(operand);
      return nullptr;
    }
    if (!operand) {
      Error(-1015, "-");
      return nullptr;
    }
    return MakeNode(OpMul, new CExprNode(OpNumber, -1.0), operand);
  }
  if (k == FormulaToken::LParen || k == FormulaToken::Bar) {
    m_lex.Next();
    // A full Line is read, so commas are allowed inside; this is how an argument list arrives. No
    // operator level takes ')' or '|', so the Line stops at the closing token.
    CExprNode* inner = Line();
    if (Failed()) {
      FreeTree(inner);
      return nullptr;
    }
    const FormulaToken close = k == FormulaToken::LParen ? FormulaToken::RParen : FormulaToken::Bar;
    if (m_lex.Peek().kind != close) {
      Error(k == FormulaToken::LParen ? -1021 : -1023, k == FormulaToken::LParen ? "(" : "|");
      FreeTree(inner);
      return nullptr;
    }
    m_lex.Next();
    // Empty brackets give null without an error. For a call that means no arguments; for a math
    // function or an operator it is reported as a missing operand.
    return k == FormulaToken::LParen ? inner : (inner ? MakeNode(OpAbs, inner) : nullptr);
  }
  return Factor();
}

// ---- Factor ----

CExprNode* CFormulaParser::Factor() {
  const FormulaTokenInfo& t = m_lex.Peek();
  switch (t.kind) {
    case FormulaToken::Number: {
      const FormulaTokenInfo number = m_lex.Next();
      // A number cannot be the name of a definition, so "5:C" is refused here, with the error
      // placed on the number.
      if (m_lex.Peek().kind == FormulaToken::Colon) {
        AddCompileError(-1012, number.pos, number.pos + number.length,
                        Formatted(FormulaTexts::IllegalCharacter, number.written, number.written), nullptr);
        return nullptr;
      }
      return new CExprNode(OpNumber, number.number);
    }
    case FormulaToken::Name: return NameFactor(m_lex.Next());
    case FormulaToken::DoubleQuoted: return Reference(m_lex.Next());
    case FormulaToken::SingleQuoted: return MakeTextNode(OpName, m_lex.Next().text, CExprNode::QuotedText);
    // The token is left in place and no error is recorded: it may be a closing bracket or the end
    // of an empty line, which the levels above judge.
    default: return nullptr;
  }
}

CExprNode* CFormulaParser::NameFactor(const FormulaTokenInfo& name) {
  // The colon is tested before any lookup because a name being defined is not known yet. Colon and
  // equals are separate tokens and need not touch, so "A : = 1" is also a ":=" definition.
  if (m_lex.Peek().kind == FormulaToken::Colon) {
    m_lex.Next();
    BYTE op = OpOutput;
    if (m_lex.Peek().kind == FormulaToken::Equals) {
      m_lex.Next();
      op = OpDefine;
    }
    return MakeTextNode(op, name.written);
  }
  for (const auto& math : kMathFunctions) {
    if (name.text != math.name) continue;
    CExprNode* operand = Primary();
    if (Failed()) {
      FreeTree(operand);
      return nullptr;
    }
    if (!operand) {
      Error(-1021, "(");
      return nullptr;
    }
    return MakeNode(math.op, operand);
  }
  int kind = 0;
  const CFormulaFunction* function = nullptr;
  // Type -1 searches names and functions, not the catalogue. For a known name only its text goes
  // into the tree, not the value found; kind 0 ends as an unknown-name error.
  m_formula->Lookup(name.text, kind, -1, &function);
  switch (kind) {
    case 3: return Call(name, function, CString());
    case 2: case 4: case 6: return MakeTextNode(OpName, name.text);
    default:
      AddCompileError(-1010, name.pos, name.pos + name.length, name.written, nullptr);
      return nullptr;
  }
}

CExprNode* CFormulaParser::Call(const FormulaTokenInfo& name, const CFormulaFunction* function, const CString& code) {
  // Arguments are a bracketed list right after the name.
  CExprNode* args = m_lex.Peek().kind == FormulaToken::LParen ? Primary() : nullptr;
  if (Failed()) {
    FreeTree(args);
    return nullptr;
  }
  auto* holder = new CCallHolder();
  holder->function = function;
  // A function with one fixed argument takes the whole bracket unsplit, so a comma list inside it
  // counts as a single argument.
  if (function->argCount == 1 && !(function->flags & CFormulaFunction::VariableCount))
    holder->args.Add(args);
  else
    CollectListItems(args, holder->args);
  const int count = holder->args.GetCount();
  // With VariableCount, argCount is a minimum: for 2, three arguments pass. Without it the count
  // must be exactly 2.
  const bool fits = (function->flags & CFormulaFunction::VariableCount) ? count >= function->argCount
                                                                         : count == function->argCount;
  if (!fits) {
    Error(-1012, Formatted(FormulaTexts::WrongArguments, function->name, name.written));
    // Both are released because the holder does not own the argument nodes; on success they belong
    // to the tree through a left operand.
    delete holder;
    FreeTree(args);
    return nullptr;
  }
  CExprNode* call = MakeTextNode(OpCall, name.text, CExprNode::CallHolder);
  call->object = holder;
  if (code.IsEmpty()) {
    call->left = args;
    UpdateHeight(call);
    return call;
  }
  // Another security's data around the call: the arguments hang on the outer node.
  DataSourceRequest request{};
  request.header.m_wType = 0x0412;
  // At most six bytes are copied; the request was zeroed, so a shorter code is followed by zeros.
  std::memcpy(request.key.m_szCode, code.GetString(), std::min(6, code.GetLength()));
  auto* source = new CSourceHolder();
  source->source = new CKPDataSource(&request, CKPDataSource::DefaultOptions);
  CExprNode* outer = MakeTextNode(OpOtherStock, code, CExprNode::SourceHolder);
  outer->object = source;
  // The arguments hang here and not on the call as well, or two nodes would own them. The call
  // still reaches them through its holder.
  outer->left = args;
  outer->right = call;
  UpdateHeight(outer);
  return outer;
}

// Sorts the segments into prefix, formula, line, code and period, then looks the formula up. For
// "X$MACD.DIF#WEEK", X before '$' is the code, MACD the formula, DIF before '#' the line, and WEEK
// after it the period.
CExprNode* CFormulaParser::Reference(const FormulaTokenInfo& quoted) {
  static const struct {
    const char* word;
    int type;
  } kPrefixes[] = {{"TECH", 1}, {"SYSTEM", 4}, {"EXPLORER", 2}, {"KCOLOR", 8}, {"FUN", -1}};
  int writtenType = 0;  // 0: none written
  bool funPrefix = false;
  bool periodNext = false;
  CString formulaName, lineName, code, period;
  for (const auto& segment : quoted.segments) {
    if (periodNext) {
      period = segment.text;
      periodNext = false;
      continue;
    }
    // A prefix counts only before a '.', while no prefix or formula name has been read. In
    // "TECH.TECH.A" the second TECH is therefore the formula and A its line.
    if (segment.separator == '.' && formulaName.IsEmpty() && writtenType == 0 && !funPrefix) {
      bool isPrefix = false;
      for (const auto& p : kPrefixes) {
        if (segment.text != p.word) continue;
        isPrefix = true;
        if (p.type == -1)
          funPrefix = true;
        else
          writtenType = p.type;
      }
      if (isPrefix) continue;
    }
    if (segment.separator == '$') {
      code = segment.text;
    } else if (segment.separator == '#') {
      (formulaName.IsEmpty() ? formulaName : lineName) = segment.text;
      periodNext = true;
    } else if (formulaName.IsEmpty()) {
      formulaName = segment.text;
    } else if (lineName.IsEmpty()) {
      lineName = segment.text;
    } else {
      code = segment.text;
    }
  }
  int periodNumber = 0;
  // periodNext is still set when the text ends in '#', so an empty period is checked as well.
  if (!period.IsEmpty() || periodNext) {
    periodNumber = PeriodNumber(period);
    if (periodNumber > 8) {
      AddCompileError(-1038, quoted.pos, quoted.pos + quoted.length, period, nullptr);
      return nullptr;
    }
  }
  // The lookup type: functions for FUN, else the catalogue of the written type, or of
  // indicators.
  const int type = funPrefix ? -1 : (writtenType ? writtenType : 1);
  int kind = 0;
  const CFormulaFunction* function = nullptr;
  // A type other than -1 yields kind 1 or 0. The kinds for functions and names can therefore arise
  // here only after the FUN prefix.
  CValue* found = m_formula->Lookup(formulaName, kind, type, &function);
  const CString sourceText = periodNumber ? period : code;

  if (kind == 3) {
    // Keeps the position and length of the quoted text and replaces just the name fields that Call
    // reads.
    FormulaTokenInfo name = quoted;
    name.text = formulaName;
    name.written = formulaName;
    return Call(name, function, sourceText);
  }
  if (kind == 2 || kind == 4 || kind == 6) return MakeTextNode(OpName, formulaName);
  // A reference that finds nothing is not an error; it becomes a quoted text node.
  if (kind != 1) return MakeTextNode(OpName, quoted.text, CExprNode::QuotedText);

  auto* catalogueValue = static_cast<CExpValue*>(found);
  // The referenced formula and its instance are compiled on top of this parse's descent.
  struct EnclosingNesting {
    // Saved by the member initialiser before the constructor body overwrites it, and restored on
    // every return of Reference.
    int saved = t_enclosingNesting;
    explicit EnclosingNesting(int nesting) { t_enclosingNesting = nesting; }
    ~EnclosingNesting() { t_enclosingNesting = saved; }
  } enclosing(m_nesting);
  CExpression* referenced = catalogueValue->GetCompiledExpression();
  // Leftover entries would make Failed true for this parse, and their positions count bytes of
  // another source.
  ClearCompileErrors();  // a failed compile of the referenced formula is reported below
  if (!referenced) {
    AddCompileError(-1037, quoted.pos, quoted.pos + quoted.length,
                    Formatted(FormulaTexts::FormulaHasErrors, formulaName, formulaName), nullptr);
    return nullptr;
  }
  // Can be tested only now, since the line table of the referenced formula is filled by its
  // compile.
  if (!lineName.IsEmpty() && !(referenced->lines && referenced->lines->Lookup(lineName))) {
    AddCompileError(-1037, quoted.pos, quoted.pos + quoted.length,
                    Formatted(FormulaTexts::NoSuchLine, formulaName, lineName, referenced->description), nullptr);
    return nullptr;
  }
  CExprNode* args = m_lex.Peek().kind == FormulaToken::LParen ? Primary() : nullptr;
  if (Failed()) {
    FreeTree(args);
    return nullptr;
  }
  auto* holder = new CReferenceHolder();
  holder->lineName = lineName;
  CollectListItems(args, holder->args);
  // Each reference builds an instance of its own, so two references to one formula can carry
  // different arguments.
  auto* instance = new CExpression();
  instance->name = formulaName;
  holder->instance = catalogueValue;  // the referenced formula, while instantiating
  instance->Instantiate(m_formula, holder);
  holder->instance = new CExpValue(instance);
  // Compiling at once brings a failure to light at this reference and makes the root available for
  // the height below.
  const CExpression* compiled = holder->instance->GetCompiledExpression();
  if (!compiled) {
    ClearCompileErrors();
    AddCompileError(-1037, quoted.pos, quoted.pos + quoted.length, FormulaTexts::ReferenceFailed, nullptr);
    delete holder;
    FreeTree(args);
    return nullptr;
  }
  CExprNode* node = MakeTextNode(OpReference, formulaName, CExprNode::ReferenceHolder);
  node->object = holder;
  node->left = args;
  if (!sourceText.IsEmpty()) {
    DataSourceRequest request{};
    request.header.m_lRequester = periodNumber;
    std::memcpy(request.key.m_szCode, sourceText.GetString(), std::min(6, sourceText.GetLength()));
    auto* source = new CSourceHolder();
    source->source = new CKPDataSource(&request, CKPDataSource::DefaultOptions);
    // Hangs to the right of the reference, with the arguments on the left. In Call the
    // OpOtherStock node is the outer one instead.
    CExprNode* other = MakeTextNode(OpOtherStock, sourceText, CExprNode::SourceHolder);
    other->object = source;
    node->right = other;
  }
  // Must come before the instance's height is taken in, because it overwrites the field. An
  // instance whose root is 1500 high makes this node at least 1501, and its parents count on from
  // there.
  UpdateHeight(node);
  // Evaluating the reference walks the instance's tree on top of this one's: a chain of
  // formulas that refer to one another is as high as their trees together.
  if (compiled->root) node->height = std::max(HeightOf(node), 1 + HeightOf(compiled->root));
  if (TooHigh(node)) return nullptr;
  return node;
}

// ---- CExpression: compiling ----

int CExpression::Compile() {
  // The mutex is recursive, so a thread that already holds it can enter again without blocking
  // itself.
  std::lock_guard<std::recursive_mutex> hold(GetCompileLock());
  ClearCompileErrors();
  Parse();
  return GetCompileErrorCount();
}

// Answers -1 on success, 0 for an empty source or a formula already being compiled, and otherwise
// the byte position reached. On failure the new tree is freed and root is not set from it.
int CExpression::Parse() {
  // The compiling flag stops a formula that leads back to itself through references from parsing
  // again inside its own parse.
  if (source.IsEmpty() || compiling) return 0;
  struct Guard {
    bool& flag;
    explicit Guard(bool& f) : flag(f) { flag = true; }
    ~Guard() { flag = false; }
  } guard(compiling);
  ClearTree();
  CFormulaParser parser(this);
  CExprNode* tree = parser.Program();
  const int reached = parser.Position();
  if (GetCompileErrorCount() > 0) {
    FreeTree(tree);
    position = reached;
    return reached;
  }
  // The parser stopped at a token no level accepts, such as the ')' in "A)". The rest of the
  // source becomes the error text.
  if (reached < source.GetLength()) {
    AddCompileError(-1013, reached, source.GetLength(), source.Mid(reached), nullptr);
    FreeTree(tree);
    position = reached;
    return reached;
  }
  // Everything was read without an error but gave no tree, as with a source of blanks and
  // comments.
  if (!tree) {
    AddCompileError(-1034, reached, source.GetLength(), source.Mid(reached), nullptr);
    position = reached;
    return reached;
  }
  root = tree;
  // Without a ';' Program registered nothing. A definition would have created the line table in
  // Statement, so a missing table means a plain expression, which becomes the unnamed output line.
  if (root->op != OpSequence && !lines) {
    auto* sub = new CExpression();
    lines = new OrderedValueMap();
    sub->SetUpSubFormula(this, CopyTree(root));
    auto* value = new CExpValue(sub);
    value->flags |= CValue::OutputLine | CValue::UnnamedLine;
    AddLine("NONE", value);
  }
  position = -1;
  return -1;
}

// Sets kind to 1 for the catalogue, 2 for a global name, 3 for a function, 4 for a line, 6 for a
// parameter and 0 for nothing. A function is handed out through its own pointer with a null
// result, so callers must test kind, not the returned value.
CValue* CExpression::Lookup(const CString& rawName, int& kind, int lookupType, const CFormulaFunction** function) {
  const CString key = NormaliseName(rawName);
  kind = 0;
  if (function) *function = nullptr;
  if (lookupType != -1) {
    CExpValue* value = nullptr;
    if (CExpressionMap* catalogue = GetFormulaCatalogue(); catalogue && catalogue->Lookup(key, lookupType, value)) {
      kind = 1;
      return value;
    }
    return nullptr;
  }
  // Goes outward through the parents, so a sub-formula sees the lines and parameters of the
  // formula around it. Globals and functions come first at each step and win over a line or
  // parameter of the same name.
  for (CExpression* f = this; f; f = f->parent) {
    if (CGlobalNameMap* globals = GetGlobalNames()) {
      if (CValue* v = globals->Lookup(key)) {
        kind = 2;
        return v;
      }
    }
    if (CFunctionMap* functions = GetFormulaFunctions()) {
      if (const CFormulaFunction* fn = functions->Lookup(key)) {
        kind = 3;
        if (function) *function = fn;
        return nullptr;
      }
    }
    if (f->lines) {
      if (CValue* v = f->lines->Lookup(key)) {
        kind = 4;
        return v;
      }
    }
    if (const OrderedValueMap* table = f->GetParamTable()) {
      if (CValue* v = table->Lookup(key)) {
        kind = 6;
        return v;
      }
    }
  }
  return nullptr;
}

void CExpression::Define(CExprNode* node) {
  if (!node->HasText()) return;
  const CString key = NormaliseName(*node->text);
  int kind = 0;
  Lookup(key, kind, -1);
  // Any known name is refused, be it a global, a function, a parameter or an earlier line, here or
  // in a parent.
  if (kind != 0) {
    // The statement starts after the previous separator.
    int start = position < 0 ? 0 : std::min(position, source.GetLength());
    while (start > 0 && !std::strchr(";,\r\n/", source[start - 1])) --start;
    // For "A:1;A:2" position is 7 after the second value; walking back stops behind the ';', so
    // the error covers bytes 4 to 7.
    AddCompileError(-1031, start, position, *node->text, nullptr);
    return;
  }
  CExprNode* copy = CopyTree(node->right);
  if (!copy) {
    AddCompileError(-1007, -1, -1, nullptr, nullptr);
    return;
  }
  // Created only once the definition is accepted, because Parse takes a missing table to mean that
  // nothing was defined.
  if (!lines) lines = new OrderedValueMap();
  auto* sub = new CExpression();
  sub->SetUpSubFormula(this, copy);
  auto* value = new CExpValue(sub);
  // A ':' line is marked as output; a ':=' line is stored without the mark.
  if (node->op == OpOutput) value->flags |= CValue::OutputLine;
  AddLine(key, value);
}

void CExpression::AttachAttributes(CExprNode* chain) {
  CValue* last = lines ? lines->GetLast() : nullptr;
  // The flag test must come before the cast below, which relies on the value being a CExpValue.
  if (!last || !last->TestFlags(CValue::FormulaValue)) return;
  auto* line = static_cast<CExpValue*>(last);
  CExprNode* walk = chain;
  // An unnamed line has no name to match, so the walk uses its own copy of the tree, which still
  // holds the comma list.
  if (line->TestFlags(CValue::UnnamedLine)) {
    CExpression* own = line->GetExpression();
    walk = own ? own->root : nullptr;
  } else {
    // The chain must contain the definition of the last line; otherwise its items would be
    // attached to a line they were not written for.
    const CString key = FindKeyOfValue(lines, last);
    bool named = false;
    for (CExprNode* n = chain; n && !named; n = n->left)
      named = n->HasText() && NormaliseName(*n->text) == key;
    if (!named) return;
  }
  // Items right of each ',' on the left spine, added from the last to the first so
  // that the table ends in written order.
  for (CExprNode* n = walk; n && n->op == OpList; n = n->left) {
    // For A:C,X,Y this adds Y, then X. The walk ends at the definition itself, which is not an
    // OpList and so is not taken as an attribute.
    CExprNode* copy = CopyTree(n->right);
    if (!copy) {
      AddCompileError(-1007, -1, -1, nullptr, nullptr);
      return;
    }
    auto* sub = new CExpression();
    sub->SetUpSubFormula(this, copy);
    line->AddAttribute(new CExpValue(sub));
  }
}
