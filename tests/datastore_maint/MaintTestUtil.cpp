/*
 * Lets a test work dialogs without a user. The fixture makes a recording frame the program's main
 * window, so messages from WM_USER up end in its list. Each time a modal window goes idle, OnIdle
 * plays one scripted step on it, and the steps type, press keys or answer boxes. The fake wizard
 * collects keys through a hook that finds it by a static pointer, so only one may live at a time.
 */
#include "MaintTestUtil.h"

#include "datastore/dialogs/KeyboardWizardHook.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/dialogs/FileDialogApi.h"
#include "platform/sys/files/PathMap.h"
#include "tests/platform_dialogs/DialogTestUtil.h"

std::vector<CRecordingFrame::Received> CRecordingFrame::Of(UINT message) const {
  std::vector<Received> out;
  for (const Received& r : received)
    if (r.message == message) out.push_back(r);
  return out;
}

LRESULT CRecordingFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= WM_USER) {
    received.push_back({message, wParam, lParam});
    if (onReceive) onReceive(received.back());
    return 0;
  }
  return CFrameWnd::WindowProc(message, wParam, lParam);
}

MainFrameFixture::MainFrameFixture() {
  static CWinApp* s_pApp = AfxGetApp() ? AfxGetApp() : new CWinApp("MaintTest");
  RegisterStandIns();
  frame = new CRecordingFrame;
  frame->Create(nullptr, "Main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600));
  s_pApp->m_pMainWnd = frame;
}

MainFrameFixture::~MainFrameFixture() {
  // Cleared first: MFC posts WM_QUIT when the window still set as m_pMainWnd is destroyed. The
  // frame then deletes itself.
  AfxGetApp()->m_pMainWnd = nullptr;
  frame->DestroyWindow();
  PumpUntilIdle();
}

void ModalSteps::OnIdle(HWND modal) {
  if (next < steps.size()) {
    // next moves on before the step runs, so a modal window opened inside the step gets the
    // following one.
    steps[next++](modal);
  } else {
    Press(VK_RETURN);
  }
  // An empty message makes the modal loop go idle again, which brings the next step if the window
  // stays open.
  PostMessage(modal, WM_NULL, 0, 0);
}

ModalSteps::Step AnswerBox(ModalSteps& script, int nButton) {
  return [&script, nButton](HWND box) {
    char text[512] = "";
    GetDlgItemText(box, 0xFFFF, text, sizeof text);
    script.boxes.push_back(text);
    SendMessage(box, WM_COMMAND, WPARAM(nButton), 0);
  };
}

ModalSteps::Step ChooseFile(const std::string& path) {
  return [path](HWND dialog) {
    SetDlgItemText(dialog, IDC_FILEDLG_NAME, path.c_str());
    Press(VK_RETURN);
  };
}

namespace {
FakeKeyboardWizard* s_pWizard = nullptr;

BOOL FakeWizardHook(CWnd* pWnd, const MSG* pMsg) {
  if (!s_pWizard || (pMsg->message != WM_KEYDOWN && pMsg->message != WM_CHAR)) return FALSE;
  s_pWizard->offers.push_back({pWnd->GetSafeHwnd(), pMsg->message, pMsg->wParam});
  return TRUE;
}
}  // namespace

FakeKeyboardWizard::FakeKeyboardWizard() {
  s_pWizard = this;
  SetKeyboardWizardHook(&FakeWizardHook);
}

FakeKeyboardWizard::~FakeKeyboardWizard() {
  SetKeyboardWizardHook(nullptr);
  s_pWizard = nullptr;
}

void PumpAsProgram() {
  // PM_NOREMOVE leaves the message for AfxPumpMessage to fetch and pre-translate; a WM_QUIT stays
  // queued.
  MSG msg;
  while (::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.message != WM_QUIT) AfxPumpMessage();
}

std::string ItemText(HWND d, int id) {
  char buf[MAX_PATH] = "";
  GetDlgItemText(d, id, buf, sizeof buf);
  return buf;
}

void SetDate(HWND d, int id, int ymd) {
  SYSTEMTIME st{};
  // 20100105 gives 2010, then 201001 % 100 = 1, then 5.
  st.wYear = WORD(ymd / 10000);
  st.wMonth = WORD(ymd / 100 % 100);
  st.wDay = WORD(ymd % 100);
  SendDlgItemMessage(d, id, DTM_SETSYSTEMTIME, GDT_VALID, LPARAM(&st));
}

void Click(HWND d, int id) { SendDlgItemMessage(d, id, BM_CLICK, 0, 0); }

std::string SystemPath(const std::string& linuxPath) { return QToSystemPath(linuxPath); }
