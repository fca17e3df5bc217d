// The indicators listed at the bottom of the daily-analysis page: listing and unlisting
// formulas, the recently used list in the profile, neighbours in the list, and the shared
// block handed to the formula component.
#include "chartlib/panes/IndicatorListMap.h"
#include "chartlib/display/ProfileHelpers.h"
#include "chartlib/display/PublicData.h"
#include "formula/values/ExpValue.h"
#include "formula/evaluation/Expression.h"
#include "platform/afx/controls/ImageList.h"
#include "PanesTestUtil.h"

using namespace panestest;

namespace {

// Formula holders of indicators by name; each holder owns its formula.
struct Holders {
  std::vector<CExpValue*> all;
  // The holder is kept in the list for the destructor to delete, so tests must not delete the
  // returned pointer. Type 1 is accepted as an indicator; other types serve to test refusal.
  CExpValue* Make(const char* name, BYTE type = 1) {
    auto* formula = new CExpression;
    formula->SetName(name);
    formula->type = type;
    all.push_back(new CExpValue(formula));
    return all.back();
  }
  // The indicator list is shared by the whole program and outlives a test. It is emptied first,
  // while the listed formulas still exist, and the next test then starts without leftovers.
  ~Holders() {
    IndicatorListCommand(nullptr, 'd', nullptr);
    for (CExpValue* h : all) delete h;
  }
};

// Reads by rising index until an empty name comes back. This ends because GetIndicatorListName
// clears the name for an index past the end.
std::vector<CString> Listed() {
  std::vector<CString> names;
  for (int i = 0;; ++i) {
    CString name;
    GetIndicatorListName(name, i);
    if (name.IsEmpty()) return names;
    names.push_back(name);
  }
}

TEST(IndicatorListTest, ListingAndUnlisting) {
  Holders h;
  CExpValue* macd = h.Make("MACD");
  CExpValue* kdj = h.Make("KDJ");
  CExpValue* special = h.Make("XG", 2);  // not an indicator
  // Adding the same indicator twice lists it once, and a formula of another type is left out. The
  // command answers 1 in these cases too, so its result does not tell whether anything was added.
  for (CExpValue* v : {macd, macd, kdj, special}) EXPECT_EQ(1, IndicatorListCommand(v, '+', nullptr));
  EXPECT_EQ((std::vector<CString>{"MACD", "KDJ"}), Listed());
  // Style bit 0x2 on the formula mirrors its place in the list: set on adding, cleared on removal.
  EXPECT_TRUE(macd->GetExpression()->TestStyle(0x2));
  EXPECT_FALSE(special->GetExpression()->TestStyle(0x2));

  IndicatorListCommand(macd, '-', nullptr);
  EXPECT_EQ((std::vector<CString>{"KDJ"}), Listed());
  EXPECT_FALSE(macd->GetExpression()->TestStyle(0x2));
  IndicatorListCommand(macd, '-', nullptr);  // not listed: nothing
  // An indicator added again goes to the end and does not return to its old place.
  IndicatorListCommand(macd, '+', nullptr);
  EXPECT_EQ((std::vector<CString>{"KDJ", "MACD"}), Listed());
  IndicatorListCommand(nullptr, 'd', nullptr);
  EXPECT_TRUE(Listed().empty());
  // A null holder and an unknown command change nothing and still answer 1.
  EXPECT_EQ(1, IndicatorListCommand(nullptr, '+', nullptr));
  EXPECT_EQ(1, IndicatorListCommand(nullptr, '?', nullptr));
}

TEST(IndicatorListTest, NeighboursWrapAround) {
  Holders h;
  for (const char* name : {"MA", "MACD", "KDJ"}) IndicatorListCommand(h.Make(name), '+', nullptr);
  // Stepping forward from the last name leads to the first, and names are compared without case.
  // An unlisted name such as RSI lands on an end of the list: the last entry going forward, the
  // first going back.
  struct Case {
    const char* name;
    BOOL forward;
    const char* neighbour;
  } cases[] = {
      {"MA", TRUE, "MACD"}, {"kdj", TRUE, "MA"},  {"MA", FALSE, "KDJ"},
      {"MACD", FALSE, "MA"}, {"RSI", TRUE, "KDJ"}, {"RSI", FALSE, "MA"},
  };
  for (const Case& c : cases) {
    CString name;
    GetAdjacentIndicatorName(name, c.name, c.forward);
    EXPECT_EQ(CString(c.neighbour), name) << c.name << " " << c.forward;
  }
  // The name starts filled so that the test sees it cleared; index 3 is one past the three listed
  // names.
  CString name = "x";
  GetIndicatorListName(name, 3);
  EXPECT_EQ(CString(), name);
  GetIndicatorListName(name, -1);
  EXPECT_EQ(CString(), name);
}

// Until the user marks common indicators, the keys that step through the list step through
// the default indicators the pages show.
TEST(IndicatorListTest, WithoutMarksTheDefaultListIsStepped) {
  // The default list is used only while no indicator is marked, so any marks are removed first.
  IndicatorListCommand(nullptr, 'd', nullptr);
  CStringArray names;
  GetListedIndicatorNames(names);
  // With more than two names the last one differs from both VOL and MACD, which keeps the
  // wrap-around cases distinct from the plain steps.
  ASSERT_GT(names.GetSize(), 2);
  EXPECT_EQ(CString("VOL"), names[0]);
  EXPECT_EQ(CString("MACD"), names[1]);
  struct Case {
    const char* name;
    BOOL forward;
    CString neighbour;
  } cases[] = {
      {"VOL", TRUE, "MACD"},
      {"macd", FALSE, "VOL"},
      {"VOL", FALSE, names[names.GetSize() - 1]},
      {names[names.GetSize() - 1], TRUE, "VOL"},
  };
  for (const Case& c : cases) {
    CString name;
    GetAdjacentIndicatorName(name, c.name, c.forward);
    EXPECT_EQ(c.neighbour, name) << c.name << " " << c.forward;
  }
}

// Reads the stored list straight from the profile file. A missing key and an empty value both give
// an empty string, because the default passed is empty.
CString RecentList() {
  char text[512] = {};
  // [日线分析] 底部技术指标列表
  ::GetPrivateProfileString("\xC8\xD5\xCF\xDF\xB7\xD6\xCE\xF6",
                            "\xB5\xD7\xB2\xBF\xBC\xBC\xCA\xF5\xD6\xB8\xB1\xEA\xC1\xD0\xB1\xED", "", text, sizeof text,
                            GetProgramProfilePath());
  return text;
}

TEST(IndicatorListTest, RecentlyUsedMoveToTheEnd) {
  Holders h;
  // The recent list lives in the profile and can survive an earlier run, so it is cleared before
  // the first check and again at the end.
  IndicatorListCommand(nullptr, '!', nullptr);
  // Unlike '+', this command answers 0 for a null holder.
  EXPECT_EQ(0, IndicatorListCommand(nullptr, '&', nullptr));
  IndicatorListCommand(h.Make("MACD"), '&', nullptr);
  EXPECT_EQ(CString("MACD;"), RecentList());
  IndicatorListCommand(h.Make("KDJ"), '&', nullptr);
  IndicatorListCommand(h.Make("RSI"), '&', nullptr);
  // The old entry is removed and the new spelling appended: MACD;KDJ;RSI; becomes MACD;RSI;kdj;
  // with each name closed by a semicolon.
  IndicatorListCommand(h.Make("kdj"), '&', nullptr);  // compared without case
  EXPECT_EQ(CString("MACD;RSI;kdj;"), RecentList());
  IndicatorListCommand(nullptr, '!', nullptr);
  EXPECT_EQ(CString(), RecentList());
}

TEST(IndicatorListTest, SharedBlockIsBuiltOnce) {
  CPublicData data;
  int extra1 = 0, extra2 = 0;
  // The array ends with a null pointer, which is how the builder can tell the number of extras.
  // The second extra lands in slot 8, the last of the nine.
  void* extras[] = {&extra1, &extra2, nullptr};
  EXPECT_EQ(9, BuildSharedBlock(&data, extras));
  CPtrArray& block = *data.GetSharedBlock();
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(nullptr, block[i]);
    EXPECT_EQ(data.m_pFormulaMaps[i], block[i]);
  }
  // The component receives the list command as a plain address in slot 3, so the slot order is a
  // contract between both sides.
  EXPECT_EQ(reinterpret_cast<void*>(&IndicatorListCommand), block[3]);
  EXPECT_EQ(&data.m_DefaultLineColors, block[5]);
  ASSERT_EQ(data.m_pPictureList, block[6]);
  EXPECT_EQ(2, data.m_pPictureList->GetImageCount());
  EXPECT_EQ(&extra2, block[8]);
  CExpressionMap* first = data.m_pFormulaMaps[0];
  // A second call must keep the existing maps and the size of nine; building new maps would leave
  // pointers already handed out pointing at the old ones.
  EXPECT_EQ(9, BuildSharedBlock(&data, nullptr));
  EXPECT_EQ(first, data.m_pFormulaMaps[0]);
  EXPECT_EQ(9, block.GetSize());
}

}  // namespace
