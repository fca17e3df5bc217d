// The analysis units of a split page: numbering, the unit commands, inserting units in place
// or as further tabs, the unit menu against its table, a menu listed flat, and the band and
// the hint an empty unit shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ModalAnswer.h"

#include "app/startup/prompts/ClientWindowInfo.h"
#include "app/startup/prompts/DlgTip.h"
#include "app/startup/app/KPDocManager.h"
#include "app/startup/app/KPMultiDocTemplate.h"
#include "app/startup/app/PageTemplateMap.h"
#include "app/startup/app/QuelboDoc.h"
#include "views/pageview/ViewCutPage.h"
#include "views/pages/ViewMulti.h"
#include "views/pages/ViewQuote.h"
#include "views/pages/ViewRight.h"
#include "views/pages/ViewSearch.h"
#include "views/pages/ViewSmall.h"
#include "views/info/KPSplitViewBase.h"
#include "app/views/ViewNewSplit.h"
#include "frames/ChildFrame.h"
#include "frames/KPChildFrame.h"
#include "grid/KPGridCtrl.h"
#include "views/info/InfoTreeDisp.h"
#include "views/info/ViewInfo.h"
#include "views/info/NewsLibraryView.h"
#include "info/web/KPHtmlView.h"
#include "platform/platform.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "tests/HeadlessPageProgram.h"
#include "chartlib/views/ViewObject.h"
#include "tests/TestDibSection.h"

// What a unit draws, as COLORREFs row by row.
struct UnitPicture {
  // Draws the unit synchronously into a memory DC backed by a bitmap of the client size, without
  // going through a window paint, so a test can read the result pixel by pixel.
  UnitPicture(CKPSplitViewBase* pUnit) {
    CRect rc;
    pUnit->GetClientRect(&rc);
    cx = rc.Width();
    void* bits = nullptr;
    HBITMAP hBitmap = CreateTestDibSection(rc.Width(), rc.Height(), &bits);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    // The former bitmap is kept so that it can be selected back before DeleteObject, because GDI
    // does not delete a bitmap that is still selected into a DC.
    HGDIOBJ hOld = ::SelectObject(dc.m_hDC, hBitmap);
    pUnit->OnDraw(&dc);
    ::GdiFlush();
    // The GdiFlush above has to come before this read: GDI may batch drawing calls, and the bits
    // could still lack them.
    const DWORD* px = static_cast<const DWORD*>(bits);
    // A pixel in the bitmap holds red in bits 16 to 23, whereas a COLORREF holds red in the lowest
    // byte, so the channels are taken apart and rebuilt. A stored 0x00FF8000 becomes the COLORREF
    // 0x000080FF.
    for (int i = 0; i < rc.Width() * rc.Height(); ++i)
      pixels.push_back(RGB((px[i] >> 16) & 0xFF, (px[i] >> 8) & 0xFF, px[i] & 0xFF));
    ::SelectObject(dc.m_hDC, hOld);
    ::DeleteObject(hBitmap);
  }
  // There is no range check, so x must stay below cx and y below the picture's height. At a width
  // of 400, At(2, 2) reads element 802.
  COLORREF At(int x, int y) const { return pixels[size_t(y * cx + x)]; }
  // Each comparison adds 0 or 1. Given the background colour, a result above zero means that
  // something was drawn over it.
  int CountNot(COLORREF c) const {
    int n = 0;
    for (COLORREF p : pixels) n += p != c;
    return n;
  }
  int cx = 0;
  std::vector<COLORREF> pixels;
};

class SplitUnits : public HeadlessPageProgram {
 protected:
  SplitUnits() : HeadlessPageProgram(800, 600) {}
  // The check is an EXPECT because gtest's ASSERT macros only work in functions returning void. A
  // failed creation is therefore reported, but the pointer is still returned. Callers end the unit
  // with DestroyWindow, not delete.
  CKPSplitViewBase* MakeUnit(UINT nId) {
    auto* p = new CKPSplitViewBase;
    EXPECT_TRUE(p->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), m_pMain, nId, nullptr));
    return p;
  }
};

TEST_F(SplitUnits, UnitsAreNumberedApartAndTheirSwitchesToggle) {
  CKPSplitViewBase* a = MakeUnit(1);
  CKPSplitViewBase* b = MakeUnit(2);
  EXPECT_NE(a->GetUnitNumber(), b->GetUnitNumber());
  // Numbers have to grow in order of creation, so this relies on a being made before b.
  EXPECT_GT(b->GetUnitNumber(), a->GetUnitNumber());
  // A value with bit 16 set on top of the number must still match. For a unit numbered 2 the
  // argument would be 0x10002.
  EXPECT_TRUE(b->IsUnitNumber(0x10000 | b->GetUnitNumber()));
  struct Case {
    UINT command;
    DWORD flag;
  } cases[] = {{40510, UNIT_LOCKED}, {40511, UNIT_WIDTH_LOCKED}, {40512, UNIT_HEIGHT_LOCKED}, {40513, UNIT_CODE_LINKAGE}};
  // Each command is sent twice, first to set its flag and then to clear it, so no row leaves a
  // flag behind for the next one or for the checks after the loop.
  for (const Case& c : cases) {
    a->OnUnitCommand(c.command);
    EXPECT_TRUE(a->PageHasStyle(c.flag)) << c.command;
    a->OnUnitCommand(c.command);
    EXPECT_FALSE(a->PageHasStyle(c.flag)) << c.command;
  }
  // All four switches are off again here, so the width lock stands alone: one locked dimension is
  // enough for IsSizeLocked, while IsHeightLocked stays false.
  a->OnUnitCommand(40511);
  EXPECT_TRUE(a->IsWidthLocked());
  EXPECT_TRUE(a->IsSizeLocked());
  EXPECT_FALSE(a->IsHeightLocked());
  a->DestroyWindow();
  b->DestroyWindow();
}

