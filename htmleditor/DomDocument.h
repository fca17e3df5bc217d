// The editor's handle on the document its browser shows: loading the host's HTML text,
// reading it back, the HTML, HEAD and BODY elements, the element at the selection, pasting
// over the selection, and the component's commands with the editor's own pixel font size.
#pragma once

#include "htmleditor/DomElement.h"
#include "htmleditor/DomStyle.h"

class CHtmlEditor;
class CDomElementList;
class CDomTableCell;

// Command number of the editor's own: the font size of the selection in pixels (VT_I4).
#define HTMLEDITOR_CMD_PIXELFONTSIZE 5005

class CDomDocument : public CDomNode {
 public:
  CDomDocument() = default;
  CDomDocument(const CDomDocument&) = delete;
  CDomDocument& operator=(const CDomDocument&) = delete;
  ~CDomDocument() override;
  // All four document interfaces are there.
  BOOL IsValid() const override;

  // Takes the document's interfaces from `document` and consumes the caller's reference on
  // it; null forgets them.
  void Bind(IDispatch* document, CHtmlEditor* owner);
  BOOL IsDesignMode() const;
  DWORD QueryStatus(UINT command) const;  // OLECMDF flags, 0 when the document cannot say
  long GetElementsByTagName(LPCSTR tag, IHTMLElementCollection** collection) const;
  static CDomElement CollectionItem(IHTMLElementCollection* collection, long index);
  CDomElement GetHtmlElement() const;
  CDomElement GetHeadElement() const;
  // BODY, made when missing and `create` is set; an empty one gets an empty paragraph.
  CDomElement GetBodyElement(BOOL create);
  // The whole markup from "<HTML" to "</HTML>" in the program's code page.
  CString GetDocumentHtml() const;
  // Replaces the document by the text (program's code page) and starts the owner's refresh.
  BOOL LoadHtml(LPCSTR html);
  // The element holding the selection; with a caret only when `allowEmpty`.
  CDomElement GetSelectedElement(BOOL allowEmpty) const;
  BOOL PasteHtml(LPCSTR html);

  // Commands of the component, and HTMLEDITOR_CMD_PIXELFONTSIZE. The value is cleared.
  BOOL ExecCommand(int command, VARIANT& value, BOOL defaultOption);
  BOOL QueryCommandValue(int command, VARIANT* result);
  BOOL SetPixelFontSize(UINT pixels);
  // Turns every sized FONT at or below `element` into one of the inline font size `size`.
  void ApplyPixelFontSize(const CDomElement& element, const CString& size);
  int GetPixelFontSize();
  int GetBaseFontSize();
  // Puts the selection's markup between the two tags.
  BOOL WrapSelection(const CString& openingTag, const CString& closingTag);
  HRESULT CopySelectionToClipboard();

  // The document's own style sheet (the first one without an address), made in HEAD when
  // there is none; empty without HEAD.
  CDomStyleSheet GetEditableStyleSheet();
  // Sets a property of the selector's rule in that sheet (the rule is added when missing).
  BOOL SetRuleProperty(LPCSTR selector, int index, LPCSTR value);

  // Cleans the whole document of what the editor does not keep and tells the user which tags
  // went; then tells the notify window (HTMLEDITOR_NOTIFY_CLEANED).
  void RemoveUnsupportedTags();
  // Cleans `element` and its subtree; appends " <TAG>" to `report` for every tag that was
  // removed or dissolved and is not yet in it.
  void FilterElement(CDomElement element, CString& report);
  // Gives every image the absolute address the component resolved for it (not for
  // "about:blank", where there is nothing to resolve against).
  void MakeImageSourcesAbsolute();

  // Tables and paragraphs at the selection.
  // A quick table of empty paragraphs; FALSE for no rows or columns.
  BOOL InsertTable(UINT rows, UINT columns);
  // The cell at the selection; an empty cell, after an error box, for a selection over several
  // cells or outside a table cell.
  CDomTableCell GetCurrentCell();
  void InsertColumnAtCursor(BOOL right);
  void InsertRowAtCursor(BOOL below);
  // The paragraphs the selection names (each control, or the caret's block), each wrapped into
  // one when it was bare content; `count` and the result are the list's size.
  int CollectParagraphs(CDomElementList& list, int* count);
  // The P around an element; bare content of other blocks is wrapped into a P first, which is
  // the result except for BODY and TBODY.
  CDomElement FindParagraph(const CDomElement& element);

  CHtmlEditor* m_pOwner = nullptr;
  IHTMLDocument2* m_pDocument2 = nullptr;
  IHTMLDocument3* m_pDocument3 = nullptr;
  IPersistStreamInit* m_pPersist = nullptr;
  IOleCommandTarget* m_pCommandTarget = nullptr;
  int m_nBaseFontPx = -1;  // cached base font size; -1 until read

 private:
  void ReleaseAll();
  CDomStyleSheet FindOwnStyleSheet() const;  // without making one
  IDispatch* SelectionRange() const;  // with a reference, null without one
};

// A read-only stream over a private copy of a text, for one load; it counts no references.
class CHtmlTextStream : public IStream {
 public:
  CHtmlTextStream() = default;
  CHtmlTextStream(const CHtmlTextStream&) = delete;
  CHtmlTextStream& operator=(const CHtmlTextStream&) = delete;
  virtual ~CHtmlTextStream();

  void SetText(LPCSTR text);

  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT Read(void* buffer, ULONG count, ULONG* read) override;
  HRESULT Write(const void*, ULONG, ULONG*) override { return E_NOTIMPL; }
  HRESULT Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_NOTIMPL; }
  HRESULT SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }

  char* m_pText = nullptr;
  long m_nLength = 0;
  long m_nPosition = 0;
};

// Pixels of a CSS length ("12pt", "1cm", "16px", "16"); 0 without a leading number.
int CssLengthToPixels(LPCSTR text);
