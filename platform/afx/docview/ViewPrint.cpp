// The view's print loop and the start and end of print preview. A print job runs on the UI
// thread: the main window is disabled, a modeless status dialog shows the page being printed,
// and between pages the abort procedure pumps messages so that its Cancel button works.
#include <algorithm>

#include "platform/afx/AfxRes.h"
#include "platform/base/MulDiv.h"
#include "platform/afx/dialogs/Dialog.h"
#include "platform/afx/frames/DialogBar.h"
#include "platform/afx/docview/Document.h"
#include "platform/afx/dialogs/FileDialog.h"
#include "platform/afx/frames/FrameWnd.h"
#include "platform/afx/docview/PreviewView.h"
#include "platform/afx/docview/PrintInfo.h"
#include "platform/afx/docview/View.h"
#include "platform/afx/app/WinApp.h"
#include "platform/platform.h"

// ---- CPrintInfo ----

CPrintInfo::CPrintInfo()
    : m_pPD(new CPrintDialog(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOSELECTION)) {
  SetMinPage(1);
  SetMaxPage(0xFFFF);  // not known until the view says
}

CPrintInfo::~CPrintInfo() {
  if (m_pPD->m_pd.hDC) {
    ::DeleteDC(m_pPD->m_pd.hDC);
    m_pPD->m_pd.hDC = nullptr;
  }
  delete m_pPD;
}

