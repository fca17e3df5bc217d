// The element wrappers and the document object over documents of the editing component.
#include <gtest/gtest.h>

#include "EditorFixture.h"
#include "htmleditor/HtmlText.h"

namespace {

// El picks elements by tag name in document order, so P number 0 is the one in the cell and number
// 1 the one behind the table.
TEST(DomElement, FindParentIsExactAndUpperCase) {
  DomFixture f("<body><table><tr><td><p>cell</p></td></tr></table><p>out</p></body>");
  CDomElement table = f.El("TABLE");
  ASSERT_TRUE(table.IsValid());
  EXPECT_EQ(table.FindParent("TABLE").m_pElement, table.m_pElement);  // the table itself
  CDomElement inCell = f.El("P", 0);
  EXPECT_EQ(inCell.FindParent("TABLE").m_pElement, table.m_pElement);
  EXPECT_EQ(std::string(inCell.FindParent("TD").GetTagName()), "TD");
  EXPECT_FALSE(f.El("P", 1).FindParent("TABLE").IsValid());  // outside any table
  EXPECT_FALSE(inCell.FindParent("table").IsValid());        // tags come in capitals
  EXPECT_FALSE(CDomElement().FindParent("TABLE").IsValid());
}

TEST(DomElement, ClimbFormattingStopsAtTheBlock) {
  DomFixture f("<body><p><b><i>x</i></b></p></body>");
  CDomElement i = f.El("I");
  EXPECT_EQ(std::string(i.ClimbFormatting("<A><B><U><I><EM><STRONG><NOBR>").GetTagName()), "P");
  EXPECT_EQ(std::string(i.ClimbFormatting("<B>").GetTagName()), "I");
}

// Line ends, tabs and spaces count as blank. A child element makes the first non-empty case even
// though that P holds nothing, and a fixed blank counts as content.
TEST(DomElement, IsEmptyTrimsOnlyBlanks) {
  DomFixture f("<body><div id=a>\r\n \t </div><div id=b><p></p></div><div id=c>&nbsp;</div><div id=d></div></body>");
  EXPECT_TRUE(f.El("DIV", 0).IsEmpty());
  EXPECT_FALSE(f.El("DIV", 1).IsEmpty());
  EXPECT_FALSE(f.El("DIV", 2).IsEmpty());
  EXPECT_TRUE(f.El("DIV", 3).IsEmpty());
}

TEST(DomElement, InsertHtmlAtTheFourPlaces) {
  DomFixture f("<body><div><p>x</p></div></body>");
  CDomElement div = f.El("DIV");
  // The first flag picks the start or the end of the element, the second the inner or the outer
  // side of its tag: TRUE, TRUE lands right behind the start tag, TRUE, FALSE in front of it.
  ASSERT_TRUE(div.InsertHtml("<I>1</I>", TRUE, TRUE));
  ASSERT_TRUE(div.InsertHtml("<I>2</I>", FALSE, TRUE));
  ASSERT_TRUE(div.InsertHtml("<I>0</I>", TRUE, FALSE));
  ASSERT_TRUE(div.InsertHtml("<I>3</I>", FALSE, FALSE));  // after the end tag
  // The markup is read back from the tree, which writes tag names in capitals whatever the case
  // they were loaded in.
  EXPECT_EQ(f.Body(), "<I>0</I><DIV><I>1</I><P>x</P><I>2</I></DIV><I>3</I>");
}

TEST(DomElement, MarkupAttributesAndChildren) {
  DomFixture f("<body><p id=p1>\xE4\xB8\xAD<b>b</b>t</p></body>");
  CDomElement p = f.El("P");
  // Characters beyond ASCII leave the wrapper as hexadecimal entities: the bytes E4 B8 AD are
  // U+4E2D, hence &#x4E2D;. EntityTextToAnsi turns such text into code page bytes, as the next
  // check shows.
  EXPECT_EQ(std::string(p.GetInnerHtml()), "&#x4E2D;<B>b</B>t");
  EXPECT_EQ(std::string(EntityTextToAnsi(p.GetInnerText())), Gbk("中bt"));
  EXPECT_EQ(std::string(p.GetAttribute("id")), "p1");
  EXPECT_TRUE(p.SetAttribute("title", Gbk("标题").c_str()));
  EXPECT_EQ(std::string(p.GetAttribute("title")), Gbk("标题"));
  EXPECT_TRUE(p.RemoveAttribute("title"));
  EXPECT_FALSE(p.RemoveAttribute("title"));  // already gone
  EXPECT_EQ(std::string(p.GetAttribute("title")), "");
  IHTMLElementCollection* kids = nullptr;
  // Child elements are counted, not texts: B counts, the character before it and the "t" behind it
  // do not. The collection handed out carries a reference that the caller releases.
  EXPECT_EQ(p.GetChildCount(&kids), 1);
  ASSERT_NE(kids, nullptr);
  kids->Release();
  CDomElement added = p.AppendNewChild("SPAN");
  ASSERT_TRUE(added.IsValid());
  EXPECT_EQ(std::string(added.GetParent().GetTagName()), "P");
  EXPECT_EQ(std::string(added.PreviousElement().GetTagName()), "B");  // the text "t" is skipped
  EXPECT_FALSE(added.NextElement().IsValid());
  // RemoveTag drops the tag and keeps what it encloses, so the "b" stays between its neighbours.
  // RemoveNode below takes the whole element out.
  EXPECT_TRUE(f.El("B").RemoveTag());
  EXPECT_EQ(f.Body(), Gbk("<P id=p1>中bt<SPAN></SPAN></P>"));
  EXPECT_TRUE(added.RemoveNode());
  EXPECT_EQ(f.Body(), Gbk("<P id=p1>中bt</P>"));
}

TEST(DomElement, CopiesShareTheElementAndEmptyWrappersFailQuietly) {
  DomFixture f("<body><p>x</p></body>");
  CDomElement a = f.El("P");
  CDomElement b(a), c;
  c = a;
  const CDomElement& same = c;
  c = same;  // self-assignment keeps the reference
  EXPECT_EQ(b.m_pElement, a.m_pElement);
  EXPECT_EQ(std::string(c.GetTagName()), "P");
  CDomElement none;
  EXPECT_FALSE(none.IsValid());
  EXPECT_FALSE(none.SetInnerHtml("x"));
  EXPECT_EQ(std::string(none.GetOuterHtml()), "");
  EXPECT_FALSE(none.RemoveNode());
  EXPECT_FALSE(none.AppendNewChild("B").IsValid());
  // A kind wrapper over another kind is an element, not that kind.
  CDomHr notRule(a.m_pElement);
  // CDomHr has its own IsValid that also looks at the kind of element, so the base class check
  // needs the qualified call. The property read then gives an empty text, not the default size.
  EXPECT_FALSE(notRule.IsValid());
  EXPECT_TRUE(notRule.CDomElement::IsValid());
  EXPECT_EQ(std::string(notRule.GetProperty(CDomHr::PROP_SIZE)), "");
}

TEST(DomHr, PropertiesWithDefaultsInCapitals) {
  DomFixture f("<body><hr><hr color=red size=5 width=50% noshade></body>");
  CDomHr plain(f.El("HR", 0).m_pElement);
  ASSERT_TRUE(plain.IsValid());
  // Size and width fall back to "2" and "100%" when the attribute is missing; colour has no
  // default and stays empty.
  EXPECT_EQ(std::string(plain.GetProperty(CDomHr::PROP_SIZE)), "2");
  EXPECT_EQ(std::string(plain.GetProperty(CDomHr::PROP_WIDTH)), "100%");
  EXPECT_EQ(std::string(plain.GetProperty(CDomHr::PROP_COLOR)), "");
  EXPECT_TRUE(plain.IsShaded());
  plain.SetProperty(CDomHr::PROP_COLOR, "#ff00aa");
  // Colours read back in capitals whether set here or loaded: "#ff00aa" gives "#FF00AA" and "red"
  // below gives "RED".
  EXPECT_EQ(std::string(plain.GetProperty(CDomHr::PROP_COLOR)), "#FF00AA");
  plain.SetShaded(FALSE);
  EXPECT_FALSE(plain.IsShaded());
  plain.SetProperty(7, "x");  // no such property
  EXPECT_EQ(std::string(plain.GetProperty(7)), "");

  CDomHr set(f.El("HR", 1).m_pElement);
  EXPECT_EQ(std::string(set.GetProperty(CDomHr::PROP_COLOR)), "RED");
  EXPECT_EQ(std::string(set.GetProperty(CDomHr::PROP_SIZE)), "5");
  EXPECT_EQ(std::string(set.GetProperty(CDomHr::PROP_WIDTH)), "50%");
  EXPECT_FALSE(set.IsShaded());
}

TEST(DomParagraph, AlignByIndex) {
  // The index is 0 for no alignment, 1 to 4 for a known name in any case ("Center" gives 3), and
  // -1 for a value outside the list, such as "middle".
  DomFixture f("<body><p>a</p><p align=Center>b</p><p align=middle>c</p></body>");
  CDomParagraph a(f.El("P", 0).m_pElement), b(f.El("P", 1).m_pElement), c(f.El("P", 2).m_pElement);
  EXPECT_EQ(a.GetAlign(), 0);
  EXPECT_EQ(b.GetAlign(), 3);
  EXPECT_EQ(c.GetAlign(), -1);
  const char* const names[] = {"", "left", "right", "center", "justify"};
  // The names serve the failure message; the index itself goes through SetAlign and back.
  for (int i = 1; i <= 4; ++i) {
    ASSERT_TRUE(a.SetAlign(i));
    EXPECT_EQ(a.GetAlign(), i) << names[i];
  }
  ASSERT_TRUE(a.SetAlign(9));  // beyond the list: no alignment
  EXPECT_EQ(a.GetAlign(), 0);
}

TEST(DomImage, SourceAndAlign) {
  DomFixture f("<body><p><img src=a.gif align=left></p></body>");
  CDomImage img(f.El("IMG").m_pElement);
  ASSERT_TRUE(img.IsValid());
  EXPECT_EQ(std::string(img.GetAlign()), "left");
  EXPECT_TRUE(img.SetSrc("b.gif"));
  // Looks for the file name inside the address, so the check holds whether or not the address was
  // completed from the document's own.
  EXPECT_NE(std::string(img.GetHref()).find("b.gif"), std::string::npos);
}

}  // namespace
