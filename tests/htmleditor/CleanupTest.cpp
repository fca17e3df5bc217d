// The clean-up of what the editor does not keep: removed, dissolved and silent tags, the
// report, stripped attributes and the normalised paragraphs, headings and tables.
#include <gtest/gtest.h>

#include "EditorFixture.h"
#include "htmleditor/TagFilter.h"
#include "platform/html/HtmlDepth.h"

namespace {

// Runs the clean-up, the start-tag scanner and the image address resolver over small pages and
// checks the resulting tree, attributes and warning text. A clean-up test builds a DomFixture,
// passes it to Clean, which returns the boxes shown, and then looks at the same document through
// Count, El, Node or Body. Where something is reported, one box holds this sentence followed by
// the tag names, so the expected text also fixes the order of the walk. An empty list means the
// change was made silently.
const std::string kWarning =
    "Unsupported Tags: The following tags have been removed as the Editor does not support them:\n";

// The lookup returns the number and also hands out a collection; only the number is wanted, so the
// collection's reference is given back here.
int Count(DomFixture& f, const char* tag) {
  IHTMLElementCollection* c = nullptr;
  long n = f.doc.GetElementsByTagName(tag, &c);
  if (c) c->Release();
  return int(n);
}

// Cleans the document; the warning boxes it showed.
std::vector<std::string> Clean(DomFixture& f) {
  // The catcher is set up before the clean-up so that it is in place when a warning appears, and
  // the list is copied out while it still lives.
  BoxCatcher boxes;
  f.doc.RemoveUnsupportedTags();
  return BoxCatcher::Boxes();
}

TEST(Cleanup, RemovedTagsGoWithTheirContentAndAreReportedInWalkOrder) {
  DomFixture f("<body><p>a</p><script>alert(1)</script><p>b</p><iframe src=x.htm></iframe><object></object></body>");
  std::vector<std::string> boxes = Clean(f);
  ASSERT_EQ(boxes.size(), 1u);
  // Children are walked from the last to the first.
  EXPECT_EQ(boxes[0], kWarning + " <OBJECT> <IFRAME> <SCRIPT>");
  EXPECT_EQ(Count(f, "SCRIPT") + Count(f, "IFRAME") + Count(f, "OBJECT"), 0);
  // The script's text has to go with its element; if the tag were merely dissolved, the call would
  // stay behind as visible text.
  EXPECT_EQ(f.Body().find("alert"), std::string::npos);
  EXPECT_EQ(Count(f, "P"), 2);
}

TEST(Cleanup, StyleAndRefreshGoSilently) {
  DomFixture f("<html><head><style>p { color: red }</style><meta http-equiv=refresh content=\"5; url=x\">"
               "<meta name=author content=me></head><body><p>x</p></body></html>");
  EXPECT_TRUE(Clean(f).empty());
  EXPECT_EQ(Count(f, "STYLE"), 0);
  // Only the META that refreshes the page goes; the one naming the author is kept.
  ASSERT_EQ(Count(f, "META"), 1);
  EXPECT_EQ(std::string(f.El("META").GetAttribute("name")), "author");
}

TEST(Cleanup, UnknownTagsAreDissolvedAndReportedOnce) {
  DomFixture f("<body><center><p>a</p></center><center>b<sub>2</sub></center></body>");
  std::vector<std::string> boxes = Clean(f);
  ASSERT_EQ(boxes.size(), 1u);
  // The second CENTER is reached first, and its SUB is listed ahead of it because content is
  // handled before the element around it. The first CENTER is then a repeat and adds no name.
  EXPECT_EQ(boxes[0], kWarning + " <SUB> <CENTER>");
  std::string body = f.Body();
  EXPECT_EQ(body.find("CENTER"), std::string::npos) << body;
  EXPECT_NE(body.find(">a</P>b2"), std::string::npos) << body;  // the content stays in place
}

TEST(Cleanup, HeaderCellRemovesItsRow) {
  DomFixture f("<body><table><tr><th>head</th></tr><tr><td>data</td></tr></table></body>");
  std::vector<std::string> boxes = Clean(f);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], kWarning + " <TH>");
  // A header cell takes its whole row along, so of the two rows only the one with the TD is left.
  EXPECT_EQ(Count(f, "TR"), 1);
  EXPECT_EQ(f.Body().find("head"), std::string::npos);
  // The table is normalised too.
  EXPECT_EQ(std::string(f.El("TABLE").GetAttribute("style")), "border-collapse: collapse");
}

