// The compiler: every error code from a table of bad formulas, tree shapes, lines.
#include "EngineFixture.h"

#include "Gbk.h"
#include "formula/evaluation/ExpressionMap.h"
#include "formula/evaluation/FormulaRegistry.h"
#include "formula/compiler/NodeHolders.h"

namespace {

// A text repeated n times.
std::string Times(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST_F(EngineTest, CompileErrors) {
  struct Case {
    std::string text;
    int code;
    std::string text1;  // expected first text (GBK), "*" = not checked
  } cases[] = {
      {"1+", -1014, "+"},
      {"1-", -1015, "-"},
      {"2*", -1016, "*"},
      {"2/", -1017, "/"},
      {"2^", -1018, "^"},
      {"(1+2", -1021, "("},
      {"|C", -1023, "|"},
      {"1>", -1024, ">"},
      {"1>=", -1024, ">="},
      {"1,", -1025, ","},
      {"1 OR", -1026, "||"},
      {"1 AND", -1027, "&&"},
      {"A:=", -1028, ":="},
      {"A:", -1029, ":"},
      {"!", -1030, "!"},
      {"A:=1;A:2;", -1031, "A"},
      {"C:=1;", -1031, "C"},
      {"MA:1;", -1031, "MA"},
      {"{note", -1033, ""},
      {"  ", -1034, ""},
      {"1 2", -1013, "2"},
      {"FOO+1", -1010, "FOO"},
      {"5:=1", -1012, Gbk("\" 5 \"为非法字符! (\" 5 \"前面必须有字母)")},
      {"MA(C)", -1012, Gbk("\" MA \"函数参数错误! MA")},
      {"IF(C>1,2)", -1012, "*"},
      {"\"MACD.DIF", -1036, "MACD.DIF"},
      {"\"MACD.XYZ\"", -1037, "*"},
      {"\"MACD.DIF#YEAR\"", -1038, "YEAR"},
      {"'up", -1035, "up"},
      {"C!O;", -1032, ""},
  };
  for (const auto& c : cases) {
    CExpression f;
    const int errors = Compile(f, c.text);
    ASSERT_GE(errors, 1) << c.text;
    const CompileErrorRecord* e = GetCompileError(0);
    EXPECT_EQ(c.code, e->code) << c.text;
    if (c.text1 != "*") {
      EXPECT_EQ(c.text1, e->GetText1().str()) << c.text;
    }
    EXPECT_FALSE(f.IsCompiled()) << c.text;
  }
}

TEST_F(EngineTest, ErrorPositions) {
  CExpression f;
  Compile(f, "A:=1;\nA:2;");
  ASSERT_EQ(1, GetCompileErrorCount());
  EXPECT_EQ(6, GetCompileError(0)->position1) << "the statement starts after the line break";
  Compile(f, "C+FOO");
  EXPECT_EQ(2, GetCompileError(0)->position1);
  EXPECT_EQ(5, GetCompileError(0)->position2);
  Compile(f, "1+2+");
  EXPECT_EQ(4, GetCompileError(0)->position1);
  EXPECT_EQ(4, GetCompileError(0)->position2);
}

// The tree of a formula as text: code(left,right).
std::string Shape(const CExprNode* n) {
  if (!n) return "_";
  if (n->op == OpNumber) return std::to_string(int(n->value));
  if (n->op == OpName) return n->HasText() ? n->text->str() : "?";
  std::string s = std::to_string(int(n->op));
  if (n->left || n->right) s += "(" + Shape(n->left) + "," + Shape(n->right) + ")";
  return s;
}

TEST_F(EngineTest, TreeShapes) {
  struct Case {
    std::string text;
    std::string shape;
  } cases[] = {
      {"C>=O", "161(C,O)"},
      {Gbk("Ｃ》＝Ｏ"), "161(C,O)"},
      {"C<=O", "162(C,O)"},
      {"C<>O", "163(C,O)"},
      {"C!=O", "163(C,O)"},
      {"C==O", "61(C,O)"},
      {"C>>O", "62(C,O)"},
      {"C!O", "255(C,O)"},
      {"-1+2", "43(42(-1,1),2)"},
      {"2*-3", "42(2,42(-1,3))"},
      {"-2^2", "42(-1,94(2,2))"},
      {"1-2-3", "45(45(1,2),3)"},
      {"C OR O AND 1", "164(C,165(O,1))"},
      {"C OR(O)", "164(C,O)"},
      {"C||O", "164(C,O)"},
      {Gbk("C 或 O 并且 1"), "164(C,165(O,1))"},
      {"!C", "33(_,C)"},
      {"|C-O|", "124(45(C,O),_)"},
      {"SQRT(C)", "154(C,_)"},
      {"1+2*3^2", "43(1,42(2,94(3,2)))"},
  };
  for (const auto& c : cases) {
    CExpression f;
    ASSERT_EQ(0, Compile(f, c.text)) << c.text;
    EXPECT_EQ(c.shape, Shape(f.root)) << c.text;
  }
}

TEST_F(EngineTest, LinesAndUnnamedLines) {
  CExpression f;
  ASSERT_EQ(0, Compile(f, "A:=C*2; B:A+1;"));
  ASSERT_EQ(2, f.lines->GetCount());
  EXPECT_STREQ("A", f.lines->GetKeyAt(0));
  EXPECT_STREQ("B", f.lines->GetKeyAt(1));
  EXPECT_FALSE(f.lines->GetAt(0)->TestFlags(CValue::OutputLine));
  EXPECT_TRUE(f.lines->GetAt(1)->TestFlags(CValue::OutputLine));
  int outputs = 0;
  EXPECT_EQ(1, CountOutputLines(f.lines, outputs));
  EXPECT_EQ(1, outputs);

  CExpression g;
  ASSERT_EQ(0, Compile(g, "C*2; C+1; X:C;"));
  ASSERT_EQ(3, g.lines->GetCount());
  EXPECT_STREQ("NONE", g.lines->GetKeyAt(0));
  EXPECT_STREQ("NONE(1)", g.lines->GetKeyAt(1));
  EXPECT_TRUE(g.lines->GetAt(0)->TestFlags(CValue::UnnamedLine | CValue::OutputLine));

  CExpression h;
  ASSERT_EQ(0, Compile(h, "C*2"));
  ASSERT_EQ(1, h.lines->GetCount()) << "a formula without ';' is one unnamed line";
  EXPECT_EQ(-1, h.position);

  CExpression wide;
  ASSERT_EQ(0, Compile(wide, Gbk("均线：ＭＡ（Ｃ，５）；")));
  EXPECT_EQ(Gbk("均线"), wide.lines->GetKeyAt(0).str());
}

TEST_F(EngineTest, Attributes) {
  CGlobalNameMap* names = GetGlobalNames();
  ASSERT_NE(nullptr, names);
  CExpression f;
  ASSERT_EQ(0, Compile(f, "A:C, 1, 2; C+O, 3;"));
  ASSERT_EQ(2, f.lines->GetCount());
  auto* a = static_cast<CExpValue*>(f.lines->GetAt(0));
  ASSERT_NE(nullptr, a->GetAttributes());
  ASSERT_EQ(2, a->GetAttributes()->GetCount());
  EXPECT_STREQ("PARAM1", a->GetAttributes()->GetKeyAt(0));
  EXPECT_EQ(1.0, a->GetAttributes()->GetAt(0)->GetValue(nullptr)) << "written order";
  EXPECT_EQ(2.0, a->GetAttributes()->GetAt(1)->GetValue(nullptr));
  auto* unnamed = static_cast<CExpValue*>(f.lines->GetAt(1));
  ASSERT_NE(nullptr, unnamed->GetAttributes());
  EXPECT_EQ(3.0, unnamed->GetAttributes()->GetAt(0)->GetValue(nullptr));
}

// Texts nested or chained deeper than the compiler's descent and the walks of a finished
// tree can follow end in an error where the reading stopped, never in a stack overflow; texts
// of the same kind within the bound compile.
TEST_F(EngineTest, DeepAndLongTextsEndInAnErrorWhereTheyStop) {
  struct Case {
    const char* name;
    std::string text;
    int position;  // of the error; -1: compiles
  } cases[] = {
      {"150 brackets", Times("(", 150) + "C" + Times(")", 150), -1},
      {"2,000 brackets", Times("(", 2000) + "C" + Times(")", 2000), 200},
      {"bars and brackets", Times("|(", 1000) + "C" + Times(")|", 1000), 200},
      {"calls", Times("ABS(", 2000) + "C" + Times(")", 2000), 100 * 4},  // a call and its bracket
      {"negations", Times("!", 2000) + "C", 200},
      {"signs", Times("- ", 2000) + "C", 200 * 2},
      {"a 1,500-term sum", "C" + Times("+C", 1499), -1},
      {"a 12,000-term sum", "C" + Times("+C", 11999), 1 + 2 * 2000},
      {"a 12,000-term product in brackets", "(" + Times("C*", 11999) + "C)", 2 + 2 * 2000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CExpression f;
    const int errors = Compile(f, c.text);
    if (c.position < 0) {
      EXPECT_EQ(0, errors);
      EXPECT_TRUE(f.IsCompiled());
      continue;
    }
    ASSERT_EQ(1, errors);
    EXPECT_EQ(-1039, GetCompileError(0)->code);
    EXPECT_EQ(Gbk("表达式嵌套太深"), GetCompileError(0)->GetText1().str());
    EXPECT_EQ(c.position, GetCompileError(0)->position1);
    EXPECT_FALSE(f.IsCompiled());
  }
}

// The highest trees the compiler takes are walked again over every bar: a chain at the height
// bound under signs and calls nested as deep as they may go, in a line and a variable of
// several lines, evaluates to its value instead of running out of stack.
TEST_F(EngineTest, HighestTreesTheCompilerTakesEvaluateOverBars) {
  UseBars({10, 11, 12});
  const auto chain = [](int terms) { return "C" + Times("+C", terms - 1); };
  // Each "-ABS(" is three levels of nesting (the sign, the call and its bracket).
  const auto wrapped = [&](int terms) { return Times("-ABS(", 66) + chain(terms) + Times(")", 66); };
  struct Case {
    const char* name;
    std::string text;
    const char* line;
    double perClose;  // the line's value over the close
  } cases[] = {
      {"a 2,000-term sum", "X:" + chain(2000), "X", 2000},
      {"the sum under signs and calls", "X:" + wrapped(2000), "X", -2000},
      // The lines hang on one another: the first line's tree leaves room for the others.
      {"a variable of a sum in later lines", "A:=" + wrapped(1800) + ";B:A*2;X:B+A", "X", -5400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CExpression f;
    ASSERT_EQ(0, Compile(f, c.text));
    ExpectValues({10 * c.perClose, 11 * c.perClose, 12 * c.perClose}, Line(f, c.line), c.name);
  }
}

// A formula that refers to another walks the other's tree on top of its own and compiles it on
// top of its own descent: a chain of formulas, each referring to the one before, is bounded as
// one text would be. Each case makes a chain in the catalogue and compiles its last formula.
TEST_F(EngineTest, ChainsOfReferencesAreBoundedAsOneText) {
  UseBars({10, 11, 12});
  struct Case {
    const char* name;
    int formulas;
    int brackets;  // around each reference
    int terms;     // of the sum after each reference
    double perClose;  // the last formula's value over the close; 0: it fails
  } cases[] = {
      {"two sums within the height together", 2, 0, 900, 1800},
      {"two sums over the height together", 2, 0, 1100, 0},
      {"references deep in brackets", 40, 150, 1, 0},
  };
  CExpressionMap* catalogue = GetLibraryCatalogue();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CString name;
    for (int i = 0; i < c.formulas; ++i) {
      std::string text = "Y:";
      if (i > 0)
        text += Times("(", c.brackets) + "\"CHAIN" + std::to_string(i - 1) + ".Y\"" + Times(")", c.brackets) + "+";
      text += "C" + Times("+C", c.terms - 1);
      auto* f = new CExpression();
      f->name.Format("CHAIN%d", i);
      f->type = FormulaTech;
      f->source = CString(text);
      catalogue->SetAt(f->name, FormulaTech, new CExpValue(f));
      name = f->name;
    }
    CExpValue* last = nullptr;
    ASSERT_TRUE(catalogue->Lookup(name, FormulaTech, last));
    CExpression* compiled = last->GetCompiledExpression();
    if (c.perClose != 0) {
      ASSERT_NE(nullptr, compiled);
      ExpectValues({10 * c.perClose, 11 * c.perClose, 12 * c.perClose}, Line(*compiled, "Y"), c.name);
    } else {
      EXPECT_EQ(nullptr, compiled);
      EXPECT_GE(GetCompileErrorCount(), 1);
    }
    ClearCompileErrors();
    for (int i = 0; i < c.formulas; ++i) catalogue->Remove(CString("CHAIN" + std::to_string(i)), FormulaTech);
  }
}

}  // namespace
