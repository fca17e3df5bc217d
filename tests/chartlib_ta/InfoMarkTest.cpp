// The after-hours info marks of the technical-analysis page: the items of a marked bar's
// date open with the after-hours info path, the first of them; the info page opens under its title.
#include <cstring>

#include "chartlib/info/InfoItemDisplay.h"
#include "core/info/InfoProvider.h"
#include "core/info/InfoListEntry.h"
#include "TaTestUtil.h"
#include "tests/core/TestUtil.h"

using namespace panestest;

namespace {

std::vector<std::string> g_shown;

BOOL RecordItem(const InfoListEntry* pEntry, LPCSTR pszKeyFormat, LPCSTR pszPathFile) {
  g_shown.push_back(std::string(pEntry->GetTitle()) + "|" + pszKeyFormat + "|" + pszPathFile);
  return TRUE;
}

TEST(InfoMarkTest, MarkedBarsShowTheirItems) {
  SetInfoItemDisplay(RecordItem);
  g_shown.clear();
  tatest::TechPage t;
  CCutTechAnalysis& page = *t.page;
  t.SetBars({20240304, 20240305, 20240306});
  CPtrArray groups;
  groups.Add(InfoGroup(20240305, {"A", "B"}));
  groups.Add(InfoGroup(20240399, {"C"}));  // no bar of that date
  page.TakeInfoMarks(groups);
  EXPECT_EQ(0, groups.GetSize());

  const struct {
    int bar;
    int shown;
  } cases[] = {{0, 0}, {1, 1}, {2, 0}, {-1, 0}, {3, 0}};
  for (const auto& c : cases) EXPECT_EQ(c.shown, page.ShowInfoAtBar(c.bar)) << c.bar;
  const std::string path = std::string(INFO_KEY_AFTER_HOURS) + "|infopath.ini";
  // The day's first item: the browser shows one at a time.
  EXPECT_EQ((std::vector<std::string>{"A|" + path}), g_shown);
  EXPECT_TRUE(page.HasInfoMark(1));
  EXPECT_FALSE(page.HasInfoMark(0));
  SetInfoItemDisplay(nullptr);
  EXPECT_EQ(1, page.ShowInfoAtBar(1));  // nothing shows it: only the run log hears of it
}

TEST(InfoMarkTest, InfoPageOpensUnderItsTitle) {
  struct TitleView : RecordingView {
    std::vector<std::string> titles;
    int OnViewCommand(UINT nCommand, LPARAM lArg) override {
      titles.push_back(std::to_string(nCommand) + " " + reinterpret_cast<const char*>(lArg));
      return 1;
    }
  } view;
  CCutTechAnalysis page(&view, nullptr, nullptr, 6, 0, 4, 0);
  page.OnInfoCommand();
  page.SetInfoTitle("T");
  page.OnInfoCommand();
  EXPECT_EQ((std::vector<std::string>{"30010 " + Gbk("盘后信息地雷"), "30010 T"}), view.titles);
}

}  // namespace