TEST(Cleanup, AttributesAndBlankInlineElements) {
  DomFixture f("<body><p class=x><font color=red> \r\n</font><font class=c onclick=\"go()\" style=\"color: red\">t</font>"
               "</p><div style=\"color: blue\" onmouseover=\"x()\"><p>d</p></div><h1>Title</h1></body>");
  EXPECT_TRUE(Clean(f).empty());
  ASSERT_EQ(Count(f, "FONT"), 2);  // the blank one went; the heading made one
  CDomElement font = f.El("FONT");
  // A FONT keeps its style but loses its class and handlers, while the DIV below loses its style
  // as well.
  EXPECT_EQ(std::string(font.GetAttribute("style")), "color: red");
  EXPECT_EQ(std::string(font.GetAttribute("className")), "");
  EXPECT_EQ(std::string(font.GetAttribute("onclick")), "");
  CDomElement div = f.El("DIV");
  EXPECT_EQ(std::string(div.GetAttribute("style")), "");
  EXPECT_EQ(std::string(div.GetAttribute("onmouseover")), "");
  EXPECT_EQ(std::string(f.El("P").GetAttribute("align")), "left");
  EXPECT_EQ(Count(f, "H1"), 0);
  // A heading is rewritten as a sized, bold FONT, with H1 becoming size 6. This is the second FONT
  // counted above.
  EXPECT_NE(f.Body().find("<FONT size=6><B>Title</B></FONT>"), std::string::npos) << f.Body();
}

// Every event handler and every scripting address goes, not only the best known ones.
TEST(Cleanup, ScriptAttributesAndAddressesAreStripped) {
  // The handlers are written quoted, unquoted and in mixed case, and the addresses with leading
  // blanks and in capitals, so a plain comparison with one spelling would miss some.
  DomFixture f("<body><p><img src=a.gif onerror=\"steal()\" onMouseUp=y()><a href=\"javascript:alert(1)\">j</a>"
               "<a href=\" \tVBScript:msgbox(1)\">v</a><a href=\"http://ok.invalid/\" onfocus=\"z()\">k</a>"
               "<img src=\"JAVASCRIPT:x()\"></p></body>");
  EXPECT_TRUE(Clean(f).empty());
  CDomElement img = f.El("IMG", 0);
  EXPECT_EQ(std::string(img.GetAttribute("onerror")), "");
  EXPECT_EQ(std::string(img.GetAttribute("onmouseup")), "");
  EXPECT_EQ(std::string(img.GetAttribute("src")), "a.gif");
  EXPECT_EQ(std::string(f.El("IMG", 1).GetAttribute("src")), "");
  EXPECT_EQ(std::string(f.El("A", 0).GetAttribute("href")), "");
  EXPECT_EQ(std::string(f.El("A", 1).GetAttribute("href")), "");
  CDomElement ok = f.El("A", 2);
  EXPECT_EQ(std::string(ok.GetAttribute("href")), "http://ok.invalid/");
  EXPECT_EQ(std::string(ok.GetAttribute("onfocus")), "");
  std::string body = f.Body();
  EXPECT_EQ(body.find("steal"), std::string::npos) << body;
  // The fragment leaves out the S because the two link addresses spell it in different cases; the
  // address in capitals is covered by the check of the second image.
  EXPECT_EQ(body.find("cript:"), std::string::npos) << body;
}

TEST(Cleanup, ScriptAddressesAreCaughtInEveryFormAndEveryAddressAttribute) {
  // Each kept element carries one address that a browser reads as script.
  DomFixture f("<body><p><a href=\"java\tscript:a()\">1</a><a href=\"jav&#x09;ascript:b()\">2</a>"
               "<a href=\"java&#10script:c()\">3</a><a href=\"&#106;avascript&colon;d()\">4</a>"
               "<a href=\"vb&Tab;script:e()\">5</a><a href=\" \njava\r\n\tscript:f()\">6</a>"
               "<a href=\"javascript.html\">ok</a><a href=\"java script:g()\">ok</a></p>"
               "<table background=\"javascript:h()\"><tr><td background=\"ok.gif\">x</td></tr></table>"
               "<p><img src=ok.gif lowsrc=\"javascript:i()\" dynsrc=\"vbscript:j()\"></p></body>");
  Clean(f);
  // Browsers drop tabs and line breaks inside an address and decode character references first.
  // Thus &#x09; and &Tab; become tabs, &#10 a line feed even without its semicolon, &#106; the
  // letter j and &colon; a colon, and all six links read as a script scheme.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(std::string(f.El("A", i).GetAttribute("href")), "") << i;
  // Without a colon the word is just the start of a relative file name, so the address stays.
  EXPECT_EQ(std::string(f.El("A", 6).GetAttribute("href")), "javascript.html");
  EXPECT_EQ(std::string(f.El("A", 7).GetAttribute("href")), "java script:g()") << "a blank ends a scheme";
  EXPECT_EQ(std::string(f.El("TABLE", 0).GetAttribute("background")), "");
  EXPECT_EQ(std::string(f.El("TD", 0).GetAttribute("background")), "ok.gif");
  CDomElement img = f.El("IMG", 0);
  EXPECT_EQ(std::string(img.GetAttribute("src")), "ok.gif");
  EXPECT_EQ(std::string(img.GetAttribute("lowsrc")), "");
  EXPECT_EQ(std::string(img.GetAttribute("dynsrc")), "");
}

TEST(Cleanup, ScriptAttributesAfterAnAngleBracketInAValueAreStripped) {
  // The bracket in the quoted title does not end the tag. A scan that stopped there would never
  // reach the handler behind it.
  DomFixture f("<body><p title=\"a>b\" onclick=\"steal()\">t</p></body>");
  EXPECT_TRUE(Clean(f).empty());
  EXPECT_EQ(std::string(f.El("P").GetAttribute("onclick")), "");
  EXPECT_EQ(std::string(f.El("P").GetAttribute("title")), "a>b");
}

