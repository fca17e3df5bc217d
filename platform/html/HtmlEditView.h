// CHtmlEditView: an HTML view whose document is edited in place. Its document (through
// GetHtmlDocument) is the editing component's: with designMode "On" the user edits it in the
// view with caret, selection, keys, mouse and clipboard, and callers format it through the
// document's command target. UpdateUI is called after every change of the selection or of
// formats; the navigation events arrive at CHtmlView's virtual handlers.
#pragma once

#include "platform/html/HtmlView.h"
#include "platform/html/MsHtml.h"

class CHtmlEditView : public CHtmlView {
  DECLARE_DYNCREATE(CHtmlEditView)
 public:
  CHtmlEditView();
  ~CHtmlEditView() override;

  // The host's user-interface update: the selection or the formats at it may have changed.
  virtual HRESULT UpdateUI();
  // Sets the document's designMode ("On" when bOn).
  BOOL SetDesignMode(BOOL bOn);
  BOOL GetDesignMode() const;
  // Runs a command of the CGID_MSHTML group on the document; the HRESULT of the target.
  HRESULT ExecCommand(DWORD nCmdID, DWORD nCmdExecOpt = OLECMDEXECOPT_DODEFAULT, VARIANT* pvaIn = nullptr,
                      VARIANT* pvaOut = nullptr);
  // The command's OLECMDF flags, 0 when the document cannot say.
  DWORD QueryStatus(DWORD nCmdID) const;

 protected:
  void OnUpdateUI() override;
};
