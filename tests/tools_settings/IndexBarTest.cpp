// The index bar's settings: the groups filled from the record, securities dropped into the
// list that had the focus (duplicates, a full list, refused markets), and what OK writes into
// the record, also when there is no security list to show the groups with.
#include <cstring>
#include <string>
#include <vector>

#include "ControlsTestUtil.h"
#include "ModalScript.h"
#include "SettingsTestUtil.h"
#include "app/mainframe/MainFrame.h"
#include "core/base/RegisteredMessages.h"
#include "core/settings/IndexTickerConfig.h"
#include "core/base/Paths.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "core/securities/DragData.h"
#include "frames/KPChildFrame.h"
#include "tools/settings/DlgIndexUserDef.h"
#include "tools/settings/res/SettingsIds.h"

namespace {

StockKey KeyOf(WORD type, const char* code) {
  StockKey k{};
  k.Set(type, code);
  return k;
}

void AddIndexMarket(WORD wType, const std::vector<std::pair<const char*, const char*>>& items) {
  RemoveMarketInfo(wType);
  auto* m = new MarketInfo(wType);
  m->m_nSubTypeCount = 1;
  m->m_SubTypes[0].m_wType = WORD(wType + 1);
  m->m_SubTypes[0].m_nStockCount = SHORT(items.size());
  m->ResizeStockArray(WORD(items.size()));
  for (size_t i = 0; i < items.size(); ++i) {
    StockRecord* r = m->GetStockAt(int(i));
    r->m_Key.Set(WORD(wType + 1), items[i].first);
    std::strncpy(r->m_szName, items[i].second, sizeof r->m_szName);
    m->AddStockToIndexes(r->GetCode(), r->m_szName, "", int(i));
  }
  AddMarketInfo(m);
}

class IndexBarTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    // A frame window deletes itself when destroyed.
    main = new CFrameWnd;
    main->Create(nullptr, "main");
    g_testApp.m_pMainWnd = main;
    g_pFallbackPageFrame = &frame;
    config.Slot(1, 0).stock.m_Key = KeyOf(0x1101, "000001");
    config.Slot(1, 1).stock.m_Key = KeyOf(0x1101, "000002");
    config.Slot(2, 0).stock.m_Key = KeyOf(0x1101, "999999");  // no longer listed
    config.Slot(2, 1).stock.m_Key = KeyOf(0x1101, "000003");
    config.Slot(1, 0).quote.lLast = 1234;
  }
  void TearDown() override {
    g_pFallbackPageFrame = nullptr;
    g_testApp.m_pMainWnd = nullptr;
    main->DestroyWindow();
    RemoveMarketInfo(0x1100);
    RemoveMarketInfo(0x1400);
    SettingsTest::TearDown();
  }
  static void AddMarkets() {
    AddIndexMarket(0x1100, {{"000001", "IdxA"}, {"000002", "IdxB"}, {"000003", "IdxC"}, {"000004", "IdxD"},
                            {"000005", "IdxE"}, {"000006", "IdxF"}, {"000007", "IdxG"}, {"000008", ""}});
    AddIndexMarket(0x1400, {{"BK0001", "Block"}});
  }
  // Runs the dialog with one step, then OK.
  void Run(std::function<void(CDlgIndexUserDef&)> step) {
    CDlgIndexUserDef* dialog = nullptr;
    ModalScript owner({[&](HWND d) {
      step(*dialog);
      ClickButton(d, IDOK);
    }});
    CDlgIndexUserDef dlg(CWnd::FromHandle(owner.hwnd()));
    dlg.m_pConfig = &config;
    dlg.m_bShow2 = TRUE;
    dialog = &dlg;
    result = dlg.DoModal();
  }
  static LRESULT Drop(CDlgIndexUserDef& dlg, WORD type, const char* code) {
    DragData record;
    record.Reset();
    const StockKey key = KeyOf(type, code);
    record.SetData(&key);
    return dlg.SendMessage(g_nMsgCompileDragData, 0, reinterpret_cast<LPARAM>(&record));
  }
  static std::vector<std::string> Texts(CListBox& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.GetCount(); ++i) {
      CString text;
      list.GetText(i, text);
      out.push_back(std::string(text));
    }
    return out;
  }
  std::string SlotCode(int group, int i) { return std::string(config.Slot(group, i).stock.GetCode()); }

  CFrameWnd* main = nullptr;
  CKPChildFrame frame;
  // A fresh installation's configuration: no saved file.
  static IndexTickerConfig Unsaved() {
    ::DeleteFile(GetPathOfType(PATH_USER_INDEX_FILE));
    return IndexTickerConfig();
  }
  IndexTickerConfig config = Unsaved();
  INT_PTR result = 0;
};

