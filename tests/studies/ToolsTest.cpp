// The tools: arcs, arrows and text notes, and the host's mouse and keys with every tool
// placed by press, drag and release, saved, read back and painted alike.
#include <cmath>

#include "StudyTestUtil.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/objects/DrawLEdit.h"
#include "chartlib/views/KeySwallow.h"

using namespace studytest;

namespace {

const char kToolsFile[] = "SaveDrawInfo/600000.dawline";

template <class T>
T* Add(BarFigure& figure, int kind, const CRect& rc) {
  // The cast is not checked: T has to be the class CreateLineStudy makes for this kind. The
  // rectangle is set from the anchors before the figure gets the study, so hit tests can follow
  // without a paint.
  auto* study = static_cast<T*>(figure.CreateLineStudy(kind, rc));
  study->SetKind(kind);
  study->RectFromAnchors();
  figure.AddStudy(study);
  return study;
}

TEST(StudyToolsTest, ArcIsHitOnItsEllipse) {
  BarFigure figure;
  StudyView view;
  // Point 1 (20, 50), point 2 (220, 150): centre (220, 50), semi-axes 200 and 100.
  auto* arc = Add<CDrawArcLine>(figure, 30096, CRect(20, 50, 220, 150));
  // -1 is a hit on the curve, 0 a miss and a positive number the handle hit. At 45 degrees the
  // point is 220 + 200 * 0.707 = 361 and 50 + 100 * 0.707 = 121; 440 lies 220 from the centre, 1.1
  // times the semi-axis.
  struct Case {
    const char* name;
    POINT pt;
    int hit;
  } cases[] = {
      {"mirror of point 1", {420, 50}, -1}, {"the other half", {220, -50}, -1}, {"at 45 degrees", {361, 121}, -1},
      {"centre", {220, 50}, 0},             {"a tenth outside", {440, 50}, 0}, {"handle 2", {221, 151}, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(c.hit, arc->HitTest(c.pt.x, c.pt.y, &view, 1, 0)) << c.name;
}

TEST(StudyToolsTest, HalfArcCirclesAndTheSixthRatio) {
  CPublicData::WriteProfileString("ArcLine2", "Percent", "0.666666;0.611111;0.5;0.388888;0.333333;0.25", "", "");
  BarFigure figure;
  StudyView view;
  // Point 1 (60, 180), point 2 (260, 180): segment length 200.
  auto* half = Add<CDrawHalfArc>(figure, 30097, CRect(60, 180, 260, 180));
  CPublicData::WriteProfileString("ArcLine2", "Percent", "", "", "");
  EXPECT_EQ(9, half->GetHandleCount());
  // A radius is its ratio times the 200 pixels of the segment, centred on point 1: 0.666666 gives
  // 133, so the top is at y = 180 - 133 = 47, and 0.5 gives y = 80. At y = 120 the radius is 60,
  // between 66.7 and 50; y = 130 is the sixth ratio, 0.25.
  struct Case {
    const char* name;
    POINT pt;
    int hit;
  } cases[] = {
      {"on the segment", {150, 181}, -1}, {"radius 0.666666", {60, 47}, -1}, {"radius 0.5", {60, 80}, -1},
      {"between circles", {60, 120}, 0},  {"the sixth circle is not hit", {60, 130}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.hit, half->HitTest(c.pt.x, c.pt.y, &view, 1, 0)) << c.name;
  // Point 2 is not above point 1: the lower half circles, the sixth one drawn too.
  panestest::Canvas canvas(402, 260);
  figure.DrawLineStudies(&canvas.cdc, 0);
  int below = 0;
  // 0.25 * 200 = 50 puts the sixth circle at y = 230 under point 1. Searching five rows allows for
  // rounding by a pixel or so.
  for (int y = 227; y <= 231; ++y) below += canvas.At(60, y) != 0xFFFFFFu;
  EXPECT_GT(below, 0) << "radius 50 below point 1";
  EXPECT_EQ(0xFFFFFFu, canvas.At(60, 130)) << "nothing above";
}

TEST(StudyToolsTest, ArrowsKeepTheirSizeWhenZoomed) {
  BarFigure figure;
  auto* up = Add<CDrawArrow>(figure, 30099, CRect(60, 100, 72, 118));
  auto* down = Add<CDrawArrow>(figure, 30100, CRect(100, 100, 112, 118));
  panestest::Canvas canvas(402, 200);
  // Raising the top of the value range from 120 to 200 changes the vertical scale; an arrow sized
  // in values would shrink. Clearing the canvas leaves the pixel checks below with the last
  // drawing alone.
  for (double high : {120.0, 200.0}) {
    figure.SetValueRange(high, 100);
    canvas.Clear(0xFFFFFF);
    figure.DrawLineStudies(&canvas.cdc, 0);
    for (CDrawLineStudy* arrow : {(CDrawLineStudy*)up, (CDrawLineStudy*)down}) {
      EXPECT_EQ(12, arrow->GetCurrentRect().Width()) << high;
      EXPECT_EQ(18, arrow->GetCurrentRect().Height()) << high;
    }
  }
  // Filled in the pen colour: the up arrow's tip column and the down arrow's stem.
  const CRect rc = up->GetCurrentRect();
  EXPECT_NE(0xFFFFFFu, canvas.At(rc.left + 6, rc.top + 4 + 3));
  EXPECT_EQ(0xFFFFFFu, canvas.At(rc.left + 1, rc.top + 4 + 1));
  StudyView view;
  EXPECT_EQ(-1, up->HitTest(rc.left + 5, rc.top + 5, &view, 1, 0));
  // Any handle drags the whole arrow.
  EXPECT_EQ(5, up->HitTest(rc.right, rc.bottom, &view, 1, 0));
  // The first move goes to the point where the handle was grabbed, the second 40 pixels to the
  // right. A corner that resized would leave a width of 52; here the left edge moves by 40 and the
  // width stays 12.
  up->MoveHandleTo(5, rc.right, rc.bottom, &view);
  up->MoveHandleTo(5, rc.right + 40, rc.bottom, &view);
  EXPECT_EQ(rc.left + 40, up->GetCurrentRect().left);
  EXPECT_EQ(12, up->GetCurrentRect().Width());
}

TEST(StudyToolsTest, TextNoteEditsInPlace) {
  StudyView view;
  BarFigure figure;
  figure.SetOwner(&view);
  auto* note = Add<CDrawText>(figure, 30098, CRect(60, 100, 160, 120));
  note->SetOwner(&view);
  EXPECT_STREQ(kStudyTextPrompt, note->GetText());
  // The flag is shared state, so it is cleared before the keys are sent; a TRUE seen later then
  // comes from one of them.
  KeySwallowFlag() = FALSE;
  EXPECT_EQ(0, note->OnKey(VK_F2, 1, 0, (LPARAM)&view)) << "function keys leave the note";
  EXPECT_EQ(nullptr, note->GetEdit());
  EXPECT_FALSE(KeySwallowFlag());
  RemoveFile(kToolsFile);

  // Leaving the box empty keeps the prompt and saves nothing.
  ASSERT_EQ(1, note->OnKey('A', 1, 0, (LPARAM)&view));
  ASSERT_NE(nullptr, note->GetEdit());
  EXPECT_TRUE(KeySwallowFlag()) << "the key's character must not open the keyboard wizard";
  KeySwallowFlag() = FALSE;
  CString text;
  note->GetEdit()->GetWindowText(text);
  EXPECT_EQ(CString(""), text) << "the prompt is not edited";
  note->GetEdit()->SendMessage(WM_KILLFOCUS, 0, 0);
  EXPECT_STREQ(kStudyTextPrompt, note->GetText());
  EXPECT_FALSE(FileExists(kToolsFile));

  // Leaving it with a text keeps the text and saves.
  note->OnKey('B', 1, 0, (LPARAM)&view);
  note->GetEdit()->SetWindowText("buy here");
  note->GetEdit()->SendMessage(WM_KILLFOCUS, 0, 0);
  EXPECT_STREQ("buy here", note->GetText());
  // The edit box is hidden, not destroyed: GetEdit still answers it after the note is left.
  EXPECT_FALSE(note->GetEdit()->IsWindowVisible());
  ASSERT_TRUE(FileExists(kToolsFile));
  BarFigure loaded;
  ASSERT_TRUE(loaded.SerializeDrawLines(&view.stock, FALSE));
  EXPECT_STREQ("buy here", static_cast<CDrawText*>(loaded.GetStudyAt(0))->GetText());
  RemoveFile(kToolsFile);
  KeySwallowFlag() = FALSE;
}

TEST(StudyHostTest, PressesKeysAndTheirAnswers) {
  StudyView view;
  BarFigure figure;
  figure.SetOwner(&view);
  view.SetPendingTool(3);
  EXPECT_EQ(-1, figure.OnStudyMouse(50, 50, &view, 1, 0)) << "the figure's own tracking";
  view.SetPendingTool(1);
  EXPECT_EQ(0, figure.OnStudyMouse(50, 50, &view, 1, 0)) << "not a tool";
  view.SetPendingTool(0);
  // x = 75 lies on bar 3. The answer is one more than the index, which keeps bar 0 apart from the
  // 0 of a press that did nothing.
  EXPECT_EQ(3 + 1, figure.OnStudyMouse(75, 50, &view, 1, 0)) << "no study: the bar + 1";
  view.SetPendingTool(30095);
  EXPECT_EQ(STUDY_HANDLE, figure.OnStudyMouse(60, 40, &view, 1, 0));
  EXPECT_EQ(STUDY_JUST_PLACED, view.GetPendingTool());
  EXPECT_EQ(5, figure.GetStudyState()) << "the rectangle's corner follows the mouse";
  ASSERT_EQ(1, figure.GetStudyCount());
  EXPECT_STREQ("\xBE\xD8\xD0\xCE", static_cast<CDrawLineStudy*>(figure.GetStudyAt(0))->GetStudyName());  // 矩形
  figure.EndStudyMouse(&view);
  EXPECT_EQ(0, view.GetPendingTool());
  EXPECT_TRUE(FileExists(kToolsFile)) << "the release saves";
  // The rectangle is hit on its edges, not inside.
  EXPECT_NE(STUDY_HANDLE, figure.OnStudyMouse(110, 90, &view, 1, 0));
  EXPECT_EQ(STUDY_HANDLE, figure.OnStudyMouse(130, 141, &view, 1, 0));
  EXPECT_EQ(-5, figure.GetStudyState());
  EXPECT_EQ(1, figure.OnStudyKey(VK_DELETE, 1, 0, &view));
  EXPECT_EQ(0, figure.GetStudyCount());
  // With its last study deleted the figure still writes a file of 20 bytes, zero but for a 2 in
  // the fifth. The string is built by length because a literal would end at its first zero byte.
  EXPECT_EQ(std::string(20, '\0').replace(4, 1, "\2"), FileBytes(kToolsFile)) << "Delete saves";
  EXPECT_EQ(0, figure.OnStudyKey(VK_LEFT, 1, 0, &view)) << "no active study";
  // In pan mode no tool is placed.
  view.SetStateFlags(0x8000, FALSE);
  view.SetPendingTool(30084);
  EXPECT_EQ(0, figure.OnStudyMouse(60, 40, &view, 1, 0));
  EXPECT_EQ(0, figure.GetStudyCount());
  view.ClearStateFlags(0x8000, FALSE);
  RemoveFile(kToolsFile);
}

// Every tool placed by a scripted press, drag and release, saved, read back into a fresh
// figure and painted: the same pixels.
TEST(StudyHostTest, PlacedToolsPaintAlikeAfterReading) {
  const int kinds[] = {30084, 30085, 30095, 30096, 30097, 30098, 30099, 30100};
  StudyView view;
  BarFigure figure;
  figure.SetOwner(&view);
  int i = 0;
  for (int kind : kinds) {
    const int x = 30 + 40 * i, y = 40 + 10 * (i % 3);
    ++i;
    // The move and the release are queued before the press, since TrackStudyMouse does not return
    // until the drag is over and has to find them waiting. For the first tool, press (30, 40) and
    // release (75, 110) give the rectangle checked after the loop.
    view.SetPendingTool(kind);
    ::PostMessage(view.GetSafeHwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + 30, y + 50));
    ::PostMessage(view.GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(x + 45, y + 70));
    ASSERT_EQ(1, figure.TrackStudyMouse(&view, x, y, 0)) << kind;
    EXPECT_EQ(0, view.GetPendingTool());
  }
  ASSERT_EQ((int)std::size(kinds), figure.GetStudyCount());
  EXPECT_EQ(CRect(30, 40, 75, 110), figure.GetStudyAt(0)->GetCurrentRect()) << "point 2 followed the drag";
  // No study stays active, as in the figure read back, so a selection cannot make the two
  // paintings differ.
  figure.SetActiveStudy(nullptr, nullptr, 5, 0);
  panestest::Canvas drawn(402, 200), read(402, 200);
  figure.DrawLineStudies(&drawn.cdc, 0);
  BarFigure fresh;
  ASSERT_TRUE(fresh.SerializeDrawLines(&view.stock, FALSE));
  ASSERT_EQ(figure.GetStudyCount(), fresh.GetStudyCount());
  fresh.DrawLineStudies(&read.cdc, 0);
  // 80400 pixels less 500: more than 500 must be painted, or two blank canvases would pass as
  // alike.
  EXPECT_LT(drawn.Count(0xFFFFFF), 402 * 200 - 500);
  EXPECT_EQ(0, DifferingPixels(drawn, read));
  drawn.Snapshot("studies-drawn");
  RemoveFile(kToolsFile);
}

}  // namespace
