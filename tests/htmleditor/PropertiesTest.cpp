// The horizontal-line and paragraph commands with their dialogs answered by a script, and how
// the paragraphs of a selection are found.
#include <gtest/gtest.h>

#include <string>

#include "BarFixture.h"
#include "EditorFixture.h"
#include "htmleditor/EditorProperties.h"
#include "htmleditor/res/HtmlEditorIds.h"

namespace {

TEST(HyperProperties, HorizontalLineDialog) {
  BarHost h;
  ASSERT_TRUE(h.ready);
  DomFixture f("<P>a</P><HR noShade><HR>");
  h.Adopt(f);
  DialogAnswers answers;
  // The third argument asks for a caret instead of a selected range. With no line selected the
  // command ends in a message, so no script is needed yet.
  f.Select("P", "a", true);
  h.bar.ExecEditorCommand(HYPERCMD_LINE_PROPERTIES);
  EXPECT_EQ(answers.boxes, std::vector<std::string>{"Error: Please select a <HR> element. (horizontal line)"});

  // These live outside the script because the checks read them after the command has returned.
  std::string width, size, shade;
  answers.script = [&](HWND d) {
    width = DlgText(d, IDC_HYPER_WIDTH);
    size = DlgText(d, IDC_HYPER_SIZE);
    shade = DlgText(d, IDC_HYPER_SHADE);
    SendDlgItemMessage(d, IDC_HYPER_SHADE, CB_SETCURSEL, 1, 0);
    SetDlgItemText(d, IDC_HYPER_WIDTH, "50%");
    SetDlgItemText(d, IDC_HYPER_COLOR, "#FF0000");
    return IDOK;
  };
  f.edit->SelectControl(f.Node("HR", 0));
  h.bar.ExecEditorCommand(HYPERCMD_LINE_PROPERTIES);
  EXPECT_EQ(width, "100%");
  EXPECT_EQ(size, "2");
  EXPECT_EQ(shade, Gbk("阴影")) << "a line without shade shows the first choice";
  // The line is wrapped afresh from the document, so the checks see what OK wrote to the element
  // and not the dialog's own values.
  CDomHr line(f.El("HR", 0).m_pElement);
  EXPECT_TRUE(line.IsShaded()) << "the second choice shades it";
  EXPECT_EQ(std::string(line.GetProperty(CDomHr::PROP_WIDTH)), "50%");
  EXPECT_EQ(std::string(line.GetProperty(CDomHr::PROP_COLOR)), "#FF0000");

  // The second line gets a script that edits the width and then cancels; the width must still read
  // 100%, not 1.
  f.edit->SelectControl(f.Node("HR", 1));
  answers.script = [&](HWND d) {
    shade = DlgText(d, IDC_HYPER_SHADE);
    SetDlgItemText(d, IDC_HYPER_WIDTH, "1");
    return IDCANCEL;
  };
  h.bar.ExecEditorCommand(HYPERCMD_LINE_PROPERTIES);
  EXPECT_EQ(shade, Gbk("无阴影"));
  EXPECT_EQ(std::string(CDomHr(f.El("HR", 1).m_pElement).GetProperty(CDomHr::PROP_WIDTH)), "100%") << "cancel";
}

// The search climbs from the B to its P. A cell without a paragraph has its content wrapped in
// one, so the call can change the document, yet it returns the cell. A TBODY gives an invalid
// element.
TEST(HyperProperties, FindParagraphWrapsBareContent) {
  DomFixture f("<P><B>a</B></P><DIV>d</DIV><TABLE><TBODY><TR><TD>c</TD></TR></TBODY></TABLE>");
  CDomElement p = f.doc.FindParagraph(f.El("B"));
  EXPECT_EQ(std::string(p.GetTagName()), "P");
  CDomElement cell = f.doc.FindParagraph(f.El("TD"));
  EXPECT_EQ(std::string(cell.GetTagName()), "TD") << "the cell itself, its content wrapped";
  EXPECT_EQ(std::string(f.El("TD").GetInnerHtml()), "<P>c</P>");
  EXPECT_FALSE(f.doc.FindParagraph(f.El("TBODY")).IsValid());
  CDomElementList list;
  // Starting at -1 shows that the call itself sets the count.
  int count = -1;
  f.Select("B", "a", true);
  EXPECT_EQ(f.doc.CollectParagraphs(list, &count), 1);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(std::string(list.GetAt(0).GetTagName()), "P");
  // Reading past the end of the list gives an invalid element, not a failure.
  EXPECT_FALSE(list.GetAt(1).IsValid());
}

// A selected control outside any paragraph gathers nothing: the list holds paragraphs only, so
// that the first one found is the one the dialog edits.
TEST(HyperProperties, AControlOutsideAParagraphGathersNothing) {
  DomFixture f("<TABLE><TBODY><TR><TD>c</TD></TR></TBODY></TABLE>");
  f.edit->SelectControl(f.Node("TBODY", 0));
  CDomElementList list;
  int count = -1;
  EXPECT_EQ(f.doc.CollectParagraphs(list, &count), 0);
  EXPECT_EQ(count, 0);
}

// The command opens the dialog for a caret inside a paragraph, and otherwise shows a message. The
// counter tells the two apart: it is 1 after the first attempt, stays there through both refusals
// and reaches 2 with the last.
TEST(HyperProperties, ParagraphDialog) {
  BarHost h;
  ASSERT_TRUE(h.ready);
  DomFixture f("<P style=\"margin-top: 5px\">one two</P><TABLE><TBODY><TR><TD>cell</TD></TR></TBODY></TABLE>");
  h.Adopt(f);
  DialogAnswers answers;
  std::string top;
  int opened = 0;
  answers.script = [&](HWND d) {
    ++opened;
    top = DlgText(d, IDC_PARA_SPACE_BEFORE);
    SetDlgItemText(d, IDC_PARA_LEFT_MARGIN, "12px");
    SendDlgItemMessage(d, IDC_PARA_ALIGNMENT, CB_SETCURSEL, 3, 0);
    return IDOK;
  };
  f.Select("P", "two", true);
  h.bar.ExecEditorCommand(HYPERCMD_PARAGRAPH);
  EXPECT_EQ(opened, 1);
  // The dialog starts from the paragraph's own style, here its margin-top of 5px.
  EXPECT_EQ(top, "5px");
  const std::string body = f.Body();
  EXPECT_NE(body.find("margin-left: 12px"), std::string::npos) << body;
  EXPECT_EQ(CDomParagraph(f.El("P").m_pElement).GetAlign(), 3);
  EXPECT_TRUE(answers.boxes.empty());

  const std::string noParagraph = "Error: Please set the cursor into a paragraph!";
  // Without the third argument the word itself is selected, and the command refuses although the
  // selection lies in a paragraph.
  f.Select("P", "one");
  h.bar.ExecEditorCommand(HYPERCMD_PARAGRAPH);
  EXPECT_EQ(answers.boxes, std::vector<std::string>{noParagraph}) << "words selected";

  // A bare cell is given a paragraph first; the next attempt finds it.
  answers.boxes.clear();
  f.Select("TD", "cell", true);
  h.bar.ExecEditorCommand(HYPERCMD_PARAGRAPH);
  EXPECT_EQ(answers.boxes, std::vector<std::string>{noParagraph});
  EXPECT_EQ(std::string(f.El("TD").GetInnerHtml()), "<P>cell</P>");
  // The caret is set again because the cell's content now sits inside the new paragraph.
  f.Select("TD", "cell", true);
  h.bar.ExecEditorCommand(HYPERCMD_PARAGRAPH);
  EXPECT_EQ(opened, 2);
}

// Bare text in the body is treated like a bare cell: the command reports that there is no
// paragraph, but has already wrapped the text in one. The message therefore does not mean that the
// document is unchanged.
TEST(HyperProperties, CaretInTheBodyWrapsItsContent) {
  BarHost h;
  ASSERT_TRUE(h.ready);
  DomFixture f("text");
  h.Adopt(f);
  DialogAnswers answers;
  f.Select("BODY", "text", true);
  h.bar.ExecEditorCommand(HYPERCMD_PARAGRAPH);
  EXPECT_EQ(answers.boxes, std::vector<std::string>{"Error: Please set the cursor into a paragraph!"});
  EXPECT_EQ(f.Body(), "<P>text</P>");
}

}  // namespace
