// The block management dialog on a temporary block folder: its modes, renames, deletes and
// drops, the securities of a block, the watch-list code set, and block files written safely.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "BlocksTestUtil.h"
#include "blocks/BlockMessages.h"
#include "blocks/DlgAddToBlock.h"
#include "chartlib/display/WatchListCodes.h"
#include "blocks/res/BlockIds.h"
#include "core/securities/DragData.h"
#include "tests/WrapperParentWnd.h"

using namespace blockstest;

namespace {



// The parent of a dialog that answers "Compile Data" 2 with a fixed value.
class AnsweringParent : public CParentWnd {
 public:
  // The value handed back to the dialog. It starts at 0, so a test that wants the block taken must
  // set it before the dialog runs.
  LRESULT answer = 0;
  // Block names in the order they were announced, copied so that they outlive the dialog.
  std::vector<std::string> names;

 protected:
  // Catches the one message with wParam 2 and passes everything else to the base class, so the
  // window otherwise behaves like a plain parent.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // RegisterWindowMessage gives the same id for the same string, so the test and the dialog
    // agree on it without sharing a constant. A different spelling here would silently catch
    // nothing.
    static const UINT compile = RegisterWindowMessage("Compile Data");
    if (message == compile && wParam == 2) {
      // lParam carries the address of a CString owned by the sender; the text is copied at once
      // and the pointer is not kept.
      names.emplace_back(*reinterpret_cast<const CString*>(lParam));
      return answer;
    }
    return CParentWnd::WindowProc(message, wParam, lParam);
  }
};

// The test steps run inside the dialog's modal loop and reach the dialog through dlg, so their
// expectations are checked while its window is open.
class AddToBlockTest : public BlocksTest {
 protected:
  // Builds the dialog on the scripted owner, blocks in DoModal while the steps run, and returns
  // the code the dialog ended with. A step has to close the dialog, with IDCANCEL or IDOK, for the
  // call to come back.
  INT_PTR Run(int mode, std::vector<ModalScript::Step> steps, CWnd* parentWnd = nullptr) {
    ModalScript owner(std::move(steps));
    CDlgAddToBlock dialog(mode, CWnd::FromHandle(owner.hwnd()));
    // The scripted owner drives the dialog; the caller's parent takes the OK notification.
    dialog.parent = parentWnd;
    // Set before DoModal because the steps dereference it from within that call.
    dlg = &dialog;
    const INT_PTR result = dialog.DoModal();
    // The dialog is a local of this function, so the pointer would dangle after the return.
    dlg = nullptr;
    return result;
  }
  // Non-null only while Run is inside DoModal; checks made after Run must look at files or the
  // profile instead.
  CDlgAddToBlock* dlg = nullptr;
};

TEST_F(AddToBlockTest, TheModeDecidesCaptionWatchListAndSecuritiesList) {
  // watchList tells whether 自选板块 is the first row of the block list, and codes whether the list of
  // securities is visible. Mode 4, for example, expects no watch list but visible securities.
  const struct {
    int mode;
    const char* caption;
    bool watchList;
    bool codes;
  } cases[] = {
      {2, "添加到板块...", true, true},      {4, "查看系统板块", false, true}, {8, "自定义板块", true, true},
      {0x40, "选股至板块", true, false},     {0x00F300F3, "板块设置", true, false},
  };
  for (const auto& c : cases) {
    Run(c.mode, {[&](HWND hwnd) {
      EXPECT_EQ(Gbk(c.caption), Caption(hwnd)) << c.mode;
      EXPECT_EQ((std::vector<std::string>{Gbk("自定义板块"), Gbk("行业板块")}), ListTexts(dlg->categoryList));
      const std::vector<std::string> blocks = ListTexts(dlg->blockList);
      // Leaves the step early on an empty list, because blocks[0] is read next.
      ASSERT_FALSE(blocks.empty());
      EXPECT_EQ(c.watchList, blocks[0] == Gbk("自选板块")) << c.mode;
      EXPECT_EQ(c.codes, bool(::IsWindowVisible(dlg->codeList.GetSafeHwnd()))) << c.mode;
      ClickButton(hwnd, IDCANCEL);
    }});
  }
  EXPECT_EQ("", ReadFile(Blk("自选板块"))) << "the watch list's file is made empty";
}

