// Styles and style-sheet rules of the edited document, and the paragraph and heading
// normalisers of the clean-up.
#include <gtest/gtest.h>

#include "EditorFixture.h"
#include "htmleditor/DomStyle.h"

namespace {

// The collection comes back with a reference the caller owns, so it is released here; only the
// count is of interest. The pointer starts as null so that a call that returns no collection skips
// the release.
int StyleElements(DomFixture& f) {
  IHTMLElementCollection* c = nullptr;
  long n = f.doc.GetElementsByTagName("STYLE", &c);
  if (c) c->Release();
  return int(n);
}

// Runs the element's markup through UTF-8 into the code page the expected texts use. The node is
// dereferenced without a check, so a STYLE element with index i has to exist already.
std::string SheetText(DomFixture& f, long i = 0) { return Gbk(qhtml::dom::ToUtf8(qhtml::dom::InnerHtml(*f.Node("STYLE", i)))); }

TEST(DomStyle, InlinePropertiesByNumber) {
  DomFixture f("<body><p style=\"color: red\">x</p></body>");
  CDomStyle s = CDomStyle::OfElement(f.El("P"));
  ASSERT_TRUE(s.IsValid());
  EXPECT_EQ(std::string(s.GetProperty(CDomStyle::PROP_COLOR)), "red");
  EXPECT_TRUE(s.SetProperty(CDomStyle::PROP_FONTFAMILY, Gbk("宋体").c_str()));
  EXPECT_TRUE(s.SetProperty(CDomStyle::PROP_MARGINTOP, "3px"));
  EXPECT_TRUE(s.SetProperty(CDomStyle::PROP_TEXTALIGN, "center"));
  EXPECT_EQ(std::string(s.GetProperty(CDomStyle::PROP_FONTFAMILY)), Gbk("宋体"));
  EXPECT_EQ(std::string(s.GetProperty(CDomStyle::PROP_MARGINTOP)), "3px");
  EXPECT_EQ(std::string(s.GetProperty(CDomStyle::PROP_TEXTALIGN)), "center");
  // Border-collapse is not served through an element's style object, nor is any unknown number.
  for (int bad : {int(CDomStyle::PROP_BORDERCOLLAPSE), -1, int(CDomStyle::PROP_COUNT)}) {
    // A refused number has to show on both sides: the setter returns false, and the getter gives
    // an empty text instead of the value just offered.
    EXPECT_FALSE(s.SetProperty(bad, "collapse")) << bad;
    EXPECT_EQ(std::string(s.GetProperty(bad)), "") << bad;
  }
  EXPECT_FALSE(CDomStyle().IsValid());
  EXPECT_FALSE(CDomStyle().SetProperty(CDomStyle::PROP_COLOR, "red"));
}

TEST(DomStyleSheet, EditableSheetIsMadeOnceAndRulesAreFoundWithoutCase) {
  DomFixture f("<html><head></head><body><p>x</p></body></html>");
  EXPECT_EQ(StyleElements(f), 0);
  // The document starts without any STYLE element. The first rule written makes one, so the count
  // goes from 0 to 1, and later writes have to reuse it.
  ASSERT_TRUE(f.doc.SetRuleProperty("BODY", CDomStyle::PROP_FONTSIZE, "16"));
  EXPECT_EQ(StyleElements(f), 1);
  EXPECT_NE(SheetText(f).find("font-size: 16"), std::string::npos) << SheetText(f);
  ASSERT_TRUE(f.doc.SetRuleProperty("BODY", CDomStyle::PROP_FONTSIZE, "12pt"));  // found, not added again
  ASSERT_TRUE(f.doc.SetRuleProperty("TABLE", CDomStyle::PROP_FONTFAMILY, Gbk("宋体").c_str()));
  EXPECT_EQ(StyleElements(f), 1);
  CDomStyleSheet sheet = f.doc.GetEditableStyleSheet();
  // The rules were written as BODY and TABLE and are looked up as body and Table, so the selector
  // comparison has to ignore case. The value 12pt also shows that the second write replaced 16
  // inside the same rule.
  EXPECT_EQ(std::string(sheet.FindRule("body").GetProperty(CDomStyle::PROP_FONTSIZE)), "12pt");
  EXPECT_EQ(std::string(sheet.FindRule("Table").GetProperty(CDomStyle::PROP_FONTFAMILY)), Gbk("宋体"));
  EXPECT_FALSE(sheet.FindRule("P").IsValid());
  // In CSS units 12pt is 12 * 96 / 72 = 16 pixels.
  EXPECT_EQ(f.doc.GetBaseFontSize(), 16);  // 12pt, read afresh after the change
  // A rule style serves the first ten numbers only.
  EXPECT_FALSE(sheet.FindRule("BODY").SetProperty(CDomStyle::PROP_MARGINTOP, "1"));
  // AddRule keeps to the same limit as a found rule. The element style takes margin-top, while a
  // rule style refuses it, so a property number that works on one kind may fail on the other.
  EXPECT_FALSE(sheet.AddRule("P", CDomStyle::PROP_TEXTDECORATION, "underline"));
}

TEST(DomStyleSheet, LinkedSheetIsNeverWritten) {
  DomFixture f("<html><head><link rel=stylesheet href=\"http://example.invalid/a.css\"></head><body><p>x</p></body>"
               "</html>");
  // The document has a style sheet, but only a linked one. The rule therefore goes into a new
  // STYLE element, and the LINK keeps its address.
  ASSERT_TRUE(f.doc.SetRuleProperty("BODY", CDomStyle::PROP_COLOR, "#000000"));
  EXPECT_EQ(StyleElements(f), 1);
  EXPECT_NE(SheetText(f).find("color: #000000"), std::string::npos);
  EXPECT_EQ(std::string(f.El("LINK").GetAttribute("href")), "http://example.invalid/a.css");

  DomFixture headless("<p>x</p>");
  // The parser supplies a HEAD even for a bare paragraph, so it is removed by hand. Without it no
  // editable sheet can be had, and SetRuleProperty passes that on as false.
  headless.El("HEAD").RemoveNode();
  EXPECT_FALSE(headless.doc.GetEditableStyleSheet().IsValid());
  EXPECT_FALSE(headless.doc.SetRuleProperty("BODY", CDomStyle::PROP_COLOR, "red"));
}

TEST(Normalisers, ParagraphAndHeadings) {
  DomFixture f("<body><p align=center style=\"text-indent: 5px\"><b>t</b></p><h2>Big <i>one</i></h2><h6>s</h6></body>");
  // The call is given the B, yet the changes are expected on the P around it, so the function has
  // to climb to the enclosing paragraph.
  ASSERT_TRUE(NormaliseParagraph(f.El("B")));  // from inside the paragraph
  CDomElement p = f.El("P");
  EXPECT_EQ(std::string(p.GetAttribute("align")), "left");
  CDomStyle s = CDomStyle::OfElement(p);
  // Existing values are overwritten, not kept: the indent goes from 5px to 20, just as the
  // alignment goes from center to left.
  EXPECT_EQ(std::string(s.GetProperty(CDomStyle::PROP_TEXTINDENT)), "20");
  EXPECT_EQ(std::string(s.GetProperty(CDomStyle::PROP_MARGINLEFT)), "1");
  EXPECT_EQ(std::string(s.GetProperty(CDomStyle::PROP_LETTERSPACING)), "0");

  CDomElement h2 = f.El("H2");
  ASSERT_TRUE(ConvertHeading("<H2>", h2));
  CDomElement h6 = f.El("H6");
  ASSERT_TRUE(ConvertHeading("<H6>", h6));
  std::string body = f.Body();
  EXPECT_EQ(body.find("<H"), std::string::npos) << body;
  EXPECT_NE(body.find("</P><P><FONT size=5><B>Big <I>one</I></B></FONT></P><P><FONT size=1><B>s</B></FONT></P>"),
            std::string::npos)
      << body;
  // A default-constructed element holds no node, and the conversion has to refuse it.
  CDomElement gone;
  EXPECT_FALSE(ConvertHeading("<H1>", gone));
}

}  // namespace