// A document nested deeper than one call per level could go: the load bounds its depth and
// the clean-up runs over it, keeping the text at the bottom.
TEST(Cleanup, DeeplyNestedDocumentIsLoadedAndCleaned) {
  std::string html = "<body>";
  // No DIV is closed, so each one opens inside the previous one and the source asks for 40000
  // levels.
  for (int i = 0; i < 40000; ++i) html += "<div onmouseover=x()>";
  html += "bottom</body>";
  DomFixture f(html);
  EXPECT_TRUE(Clean(f).empty());
  int depth = 0;
  // Follows the first child from the outermost DIV down to the text at the bottom, counting
  // elements only; a node without children ends the loop.
  for (qhtml::dom::Node* n = f.Node("DIV", 0); n; n = n->children.empty() ? nullptr : n->children.front().get())
    if (n->IsElement()) ++depth;
  // The lower bound shows that the nesting was not simply flattened, the upper one that the
  // loader's limit held.
  EXPECT_GT(depth, 100);
  EXPECT_LE(depth, qhtml::kMaxElementDepth);
  std::string body = f.Body();
  EXPECT_NE(body.find("bottom"), std::string::npos);
  EXPECT_EQ(body.find("onmouseover"), std::string::npos);
}

// An element tens of thousands of children wide: the walk takes each child out of it and
// joins the texts that meet, and each step must cost about the child, not the element's
// width (this document took over half a minute and nearly 2 GB).
TEST(Cleanup, WideDocumentIsCleaned) {
  constexpr int kWide = 40000;
  std::string html = "<body>";
  // Each CENTER leaves its x behind and each empty FONT vanishes, so texts keep meeting and being
  // joined as the walk goes on.
  for (int i = 0; i < kWide; ++i) html += "<center>x</center><font></font>";
  DomFixture f(html);
  std::vector<std::string> boxes = Clean(f);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], kWarning + " <CENTER>");
  EXPECT_EQ(Count(f, "CENTER") + Count(f, "FONT"), 0);
  qhtml::dom::Node* body = qhtml::dom::Body(f.edit->Root());
  ASSERT_EQ(body->children.size(), 1u) << "the texts joined";
  EXPECT_EQ(body->children[0]->text, std::u16string(kWide, u'x'));
}

TEST(Cleanup, StartTagScanner) {
  // One tag with every form of attribute: a closing bracket inside single quotes, double quotes,
  // no quotes, no value, and blanks around the equals sign.
  CString html = "<TABLE title='a > b' width=\"100%\" border=1 nowrap style = \"x: y\">rest";
  int end = -1;
  std::vector<CTagAttribute> attrs = ParseStartTag(html, 0, end);
  ASSERT_EQ(attrs.size(), 5u);
  // The end is the index of the closing bracket itself, not of the character after it.
  EXPECT_EQ(end, html.Find(">rest"));
  const char* names[] = {"title", "width", "border", "nowrap", "style"};
  const char* values[] = {"a > b", "100%", "1", "", "x: y"};
  for (size_t i = 0; i < attrs.size(); ++i) {
    EXPECT_EQ(std::string(attrs[i].name), names[i]);
    // Only nowrap, at index 3, has no value; the flag tells it apart from an attribute whose value
    // is empty.
    EXPECT_EQ(attrs[i].hasValue, i != 3) << names[i];
    // The value is given as offsets into the whole text, with the quotes left out and the end
    // exclusive, so an attribute without a value gives an empty range.
    EXPECT_EQ(std::string(html.Mid(attrs[i].valueStart, attrs[i].valueEnd - attrs[i].valueStart)), values[i]);
  }
  // The quote is never closed, so the scan runs to the end of the text without finding the end of
  // the tag.
  ParseStartTag("<P class=\"open", 0, end);
  EXPECT_EQ(end, -1);  // not closed
}

TEST(Cleanup, ImageSourcesBecomeAbsoluteOnlyWithAnAddress) {
  const char* page = "<body><p><img src=a.gif><img src=\"../up/b.png\"><img></p></body>";
  DomFixture blank(page);
  blank.doc.MakeImageSourcesAbsolute();
  EXPECT_EQ(std::string(blank.El("IMG").GetAttribute("src")), "a.gif");
  // The last part of the page address is replaced, so a.gif lands in /dir/, and the leading ../
  // climbs from /dir/ to the root before up/b.png is added.
  DomFixture f(page, true, "http://host.invalid/dir/page.htm");
  f.doc.MakeImageSourcesAbsolute();
  EXPECT_EQ(std::string(f.El("IMG", 0).GetAttribute("src")), "http://host.invalid/dir/a.gif");
  EXPECT_EQ(std::string(f.El("IMG", 1).GetAttribute("src")), "http://host.invalid/up/b.png");
  EXPECT_EQ(std::string(f.El("IMG", 2).GetAttribute("src")), "");  // nothing to resolve
}

}  // namespace