TEST_F(AddToBlockTest, RenamesFollowTheNameRulesAndTakeTheHeadingAlong) {
  // Stores the heading "G1" under the old block name. The last check of the test reads the same
  // section under the new name, which shows that the rename moved the entry.
  AfxGetApp()->WriteProfileString("\xB1\xA8\xB1\xED" "TAB\xB6\xD4\xD3\xA6\xB5\xC4\xCC\xA7\xCD\xB7", Gbk("我的").c_str(), "G1");
  Run(8, {[&](HWND hwnd) {
    SelectText(dlg->blockList, Gbk("自选板块"));
    ClickButton(hwnd, IDC_ATB_RENAME);
    ASSERT_EQ(1u, Messages().size());
    EXPECT_EQ(Gbk("对不起,自选板块不能进行改名!"), Messages()[0]);
    // Drops the watch-list refusal so that the next two messages sit at indexes 0 and 1.
    boxes.Clear();
    SelectText(dlg->blockList, Gbk("我的"));
    // RenameBlock is called directly here, without an edit in the list, so the test supplies the
    // old name itself. Row 1 is 我的, as row 0 holds the watch list.
    dlg->editOldName = Gbk("我的").c_str();
    // 33 characters is one over the limit of 32; the line after it tries a name that another row
    // already has. Each refusal returns FALSE and adds one message.
    EXPECT_FALSE(dlg->RenameBlock(1, std::string(33, 'x').c_str()));
    EXPECT_FALSE(dlg->RenameBlock(1, Gbk("自选板块").c_str()));
    ASSERT_EQ(2u, Messages().size());
    EXPECT_EQ(Gbk(" 板块名称长度超过最大数: 32 个字符,输入将被自动取消! "), Messages()[0]);
    EXPECT_EQ(Gbk("板块名重复，改名不起效，输入将被自动取消!"), Messages()[1]);
    // A file of the new name is there: the rename fails and the list keeps the old name.
    EXPECT_FALSE(dlg->RenameBlock(1, Gbk("银行").c_str()));
    EXPECT_EQ(Gbk("我的"), std::string(dlg->blockList.GetItemText(1, 0)));
    // Exactly 32 characters, the longest name that is accepted.
    const std::string name32(32, 'y');
    EXPECT_TRUE(dlg->RenameBlock(1, name32.c_str()));
    EXPECT_EQ(name32, std::string(dlg->blockList.GetItemText(1, 0)));
    ClickButton(hwnd, IDCANCEL);
  }});
  // A successful rename has to reach four places: the list row, the block file, the user catalogue
  // and the profile heading. The row was checked in the dialog; the other three are checked from
  // here on.
  EXPECT_TRUE(std::filesystem::exists(Blk(std::string(32, 'y'))));
  EXPECT_FALSE(std::filesystem::exists(Blk("我的")));
  const std::string catalogue = ReadFile(BlockFolder() + "UsrDefblock.def");
  // The "=" is part of the search so that the whole catalogue key must end there, not just some
  // text that begins with the name.
  EXPECT_NE(catalogue.find(std::string(32, 'y') + "="), std::string::npos);
  EXPECT_EQ(catalogue.find(Gbk("我的=")), std::string::npos);
  EXPECT_EQ("G1", std::string(AfxGetApp()->GetProfileString("\xB1\xA8\xB1\xED" "TAB\xB6\xD4\xD3\xA6\xB5\xC4\xCC\xA7\xCD\xB7",
                                                              std::string(32, 'y').c_str(), "")));
}

TEST_F(AddToBlockTest, NamesTheCataloguesOrTheBlockFolderCannotHoldAreRefusedWithAMessage) {
  // "A=B" would be listed as "A" with its file orphaned; "..\\" would put the file outside.
  const std::string refused[] = {"A=B", "[x", "x]", "a\\b", "a/b", "..", Gbk("..\\我的")};
  const std::string message = Gbk("板块名称不能含有 = [ ] \\ / 或 .. ，请重新输入!");
  Run(8, {[&](HWND hwnd) {
    SelectText(dlg->blockList, Gbk("我的"));
    dlg->editOldName = Gbk("我的").c_str();
    // Each name goes through both entrances, the rename and the check for a new block. Clearing
    // the boxes first makes the expected result exactly two equal messages per name.
    for (const std::string& name : refused) {
      boxes.Clear();
      EXPECT_FALSE(dlg->RenameBlock(1, name.c_str())) << name;
      CString typed = name.c_str();
      EXPECT_FALSE(CheckNewBlockName(dlg, typed, CStringArray())) << name;
      EXPECT_EQ((std::vector<std::string>{message, message}), Messages()) << name;
    }
    // After seven refused names the row still shows the old one, so a refusal leaves nothing half
    // renamed.
    EXPECT_EQ(Gbk("我的"), std::string(dlg->blockList.GetItemText(1, 0)));
    // The second byte of a double-byte character may be a "\\": the name is a good one.
    EXPECT_TRUE(dlg->RenameBlock(1, Gbk("嘯").c_str()));
    ClickButton(hwnd, IDCANCEL);
  }});
  EXPECT_TRUE(std::filesystem::exists(Blk("嘯")));
  EXPECT_FALSE(std::filesystem::exists(Blk("A=B")));
}

