/*
 * Reads and writes CSS properties by number, on an element's inline style or on a rule of a style
 * sheet. CDomStyle holds the interface pointer and checks whether it serves the number; two
 * templates then map the number to the matching put or get call. CDomStyleSheet looks rules up by
 * selector, hands them out as CDomStyle values and adds a rule when none exists. The two
 * normalisers at the end build on this and on the element wrappers to rewrite paragraphs and
 * headings.
 */
#include "htmleditor/DomStyle.h"

#include "htmleditor/ComRef.h"
#include "htmleditor/HtmlText.h"

namespace {

// How a new rule's text starts, for the properties a rule can be made with.
const char* const kRulePrefixes[] = {"background-color:", "color:",  "border:", "border-width:", "border-style:",
                                     "font-size:",        "font-family:", "width:", "height:"};

// Inline styles and rule styles have the same properties under two interfaces.
template <class S>
HRESULT PutStyleProperty(S* s, int index, LPCSTR text) {
  VARIANT v = domref::TextVariant(text);
  if (v.vt != VT_BSTR) return E_OUTOFMEMORY;
  // `b` is only borrowed from the variant, so that properties taking a BSTR and those taking a
  // VARIANT share one allocation. VariantClear frees it; freeing `b` as well would release it
  // twice.
  BSTR b = v.bstrVal;
  // This result stands for any number without a case below, such as PROP_BORDERCOLLAPSE.
  HRESULT hr = E_INVALIDARG;
  switch (index) {
    case CDomStyle::PROP_BACKGROUNDCOLOR: hr = s->put_backgroundColor(v); break;
    case CDomStyle::PROP_COLOR: hr = s->put_color(v); break;
    case CDomStyle::PROP_BORDER: hr = s->put_border(b); break;
    case CDomStyle::PROP_BORDERWIDTH: hr = s->put_borderWidth(b); break;
    case CDomStyle::PROP_BORDERSTYLE: hr = s->put_borderStyle(b); break;
    case CDomStyle::PROP_FONTSIZE: hr = s->put_fontSize(v); break;
    case CDomStyle::PROP_FONTFAMILY: hr = s->put_fontFamily(b); break;
    case CDomStyle::PROP_WIDTH: hr = s->put_width(v); break;
    case CDomStyle::PROP_HEIGHT: hr = s->put_height(v); break;
    case CDomStyle::PROP_TEXTDECORATION: hr = s->put_textDecoration(b); break;
    case CDomStyle::PROP_MARGIN: hr = s->put_margin(b); break;
    case CDomStyle::PROP_MARGINTOP: hr = s->put_marginTop(v); break;
    case CDomStyle::PROP_MARGINLEFT: hr = s->put_marginLeft(v); break;
    case CDomStyle::PROP_MARGINBOTTOM: hr = s->put_marginBottom(v); break;
    case CDomStyle::PROP_MARGINRIGHT: hr = s->put_marginRight(v); break;
    case CDomStyle::PROP_TEXTINDENT: hr = s->put_textIndent(v); break;
    case CDomStyle::PROP_LINEHEIGHT: hr = s->put_lineHeight(v); break;
    case CDomStyle::PROP_LETTERSPACING: hr = s->put_letterSpacing(v); break;
    case CDomStyle::PROP_TEXTALIGN: hr = s->put_textAlign(b); break;
    default: break;
  }
  VariantClear(&v);
  return hr;
}

template <class S>
CString GetStyleProperty(S* s, int index) {
  VARIANT v;
  // A string property fills `b` and leaves `v` alone, so `v` must already be a valid empty variant
  // when VariantClear reaches it.
  v.vt = VT_EMPTY;
  BSTR b = nullptr;
  HRESULT hr = E_INVALIDARG;
  switch (index) {
    case CDomStyle::PROP_BACKGROUNDCOLOR: hr = s->get_backgroundColor(&v); break;
    case CDomStyle::PROP_COLOR: hr = s->get_color(&v); break;
    case CDomStyle::PROP_BORDER: hr = s->get_border(&b); break;
    case CDomStyle::PROP_BORDERWIDTH: hr = s->get_borderWidth(&b); break;
    case CDomStyle::PROP_BORDERSTYLE: hr = s->get_borderStyle(&b); break;
    case CDomStyle::PROP_FONTSIZE: hr = s->get_fontSize(&v); break;
    case CDomStyle::PROP_FONTFAMILY: hr = s->get_fontFamily(&b); break;
    case CDomStyle::PROP_WIDTH: hr = s->get_width(&v); break;
    case CDomStyle::PROP_HEIGHT: hr = s->get_height(&v); break;
    case CDomStyle::PROP_TEXTDECORATION: hr = s->get_textDecoration(&b); break;
    case CDomStyle::PROP_MARGIN: hr = s->get_margin(&b); break;
    case CDomStyle::PROP_MARGINTOP: hr = s->get_marginTop(&v); break;
    case CDomStyle::PROP_MARGINLEFT: hr = s->get_marginLeft(&v); break;
    case CDomStyle::PROP_MARGINBOTTOM: hr = s->get_marginBottom(&v); break;
    case CDomStyle::PROP_MARGINRIGHT: hr = s->get_marginRight(&v); break;
    case CDomStyle::PROP_TEXTINDENT: hr = s->get_textIndent(&v); break;
    case CDomStyle::PROP_LINEHEIGHT: hr = s->get_lineHeight(&v); break;
    case CDomStyle::PROP_LETTERSPACING: hr = s->get_letterSpacing(&v); break;
    case CDomStyle::PROP_TEXTALIGN: hr = s->get_textAlign(&b); break;
    default: break;
  }
  CString out;
  // Just one of the two was handed to the getter, and a non-null `b` shows that it was a string
  // property.
  if (SUCCEEDED(hr)) out = b ? BstrToAnsi(b) : VariantToText(v);
  SysFreeString(b);
  VariantClear(&v);
  return out;
}

// Relies on the numbering: the properties a rule serves are the unbroken run from 0 to 9.
bool RuleServes(int index) { return index >= 0 && index <= CDomStyle::PROP_TEXTDECORATION; }
bool InlineServes(int index) {
  return index >= 0 && index < CDomStyle::PROP_COUNT && index != CDomStyle::PROP_BORDERCOLLAPSE;
}

}  // namespace

