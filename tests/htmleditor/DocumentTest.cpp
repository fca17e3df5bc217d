// The document object: binding, loading GBK text through entity text, the HTML, HEAD and
// BODY elements, the selection, pasting, the stream the loader reads, and the commands with
// the editor's pixel font size.
#include <gtest/gtest.h>

#include <cstring>

#include "EditorFixture.h"
#include "htmleditor/HtmlText.h"

namespace {

// Drives the document object against an edit component: binding, GBK loading, the body element,
// selection, pasting, the loader's stream, and commands with the pixel font size. A test builds a
// DomFixture, places a caret, text or control selection, calls the document, and compares Body or
// the returned value, since most calls act on the current selection. The clipboard helpers
// exchange plain CF_TEXT and close the clipboard before returning, which leaves it free for the
// document's own copy. If it cannot be opened, reading gives an empty string.
std::string ClipText() {
  std::string out;
  if (!OpenClipboard(nullptr)) return out;
  if (HANDLE h = GetClipboardData(CF_TEXT)) {
    out = static_cast<const char*>(GlobalLock(h));
    GlobalUnlock(h);
  }
  CloseClipboard();
  return out;
}

// Returns nothing because a gtest ASSERT can only leave a void function.
void PutClipText(const char* text) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  // The extra byte holds the terminating zero that CF_TEXT needs, and clipboard memory has to be
  // movable.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, strlen(text) + 1);
  strcpy(static_cast<char*>(GlobalLock(h)), text);
  GlobalUnlock(h);
  // Once this succeeds the system owns the memory, so it is not freed here.
  SetClipboardData(CF_TEXT, h);
  CloseClipboard();
}

VARIANT IntValue(long n) {
  VARIANT v;
  v.vt = VT_I4;
  v.lVal = n;
  return v;
}

TEST(DomDocument, BindTakesFourInterfacesAndResetsTheBaseSize) {
  DomFixture f("<body><p>x</p></body>");
  EXPECT_TRUE(f.doc.IsValid());
  EXPECT_TRUE(f.doc.CDomNode::IsValid());
  // Any value other than -1 would do; it makes the reset by the next Bind visible.
  f.doc.m_nBaseFontPx = 20;
  IHTMLDocument2* d = f.edit->Document();
  // Bind takes over one reference, so one is added for it to consume.
  d->AddRef();
  f.doc.Bind(d, nullptr);  // consumes the reference
  EXPECT_EQ(f.doc.m_nBaseFontPx, -1);
  // Binding null detaches the document. The calls below then answer with false, an invalid
  // element, an empty string or zero.
  f.doc.Bind(nullptr, nullptr);
  EXPECT_FALSE(f.doc.IsValid());
  EXPECT_FALSE(f.doc.GetBodyElement(TRUE).IsValid());
  EXPECT_FALSE(f.doc.LoadHtml("<p>x</p>"));
  EXPECT_EQ(std::string(f.doc.GetDocumentHtml()), "");
  EXPECT_EQ(f.doc.QueryStatus(IDM_BOLD), 0u);
}

TEST(DomDocument, LoadsGbkAndGivesItBack) {
  DomFixture f("");
  std::string item = Gbk("<HTML><HEAD></HEAD><BODY><P>沪深 行情</P><TABLE border=1><TBODY><TR><TD>中</TD>"
                         "<TD>&nbsp;</TD></TR></TBODY></TABLE></BODY></HTML>");
  ASSERT_TRUE(f.doc.LoadHtml(item.c_str()));
  EXPECT_EQ(f.Body(), Gbk("<P>沪深 行情</P><TABLE border=1><TBODY><TR><TD>中</TD><TD>&nbsp;</TD></TR></TBODY></TABLE>"));
  std::string back(f.doc.GetDocumentHtml());
  // Searching backwards from position 0 can match only at the very start, so this tests the
  // beginning of the text.
  EXPECT_EQ(back.rfind("<HTML", 0), 0u) << back;
  EXPECT_NE(back.find(Gbk("<P>沪深 行情</P>")), std::string::npos) << back;
  EXPECT_NE(back.find(Gbk("<TD>中</TD>")), std::string::npos) << back;
  EXPECT_EQ(back.substr(back.size() - 7), "</HTML>");
  EXPECT_TRUE(f.doc.GetHeadElement().IsValid());
}

