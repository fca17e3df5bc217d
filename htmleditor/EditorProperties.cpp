// The horizontal-line and paragraph commands of the bar, and how the paragraphs of the
// selection are found.
#include "htmleditor/EditorProperties.h"

#include "htmleditor/DomDocument.h"
#include "htmleditor/DomStyle.h"
#include "htmleditor/HtmlEditor.h"
#include "htmleditor/HyperDialogs.h"
#include "htmleditor/HyperParagraphProp.h"
#include "htmleditor/HyperToolBar.h"

namespace {

// Tags looked through, up to the block, for the paragraph of an element.
const char kParagraphClimbTags[] = "<FONT><A><B><U><I><EM><STRONG><NOBR><DIV>";

// Lets the user edit the selected horizontal line, or the paragraph at the selection, in a modal
// dialog. Both commands find their element first, fill the dialog from it and write back only
// after OK. EditParagraph gets its element from CollectParagraphs, which passes what the selection
// holds through FindParagraph into a CDomElementList. That search can itself change the markup
// before any dialog opens. Range and element pointers fetched along the way are released by hand,
// while the list holds its own until it is destroyed.
template <class T>
T* PropertiesQuery(IUnknown* from, const IID& iid) {
  T* out = nullptr;
  if (from && FAILED(from->QueryInterface(iid, reinterpret_cast<void**>(&out)))) out = nullptr;
  return out;
}

}  // namespace

// ---- CDomElementList ----

CDomElementList::~CDomElementList() {
  for (INT_PTR i = 0; i < m_Elements.GetSize(); ++i) m_Elements[i]->Release();
  m_Elements.RemoveAll();
}

// Stores the pointer without an AddRef, and the destructor releases it, so the list uses up the
// reference it gets from GetElement. A null pointer is not stored.
void CDomElementList::Add(const CDomElement& element) {
  if (IHTMLElement* p = element.GetElement()) m_Elements.Add(p);
}

// An index out of range gives an empty element, which lets EditParagraph ask for entry 0 before it
// has checked the count.
CDomElement CDomElementList::GetAt(int index) const {
  if (index < 0 || index >= GetSize()) return CDomElement();
  return CDomElement(m_Elements[index]);
}

// ---- Paragraphs of the selection ----

CDomElement CDomDocument::FindParagraph(const CDomElement& element) {
  // The result may be the container instead of a P. When the climb ends at a TD with bare text,
  // the text is wrapped in a P but the TD is returned, so EditParagraph shows its error box; a
  // second try can then find the new P.
  CDomElement found = element.ClimbFormatting(kParagraphClimbTags);
  if (!found.IsValid()) return CDomElement();
  const CString tag = found.GetTagName();
  if (tag == "P") return found;
  // Bare content becomes a paragraph, so that the next attempt finds one.
  found.SetInnerHtml("<P>" + found.GetInnerHtml() + "</P>");
  // For these two the content has already been wrapped; the caller just gets no element back.
  if (tag == "BODY" || tag == "TBODY") return CDomElement();
  return found;
}

namespace {
void AddParagraph(CDomElementList& list, const CDomElement& paragraph) {
  if (paragraph.IsValid()) list.Add(paragraph);
}
}  // namespace

// Appends to whatever the list already holds. The count pointer may be null and receives the same
// number as the return value.
int CDomDocument::CollectParagraphs(CDomElementList& list, int* count) {
  if (IDispatch* range = SelectionRange()) {
    if (auto* controls = PropertiesQuery<IHTMLControlRange>(range, IID_IHTMLControlRange)) {
      long n = 0;
      if (FAILED(controls->get_length(&n))) n = 0;
      for (long i = 0; i < n; ++i) {
        IHTMLElement* item = nullptr;
        if (FAILED(controls->item(i, &item)) || !item) continue;
        // An item outside any paragraph adds nothing: the first paragraph found is the one
        // the dialog edits.
        AddParagraph(list, FindParagraph(CDomElement(item)));
        item->Release();
      }
      controls->Release();
    }
    if (auto* text = PropertiesQuery<IHTMLTxtRange>(range, IID_IHTMLTxtRange)) {
      // A failed read leaves html null and so counts as a caret, just like an empty text.
      // SysFreeString accepts null, so the cleanup needs no test.
      BSTR html = nullptr;
      if (FAILED(text->get_htmlText(&html))) html = nullptr;
      // Only a caret names one paragraph; a text with content gathers nothing.
      if (!html || SysStringLen(html) == 0) {
        IHTMLElement* parent = nullptr;
        if (SUCCEEDED(text->parentElement(&parent)) && parent) {
          AddParagraph(list, FindParagraph(CDomElement(parent)));
          parent->Release();
        }
      }
      SysFreeString(html);
      text->Release();
    }
    range->Release();
  }
  if (count) *count = list.GetSize();
  return list.GetSize();
}

