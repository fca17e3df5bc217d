// The interfaces of the HTML editing component: the document, its nodes and elements,
// tables, styles and style sheets, the selection with its text and control ranges, the
// command target with the editing command numbers, and loading from a stream. Objects are
// counted references (Release of the last frees them); texts are BSTRs, values VARIANTs.
#pragma once

#include "platform/afx/ole/OleAuto.h"
#include "platform/platform.h"

// Declarations only: one source file must define each identifier used, or the link fails. They are
// what QueryInterface takes to get from one face of an object to another, such as from the
// IDispatch that a collection hands out to IHTMLElement.
extern const IID IID_IHTMLDocument2;
extern const IID IID_IHTMLDocument3;
extern const IID IID_IHTMLDOMNode;
extern const IID IID_IHTMLElement;
extern const IID IID_IHTMLElementCollection;
extern const IID IID_IHTMLImgElement;
extern const IID IID_IHTMLHRElement;
extern const IID IID_IHTMLParaElement;
extern const IID IID_IHTMLTable;
extern const IID IID_IHTMLTableRow;
extern const IID IID_IHTMLTableCell;
extern const IID IID_IHTMLStyle;
extern const IID IID_IHTMLStyle2;
extern const IID IID_IHTMLRuleStyle;
extern const IID IID_IHTMLStyleSheet;
extern const IID IID_IHTMLStyleSheetRule;
extern const IID IID_IHTMLStyleSheetRulesCollection;
extern const IID IID_IHTMLStyleSheetsCollection;
extern const IID IID_IHTMLSelectionObject;
extern const IID IID_IHTMLTxtRange;
extern const IID IID_IHTMLControlRange;
// The group to pass to QueryStatus and Exec with the IDM_ numbers below. With a null group the
// same numbers mean the standard OLE commands: 15 is copy in this group but undo in the standard
// one.
extern const GUID CGID_MSHTML;

// Editing commands of the CGID_MSHTML group.
#define IDM_FONTNAME 18
#define IDM_FONTSIZE 19
#define IDM_COPY 15
#define IDM_CUT 16
#define IDM_DELETE 17
#define IDM_PASTE 26
#define IDM_REDO 29
#define IDM_SELECTALL 31
#define IDM_UNDO 43
#define IDM_BACKCOLOR 51
#define IDM_BOLD 52
#define IDM_FORECOLOR 55
#define IDM_ITALIC 56
#define IDM_JUSTIFYCENTER 57
#define IDM_JUSTIFYLEFT 59
#define IDM_JUSTIFYRIGHT 60
#define IDM_UNDERLINE 63
#define IDM_SAVEAS 71
#define IDM_STRIKETHROUGH 91
#define IDM_OPEN 2000
#define IDM_HYPERLINK 2124
#define IDM_BROWSEMODE 2126
#define IDM_EDITMODE 2127
#define IDM_VIEWSOURCE 2139
#define IDM_HORIZONTALLINE 2150
#define IDM_IMAGE 2168
#define IDM_ORDERLIST 2184
#define IDM_UNORDERLIST 2185
#define IDM_REMOVEFORMAT 2230
#define IDM_AUTOURLDETECT_MODE 2400
#define IDM_KEEPSELECTION 2410

// Bits of OLECMD::cmdf, joined with supported (1) and enabled (2), so test them with & and not ==.
// Bold on throughout a selection reads 1 + 2 + 4 = 7; NINCHED marks a mixed state, 1 + 2 + 8 = 11.
#define OLECMDF_LATCHED 0x4
#define OLECMDF_NINCHED 0x8

struct OLECMD {
  // Set by the caller before QueryStatus; cmdf is the answer.
  ULONG cmdID;
  DWORD cmdf;
};
struct OLECMDTEXT {
  DWORD cmdtextf;
  ULONG cwActual;
  ULONG cwBuf;
  // First character of a buffer that runs on past the struct. The caller allocates the rest and
  // puts the full length in cwBuf: 80 characters take sizeof(OLECMDTEXT) plus 79 more WCHARs. The
  // callee reports in cwActual how many it wrote.
  WCHAR rgwz[1];
};