namespace {

// Set by the status dialog's Cancel; read by the abort procedure.
thread_local bool t_userAbort = false;

BOOL CALLBACK PrintAbortProc(HDC, int) {
  MSG msg;
  while (!t_userAbort && ::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // The program is ending: leave the quit for the main loop and stop printing.
      ::PostQuitMessage(int(msg.wParam));
      t_userAbort = true;
      break;
    }
    CWinThread* pThread = AfxGetThread();
    if (pThread && pThread->PreTranslateMessage(&msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
  return !t_userAbort;
}

// The modeless dialog that says which page is printing; Cancel ends the job.
class CPrintingDialog : public CDialog {
 public:
  explicit CPrintingDialog(CWnd* pParent) { Create(AFX_IDD_PRINTDLG, pParent); }
  ~CPrintingDialog() override {
    if (m_hWnd) DestroyWindow();
  }
  void OnCancel() override {
    t_userAbort = true;
    CDialog::OnCancel();
  }
};

CString FormatPage(UINT nID, UINT nPage) {
  CString format, text;
  AfxLoadString(nID, format);
  text.Format(format, nPage);
  return text;
}

// The title that names the job: the document's, else the frame's.
CString JobTitle(CView* pView) {
  CString title;
  if (CDocument* pDoc = pView->GetDocument()) title = pDoc->GetTitle();
  if (title.IsEmpty())
    if (CWnd* pFrame = pView->GetParentFrame()) pFrame->GetWindowText(title);
  return title;
}

}  // namespace

// ---- CView: preparing and the page callbacks ----

BOOL CView::OnPreparePrinting(CPrintInfo* pInfo) { return DoPreparePrinting(pInfo); }
void CView::OnBeginPrinting(CDC*, CPrintInfo*) {}
void CView::OnPrint(CDC* pDC, CPrintInfo*) { OnDraw(pDC); }
void CView::OnEndPrinting(CDC*, CPrintInfo*) {}

BOOL CView::DoPreparePrinting(CPrintInfo* pInfo) {
  PRINTDLG& pd = pInfo->m_pPD->m_pd;
  // The dialog starts with the whole document as its range.
  pd.nFromPage = WORD(pInfo->GetMinPage());
  pd.nToPage = WORD(pInfo->GetMaxPage());
  if (pInfo->m_bPreview || pInfo->m_bDirect) {
    // The default printer, without asking; the dialog only when there is none.
    if (!pd.hDC && !pInfo->m_pPD->GetDefaults() && pInfo->m_pPD->DoModal() != IDOK) return FALSE;
    if (!pd.hDC && !pInfo->m_pPD->CreatePrinterDC()) return FALSE;
    pd.nFromPage = WORD(pInfo->GetMinPage());
    pd.nToPage = WORD(pInfo->GetMaxPage());
  } else if (pInfo->m_pPD->DoModal() != IDOK) {
    return FALSE;
  }
  if (!pd.hDC) return FALSE;
  AfxLoadString(AFX_IDS_PREVIEWPAGEDESC, pInfo->m_strPageDesc);
  return TRUE;
}

// ---- CView: the print loop ----

void CView::OnFilePrint() {
  CPrintInfo printInfo;
  const MSG* pMsg = GetCurrentMessage();
  if (pMsg && pMsg->message == WM_COMMAND && LOWORD(pMsg->wParam) == ID_FILE_PRINT_DIRECT) printInfo.m_bDirect = TRUE;
  if (!OnPreparePrinting(&printInfo) || !printInfo.m_pPD->m_pd.hDC) return;

  PRINTDLG& pd = printInfo.m_pPD->m_pd;
  CString strOutput;
  if (pd.Flags & PD_PRINTTOFILE) {
    CString defExt, defName, filter, title;
    AfxLoadString(AFX_IDS_PRINTDEFAULTEXT, defExt);
    AfxLoadString(AFX_IDS_PRINTDEFAULT, defName);
    AfxLoadString(AFX_IDS_PRINTFILTER, filter);
    AfxLoadString(AFX_IDS_PRINTTOFILE, title);
    CFileDialog dlg(FALSE, defExt, defName, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, this);
    dlg.m_ofn.lpstrTitle = title;
    if (dlg.DoModal() != IDOK) return;
    strOutput = dlg.GetPathName();
  }

  CString strTitle = JobTitle(this);
  DOCINFO docInfo{};
  docInfo.cbSize = sizeof docInfo;
  docInfo.lpszDocName = strTitle;
  docInfo.lpszOutput = strOutput.IsEmpty() ? nullptr : static_cast<LPCSTR>(strOutput);

  CDC dcPrint;
  dcPrint.Attach(pd.hDC);
  dcPrint.m_bPrinting = TRUE;
  OnBeginPrinting(&dcPrint, &printInfo);
  dcPrint.SetAbortProc(PrintAbortProc);

  // The program waits for the job: its main window takes no input meanwhile.
  CWnd* pMainWnd = AfxGetMainWnd();
  HWND hWndMain = pMainWnd ? pMainWnd->GetSafeHwnd() : nullptr;
  if (hWndMain) ::EnableWindow(hWndMain, FALSE);
  t_userAbort = false;
  CPrintingDialog dlgStatus(this);
  if (dlgStatus.m_hWnd) {
    dlgStatus.SetDlgItemText(AFX_IDC_PRINT_DOCNAME, strTitle);
    dlgStatus.SetDlgItemText(AFX_IDC_PRINT_PRINTERNAME, printInfo.m_pPD->GetDeviceName());
    CString strPort;
    AfxFormatString1(strPort, AFX_IDS_PRINTONPORT, printInfo.m_pPD->GetPortName());
    dlgStatus.SetDlgItemText(AFX_IDC_PRINT_PORTNAME, strPort);
    dlgStatus.ShowWindow(SW_SHOW);
    dlgStatus.UpdateWindow();
  }

  BOOL bError = FALSE;
  printInfo.m_nJobNumber = dcPrint.StartDoc(&docInfo);
  if (printInfo.m_nJobNumber <= 0) {
    bError = TRUE;
    AfxMessageBox(AFX_IDP_FAILED_TO_START_PRINT);
  } else {
    // The chosen range, kept inside the document's pages; it may run backwards.
    UINT nStart = std::clamp(printInfo.GetFromPage(), printInfo.GetMinPage(), printInfo.GetMaxPage());
    UINT nEnd = std::clamp(printInfo.GetToPage(), printInfo.GetMinPage(), printInfo.GetMaxPage());
    const int nStep = nEnd >= nStart ? 1 : -1;
    const int nPages = int(nEnd > nStart ? nEnd - nStart : nStart - nEnd) + 1;
    // The PDF writer makes one copy of each page: copies are printed here, collated or not.
    const int nCopies = std::max<int>(1, pd.nCopies);
    const bool bCollate = (pd.Flags & PD_COLLATE) != 0;
    auto printPage = [&](UINT nPage) -> bool {
      printInfo.m_nCurPage = nPage;
      OnPrepareDC(&dcPrint, &printInfo);
      if (!printInfo.m_bContinuePrinting) return false;
      if (dlgStatus.m_hWnd) dlgStatus.SetDlgItemText(AFX_IDC_PRINT_PAGENUM, FormatPage(AFX_IDS_PRINTPAGENUM, nPage));
      printInfo.m_rectDraw.SetRect(0, 0, dcPrint.GetDeviceCaps(HORZRES), dcPrint.GetDeviceCaps(VERTRES));
      dcPrint.DPtoLP(&printInfo.m_rectDraw);
      if (dcPrint.StartPage() < 0) {
        bError = TRUE;
        return false;
      }
      // A new page starts with a fresh DC: the view prepares it again.
      OnPrepareDC(&dcPrint, &printInfo);
      OnPrint(&dcPrint, &printInfo);
      if (dcPrint.EndPage() < 0 || !PrintAbortProc(dcPrint.m_hDC, 0)) {
        bError = TRUE;
        return false;
      }
      return true;
    };
    // Collated: the whole range once per copy; else each page as many times as copies.
    const int nOuter = bCollate ? nCopies : 1, nInner = bCollate ? 1 : nCopies;
    for (int c = 0; c < nOuter && !bError && !t_userAbort; ++c) {
      printInfo.m_bContinuePrinting = TRUE;
      bool bEndOfCopy = false;
      for (int i = 0; i < nPages && !bEndOfCopy; ++i)
        for (int k = 0; k < nInner && !bEndOfCopy; ++k) bEndOfCopy = !printPage(UINT(int(nStart) + i * nStep));
    }
  }
  if (!bError && !t_userAbort) {
    // A job that became a file says where it is, on the frame's status line.
    if (dcPrint.EndDoc() > 0 && *QLastPrintFile()) {
      CString strDone;
      AfxFormatString1(strDone, AFX_IDS_PRINTWRITTEN, QUtf8ToGbk(QLastPrintFile()).c_str());
      CWnd* pTop = GetTopLevelFrame();
      if (pTop && pTop->IsKindOf(RUNTIME_CLASS(CFrameWnd))) static_cast<CFrameWnd*>(pTop)->SetMessageText(strDone);
    }
  } else if (printInfo.m_nJobNumber > 0)
    dcPrint.AbortDoc();

  if (hWndMain) ::EnableWindow(hWndMain, TRUE);
  OnEndPrinting(&dcPrint, &printInfo);
  if (dlgStatus.m_hWnd) dlgStatus.DestroyWindow();
  dcPrint.Detach();  // the print dialog's DC: CPrintInfo deletes it
}

// ---- CRichEditView: pages of rich text ----

CRect CRichEditView::GetPrintRect() const {
  CRect rc = GetPageRect();
  rc.DeflateRect(m_rectMargin.left, m_rectMargin.top, m_rectMargin.right, m_rectMargin.bottom);
  if (rc.right < rc.left) rc.right = rc.left;
  if (rc.bottom < rc.top) rc.bottom = rc.top;
  return rc;
}

long CRichEditView::PrintPage(CDC* pDC, long nIndexStart, long nIndexStop) {
  FORMATRANGE fr{};
  fr.hdc = pDC->m_hDC;
  fr.hdcTarget = pDC->m_hAttribDC ? pDC->m_hAttribDC : pDC->m_hDC;
  fr.rc = GetPrintRect();
  fr.rcPage = GetPageRect();
  fr.chrg.cpMin = nIndexStart;
  fr.chrg.cpMax = nIndexStop;
  return static_cast<long>(::SendMessage(m_hWnd, EM_FORMATRANGE, TRUE, reinterpret_cast<LPARAM>(&fr)));
}

BOOL CRichEditView::OnPreparePrinting(CPrintInfo* pInfo) { return DoPreparePrinting(pInfo); }

void CRichEditView::OnBeginPrinting(CDC* pDC, CPrintInfo*) {
  // The paper of the printer the pass prints on, in twips.
  HDC attrib = pDC->m_hAttribDC ? pDC->m_hAttribDC : pDC->m_hDC;
  const int dpiX = ::GetDeviceCaps(attrib, LOGPIXELSX), dpiY = ::GetDeviceCaps(attrib, LOGPIXELSY);
  const int w = ::GetDeviceCaps(attrib, PHYSICALWIDTH), h = ::GetDeviceCaps(attrib, PHYSICALHEIGHT);
  if (dpiX > 0 && dpiY > 0 && w > 0 && h > 0) m_sizePaper = CSize(MulDiv(w, 1440, dpiX), MulDiv(h, 1440, dpiY));
  m_aPageStart.assign(1, 0);
}

BOOL CRichEditView::PaginateTo(CDC* pDC, CPrintInfo* pInfo) {
  GETTEXTLENGTHEX gtl{GTL_DEFAULT, 0};
  const long nLength = static_cast<long>(::SendMessage(m_hWnd, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&gtl), 0));
  if (m_aPageStart.empty()) m_aPageStart.assign(1, 0);
  FORMATRANGE fr{};
  fr.hdc = fr.hdcTarget = pDC->m_hAttribDC ? pDC->m_hAttribDC : pDC->m_hDC;
  fr.rc = GetPrintRect();
  fr.rcPage = GetPageRect();
  while (m_aPageStart.size() < pInfo->m_nCurPage) {
    const long nStart = m_aPageStart.back();
    if (nStart >= nLength) break;
    fr.chrg.cpMin = nStart;
    fr.chrg.cpMax = -1;
    long nNext = static_cast<long>(::SendMessage(m_hWnd, EM_FORMATRANGE, FALSE, reinterpret_cast<LPARAM>(&fr)));
    // A line taller than the page still takes a page of its own: the pass always moves on.
    if (nNext <= nStart) nNext = nStart + 1;
    m_aPageStart.push_back(nNext);
  }
  return pInfo->m_nCurPage <= m_aPageStart.size() && (pInfo->m_nCurPage == 1 || m_aPageStart[pInfo->m_nCurPage - 1] < nLength);
}

void CRichEditView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) {
  CCtrlView::OnPrepareDC(pDC, pInfo);
  if (pInfo && pInfo->m_nCurPage >= 1) pInfo->m_bContinuePrinting = PaginateTo(pDC, pInfo);
}