TEST_F(SplitUnits, ChoosingAKindReplacesTheUnitAndCtrlAddsATab) {
  CKPSplitViewBase* unit = MakeUnit(1);
  unit->OnUnitCommand(40531);  // 行情报价表
  ASSERT_EQ(unit->GetTabCount(), 1);
  EXPECT_TRUE(unit->GetTabView(0)->IsKindOf(RUNTIME_CLASS(CViewReport)));
  // The command id that chose the kind becomes the control id of the tab's view.
  EXPECT_EQ(unit->GetTabView(0)->GetDlgCtrlID(), 40531);
  unit->OnUnitCommand(40533);  // 走势图 replaces it
  // An unchanged count together with another class at index 0 tells replacing apart from adding.
  ASSERT_EQ(unit->GetTabCount(), 1);
  EXPECT_TRUE(unit->GetTabView(0)->IsKindOf(RUNTIME_CLASS(CViewQuote)));
  BYTE keys[256] = {};
  ::GetKeyboardState(keys);
  // The high bit of a key's byte marks it as held down. The whole table is read first so that only
  // Ctrl changes.
  keys[VK_CONTROL] = 0x80;
  ::SetKeyboardState(keys);
  unit->OnUnitCommand(40536);  // 日线图 with Ctrl: a second tab
  // Ctrl is released at once, so the commands below run as plain choices again.
  keys[VK_CONTROL] = 0;
  ::SetKeyboardState(keys);
  EXPECT_EQ(unit->GetTabCount(), 2);
  EXPECT_EQ(unit->GetActiveIndex(), 1);
  unit->OnUnitCommand(40999);  // no such kind: nothing more
  unit->OnUnitCommand(40541);  // a right-panel pane, whose view is not built: nothing more
  EXPECT_EQ(unit->GetTabCount(), 2);
  unit->DestroyWindow();
}

TEST_F(SplitUnits, UnitMenuMatchesTheUnitTable) {
  CKPSplitViewBase::BuildUnitMenu();
  std::vector<MenuListEntry> list;
  int count = 0;
  // MenuToList returns 1 when it has listed a menu and 0 for a null one.
  ASSERT_EQ(CKPSplitViewBase::MenuToList(list, &count, CKPSplitViewBase::GetUnitMenu(), 0, FALSE), 1);
  EXPECT_EQ(count, int(list.size()));
  std::vector<std::string> top;
  for (const MenuListEntry& e : list) {
    // Plain top-level items carry the parent value passed in, here 0, and a submenu's heading
    // carries -1. Items inside a submenu carry its position counted from one, so they are left
    // out.
    if (e.nParent == 0 || e.nParent == -1) top.push_back(e.szText);
    // Submenu headings have id -1 and separators 0. Neither is a command, so only positive ids are
    // looked up in the table.
    if (e.nId > 0) {
      const UnitKind* pKind = CKPSplitViewBase::FindUnitKind(UINT(e.nId));
      ASSERT_NE(pKind, nullptr) << e.nId;
      EXPECT_EQ(pKind->strName, e.szText) << e.nId;
    }
  }
  // Captions and their order are compared together, byte for byte, so renaming or moving a
  // top-level entry has to be matched here.
  EXPECT_EQ(top, (std::vector<std::string>{
                     "\xD0\xD0\xC7\xE9\xB1\xA8\xBC\xDB\xB1\xED", "\xD7\xDF\xCA\xC6\xCD\xBC",
                     "\xB6\xE0\xC8\xD5\xB7\xD6\xCA\xB1\xCD\xBC", "\xC8\xD5\xCF\xDF\xCD\xBC",
                     "\xB4\xF3\xC5\xCC\xB7\xD6\xCE\xF6", "\xB8\xF6\xB9\xC9\xD7\xCA\xC1\xCF",
                     "\xB3\xC9\xBD\xBB\xC3\xF7\xCF\xB8\xB1\xED", "\xE4\xAF\xC0\xC0\xC6\xF7",
                     "\xB9\xC9\xC6\xB1\xD0\xC5\xCF\xA2", "\xB8\xDB\xB9\xC9\xD0\xC5\xCF\xA2",
                     "\xB9\xC9\xD6\xA4\xD0\xC5\xCF\xA2", "\xC6\xDA\xBB\xF5\xD0\xC5\xCF\xA2",
                     "\xCD\xE2\xBB\xE3\xD0\xC5\xCF\xA2"}));
  // Kinds only in the table, and a pane's submenu entry by its id.
  ASSERT_NE(CKPSplitViewBase::FindUnitKind(40532), nullptr);
  EXPECT_EQ(CKPSplitViewBase::FindUnitKind(40585)->strName, "\xB7\xD6\xBC\xDB\xB1\xED");
  EXPECT_EQ(CKPSplitViewBase::FindUnitKind(40581)->params.selector, 40003);
  EXPECT_EQ(CKPSplitViewBase::FindUnitKind(40999), nullptr);
  // The frame's copy is a new menu of the same items.
  HMENU hCopy = CKPSplitViewBase::CreatePageSplitMenu();
  std::vector<MenuListEntry> copied;
  // The count pointer may be null when only the list is wanted. The test destroys this copy itself
  // but leaves the menu from GetUnitMenu alone.
  CKPSplitViewBase::MenuToList(copied, nullptr, hCopy, 0, FALSE);
  EXPECT_EQ(copied.size(), list.size());
  ::DestroyMenu(hCopy);
}

