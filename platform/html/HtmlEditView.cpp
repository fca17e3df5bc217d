/*
 * Passes editing calls on to the COM interfaces of the view's current document and keeps no state
 * of its own. Each call fetches the document's IDispatch, asks it for the interface it needs, and
 * releases both before returning. Without a document or that interface, the design mode calls give
 * FALSE, ExecCommand gives E_FAIL and QueryStatus gives 0. OnUpdateUI leads to the virtual
 * UpdateUI, where a subclass can hook in.
 */
#include "platform/html/HtmlEditView.h"

IMPLEMENT_DYNCREATE(CHtmlEditView, CHtmlView)

CHtmlEditView::CHtmlEditView() = default;
CHtmlEditView::~CHtmlEditView() = default;

HRESULT CHtmlEditView::UpdateUI() { return S_OK; }

void CHtmlEditView::OnUpdateUI() { UpdateUI(); }

BOOL CHtmlEditView::SetDesignMode(BOOL bOn) {
  IHTMLDocument2* doc = nullptr;
  if (LPDISPATCH d = GetHtmlDocument()) {
    d->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&doc));
    d->Release();
  }
  if (!doc) return FALSE;
  BSTR v = SysAllocStringA(bOn ? "On" : "Off");
  HRESULT hr = doc->put_designMode(v);
  SysFreeString(v);
  doc->Release();
  return SUCCEEDED(hr);
}

BOOL CHtmlEditView::GetDesignMode() const {
  IHTMLDocument2* doc = nullptr;
  if (LPDISPATCH d = GetHtmlDocument()) {
    d->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&doc));
    d->Release();
  }
  if (!doc) return FALSE;
  BSTR v = nullptr;
  doc->get_designMode(&v);
  // Case is ignored, so "on" counts as well; a null BSTR from a failed call does not have to be
  // told apart for SysFreeString, which accepts it.
  BOOL on = BstrToString(v).CompareNoCase("On") == 0;
  SysFreeString(v);
  doc->Release();
  return on;
}

HRESULT CHtmlEditView::ExecCommand(DWORD nCmdID, DWORD nCmdExecOpt, VARIANT* pvaIn, VARIANT* pvaOut) {
  IOleCommandTarget* target = nullptr;
  if (LPDISPATCH d = GetHtmlDocument()) {
    d->QueryInterface(IID_IOleCommandTarget, reinterpret_cast<void**>(&target));
    d->Release();
  }
  if (!target) return E_FAIL;
  HRESULT hr = target->Exec(&CGID_MSHTML, nCmdID, nCmdExecOpt, pvaIn, pvaOut);
  target->Release();
  return hr;
}

DWORD CHtmlEditView::QueryStatus(DWORD nCmdID) const {
  IOleCommandTarget* target = nullptr;
  if (LPDISPATCH d = GetHtmlDocument()) {
    d->QueryInterface(IID_IOleCommandTarget, reinterpret_cast<void**>(&target));
    d->Release();
  }
  if (!target) return 0;
  OLECMD cmd{nCmdID, 0};
  HRESULT hr = target->QueryStatus(&CGID_MSHTML, 1, &cmd, nullptr);
  target->Release();
  return SUCCEEDED(hr) ? cmd.cmdf : 0;
}
