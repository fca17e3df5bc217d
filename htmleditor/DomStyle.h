// Formatting through CSS: inline styles of elements and rules of the document's own style
// sheet, by one fixed numbering of the style properties the editor handles, and the two
// normalisers the clean-up applies to paragraphs and headings.
#pragma once

#include "htmleditor/DomElement.h"

class CDomStyle {
 public:
  // Property numbers: the same for reading and writing. A rule serves 0-9, an inline style
  // everything but PROP_BORDERCOLLAPSE, which only the IHTMLStyle2 pointer serves.
  enum {
    PROP_BACKGROUNDCOLOR = 0,
    PROP_COLOR = 1,
    PROP_BORDER = 2,
    PROP_BORDERWIDTH = 3,
    PROP_BORDERSTYLE = 4,
    PROP_FONTSIZE = 5,
    PROP_FONTFAMILY = 6,
    PROP_WIDTH = 7,
    PROP_HEIGHT = 8,
    PROP_TEXTDECORATION = 9,
    PROP_BORDERCOLLAPSE = 10,
    PROP_MARGIN = 11,
    PROP_MARGINTOP = 12,
    PROP_MARGINLEFT = 13,
    PROP_MARGINBOTTOM = 14,
    PROP_MARGINRIGHT = 15,
    PROP_TEXTINDENT = 16,
    PROP_LINEHEIGHT = 17,
    PROP_LETTERSPACING = 18,
    PROP_TEXTALIGN = 19,
    PROP_COUNT = 20
  };

  CDomStyle() = default;
  explicit CDomStyle(IHTMLStyle* style);          // an element's inline style
  explicit CDomStyle(IHTMLRuleStyle* ruleStyle);  // the style of a sheet's rule
  CDomStyle(const CDomStyle& other);
  CDomStyle& operator=(const CDomStyle& other);
  virtual ~CDomStyle();
  virtual BOOL IsValid() const { return m_pStyle || m_pStyle2 || m_pRuleStyle; }

  // The inline style of `element` (empty without one).
  static CDomStyle OfElement(const CDomElement& element);

  // FALSE for a property the present pointer does not serve.
  BOOL SetProperty(int index, LPCSTR value);
  CString GetProperty(int index) const;  // "" when not served

  IHTMLStyle* m_pStyle = nullptr;
  IHTMLStyle2* m_pStyle2 = nullptr;
  IHTMLRuleStyle* m_pRuleStyle = nullptr;
};

class CDomStyleSheet {
 public:
  CDomStyleSheet() = default;
  explicit CDomStyleSheet(IHTMLStyleSheet* sheet);
  CDomStyleSheet(const CDomStyleSheet& other);
  CDomStyleSheet& operator=(const CDomStyleSheet& other);
  virtual ~CDomStyleSheet();
  virtual BOOL IsValid() const { return m_pSheet && m_pRules; }

  // The first rule whose selector equals `selector` without regard to case.
  CDomStyle FindRule(LPCSTR selector) const;
  // Appends "selector { property: value }"; only properties 0-8 can start a rule.
  BOOL AddRule(LPCSTR selector, int index, LPCSTR value);
  // Sets the property in the selector's rule, adding the rule when there is none.
  BOOL SetRuleProperty(LPCSTR selector, int index, LPCSTR value);

  IHTMLStyleSheet* m_pSheet = nullptr;
  IHTMLStyleSheetRulesCollection* m_pRules = nullptr;
};

// Gives the paragraph holding `element` the editor's margins, indent, spacing and a left
// alignment.
BOOL NormaliseParagraph(const CDomElement& element);
// Replaces a heading ("<H1>" … "<H6>") by a paragraph of bold text in the FONT size that
// matches its level; the heading stays when the paragraph cannot be inserted.
BOOL ConvertHeading(const CString& tag, CDomElement& element);