TEST(MenuList, SubmenusSeparatorsAndDisabledItems) {
  HMENU hMenu = ::CreatePopupMenu();
  // Once attached with MF_POPUP, the submenu belongs to hMenu, so the single DestroyMenu at the
  // end frees both.
  HMENU hSub = ::CreatePopupMenu();
  ::AppendMenu(hSub, MF_STRING | MF_GRAYED, 7, "seven");
  ::AppendMenu(hMenu, MF_STRING, 1, "one");
  ::AppendMenu(hMenu, MF_SEPARATOR, 0, nullptr);
  ::AppendMenu(hMenu, MF_STRING | MF_GRAYED, 2, "two");
  ::AppendMenu(hMenu, MF_POPUP, UINT_PTR(hSub), "sub");
  std::vector<MenuListEntry> list;
  int count = 0;
  // The 9 becomes the parent mark of the top-level items, and TRUE leaves out grayed ones at that
  // level. Positions count skipped items too: one, separator, two and sub are 1 to 4, which gives
  // "seven" the mark 4.
  EXPECT_EQ(CKPSplitViewBase::MenuToList(list, &count, hMenu, 9, TRUE), 1);
  std::vector<std::string> got;
  for (const MenuListEntry& e : list) got.push_back(std::string(e.szText) + "/" + std::to_string(e.nId) + "/" + std::to_string(e.nParent));
  // The grayed "two" is skipped; inside the submenu (parent mark = its position 4) it is not.
  EXPECT_EQ(got, (std::vector<std::string>{"one/1/9", "-/0/9", "sub/-1/-1", "seven/7/4"}));
  // The count covers what was listed, not what the menu holds: "one", the separator, "sub" and
  // "seven".
  EXPECT_EQ(count, 4);
  EXPECT_EQ(CKPSplitViewBase::MenuToList(list, &count, nullptr, 0, FALSE), 0);
  ::DestroyMenu(hMenu);
}

TEST_F(SplitUnits, EmptyUnitShowsTheHintAndTheLinkingBandItsNumber) {
  CKPSplitViewBase* unit = MakeUnit(1);
  PumpUntilIdle();
  UnitPicture empty(unit);
  EXPECT_GT(empty.CountNot(GetChartBackgroundColour()), 0) << "the hint is drawn";
  unit->OnUnitCommand(40533);
  // The linked-pages dialog opens for the unit, named in its caption, while the unit's band
  // is drawn highlighted.
  std::vector<std::string> captions;
  {
    ModalAnswer answer(0);
    // The answer is queued before the command because OnUnitCommand(40509) returns only after the
    // dialog has ended. The callback runs while the dialog is open, the one moment at which the
    // highlighted band can be pictured.
    answer.Next(IDCANCEL, nullptr, [&](HWND box) {
      char caption[128] = {};
      ::GetWindowText(box, caption, sizeof caption);
      captions.push_back(caption);
      UnitPicture band(unit);
      EXPECT_EQ(band.At(2, 2), ::GetSysColor(COLOR_INFOBK)) << "the edited unit's band uses the tooltip colours";
    });
    unit->OnUnitCommand(40509);
  }
  char expected[64];
  snprintf(expected, sizeof expected, "\xC7\xEB\xB8\xF8\"\xB7\xD6\xCE\xF6\xB5\xA5\xD4\xAA\xA3\xBA%d\"\xC9\xE8\xB6\xA8\xB9\xD8\xC1\xAA\xD2\xB3\xC3\xE6",
           unit->GetUnitNumber());
  // Comparing the whole vector also proves that exactly one dialog was answered.
  EXPECT_EQ(captions, std::vector<std::string>{expected});
  // Band, highlight and linking state last only as long as the dialog, even when it is cancelled.
  EXPECT_FALSE(unit->TestStateFlags(UNIT_TITLE_BAND | UNIT_BAND_HIGHLIGHT | UNIT_LINKING));
  unit->DestroyWindow();
}