struct IOleCommandTarget : IUnknown {
  // Asks about cCmds commands of one group in a single call and writes into the array, which
  // therefore must not be const. pCmdText may be null when no text is wanted.
  virtual HRESULT QueryStatus(const GUID* group, ULONG cCmds, OLECMD prgCmds[], OLECMDTEXT* pCmdText) = 0;
  // Runs one command. Its argument goes in pvaIn and its result comes back in pvaOut; by the OLE
  // contract either may be null when the command does not need it.
  virtual HRESULT Exec(const GUID* group, DWORD nCmdID, DWORD nCmdexecopt, VARIANT* pvaIn, VARIANT* pvaOut) = 0;
};

// Loading reads the stream until it answers S_FALSE or nothing more.
struct IPersistStreamInit : IUnknown {
  // S_OK means changed and S_FALSE unchanged. Both are success codes, so SUCCEEDED cannot tell
  // them apart; compare with S_OK.
  virtual HRESULT IsDirty() = 0;
  virtual HRESULT Load(LPSTREAM pStm) = 0;
  // fClearDirty tells the object to count as unchanged after the save; pass FALSE when writing a
  // copy.
  virtual HRESULT Save(LPSTREAM pStm, BOOL fClearDirty) = 0;
  // Starts an empty document. It is the alternative to Load: a new object gets one or the other.
  virtual HRESULT InitNew() = 0;
};

// The interfaces refer to each other in circles, and a pointer needs no more than the name. Until
// the full definition is seen, such a pointer does not convert to IDispatch*.
struct IHTMLElement;
struct IHTMLStyle;
struct IHTMLRuleStyle;
struct IHTMLSelectionObject;
struct IHTMLStyleSheetsCollection;
struct IHTMLStyleSheetRulesCollection;

struct IHTMLElementCollection : IDispatch {
  // Items count from 0, so the last one is at length - 1. If the loop removes elements, run it
  // from the end, or the items that move down are skipped.
  virtual HRESULT get_length(long* p) = 0;
  // The item at the number `index` (VT_I4, or a VT_I4 `name`); VT_BSTR names an id.
  virtual HRESULT item(VARIANT name, VARIANT index, IDispatch** pdisp) = 0;
};

// The tree view of an element or text. It shares only IDispatch with IHTMLElement, so go from one
// to the other with QueryInterface, not with a cast. A walk takes a new reference at each step:
// release the old node after fetching its sibling and before overwriting the pointer.
struct IHTMLDOMNode : IDispatch {
  // 1 for an element, 3 for text, as in the DOM standard.
  virtual HRESULT get_nodeType(long* p) = 0;
  virtual HRESULT get_nodeName(BSTR* p) = 0;
  virtual HRESULT get_nodeValue(VARIANT* p) = 0;
  virtual HRESULT get_parentNode(IHTMLDOMNode** p) = 0;
  virtual HRESULT get_firstChild(IHTMLDOMNode** p) = 0;
  virtual HRESULT get_lastChild(IHTMLDOMNode** p) = 0;
  virtual HRESULT get_previousSibling(IHTMLDOMNode** p) = 0;
  virtual HRESULT get_nextSibling(IHTMLDOMNode** p) = 0;
  // VARIANT_TRUE is -1, so compare with VARIANT_FALSE and not with 1 or TRUE.
  virtual HRESULT hasChildNodes(VARIANT_BOOL* p) = 0;
  // Deep: the node goes with its subtree; not deep: its children take its place.
  virtual HRESULT removeNode(VARIANT_BOOL fDeep, IHTMLDOMNode** removed) = 0;
  // A node that already has a parent is moved, not copied; clone it first to keep both.
  virtual HRESULT appendChild(IHTMLDOMNode* newChild, IHTMLDOMNode** node) = 0;
  // refChild is a VARIANT holding the node's IDispatch, and the new child goes in front of it.
  virtual HRESULT insertBefore(IHTMLDOMNode* newChild, VARIANT refChild, IHTMLDOMNode** node) = 0;
  // The copy has no parent until it is inserted.
  virtual HRESULT cloneNode(VARIANT_BOOL fDeep, IHTMLDOMNode** clone) = 0;
};