TEST(DomDocument, BodyIsMadeOrFilledWithAnEmptyParagraph) {
  DomFixture f("<html><head></head><body></body></html>");
  CDomElement body = f.doc.GetBodyElement(FALSE);
  ASSERT_TRUE(body.IsValid());
  EXPECT_EQ(f.Body(), "<P></P>");
  ASSERT_TRUE(body.RemoveNode());
  // With FALSE a missing body is reported as an invalid element; with TRUE one is created under
  // HTML and given an empty paragraph.
  EXPECT_FALSE(f.doc.GetBodyElement(FALSE).IsValid());
  CDomElement made = f.doc.GetBodyElement(TRUE);
  ASSERT_TRUE(made.IsValid());
  EXPECT_EQ(std::string(made.GetTagName()), "BODY");
  EXPECT_EQ(std::string(made.GetInnerHtml()), "<P></P>");
  EXPECT_EQ(std::string(made.GetParent().GetTagName()), "HTML");
}

TEST(DomDocument, SelectedElementForCaretTextAndImage) {
  DomFixture f("<body><p>alpha <b>beta</b></p><p><img src=a.gif></p></body>");
  f.Select("B", "beta", true);
  // A caret selects no element, so FALSE gives nothing, while TRUE falls back to the element the
  // caret stands in.
  EXPECT_FALSE(f.doc.GetSelectedElement(FALSE).IsValid());
  EXPECT_EQ(std::string(f.doc.GetSelectedElement(TRUE).GetTagName()), "B");
  f.Select("P", "alpha");
  EXPECT_EQ(std::string(f.doc.GetSelectedElement(FALSE).GetTagName()), "P");
  f.edit->SelectControl(f.Node("IMG"));
  EXPECT_EQ(std::string(f.doc.GetSelectedElement(FALSE).GetTagName()), "IMG");
}

TEST(DomDocument, PasteReplacesASelectedTable) {
  DomFixture f("<body><p>a</p><table><tr><td>x</td></tr></table><p>b</p></body>");
  f.edit->SelectControl(f.Node("TABLE"));
  ASSERT_TRUE(f.doc.PasteHtml("<I>new</I>"));
  EXPECT_EQ(f.Body().find("TABLE"), std::string::npos);
  EXPECT_NE(f.Body().find("<I>new</I>"), std::string::npos);
  // The caret stands before the b, so the pasted markup has to appear directly in front of it.
  f.Select("P", "b", true);
  ASSERT_TRUE(f.doc.PasteHtml(Gbk("<U>中</U>").c_str()));
  EXPECT_NE(f.Body().find(Gbk("<U>中</U>b")), std::string::npos) << f.Body();
}

TEST(HtmlTextStream, ReadsToTheEndThenAnswersFalse) {
  CHtmlTextStream s;
  s.SetText("abcdef");
  char buf[8] = {};
  ULONG got = 99;
  EXPECT_EQ(s.Read(buf, 4, &got), S_OK);
  EXPECT_EQ(got, 4u);
  // A short read still counts as success; S_FALSE comes only from the next call, when nothing is
  // left to copy.
  EXPECT_EQ(s.Read(buf, 8, &got), S_OK);  // more than is left: the rest
  EXPECT_EQ(got, 2u);
  EXPECT_EQ(std::string(buf, 2), "ef");
  EXPECT_EQ(s.Read(buf, 8, &got), S_FALSE);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(s.Read(nullptr, 8, &got), E_POINTER);
  // Starts as a non-null pointer so that the refusal can be seen to clear it.
  void* unknown = &s;
  EXPECT_EQ(s.QueryInterface(IID_IStream, &unknown), E_NOINTERFACE);
  EXPECT_EQ(unknown, nullptr);
}