// CDomStyle

CDomStyle::CDomStyle(IHTMLStyle* style) { domref::Retake(m_pStyle, style); }
// The two pointer constructors leave m_pStyle2 null, so styles built by them do not serve
// PROP_BORDERCOLLAPSE.
CDomStyle::CDomStyle(IHTMLRuleStyle* ruleStyle) { domref::Retake(m_pRuleStyle, ruleStyle); }

// Assigning here works because the member initialisers have already set the three pointers to
// null, so there is no old value to release.
CDomStyle::CDomStyle(const CDomStyle& other) { *this = other; }

CDomStyle& CDomStyle::operator=(const CDomStyle& other) {
  domref::Retake(m_pStyle, other.m_pStyle);
  domref::Retake(m_pStyle2, other.m_pStyle2);
  domref::Retake(m_pRuleStyle, other.m_pRuleStyle);
  return *this;
}

CDomStyle::~CDomStyle() {
  domref::Drop(m_pStyle);
  domref::Drop(m_pStyle2);
  domref::Drop(m_pRuleStyle);
}

CDomStyle CDomStyle::OfElement(const CDomElement& element) {
  IHTMLStyle* style = nullptr;
  if (!element.m_pElement || FAILED(element.m_pElement->get_style(&style))) style = nullptr;
  CDomStyle out(style);
  if (style) style->Release();
  return out;
}

// The pointers are tried in a fixed order, and the first one present decides: m_pStyle2 is reached
// only when the other two are null. GetProperty must keep the same order, or a value would be read
// from another place than it was written to.
BOOL CDomStyle::SetProperty(int index, LPCSTR value) {
  if (m_pStyle) return InlineServes(index) && SUCCEEDED(PutStyleProperty(m_pStyle, index, value));
  if (m_pRuleStyle) return RuleServes(index) && SUCCEEDED(PutStyleProperty(m_pRuleStyle, index, value));
  if (m_pStyle2 && index == PROP_BORDERCOLLAPSE) {
    BSTR b = AnsiToBstr(value ? value : "");
    HRESULT hr = m_pStyle2->put_borderCollapse(b);
    SysFreeString(b);
    return SUCCEEDED(hr);
  }
  return FALSE;
}

CString CDomStyle::GetProperty(int index) const {
  if (m_pStyle) return InlineServes(index) ? GetStyleProperty(m_pStyle, index) : CString();
  if (m_pRuleStyle) return RuleServes(index) ? GetStyleProperty(m_pRuleStyle, index) : CString();
  if (m_pStyle2 && index == PROP_BORDERCOLLAPSE) {
    BSTR b = nullptr;
    if (FAILED(m_pStyle2->get_borderCollapse(&b))) b = nullptr;
    CString out = BstrToAnsi(b);
    SysFreeString(b);
    return out;
  }
  return CString();
}

// CDomStyleSheet

CDomStyleSheet::CDomStyleSheet(IHTMLStyleSheet* sheet) {
  domref::Retake(m_pSheet, sheet);
  // get_rules already returns a reference, which m_pRules keeps without a further Retake. Without
  // the collection the sheet is not valid and FindRule finds nothing.
  if (sheet && FAILED(sheet->get_rules(&m_pRules))) m_pRules = nullptr;
}

CDomStyleSheet::CDomStyleSheet(const CDomStyleSheet& other) { *this = other; }