TEST_F(IndexBarTest, DropsSelectDuplicatesReplaceInAFullListAndRefuseBlocks) {
  AddMarkets();
  Run([&](CDlgIndexUserDef& dlg) {
    EXPECT_EQ(Texts(dlg.m_list1), (std::vector<std::string>{"IdxA", "IdxB"}));
    EXPECT_EQ(Texts(dlg.m_list2), (std::vector<std::string>{"IdxC"}));
    // The first list has the focus when the dialog opens; with the focus in the seconds box no
    // list takes a drop.
    EXPECT_EQ(dlg.m_pCurList, &dlg.m_list1);
    ::SetFocus(::GetDlgItem(dlg.GetSafeHwnd(), IDC_INDEX_SECONDS));
    EXPECT_EQ(dlg.m_pCurList, nullptr);
    EXPECT_EQ(Drop(dlg, 0x1101, "000004"), 0);
    EXPECT_EQ(dlg.m_list1.GetCount(), 2);
    dlg.m_pCurList = &dlg.m_list1;
    EXPECT_EQ(Drop(dlg, 0x1101, "000002"), 0);  // already there: selected
    EXPECT_EQ(dlg.m_list1.GetCurSel(), 1);
    EXPECT_EQ(dlg.m_list1.GetCount(), 2);
    EXPECT_EQ(Drop(dlg, 0x1401, "BK0001"), 0);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "\xB2\xBB\xCA\xC7\xD3\xD0\xD0\xA7\xB5\xC4\xB4\xFA\xC2\xEB\xA3\xAC\xC7\xEB\xD6\xD8\xD0\xC2\xD1\xA1\xD4\xF1\xA3\xA1");
    dlg.m_pCurList = &dlg.m_list3;
    for (const char* code : {"000001", "000002", "000003", "000004", "000005", "000006"})
      EXPECT_EQ(Drop(dlg, 0x1101, code), reinterpret_cast<LRESULT>(frame.GetSafeHwnd())) << code;
    // A seventh replaces the last one without a selection, the selected one with it.
    Drop(dlg, 0x1101, "000007");
    EXPECT_EQ(Texts(dlg.m_list3), (std::vector<std::string>{"IdxA", "IdxB", "IdxC", "IdxD", "IdxE", "IdxG"}));
    dlg.m_list3.SetCurSel(1);
    Drop(dlg, 0x1101, "000008");  // no name: its code
    EXPECT_EQ(Texts(dlg.m_list3), (std::vector<std::string>{"IdxA", "IdxC", "IdxD", "IdxE", "IdxG", "000008"}));
    // Moved by dragging within the list: OK keeps the new order.
    void* first = dlg.m_list3.GetItemDataPtr(0);
    dlg.m_list3.DeleteString(0);
    const int at = dlg.m_list3.InsertString(2, "IdxA");
    dlg.m_list3.SetItemDataPtr(at, first);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(SlotCode(1, 0), "000001");
  EXPECT_EQ(SlotCode(1, 1), "000002");
  EXPECT_TRUE(config.Slot(1, 2).stock.IsBlank());
  EXPECT_EQ(config.Slot(1, 0).quote.lLast, 0);  // the quote part is cleared
  EXPECT_EQ(SlotCode(2, 0), "000003");  // the unlisted one is gone
  EXPECT_TRUE(config.Slot(2, 1).stock.IsBlank());
  const char* third[] = {"000003", "000004", "000001", "000005", "000007", "000008"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(SlotCode(3, i), third[i]) << i;
  EXPECT_EQ(std::string(config.Slot(3, 0).stock.m_szName, 4), "IdxC");
  EXPECT_TRUE(config.Slot(4, 0).stock.IsBlank());
  const BYTE shows[4] = {0, 1, 0, 0};
  EXPECT_EQ(std::memcmp(config.m_bShow, shows, 4), 0);
}

TEST_F(IndexBarTest, WithoutASecurityListTheGroupsAreKeptAndOnlyTheShowFlagsChange) {
  RemoveMarketInfo(0x1100);
  Run([&](CDlgIndexUserDef& dlg) { EXPECT_EQ(dlg.m_list1.GetCount(), 0); });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(SlotCode(1, 0), "000001");
  EXPECT_EQ(SlotCode(2, 0), "999999");
  EXPECT_EQ(config.m_bShow[1], 1);
}

TEST_F(IndexBarTest, WithoutAPageFrameADropIsRefused) {
  AddMarkets();
  g_pFallbackPageFrame = nullptr;
  Run([&](CDlgIndexUserDef& dlg) {
    dlg.m_pCurList = &dlg.m_list4;
    EXPECT_EQ(Drop(dlg, 0x1101, "000004"), 1);
    EXPECT_EQ(dlg.m_list4.GetCount(), 0);
  });
}

}  // namespace