void CRichEditView::OnPrint(CDC* pDC, CPrintInfo* pInfo) {
  if (pInfo->m_nCurPage < 1 || pInfo->m_nCurPage > m_aPageStart.size()) return;
  const long nStart = m_aPageStart[pInfo->m_nCurPage - 1];
  const long nNext = PrintPage(pDC, nStart, -1);
  if (pInfo->m_nCurPage == m_aPageStart.size()) m_aPageStart.push_back(std::max(nNext, nStart + 1));
}

void CRichEditView::OnEndPrinting(CDC*, CPrintInfo*) {
  ::SendMessage(m_hWnd, EM_FORMATRANGE, FALSE, 0);  // lets the control drop what it laid out
  m_aPageStart.clear();
}

// ---- CView: print preview ----

namespace {
BOOL PreviewCloseProc(CFrameWnd* pFrame) {
  // Closing the frame while it previews closes the preview instead.
  CWnd* pPane = pFrame->GetDlgItem(AFX_IDW_PANE_FIRST);
  if (pPane && pPane->IsKindOf(RUNTIME_CLASS(CPreviewView))) static_cast<CPreviewView*>(pPane)->OnPreviewClose();
  return FALSE;
}

CFrameWnd* PreviewFrameOf(const CWnd* pView) {
  CWnd* pFrame = pView->GetTopLevelFrame();
  return pFrame && pFrame->IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? static_cast<CFrameWnd*>(pFrame) : nullptr;
}
}  // namespace