CDomStyleSheet& CDomStyleSheet::operator=(const CDomStyleSheet& other) {
  domref::Retake(m_pSheet, other.m_pSheet);
  domref::Retake(m_pRules, other.m_pRules);
  return *this;
}

CDomStyleSheet::~CDomStyleSheet() {
  domref::Drop(m_pSheet);
  domref::Drop(m_pRules);
}

// Compares the whole selector text, so "td.note" finds "TD.note" but "td" does not. A rule that
// cannot be read is skipped. The search ends at the first match even if its style cannot be
// fetched, and the result is then empty, just as when nothing matched.
CDomStyle CDomStyleSheet::FindRule(LPCSTR selector) const {
  if (!m_pRules || !selector) return CDomStyle();
  long n = 0;
  if (FAILED(m_pRules->get_length(&n))) n = 0;
  for (long i = 0; i < n; ++i) {
    IHTMLStyleSheetRule* rule = nullptr;
    if (FAILED(m_pRules->item(i, &rule)) || !rule) continue;
    BSTR b = nullptr;
    if (FAILED(rule->get_selectorText(&b))) b = nullptr;
    bool match = BstrToAnsi(b).CompareNoCase(selector) == 0;
    SysFreeString(b);
    IHTMLRuleStyle* style = nullptr;
    if (match && FAILED(rule->get_style(&style))) style = nullptr;
    rule->Release();
    if (match) {
      CDomStyle out(style);
      if (style) style->Release();
      return out;
    }
  }
  return CDomStyle();
}

// The rule text is the prefix plus the value: index 5 with "12pt" gives "font-size:12pt". The
// prefixes must therefore stay in the order of the PROP_ numbers. The -1 passed to addRule appends
// the rule at the end of the sheet.
BOOL CDomStyleSheet::AddRule(LPCSTR selector, int index, LPCSTR value) {
  if (!m_pSheet || !selector) return FALSE;
  // Only these properties start rules; the editor adds no other kind.
  if (index < 0 || index >= int(sizeof kRulePrefixes / sizeof kRulePrefixes[0])) return FALSE;
  CString text = CString(kRulePrefixes[index]) + (value ? value : "");
  BSTR s = AnsiToBstr(selector);
  BSTR t = AnsiToBstr(text);
  long added = -1;
  HRESULT hr = m_pSheet->addRule(s, t, -1, &added);
  SysFreeString(t);
  SysFreeString(s);
  return SUCCEEDED(hr);
}

// The two paths accept different numbers: PROP_TEXTDECORATION (9) can be changed in a rule that
// exists, but AddRule refuses it, so the result is FALSE when the selector has no rule.
BOOL CDomStyleSheet::SetRuleProperty(LPCSTR selector, int index, LPCSTR value) {
  CDomStyle rule = FindRule(selector);
  if (rule.IsValid()) return rule.SetProperty(index, value);
  return AddRule(selector, index, value);
}

// The normalisers

BOOL NormaliseParagraph(const CDomElement& element) {
  // Without an enclosing P both `p` and `s` are empty and the calls below change nothing; the
  // result is TRUE all the same, so it does not tell whether a paragraph was found.
  CDomParagraph p(element.FindParent("P").m_pElement);
  CDomStyle s = CDomStyle::OfElement(p);
  if (s.IsValid()) {
    s.SetProperty(CDomStyle::PROP_MARGINTOP, "1");
    s.SetProperty(CDomStyle::PROP_MARGINBOTTOM, "1");
    s.SetProperty(CDomStyle::PROP_MARGINLEFT, "1");
    s.SetProperty(CDomStyle::PROP_MARGINRIGHT, "1");
    s.SetProperty(CDomStyle::PROP_TEXTINDENT, "20");
    s.SetProperty(CDomStyle::PROP_LINEHEIGHT, "1");
    s.SetProperty(CDomStyle::PROP_LETTERSPACING, "0");
  }
  p.SetAlign(1);  // left
  return TRUE;
}

BOOL ConvertHeading(const CString& tag, CDomElement& element) {
  static const char* const kHeadings[] = {"<H1>", "<H2>", "<H3>", "<H4>", "<H5>", "<H6>"};
  // The FONT scale runs opposite to the heading levels: "<H1>" (i = 0) gives 6 and "<H6>" (i = 5)
  // gives 1. A tag outside the list keeps size 2. The match is exact, so the tag must come in
  // upper case with its brackets.
  int size = 2;
  for (int i = 0; i < 6; ++i)
    if (tag == kHeadings[i]) size = 6 - i;
  CString html;
  html.Format("<P><FONT size=%d><B>%s</B></FONT></P>", size, LPCSTR(element.GetInnerHtml()));
  // The paragraph goes in behind the heading before the heading is removed, so a failed insertion
  // loses no content.
  if (!element.InsertHtml(html, FALSE, FALSE)) return FALSE;
  return element.RemoveNode();
}