struct IHTMLElement : IDispatch {
  // Texts from a get belong to the caller, who frees them with SysFreeString. Those given to a put
  // stay the caller's too, and are freed after the call.
  virtual HRESULT get_tagName(BSTR* p) = 0;
  virtual HRESULT get_id(BSTR* p) = 0;
  virtual HRESULT put_id(BSTR v) = 0;
  virtual HRESULT get_className(BSTR* p) = 0;
  virtual HRESULT put_className(BSTR v) = 0;
  virtual HRESULT get_parentElement(IHTMLElement** p) = 0;
  virtual HRESULT get_document(IDispatch** p) = 0;
  virtual HRESULT get_innerHTML(BSTR* p) = 0;
  // Replaces the whole content, so element pointers taken from inside it before the call no longer
  // stand for anything in the document. Fetch them anew.
  virtual HRESULT put_innerHTML(BSTR v) = 0;
  virtual HRESULT get_outerHTML(BSTR* p) = 0;
  // Replaces the element by the markup; the element itself is then out of the document.
  virtual HRESULT put_outerHTML(BSTR v) = 0;
  virtual HRESULT get_innerText(BSTR* p) = 0;
  // The text is taken as characters, not markup: <b> shows up as those three characters.
  virtual HRESULT put_innerText(BSTR v) = 0;
  // The type of the value can differ between attributes, so look at vt before reading it, and
  // clear the VARIANT afterwards.
  virtual HRESULT getAttribute(BSTR name, LONG flags, VARIANT* value) = 0;
  virtual HRESULT setAttribute(BSTR name, VARIANT value, LONG flags) = 0;
  virtual HRESULT removeAttribute(BSTR name, LONG flags, VARIANT_BOOL* success) = 0;
  // "beforeBegin", "afterBegin", "beforeEnd", "afterEnd".
  virtual HRESULT insertAdjacentHTML(BSTR where, BSTR html) = 0;
  // The element's inline style alone. What style sheets say is reached through
  // IHTMLStyleSheetRule.
  virtual HRESULT get_style(IHTMLStyle** p) = 0;
  // The direct children only, where get_all goes down through the descendants. Both come as
  // IDispatch, to be queried for IHTMLElementCollection.
  virtual HRESULT get_children(IDispatch** p) = 0;
  virtual HRESULT get_all(IDispatch** p) = 0;
  // Where the element is laid out, in document pixels (0 before the first layout).
  virtual HRESULT get_offsetLeft(long* p) = 0;
  virtual HRESULT get_offsetTop(long* p) = 0;
  virtual HRESULT get_offsetWidth(long* p) = 0;
  virtual HRESULT get_offsetHeight(long* p) = 0;
};

// This and the other interfaces for a kind of element come from QueryInterface on the element.
// Check the result, as an element of another kind need not have it.
struct IHTMLImgElement : IDispatch {
  virtual HRESULT get_src(BSTR* p) = 0;
  virtual HRESULT put_src(BSTR v) = 0;
  virtual HRESULT get_align(BSTR* p) = 0;
  virtual HRESULT put_align(BSTR v) = 0;
  // The source read against the document's address.
  virtual HRESULT get_href(BSTR* p) = 0;
};

struct IHTMLHRElement : IDispatch {
  virtual HRESULT get_color(VARIANT* p) = 0;
  virtual HRESULT put_color(VARIANT v) = 0;
  virtual HRESULT get_size(VARIANT* p) = 0;
  virtual HRESULT put_size(VARIANT v) = 0;
  // A VARIANT because a width can be a number of pixels or a text such as "50%".
  virtual HRESULT get_width(VARIANT* p) = 0;
  virtual HRESULT put_width(VARIANT v) = 0;
  virtual HRESULT get_noShade(VARIANT_BOOL* p) = 0;
  virtual HRESULT put_noShade(VARIANT_BOOL v) = 0;
};