void CView::OnFilePrintPreview() {
  auto* pState = new CPrintPreviewState;
  if (!DoPrintPreview(AFX_IDD_PREVIEW_TOOLBAR, this, RUNTIME_CLASS(CPreviewView), pState)) {
    AfxMessageBox(AFX_IDP_COMMAND_FAILURE);
    delete pState;
  }
}

BOOL CView::DoPrintPreview(UINT nIDResource, CView* pPrintView, CRuntimeClass* pPreviewViewClass,
                           CPrintPreviewState* pState) {
  CFrameWnd* pParent = PreviewFrameOf(this);
  if (!pParent || !pPreviewViewClass || !pPreviewViewClass->IsDerivedFrom(RUNTIME_CLASS(CPreviewView))) return FALSE;
  auto* pView = static_cast<CPreviewView*>(pPreviewViewClass->CreateObject());
  if (!pView) return FALSE;
  if (!pState->lpfnCloseProc) pState->lpfnCloseProc = &PreviewCloseProc;  // installed by OnSetPreviewMode
  pParent->OnSetPreviewMode(TRUE, pState);
  pView->m_pOrigView = this;

  CCreateContext context;
  context.m_pCurrentFrame = pParent;
  context.m_pCurrentDoc = GetDocument();
  context.m_pLastView = this;
  if (!pView->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 0, 0), pParent, AFX_IDW_PANE_FIRST,
                     &context)) {
    // The view object went with its window; the caller keeps the state.
    pParent->OnSetPreviewMode(FALSE, pState);
    return FALSE;
  }
  pView->m_pPreviewState = pState;
  pView->m_pToolBar = new CDialogBar;
  if (!pView->m_pToolBar->Create(pParent, MAKEINTRESOURCE(nIDResource), CBRS_TOP, AFX_IDW_PREVIEW_BAR)) {
    delete pView->m_pToolBar;
    pView->m_pToolBar = nullptr;
    pView->ShowWindow(SW_HIDE);
    pView->SetDlgCtrlID(0);
    pParent->OnSetPreviewMode(FALSE, pState);
    pView->m_pPreviewState = nullptr;
    pView->DestroyWindow();
    return FALSE;
  }
  pView->m_pToolBar->m_bAutoDelete = TRUE;

  if (!pView->SetPrintView(pPrintView)) {
    // OnEndPrintPreview has run: the frame is restored and the state gone with the view.
    pView->OnPreviewClose();
    return TRUE;
  }
  pParent->SetActiveView(pView);
  pView->m_pToolBar->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
  pParent->RecalcLayout();
  pParent->UpdateWindow();
  return TRUE;
}

void CView::OnEndPrintPreview(CDC* pDC, CPrintInfo* pInfo, POINT, CPreviewView* pView) {
  if (pView->m_pPrintView && pView->m_bPrintingBegun) {
    pView->m_bPrintingBegun = FALSE;
    pView->m_pPrintView->OnEndPrinting(pDC, pInfo);
  }
  CFrameWnd* pParent = PreviewFrameOf(pView);
  // The preview view leaves the pane's place before the saved pane takes it back.
  pView->ShowWindow(SW_HIDE);
  pView->SetDlgCtrlID(0);
  CPrintPreviewState* pState = pView->m_pPreviewState;
  if (pParent && pState) {
    pParent->OnSetPreviewMode(FALSE, pState);
    if (pParent->GetActiveView() == pView) pParent->SetActiveView(pState->pViewActiveOld);
  }
  pView->DestroyWindow();
  if (pParent) {
    pParent->RecalcLayout();
    pParent->SetMessageText(AFX_IDS_IDLEMESSAGE);
    pParent->UpdateWindow();
  }
}