TEST_F(AddToBlockTest, TheWatchListIsNeverDeletedAndACategoryDeleteKeepsItShown) {
  Run(8, {[&](HWND hwnd) {
    // Removes the single-selection style, as the next line selects several rows at once.
    dlg->blockList.ModifyStyle(LVS_SINGLESEL, 0);
    // The selection covers the watch list together with 我的, to show that one protected row stops
    // the deletion of the others too.
    for (int i = 0; i < dlg->blockList.GetItemCount(); ++i) dlg->blockList.SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
    ClickButton(hwnd, IDC_ATB_DELETE);
    // The refusal is the second message of this click, hence index 1 below.
    ASSERT_EQ(2u, Messages().size());
    EXPECT_EQ(Gbk("对不起,自选板块不能删除!"), Messages()[1]);
    EXPECT_TRUE(std::filesystem::exists(Blk("我的"))) << "nothing deleted after the refusal";
    boxes.Clear();
    // A system category is refused with a message. The user category further down behaves
    // differently: its row stays and its block list shrinks to 自选板块, while the block files are
    // left on disk.
    SelectText(dlg->categoryList, Gbk("行业板块"));
    dlg->DeleteCategory();
    ASSERT_EQ(1u, Messages().size());
    EXPECT_EQ(Gbk("对不起，“行业板块”分类不能删除！"), Messages()[0]);
    SelectText(dlg->categoryList, Gbk("自定义板块"));
    dlg->DeleteCategory();
    EXPECT_EQ((std::vector<std::string>{Gbk("自定义板块"), Gbk("行业板块")}), ListTexts(dlg->categoryList));
    EXPECT_EQ((std::vector<std::string>{Gbk("自选板块")}), ListTexts(dlg->blockList));
    ClickButton(hwnd, IDCANCEL);
  }});
  EXPECT_TRUE(std::filesystem::exists(Blk("我的"))) << "the files stay";
}

TEST_F(AddToBlockTest, OkHandsTheBlockToAParentThatTakesIt) {
  AnsweringParent parentWnd;
  ASSERT_TRUE(parentWnd.Make());
  // A non-zero answer tells the dialog that the parent has taken the block.
  parentWnd.answer = 1;
  const INT_PTR result = Run(2, {[&](HWND hwnd) {
    SelectText(dlg->blockList, Gbk("我的"));
    ClickButton(hwnd, IDOK);
  }}, &parentWnd);
  EXPECT_EQ(IDOK, result);
  // The parent got the name exactly once, and the unchanged block file below shows that the dialog
  // wrote nothing itself.
  EXPECT_EQ((std::vector<std::string>{Gbk("我的")}), parentWnd.names);
  EXPECT_EQ(BlockBytes({Key(0x1201, "000001")}), ReadFile(Blk("我的")));
  // Destroyed while the object is still whole; in the base destructor the WindowProc override
  // would no longer be reached.
  parentWnd.DestroyWindow();
}