struct IHTMLParaElement : IDispatch {
  virtual HRESULT get_align(BSTR* p) = 0;
  virtual HRESULT put_align(BSTR v) = 0;
};

struct IHTMLTable : IDispatch {
  virtual HRESULT get_rows(IHTMLElementCollection** p) = 0;
  // The new row has no cells. Query it for IHTMLTableRow and call insertCell once for each column.
  virtual HRESULT insertRow(long index, IDispatch** row) = 0;  // -1: at the end
  // Later rows move up by one. To delete rows 2 and 3, delete 3 first, or delete 2 twice.
  virtual HRESULT deleteRow(long index) = 0;
  // The table's rules attribute, which lines are drawn between cells; not related to get_rules of
  // a style sheet.
  virtual HRESULT get_rules(BSTR* p) = 0;
  virtual HRESULT put_rules(BSTR v) = 0;
  virtual HRESULT get_bgColor(VARIANT* p) = 0;
  virtual HRESULT put_bgColor(VARIANT v) = 0;
  virtual HRESULT get_borderColor(VARIANT* p) = 0;
  virtual HRESULT put_borderColor(VARIANT v) = 0;
  virtual HRESULT get_border(VARIANT* p) = 0;
  virtual HRESULT put_border(VARIANT v) = 0;
  virtual HRESULT get_cellSpacing(VARIANT* p) = 0;
  virtual HRESULT put_cellSpacing(VARIANT v) = 0;
  virtual HRESULT get_cellPadding(VARIANT* p) = 0;
  virtual HRESULT put_cellPadding(VARIANT v) = 0;
};

struct IHTMLTableRow : IDispatch {
  virtual HRESULT get_cells(IHTMLElementCollection** p) = 0;
  virtual HRESULT insertCell(long index, IDispatch** cell) = 0;  // -1: at the end
  // As with rows, the indexes of the cells behind it drop by one.
  virtual HRESULT deleteCell(long index) = 0;
  virtual HRESULT get_rowIndex(long* p) = 0;
  virtual HRESULT get_bgColor(VARIANT* p) = 0;
  virtual HRESULT put_bgColor(VARIANT v) = 0;
};

struct IHTMLTableCell : IDispatch {
  virtual HRESULT get_colSpan(long* p) = 0;
  virtual HRESULT put_colSpan(long v) = 0;
  virtual HRESULT get_rowSpan(long* p) = 0;
  virtual HRESULT put_rowSpan(long v) = 0;
  // Counts cells in the row, not columns of the grid. After a first cell with colSpan 3, the next
  // cell has index 1 but stands in column 3, counted from 0. Code that works on columns must add
  // up the spans.
  virtual HRESULT get_cellIndex(long* p) = 0;
  virtual HRESULT get_bgColor(VARIANT* p) = 0;
  virtual HRESULT put_bgColor(VARIANT v) = 0;
};