TEST(HtmlTextStream, AnEmptyReadWritesNothing) {
  CHtmlTextStream s;
  s.SetText("abc");
  char byte = 'Z';
  ULONG got = 5;
  // Three bytes are still unread, yet a request for none copies nothing and gets the same answer
  // as the end of the text.
  EXPECT_EQ(s.Read(&byte, 0, &got), S_FALSE);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(byte, 'Z');
}

TEST(EditorCommands, PixelSizeTakesOnlyAnInteger) {
  DomFixture f("<body><p>some text</p></body>");
  f.Select("P", "some");
  std::string before = f.Body();
  VARIANT text;
  text.vt = VT_BSTR;
  // The command clears the variant even when it refuses the value, which also frees this string,
  // so the test does not free it.
  text.bstrVal = SysAllocStringA("20");
  EXPECT_FALSE(f.doc.ExecCommand(HTMLEDITOR_CMD_PIXELFONTSIZE, text, TRUE));
  EXPECT_EQ(text.vt, VT_EMPTY);  // cleared
  EXPECT_EQ(f.Body(), before);
}

TEST(EditorCommands, PixelSizeTurnsSizedFontsUnderTheBlock) {
  DomFixture f("<body><p>one <b>two three</b> <font size=2>four</font></p></body>");
  f.Select("B", "two");
  VARIANT v = IntValue(20);
  ASSERT_TRUE(f.doc.ExecCommand(HTMLEDITOR_CMD_PIXELFONTSIZE, v, TRUE));
  std::string body = f.Body();
  // Both spellings of the attribute are looked for with the equals sign, so the font-size in a
  // style does not match.
  EXPECT_EQ(body.find("size="), std::string::npos) << body;
  EXPECT_EQ(body.find("SIZE="), std::string::npos) << body;
  EXPECT_NE(body.find("font-size: 20px"), std::string::npos) << body;
  // Every sized FONT below the paragraph, also the one that was there before.
  EXPECT_NE(body.find(">four</FONT>"), std::string::npos) << body;
  f.Select("B", "two");
  VARIANT read;
  ASSERT_TRUE(f.doc.QueryCommandValue(HTMLEDITOR_CMD_PIXELFONTSIZE, &read));
  EXPECT_EQ(read.vt, VT_I4);
  EXPECT_EQ(read.lVal, 20);
}

TEST(EditorCommands, PixelSizeReadsStepsParentsAndTheBase) {
  DomFixture f("<head><style>body{font-size:12pt}</style></head><body><p><font size=5>five</font>"
               "<font size=3><font size=0>zero</font></font> plain <font style=\"font-size:30px\" size=1>styled</font></p></body>");
  f.Select("FONT", "five");
  // HTML size 5 stands for 24 pixels.
  EXPECT_EQ(f.doc.GetPixelFontSize(), 24);
  f.Select("FONT", "zero");
  EXPECT_EQ(f.doc.GetPixelFontSize(), 16);  // the parent's size 3
  f.Select("FONT", "styled");
  // The size in the style wins over the size attribute on the same element.
  EXPECT_EQ(f.doc.GetPixelFontSize(), 30);
  f.Select("P", "plain");
  // At 96 pixels to the inch, 12pt is 12 * 96 / 72 = 16. Reading it also leaves the result in the
  // cached base size checked next.
  EXPECT_EQ(f.doc.GetPixelFontSize(), 16);  // the body rule's 12pt
  EXPECT_EQ(f.doc.m_nBaseFontPx, 16);

  DomFixture bare("<head><style>body{font-size:2px}</style></head><body><p>x</p></body>");
  bare.Select("P", "x");
  EXPECT_EQ(bare.doc.GetBaseFontSize(), 16);  // below 4 pixels: the default
  DomFixture big("<head><style>BODY{font-size:20px}</style></head><body><p>x</p></body>");
  EXPECT_EQ(big.doc.GetBaseFontSize(), 20);
  big.doc.m_nBaseFontPx = 9;  // a cached size is taken as it is
  EXPECT_EQ(big.doc.GetBaseFontSize(), 9);
}