TEST_F(AddToBlockTest, RemovingASecurityKeepsTheKeysTheListDoesNotKnow) {
  // 699999 is a key without a known security, placed in the middle on purpose. The list skips it,
  // so list row 1 is 600000 while that key is the third record of the file. A removal that used
  // the row number as a record number would delete 699999 instead.
  WriteFile(Blk("我的"), BlockBytes({Key(0x1201, "000001"), Key(0x1101, "699999"), Key(0x1101, "600000")}));
  Run(8, {[&](HWND hwnd) {
    SelectText(dlg->blockList, Gbk("我的"));
    dlg->FillCodeList(Gbk("我的").c_str());
    EXPECT_EQ((std::vector<std::string>{"N000001", "N600000"}), ListTexts(dlg->codeList));
    // Only the selection mark is set, and the removal acts on it.
    dlg->codeList.SetSelectionMark(1);
    ClickButton(hwnd, IDC_ATB_REMOVE_CODE);
    EXPECT_EQ(0, dlg->codeList.GetSelectionMark()) << "the new last item";
    // A handed-over security already held is neither repeated in the file nor in the list.
    DragData record;
    const StockKey key = Key(0x1201, "000001");
    record.SetData(&key);
    dlg->AddHandedOver(key);
    EXPECT_EQ(1, dlg->codeList.GetItemCount());
    ClickButton(hwnd, IDCANCEL);
  }});
  // 600000 is gone, the unlisted 699999 is kept, and 000001 appears once although it was handed
  // over again.
  EXPECT_EQ(BlockBytes({Key(0x1201, "000001"), Key(0x1101, "699999")}), ReadFile(Blk("我的")));
}

TEST_F(AddToBlockTest, DroppingABlockOnASystemCategoryChangesNothing) {
  Run(8, {[&](HWND hwnd) {
    SelectText(dlg->blockList, Gbk("我的"));
    CRect rect;
    // Row 1 is 行业板块, the system category. The rectangle is in client coordinates and
    // DropOnCategory is given a screen point, hence the conversion below.
    dlg->categoryList.GetItemRect(1, &rect, LVIR_LABEL);
    CPoint point = rect.CenterPoint();
    dlg->categoryList.ClientToScreen(&point);
    EXPECT_EQ(0, dlg->DropOnCategory(point));
    ClickButton(hwnd, IDCANCEL);
  }});
  // Compared as whole text, so an added, lost or reordered entry in the system catalogue would
  // show, and so would changed line ends.
  EXPECT_EQ(Gbk("[行业板块]\r\n银行=\r\n地产=\r\n"), ReadFile(BlockFolder() + "block.def"));
}

TEST_F(AddToBlockTest, TheCodeSetTellsSecuritiesByTheirWholeKey) {
  WriteFile(Blk("自选板块"), BlockBytes({Key(0x1201, "000001")}));
  // The set is loaded from the block file, so the file has to be written first.
  LoadWatchListCodeSet(0);
  EXPECT_TRUE(IsWatchListStock(Key(0x1201, "000001")));
  EXPECT_FALSE(IsWatchListStock(Key(0x1101, "000001"))) << "another market's 000001";
}

TEST_F(AddToBlockTest, ADamagedBlockReadsEmptyAndRefusesAppends) {
  // Sixteen bytes that are no valid block. The same bytes are expected after the append, so a
  // damaged file is neither extended nor replaced.
  WriteFile(Blk("坏"), "garbage!garbage!");
  CPtrArray stocks;
  EXPECT_EQ(0, GetPublicData()->ReadBlockFile(&stocks, Gbk("坏").c_str(), FALSE, nullptr, nullptr, nullptr));
  // This one record serves the three append attempts below: on the damaged block, on the read-only
  // block and on the writable one.
  stocks.Add(Stock("600000"));
  EXPECT_EQ(0, GetPublicData()->SaveBlockFile(Gbk("坏").c_str(), BLOCK_ADD_RECORDS, &stocks, "", FALSE));
  EXPECT_EQ("garbage!garbage!", ReadFile(Blk("坏")));
  // The run log names the damaged block, so the refusal leaves a trace besides the return value 0.
  EXPECT_NE(ReadFile(SettingFile("runlog.dat")).find(Gbk("坏")), std::string::npos);
  // A read-only block keeps its bytes when an append cannot replace it.
  chmod(Blk("我的").c_str(), 0444);
  EXPECT_EQ(0, GetPublicData()->SaveBlockFile(Gbk("我的").c_str(), BLOCK_ADD_RECORDS, &stocks, "", FALSE));
  chmod(Blk("我的").c_str(), 0644);
  EXPECT_EQ(BlockBytes({Key(0x1201, "000001")}), ReadFile(Blk("我的")));
  // The same append goes through once the file is writable again, so the permission alone made the
  // earlier one fail. The new key lands behind the old 000001.
  EXPECT_EQ(1, GetPublicData()->SaveBlockFile(Gbk("我的").c_str(), BLOCK_ADD_RECORDS, &stocks, "", FALSE));
  EXPECT_EQ(BlockBytes({Key(0x1201, "000001"), Key(0x1101, "600000")}), ReadFile(Blk("我的")));
}

}  // namespace