// The style properties the editor formats with; IHTMLRuleStyle has the same ones.
#define QHTML_STYLE_PROPERTIES                                                                   \
  virtual HRESULT put_backgroundColor(VARIANT v) = 0;                                           \
  virtual HRESULT get_backgroundColor(VARIANT* p) = 0;                                          \
  virtual HRESULT put_color(VARIANT v) = 0;                                                     \
  virtual HRESULT get_color(VARIANT* p) = 0;                                                    \
  virtual HRESULT put_border(BSTR v) = 0;                                                       \
  virtual HRESULT get_border(BSTR* p) = 0;                                                      \
  virtual HRESULT put_borderWidth(BSTR v) = 0;                                                  \
  virtual HRESULT get_borderWidth(BSTR* p) = 0;                                                 \
  virtual HRESULT put_borderStyle(BSTR v) = 0;                                                  \
  virtual HRESULT get_borderStyle(BSTR* p) = 0;                                                 \
  virtual HRESULT put_fontSize(VARIANT v) = 0;                                                  \
  virtual HRESULT get_fontSize(VARIANT* p) = 0;                                                 \
  virtual HRESULT put_fontFamily(BSTR v) = 0;                                                   \
  virtual HRESULT get_fontFamily(BSTR* p) = 0;                                                  \
  virtual HRESULT put_width(VARIANT v) = 0;                                                     \
  virtual HRESULT get_width(VARIANT* p) = 0;                                                    \
  virtual HRESULT put_height(VARIANT v) = 0;                                                    \
  virtual HRESULT get_height(VARIANT* p) = 0;                                                   \
  virtual HRESULT put_textDecoration(BSTR v) = 0;                                               \
  virtual HRESULT get_textDecoration(BSTR* p) = 0;                                              \
  virtual HRESULT put_margin(BSTR v) = 0;                                                       \
  virtual HRESULT get_margin(BSTR* p) = 0;                                                      \
  virtual HRESULT put_marginTop(VARIANT v) = 0;                                                 \
  virtual HRESULT get_marginTop(VARIANT* p) = 0;                                                \
  virtual HRESULT put_marginLeft(VARIANT v) = 0;                                                \
  virtual HRESULT get_marginLeft(VARIANT* p) = 0;                                               \
  virtual HRESULT put_marginBottom(VARIANT v) = 0;                                              \
  virtual HRESULT get_marginBottom(VARIANT* p) = 0;                                             \
  virtual HRESULT put_marginRight(VARIANT v) = 0;                                               \
  virtual HRESULT get_marginRight(VARIANT* p) = 0;                                              \
  virtual HRESULT put_textIndent(VARIANT v) = 0;                                                \
  virtual HRESULT get_textIndent(VARIANT* p) = 0;                                               \
  virtual HRESULT put_lineHeight(VARIANT v) = 0;                                                \
  virtual HRESULT get_lineHeight(VARIANT* p) = 0;                                               \
  virtual HRESULT put_letterSpacing(VARIANT v) = 0;                                             \
  virtual HRESULT get_letterSpacing(VARIANT* p) = 0;                                            \
  virtual HRESULT put_textAlign(BSTR v) = 0;                                                    \
  virtual HRESULT get_textAlign(BSTR* p) = 0;                                                   \
  virtual HRESULT put_cssText(BSTR v) = 0;                                                      \
  virtual HRESULT get_cssText(BSTR* p) = 0;

// Inline style and rule style share their list through the macro but are separate types, so a
// pointer to one does not convert to the other. A property added to the macro must be implemented
// by the classes behind both, or they stay abstract.
struct IHTMLStyle : IDispatch {
  QHTML_STYLE_PROPERTIES
};
// A change here shows on the elements the rule's selector matches, not on a single one.
struct IHTMLRuleStyle : IDispatch {
  QHTML_STYLE_PROPERTIES
};
// A separate interface, to be asked for with QueryInterface; an IHTMLStyle pointer does not offer
// borderCollapse.
struct IHTMLStyle2 : IDispatch {
  virtual HRESULT put_borderCollapse(BSTR v) = 0;
  virtual HRESULT get_borderCollapse(BSTR* p) = 0;
};

struct IHTMLStyleSheetRule : IDispatch {
  virtual HRESULT get_selectorText(BSTR* p) = 0;
  virtual HRESULT get_style(IHTMLRuleStyle** p) = 0;
};
struct IHTMLStyleSheetRulesCollection : IDispatch {
  virtual HRESULT get_length(long* p) = 0;
  // Takes a plain number, unlike the item methods of the element and sheet collections, which take
  // VARIANTs.
  virtual HRESULT item(long index, IHTMLStyleSheetRule** rule) = 0;
};
struct IHTMLStyleSheet : IDispatch {
  virtual HRESULT get_href(BSTR* p) = 0;
  virtual HRESULT get_rules(IHTMLStyleSheetRulesCollection** p) = 0;
  // index -1: at the end.
  virtual HRESULT addRule(BSTR selector, BSTR style, long index, long* newIndex) = 0;
  // Rules behind the removed one move down, so an index kept from an earlier addRule may now point
  // at another rule.
  virtual HRESULT removeRule(long index) = 0;
  virtual HRESULT get_cssText(BSTR* p) = 0;
};
// item takes its index by pointer and answers in a VARIANT that holds a reference; VariantClear on
// the result releases it.
struct IHTMLStyleSheetsCollection : IDispatch {
  virtual HRESULT get_length(long* p) = 0;
  // The sheet as a VT_DISPATCH that answers IHTMLStyleSheet.
  virtual HRESULT item(VARIANT* index, VARIANT* result) = 0;
};