TEST(EditorCommands, WrapSelection) {
  DomFixture f("<body><p>plain</p><div id=d><b>in</b> div</div></body>");
  // A caret encloses nothing, so there is nothing to wrap and the call answers false.
  f.Select("P", "plain", true);
  EXPECT_FALSE(f.doc.WrapSelection("<SPAN>", "</SPAN>"));
  f.Select("P", "plain");
  ASSERT_TRUE(f.doc.WrapSelection("<SPAN>", "</SPAN>"));
  EXPECT_NE(f.Body().find("<SPAN>plain</SPAN>"), std::string::npos) << f.Body();
  f.edit->SelectControl(nullptr);
  {
    // The DIV with its content selected as text.
    qhtml::dom::Node* div = f.Node("DIV");
    // Offsets in an element count its children, so 0 up to the number of children covers the B and
    // the text after it but not the DIV's own tags.
    f.edit->Select({div->Self(), 0}, {div->Self(), int(div->children.size())});
  }
  ASSERT_TRUE(f.doc.WrapSelection("<CENTER>", "</CENTER>"));
  std::string body = f.Body();
  EXPECT_NE(body.find("<CENTER><B>in</B> div</CENTER>"), std::string::npos) << body;
}

TEST(EditorCommands, CopyWithNothingSelectedLeavesTheClipboard) {
  // The bytes are the UTF-8 form of 中, while the clipboard is expected to hold it in GBK.
  DomFixture f("<body><p>\xE4\xB8\xAD text</p></body>");
  PutClipText("kept");
  f.Select("P", "text", true);
  // The old clipboard text must survive, so an empty selection has to be noticed before the
  // clipboard is emptied.
  EXPECT_EQ(f.doc.CopySelectionToClipboard(), E_FAIL);
  EXPECT_EQ(ClipText(), "kept");
  f.Select("P", "\xE4\xB8\xAD text");
  EXPECT_EQ(f.doc.CopySelectionToClipboard(), S_OK);
  EXPECT_EQ(ClipText(), Gbk("中 text"));
}

TEST(EditorCommands, ComponentCommandsAndValues) {
  DomFixture f("<body><p>bold me</p></body>");
  f.Select("P", "bold");
  VARIANT none;
  ASSERT_TRUE(f.doc.ExecCommand(IDM_BOLD, none, FALSE));
  EXPECT_NE(f.Body().find("<B>bold</B>"), std::string::npos);
  // The latched bit says the command is already in effect at the selection, which is how a bold
  // button knows to look pressed.
  EXPECT_EQ(f.doc.QueryStatus(IDM_BOLD) & OLECMDF_LATCHED, DWORD(OLECMDF_LATCHED));
  VARIANT size;
  ASSERT_TRUE(f.doc.QueryCommandValue(IDM_FONTSIZE, &size));
  // Text without a size of its own reports 3, the HTML default. It is compared as text, whatever
  // type the variant has.
  EXPECT_EQ(std::string(VariantToText(size)), "3");
  VariantClear(&size);
  VARIANT bogus;
  EXPECT_FALSE(f.doc.ExecCommand(999999, bogus, FALSE));
}

TEST(CssLength, UnitsToPixels) {
  struct Case {
    const char* text;
    // The results are rounded: 10mm is 10 / 25.4 * 96 = 37.8, so 38. A pica is 16 pixels, a bare
    // number counts as pixels, and text that does not begin with a number gives 0.
    int px;
  } cases[] = {{"12pt", 16}, {"10mm", 38}, {"1cm", 38}, {"2pc", 32}, {"1in", 96}, {"16px", 16}, {"16", 16},
               {"pt12", 0},  {"", 0}};
  for (const Case& c : cases) EXPECT_EQ(CssLengthToPixels(c.text), c.px) << c.text;
}

}  // namespace
