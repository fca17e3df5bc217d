// The line-study list over a figure that records what it is asked: the entries in the
// figure's order with their pen colours and names, properties and delete on the selected
// study, delete all, and the entry refreshed after the properties changed the study.
#include <string>
#include <utility>
#include <vector>

#include "ControlsTestUtil.h"
#include "ModalScript.h"
#include "SettingsTestUtil.h"
#include "chartlib/panes/KPMinuteFigure.h"
#include "chartlib/views/ViewObject.h"
#include "studies/DrawLineStudy.h"
#include "studies/StudyTools.h"
#include "tools/settings/DlgDrawList.h"
#include "tools/settings/res/SettingsIds.h"
#include "studies/StudyViewObject.h"

namespace {

// Properties rename and recolour the study; delete and delete all remove studies.
class RecordingFigure : public CKPMinuteFigure {
 public:
  int SetActiveStudy(CLineStudyBase* pBase, CViewObject* pView, int nType, int) override {
    auto* pStudy = static_cast<CDrawLineStudy*>(pBase);
    calls.emplace_back(nType, pStudy ? std::string(pStudy->GetStudyName()) : "");
    EXPECT_NE(pView, nullptr);
    if (nType == 0) {
      pStudy->SetStudyName("renamed");
      pStudy->Pen().colour = RGB(9, 9, 9);
    } else if (nType == 2) {
      if (POSITION pos = m_Studies.Find(pStudy)) m_Studies.RemoveAt(pos);
      delete pStudy;
    }
    return 1;
  }
  int OnStudyCommand(CViewObject*, int nType, int nForce) override {
    calls.emplace_back(nType * 10 + nForce, "");
    if (nType == 3) RemoveAllStudies();
    return 1;
  }
  void Add(const char* name, COLORREF colour) {
    auto* study = new CDrawTrendLine(CRect(0, 0, 0, 0), this, FALSE, FALSE);
    study->SetStudyName(name);
    study->Pen().colour = colour;
    AddStudy(study);
  }
  std::vector<std::pair<int, std::string>> calls;
};

class HostView : public CWnd, public CStudyViewObject {};

class DrawListTest : public SettingsTest {
 protected:
  void Run(std::function<void(CDlgDrawList&, HWND)> step) {
    CDlgDrawList* dialog = nullptr;
    ModalScript owner({[&](HWND d) {
      step(*dialog, d);
      ClickButton(d, IDCANCEL);
    }});
    HostView view;
    view.Attach(owner.hwnd());
    CDlgDrawList dlg(&figure, &view);
    dialog = &dlg;
    dlg.DoModal();
    view.Detach();
  }
  static std::string Text(CDlgDrawList& dlg, int i) {
    const IconListItem* item = dlg.m_List.GetItemRecord(i);
    return item ? std::string(item->text) : "";
  }
  RecordingFigure figure;
};

TEST_F(DrawListTest, ListsTheStudiesAndActsOnTheSelectedOne) {
  figure.Add("one", RGB(1, 0, 0));
  figure.Add("two", RGB(2, 0, 0));
  figure.Add("0123456789012345678901234567890123456789", RGB(3, 0, 0));  // cut to the 32-byte field
  Run([&](CDlgDrawList& dlg, HWND d) {
    ASSERT_EQ(dlg.m_List.GetCount(), 3);
    EXPECT_EQ(dlg.m_List.GetCurSel(), 0);
    EXPECT_EQ(Text(dlg, 1), "two");
    EXPECT_EQ(dlg.m_List.GetItemRecord(1)->value, RGB(2, 0, 0));
    EXPECT_EQ(dlg.m_List.GetItemRecord(1)->kind, 0);
    EXPECT_EQ(Text(dlg, 2), "01234567890123456789012345678901");
    // Properties: the entry shows the study as the properties left it.
    dlg.m_List.SetCurSel(2);
    ClickButton(d, IDC_DRAW_PROPERTIES);
    EXPECT_EQ(Text(dlg, 2), "renamed");
    EXPECT_EQ(dlg.m_List.GetItemRecord(2)->value, RGB(9, 9, 9));
    EXPECT_EQ(dlg.m_List.GetCurSel(), 2);
    // Delete the second: list and figure stay in step, and nothing is selected afterwards.
    dlg.m_List.SetCurSel(1);
    ClickButton(d, IDC_DRAW_DELETE);
    EXPECT_EQ(dlg.m_List.GetCount(), 2);
    EXPECT_EQ(figure.GetStudyCount(), 2);
    EXPECT_EQ(Text(dlg, 1), "renamed");
    ClickButton(d, IDC_DRAW_DELETE);
    ClickButton(d, IDC_DRAW_PROPERTIES);
    EXPECT_EQ(figure.GetStudyCount(), 2);
  });
  const std::vector<std::pair<int, std::string>> expected = {{0, "01234567890123456789012345678901"}, {2, "two"}};
  EXPECT_EQ(figure.calls, expected);
}

TEST_F(DrawListTest, DeleteAllEmptiesListAndFigureAndAgainChangesNothing) {
  figure.Add("one", RGB(1, 0, 0));
  figure.Add("two", RGB(2, 0, 0));
  Run([&](CDlgDrawList& dlg, HWND d) {
    ClickButton(d, IDC_DRAW_DELETE_ALL);
    EXPECT_EQ(dlg.m_List.GetCount(), 0);
    EXPECT_EQ(figure.GetStudyCount(), 0);
    ClickButton(d, IDC_DRAW_DELETE_ALL);
    ClickButton(d, IDC_DRAW_DELETE);
    EXPECT_EQ(dlg.m_List.GetCount(), 0);
  });
  // Operation 3 with its flag, twice; no study was selected for deleting.
  const std::vector<std::pair<int, std::string>> expected = {{31, ""}, {31, ""}};
  EXPECT_EQ(figure.calls, expected);
}

TEST_F(DrawListTest, WithoutAFigureTheListIsEmptyAndTheButtonsDoNothing) {
  CDlgDrawList* dialog = nullptr;
  ModalScript owner({[&](HWND d) {
    EXPECT_EQ(dialog->m_List.GetCount(), 0);
    ClickButton(d, IDC_DRAW_DELETE_ALL);
    ClickButton(d, IDC_DRAW_PROPERTIES);
    ClickButton(d, IDCANCEL);
  }});
  CDlgDrawList dlg(nullptr, CWnd::FromHandle(owner.hwnd()));
  dialog = &dlg;
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

}  // namespace
