// The HTML editing component's document: the tree, the selection (a caret, a text selection
// or one selected object), the editing operations with their undo steps, and the document's
// interfaces (MsHtml.h). The window that shows it (the browser's document window) calls the
// editing operations for the user's keys and mouse and draws what Html() gives.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/html/HtmlDom.h"
#include "platform/html/MsHtml.h"

namespace qhtml {

// A place in the tree: in a text, `offset` counts UTF-16 units; in an element, children.
struct EditPoint {
  dom::NodeP node;
  int offset = 0;
};

class EditDocument {
 public:
  // A new document holding "about:blank"; the object is counted (Release frees it).
  static EditDocument* Create();

  virtual IHTMLDocument2* Document() = 0;  // no extra reference
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

  // Replaces the document; undo steps are forgotten.
  virtual void LoadUtf8(const std::string& html, const std::string& url) = 0;
  virtual std::string Url() const = 0;
  virtual dom::Node* Root() = 0;
  virtual std::string HtmlUtf8() const = 0;  // the whole document as written out
  virtual bool DesignMode() const = 0;

  // The selection.
  virtual EditPoint Anchor() const = 0;
  virtual EditPoint Focus() const = 0;
  virtual dom::Node* SelectedControl() const = 0;
  virtual void Select(const EditPoint& anchor, const EditPoint& focus) = 0;
  virtual void SelectControl(dom::Node* element) = 0;
  virtual void SelectAll() = 0;
  virtual bool HasSelection() const = 0;  // something other than a caret

  // Editing at the selection, each one undo step (a run of typed characters is one).
  virtual void TypeText(const std::u16string& text) = 0;
  virtual void NewParagraph() = 0;  // Enter
  virtual void LineBreak() = 0;     // Shift+Enter
  virtual void DeleteBackward() = 0;
  virtual void DeleteForward() = 0;
  // Moves the caret by characters (dir -1/+1), to the start or end of the document, the
  // word under it (double click); extend keeps the anchor.
  virtual void MoveCharacter(int dir, bool extend) = 0;
  virtual void SelectWordAt(const EditPoint& p) = 0;

  // The command target's work (CGID_MSHTML numbers).
  virtual HRESULT Exec(DWORD cmd, DWORD option, VARIANT* in, VARIANT* out) = 0;
  virtual DWORD Status(DWORD cmd) = 0;
  virtual bool CanUndo() const = 0;
  virtual bool CanRedo() const = 0;

  // The host: told after every change of the document (`changed`, with the block that
  // changed or null for the whole document) and of the selection or formats (`updateUI`).
  std::function<void(dom::Node*)> changed;
  std::function<void()> updateUI;
  std::function<void(bool)> designModeChanged;
  // Where an element is laid out (document pixels), for its offset properties.
  std::function<bool(dom::Node*, RECT&)> layoutBox;
  HWND owner = nullptr;  // owner of the component's dialogs

 protected:
  virtual ~EditDocument() = default;
};

}  // namespace qhtml