// ---- Commands of the bar ----

void CHyperToolBar::EditHorizontalLine() {
  if (!m_pEditor) return;
  CDomElement selected = m_pEditor->GetDocument().GetSelectedElement(TRUE);
  CDomHr line(selected.m_pElement);
  if (!line.IsValid()) {
    ShowError("Please select a <HR> element. (horizontal line)");
    return;
  }
  CHyperHrProperties dialog(this);
  dialog.m_strColor = line.GetProperty(CDomHr::PROP_COLOR);
  dialog.m_strWidth = line.GetProperty(CDomHr::PROP_WIDTH);
  dialog.m_strSize = line.GetProperty(CDomHr::PROP_SIZE);
  dialog.m_nShade = line.IsShaded() ? 1 : 0;
  if (dialog.DoModal() != IDOK) return;
  line.SetProperty(CDomHr::PROP_COLOR, dialog.m_strColor);
  line.SetProperty(CDomHr::PROP_WIDTH, dialog.m_strWidth);
  line.SetProperty(CDomHr::PROP_SIZE, dialog.m_strSize);
  // After OK, any value other than 1 turns the shading off.
  line.SetShaded(dialog.m_nShade == 1);
}

void CHyperToolBar::EditParagraph() {
  if (!m_pEditor) return;
  CDomElementList paragraphs;
  int nCount = 0;
  m_pEditor->GetDocument().CollectParagraphs(paragraphs, &nCount);
  CDomParagraph paragraph(paragraphs.GetAt(0).m_pElement);
  // A valid element is not enough, since FindParagraph can return the container it has just
  // filled; hence the check of the tag. GetTagName is reached only once IsValid has passed.
  if (nCount == 0 || !paragraph.IsValid() || paragraph.GetTagName() != "P") {
    ShowError("Please set the cursor into a paragraph!");
    return;
  }
  CDomStyle style = CDomStyle::OfElement(paragraph);
  CHyperParagraphProp dialog(nullptr);
  dialog.m_strSpaceBefore = style.GetProperty(CDomStyle::PROP_MARGINTOP);
  dialog.m_strSpaceAfter = style.GetProperty(CDomStyle::PROP_MARGINBOTTOM);
  dialog.m_strLeftMargin = style.GetProperty(CDomStyle::PROP_MARGINLEFT);
  dialog.m_strRightMargin = style.GetProperty(CDomStyle::PROP_MARGINRIGHT);
  dialog.m_strFirstIndent = style.GetProperty(CDomStyle::PROP_TEXTINDENT);
  dialog.m_strLineHeight = style.GetProperty(CDomStyle::PROP_LINEHEIGHT);
  dialog.m_strLetterSpacing = style.GetProperty(CDomStyle::PROP_LETTERSPACING);
  dialog.m_nAlignment = paragraph.GetAlign();
  if (dialog.DoModal() != IDOK) return;
  // All seven style texts are written, changed or not, so an untouched field puts back the text it
  // was filled with.
  style.SetProperty(CDomStyle::PROP_MARGINTOP, dialog.m_strSpaceBefore);
  style.SetProperty(CDomStyle::PROP_MARGINBOTTOM, dialog.m_strSpaceAfter);
  style.SetProperty(CDomStyle::PROP_MARGINLEFT, dialog.m_strLeftMargin);
  style.SetProperty(CDomStyle::PROP_MARGINRIGHT, dialog.m_strRightMargin);
  style.SetProperty(CDomStyle::PROP_TEXTINDENT, dialog.m_strFirstIndent);
  style.SetProperty(CDomStyle::PROP_LINEHEIGHT, dialog.m_strLineHeight);
  style.SetProperty(CDomStyle::PROP_LETTERSPACING, dialog.m_strLetterSpacing);
  // Alignment is read and written through the paragraph object, not through the style like the
  // other values.
  paragraph.SetAlign(dialog.m_nAlignment);
}
