// The settings sheet's page (speed, colours kept after Cancel) and the ticker's context menu
// (check marks, commands, floating and docking).
#include "TickerTestUtil.h"

#include "info/web/ScollSetSheet.h"
#include "info/web/res/NewsTickerIds.h"
#include "tests/core/Installation.h"

using namespace tickertest;

namespace {
const testing::Environment* const g_sheetHome = testing::AddGlobalTestEnvironment(new Installation);

// A page whose colour dialog answers with a set colour.
class AnsweringPage : public CSetProperty {
 public:
  COLORREF answer = 0x00FFFF;

 protected:
  BOOL PickColor(COLORREF& color) override {
    color = answer;
    return TRUE;
  }
};

UINT MenuState(CMenu& menu, UINT nId) { return menu.GetMenuState(nId, MF_BYCOMMAND); }
}  // namespace

TEST_F(TickerTest, SpeedOfTheTrackBar) {
  struct Case {
    int position;
    int interval;
  } cases[] = {{0, 0}, {1, 100}, {50, 51}, {91, 10}, {100, 10}};
  for (const Case& c : cases) EXPECT_EQ(c.interval, CSetProperty::IntervalOfPosition(c.position, 0, 100)) << c.position;

  // A stopped ticker opens the page in the middle, and the far right stops nothing.
  CQevDynNews* p = MakeTicker(317, 26);
  GetDynNewsSettings().m_nInterval = 0;
  RestartDynNewsTimers(FALSE);
  CScollSetSheet sheet("sheet", p);
  ASSERT_TRUE(sheet.Create(p, WS_POPUP | WS_CAPTION));
  PumpUntilIdle();
  ASSERT_TRUE(sheet.m_page.m_speed.GetSafeHwnd());
  EXPECT_EQ(51, +GetDynNewsSettings().m_nInterval);
  EXPECT_EQ(50, sheet.m_page.m_speed.GetPos());
  sheet.m_page.ApplySpeed(100);
  EXPECT_EQ(10, +GetDynNewsSettings().m_nInterval);
  EXPECT_TRUE(p->IsScrolling());
  sheet.m_page.ApplySpeed(0);
  EXPECT_FALSE(p->IsScrolling());
  sheet.DestroyWindow();
}

TEST_F(TickerTest, AColourChosenThenCancelledIsKept) {
  CQevDynNews* p = MakeTicker(317, 26);
  AnsweringPage page;
  EXPECT_TRUE(page.ChooseSwatchColor(IDC_DYNNEWS_STRIP_COLOR));
  EXPECT_EQ(0x00FFFFu, +GetDynNewsSettings().m_crStrip);
  p->AfterSettingsSheet(IDCANCEL);
  FreshDynNewsSettings();
  LoadDynNewsSettings();
  EXPECT_EQ(0x00FFFFu, +GetDynNewsSettings().m_crStrip);
}

TEST_F(TickerTest, ContextMenuChecksAndCommands) {
  CQevDynNews* p = MakeTicker(317, 26, DYNNEWS_HORIZONTAL | DYNNEWS_TEXT_ITEMS);
  CMenu menu;
  std::vector<UINT> fields;
  ASSERT_TRUE(p->BuildContextMenu(menu, fields));
  EXPECT_TRUE(MenuState(menu, ID_DYNNEWS_TEXT_ITEMS) & MF_CHECKED);
  EXPECT_FALSE(MenuState(menu, ID_DYNNEWS_ANNOUNCEMENTS) & MF_CHECKED);
  EXPECT_EQ(UINT(-1), MenuState(menu, ID_DYNNEWS_EXIT));  // docked: no main-window popup
  // The shown fields come first in the quote-field popup.
  ASSERT_GE(fields.size(), GetDynNewsFields().size());
  EXPECT_EQ(GetDynNewsFields()[0], fields[0]);
  menu.DestroyMenu();

  main.sent.clear();
  p->RunCommand(ID_DYNNEWS_TEXT_ITEMS);
  EXPECT_FALSE(GetDynNewsSettings().m_wFlags & DYNNEWS_TEXT_ITEMS);
  EXPECT_EQ(1, main.Count(g_nMsgCompileData, 43));
  p->RunCommand(ID_DYNNEWS_BLOCK_ITEMS);  // asks the page frame for a block
  EXPECT_EQ(1, main.Count(g_nMsgCompileData, 1));

  // A quote-field command takes the id out, and again puts it back at the end.
  p->m_offeredFields = fields;
  const UINT second = GetDynNewsFields()[1];
  p->RunCommand(ID_DYNNEWS_FIELD_FIRST + 1);
  EXPECT_EQ(GetDynNewsFields().end(), std::find(GetDynNewsFields().begin(), GetDynNewsFields().end(), second));
  p->RunCommand(ID_DYNNEWS_FIELD_FIRST + 1);
  EXPECT_EQ(second, GetDynNewsFields().back());
}

TEST_F(TickerTest, FloatsAndDocksFromItsMenu) {
  CQevDynNews* p = MakeTicker(317, 26);
  ASSERT_TRUE(p->GetStyle() & WS_CHILD);
  p->RunCommand(ID_DYNNEWS_FLOATING);
  PumpUntilIdle();
  ASSERT_TRUE(::IsWindow(p->GetSafeHwnd()));
  EXPECT_TRUE(GetDynNewsSettings().IsFloating());
  EXPECT_FALSE(p->GetStyle() & WS_CHILD);
  EXPECT_TRUE(p->GetExStyle() & WS_EX_TOPMOST);
  CRect rc;
  p->GetWindowRect(&rc);
  EXPECT_EQ(400, rc.Width());
  EXPECT_TRUE(GetDynNewsSettings().HasFloatRect());

  p->RunCommand(ID_DYNNEWS_FLOATING);
  PumpUntilIdle();
  EXPECT_FALSE(GetDynNewsSettings().IsFloating());
  EXPECT_TRUE(p->GetStyle() & WS_CHILD);
  EXPECT_EQ(bar.GetSafeHwnd(), ::GetParent(p->GetSafeHwnd()));
}