struct IHTMLTxtRange : IDispatch {
  // The range with its markup; get_text gives the characters alone.
  virtual HRESULT get_htmlText(BSTR* p) = 0;
  virtual HRESULT get_text(BSTR* p) = 0;
  virtual HRESULT put_text(BSTR v) = 0;
  // The innermost element that encloses the whole range, which for a range across two paragraphs
  // is an element around both.
  virtual HRESULT parentElement(IHTMLElement** parent) = 0;
  // Replaces the range's content with parsed markup, where put_text inserts plain characters.
  virtual HRESULT pasteHTML(BSTR html) = 0;
  // Makes the range the selection the user sees. Moving or collapsing a range changes nothing on
  // screen until this is called.
  virtual HRESULT select() = 0;
  // VARIANT_TRUE shrinks the range to its start, VARIANT_FALSE to its end.
  virtual HRESULT collapse(VARIANT_BOOL start) = 0;
  virtual HRESULT moveToElementText(IHTMLElement* element) = 0;
};

// Covers whole elements, not text, so it has items and no markup or text of its own.
struct IHTMLControlRange : IDispatch {
  virtual HRESULT get_length(long* p) = 0;
  virtual HRESULT item(long index, IHTMLElement** element) = 0;
  virtual HRESULT select() = 0;
};

struct IHTMLSelectionObject : IDispatch {
  // A text range, or a control range while an image, table or line is selected.
  virtual HRESULT createRange(IDispatch** range) = 0;
  // Drops the selection and leaves the content in place; clear deletes the selected content.
  virtual HRESULT empty() = 0;
  virtual HRESULT clear() = 0;
  // Tells which interface to ask of createRange's result: IHTMLControlRange for "Control", else
  // IHTMLTxtRange.
  virtual HRESULT get_type(BSTR* p) = 0;  // "None", "Text", "Control"
};

struct IHTMLDocument2 : IDispatch {
  virtual HRESULT get_selection(IHTMLSelectionObject** p) = 0;
  virtual HRESULT get_designMode(BSTR* p) = 0;
  virtual HRESULT put_designMode(BSTR v) = 0;  // "On" or "Off"
  virtual HRESULT get_styleSheets(IHTMLStyleSheetsCollection** p) = 0;
  virtual HRESULT get_URL(BSTR* p) = 0;
  virtual HRESULT get_title(BSTR* p) = 0;
  // A text such as "complete", unlike the number from CHtmlView::GetReadyState.
  virtual HRESULT get_readyState(BSTR* p) = 0;
  // A document that is still loading may have no body yet, so check the pointer as well as the
  // HRESULT.
  virtual HRESULT get_body(IHTMLElement** p) = 0;
  virtual HRESULT get_all(IHTMLElementCollection** p) = 0;
  // The element is outside the tree at first. Query it for IHTMLDOMNode and place it with
  // appendChild or insertBefore.
  virtual HRESULT createElement(BSTR tag, IHTMLElement** element) = 0;
};

// More methods of the same document object, reached with QueryInterface from IHTMLDocument2 or
// from the IDispatch of CHtmlView::GetHtmlDocument.
struct IHTMLDocument3 : IDispatch {
  virtual HRESULT getElementsByTagName(BSTR tag, IHTMLElementCollection** p) = 0;
  // The root html element, the parent of the body.
  virtual HRESULT get_documentElement(IHTMLElement** p) = 0;
  // Check the pointer too, since an id may match no element.
  virtual HRESULT getElementById(BSTR id, IHTMLElement** p) = 0;
};
