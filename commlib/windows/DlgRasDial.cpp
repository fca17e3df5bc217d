/*
 * Asks for the dial-up account, runs the dial and shows its progress. CDlgRasDial edits the
 * caller's RasDialParams in place, while CDlgRasProgress dials with its own copy. The dial-up
 * service reports to the static RasNotify, which gets no object pointer and so finds the window
 * through s_progressWindow and posts to it. OnRasProgress turns each posted state into a status
 * text, a success or a failure. The connection handle lives in the caller's variable and is set to
 * zero after a hang-up, so zero means there is nothing to hang up.
 */
#include "commlib/windows/DlgRasDial.h"

#include <cstring>

#include "commlib/windows/CommResources.h"
#include "core/base/FixedField.h"
#include "commlib/res/CommWindowIds.h"

namespace {
constexpr char kDefaultNumber[] = "<\xc8\xb1\xca\xa1\xba\xc5\xc2\xeb>";  // <缺省号码>
constexpr char kDialUpCaption[] = "\xb2\xa6\xba\xc5\xcd\xf8\xc2\xe7";    // 拨号网络

// LoadIcon returns a shared icon, so the dialogs keep these handles without destroying them.
HICON LoadCommIcon(UINT id) { return ::LoadIcon(CommResourceHandle(), MAKEINTRESOURCE(id)); }

// Centres the icon in the client area, with the 1 added to round up: a width of 37 and an icon of
// 32 give (37 - 32 + 1) / 2 = 3. CPaintDC also validates the window, without which WM_PAINT would
// keep coming.
void PaintMinimisedIcon(CWnd& wnd, HICON icon) {
  CPaintDC dc(&wnd);
  CRect rect;
  wnd.GetClientRect(&rect);
  dc.DrawIcon((rect.Width() - ::GetSystemMetrics(SM_CXICON) + 1) / 2,
              (rect.Height() - ::GetSystemMetrics(SM_CYICON) + 1) / 2, icon);
}
}  // namespace

// ---- The dial dialog ----

BEGIN_MESSAGE_MAP(CDlgRasDial, CQevBaseDialog)
  ON_WM_PAINT()
  ON_WM_QUERYDRAGICON()
END_MESSAGE_MAP()

CDlgRasDial::CDlgRasDial(RasDialParams* pParams) : CQevBaseDialog(IDD_RAS_DIAL), m_pParams(pParams) {
  UseCommTemplate(*this, IDD_RAS_DIAL);
  m_hIcon = LoadCommIcon(IDI_DIALUP);
}

CDlgRasDial::~CDlgRasDial() = default;

void CDlgRasDial::DoDataExchange(CDataExchange* pDX) {
  CQevBaseDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_RAS_ENTRY, m_strEntry);
  DDX_Text(pDX, IDC_RAS_USER, m_strUser);
  DDX_Text(pDX, IDC_RAS_PASSWORD, m_strPassword);
  DDX_Check(pDX, IDC_RAS_SAVE_PASSWORD, m_nSavePassword);
  DDX_Text(pDX, IDC_RAS_PHONE, m_strPhone);
}

BOOL CDlgRasDial::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  // The members are filled after the base call, so the UpdateData(FALSE) below is what brings them
  // into the controls.
  m_strEntry = FieldText(m_pParams->szEntryName, sizeof m_pParams->szEntryName);
  m_strUser = FieldText(m_pParams->szUserName, sizeof m_pParams->szUserName);
  m_strPassword = FieldText(m_pParams->szPassword, sizeof m_pParams->szPassword);
  m_strPhone = FieldText(m_pParams->szPhoneNumber, sizeof m_pParams->szPhoneNumber);
  if (m_strPhone.IsEmpty()) m_strPhone = kDefaultNumber;
  UpdateData(FALSE);
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);
  return TRUE;
}

// Writes the edited account back into the caller's structure. The entry name is not written back,
// and the save-password choice stays in m_nSavePassword for the caller to read.
void CDlgRasDial::OnOK() {
  if (!UpdateData(TRUE)) return;
  CopyField(m_pParams->szUserName, sizeof m_pParams->szUserName, m_strUser);
  CopyField(m_pParams->szPassword, sizeof m_pParams->szPassword, m_strPassword);
  // "<缺省号码>" (or any text in angle brackets) keeps the entry's own number.
  if (m_strPhone.Left(1) != "<") CopyField(m_pParams->szPhoneNumber, sizeof m_pParams->szPhoneNumber, m_strPhone);
  EndDialog(IDOK);
}

void CDlgRasDial::OnPaint() {
  if (IsIconic()) return PaintMinimisedIcon(*this, m_hIcon);
  CQevBaseDialog::OnPaint();
}

HCURSOR CDlgRasDial::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(m_hIcon); }

// ---- The progress dialog ----

std::atomic<HWND> CDlgRasProgress::s_progressWindow{nullptr};

BEGIN_MESSAGE_MAP(CDlgRasProgress, CQevBaseDialog)
  ON_WM_PAINT()
  ON_WM_QUERYDRAGICON()
  ON_WM_TIMER()
  ON_WM_DESTROY()
  ON_MESSAGE(WM_RAS_PROGRESS, OnRasProgress)
END_MESSAGE_MAP()

CDlgRasProgress::CDlgRasProgress(DWORD* pConnection, const RasDialParams& params, CWnd* pParent)
    : CQevBaseDialog(IDD_RAS_PROGRESS, pParent), m_pConnection(pConnection), m_params(params) {
  UseCommTemplate(*this, IDD_RAS_PROGRESS);
  m_hIcon = LoadCommIcon(IDI_DIALUP);
  for (int i = 0; i < 4; ++i) m_frames[i] = LoadCommIcon(IDI_DIAL_FRAME0 + i);
  m_strEntry = FieldText(m_params.szEntryName, sizeof m_params.szEntryName);
}

CDlgRasProgress::~CDlgRasProgress() = default;

// Posting lets the service's callback return at once and moves the work to the window's own
// thread. The handle is loaded once, so the test and the post use the same value.
void WINAPI CDlgRasProgress::RasNotify(UINT message, DWORD state, DWORD error) {
  HWND window = s_progressWindow.load();
  if (message == WM_RASDIALEVENT && window) ::PostMessage(window, WM_RAS_PROGRESS, state, error);
}

BOOL CDlgRasProgress::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  CString format, caption;
  GetWindowText(format);
  // The title from the template is the format string that takes the entry name.
  caption.Format(format, m_strEntry.GetString());
  SetWindowText(caption);
  if (CWnd* hidden = GetDlgItem(IDC_RAS_HIDDEN)) hidden->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER);
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);
  // The object's address is the timer id; OnTimer and OnDestroy must use the same value.
  SetTimer(reinterpret_cast<UINT_PTR>(this), 500, nullptr);
  // Posts a first tick by hand, so the picture appears without waiting half a second.
  PostMessage(WM_TIMER, reinterpret_cast<UINT_PTR>(this));
  // Set before dialling, because RasNotify drops a notice that finds no window.
  s_progressWindow = m_hWnd;
  DWORD result = CRasApi::Dial()(nullptr, nullptr, &m_params, 0, reinterpret_cast<void*>(&CDlgRasProgress::RasNotify),
                                 m_pConnection);
  // With a notifier RasDial works in the background, so a nonzero result here means the dial did
  // not start. It goes through the same message as later errors, leaving one place that reports
  // failures.
  if (result != 0) PostMessage(WM_RAS_PROGRESS, static_cast<WPARAM>(-1), result);
  return TRUE;
}

LRESULT CDlgRasProgress::OnRasProgress(WPARAM wParam, LPARAM lParam) {
  const DWORD state = static_cast<DWORD>(wParam);
  const DWORD error = static_cast<DWORD>(lParam);
  CString text;
  // An error outranks the state, so the -1 posted by OnInitDialog never reaches the switch.
  if (error) {
    text.LoadString(IDS_RAS_DISCONNECTING);
    SetDlgItemText(IDC_RAS_STATUS, text);
    // The link is dropped before the message box waits for the user. Zeroing the handle keeps
    // OnCancel below from hanging up again.
    if (*m_pConnection) {
      CRasApi::HangUp()(*m_pConnection);
      *m_pConnection = 0;
    }
    // One byte more than the size passed on, so the last byte can hold the terminator.
    char reason[257] = "";
    CRasApi::GetErrorString()(error, reason, 256);
    reason[256] = 0;
    ::MessageBox(m_hWnd, reason, kDialUpCaption, MB_OK | MB_ICONWARNING);
    OnCancel();
    return 0;
  }
  UINT textId = 0;
  switch (state) {
    case RASCS_OpenPort: textId = IDS_RAS_OPENPORT; break;
    case RASCS_PortOpened: textId = IDS_RAS_DIALLING; break;
    case RASCS_Authenticate:
    case RASCS_StartAuthentication: textId = IDS_RAS_AUTHENTICATE; break;
    case RASCS_LogonNetwork: textId = IDS_RAS_LOGON; break;
    case RASCS_Connected:
      // Tells OnCancel that the line is up and must not be hung up.
      m_bConnected = TRUE;
      EndDialog(IDOK);
      return 0;
    case RASCS_Disconnected:
      OnCancel();
      return 0;
    // States without a text of their own leave the previous one standing.
    default: return 0;
  }
  // The status texts live in the library's string table.
  char buffer[128] = "";
  if (::LoadString(CommResourceHandle(), textId, buffer, sizeof buffer) > 0) SetDlgItemText(IDC_RAS_STATUS, buffer);
  return 0;
}

// Ending here would leave the dial half made while the connect went on as if the line were up.
void CDlgRasProgress::OnOK() {}

// Abandoning an unfinished dial hangs it up; after a successful one the connection is left alone.
void CDlgRasProgress::OnCancel() {
  if (!m_bConnected && *m_pConnection) {
    CRasApi::HangUp()(*m_pConnection);
    *m_pConnection = 0;
  }
  CQevBaseDialog::OnCancel();
}

void CDlgRasProgress::PostNcDestroy() {
  if (s_progressWindow.load() == m_hWnd || !::IsWindow(s_progressWindow.load())) s_progressWindow = nullptr;
  CQevBaseDialog::PostNcDestroy();
}

void CDlgRasProgress::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != reinterpret_cast<UINT_PTR>(this)) return CQevBaseDialog::OnTimer(nIDEvent);
  // Frames 0, 1, 2, 3, 2, 1, 0, ...
  m_nFrame += m_nStep;
  // The step turns at both ends. From the initial -1 the first tick gives frame 0, the fourth
  // gives 3 and sets the step to -1, and the seventh is back at 0.
  if (m_nFrame <= 0) m_nStep = 1;
  if (m_nFrame >= m_nFrameCount - 1) m_nStep = -1;
  CClientDC dc(this);
  DrawFrame(dc);
}

void CDlgRasProgress::DrawFrame(CDC& dc) {
  // Before the first tick m_nFrame is -1, and a paint at that time draws no picture.
  if (m_nFrame < 0 || m_nFrame >= m_nFrameCount) return;
  CWnd* picture = GetDlgItem(IDC_RAS_PICTURE);
  if (!picture) return;
  CRect place;
  picture->GetWindowRect(&place);
  ScreenToClient(&place);
  CDC memory;
  memory.CreateCompatibleDC(&dc);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&dc, 32, 32);
  CBitmap* old = memory.SelectObject(&bitmap);
  // The new bitmap has undefined contents, which would show through the transparent parts of the
  // icon without this fill. Composing off screen also avoids flicker.
  memory.FillSolidRect(0, 0, 32, 32, RGB(0xC0, 0xC0, 0xC0));
  memory.DrawIcon(0, 0, m_frames[m_nFrame]);
  dc.BitBlt(place.left, place.top, 32, 32, &memory, 0, 0, SRCCOPY);
  // A bitmap must be selected out of its device context before it is deleted.
  memory.SelectObject(old);
}

void CDlgRasProgress::OnPaint() {
  if (IsIconic()) return PaintMinimisedIcon(*this, m_hIcon);
  CPaintDC dc(this);
  DrawFrame(dc);
}

HCURSOR CDlgRasProgress::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(m_hIcon); }

void CDlgRasProgress::OnDestroy() {
  KillTimer(reinterpret_cast<UINT_PTR>(this));
  // Cleared while the window is being destroyed, so later notices from the service are dropped.
  s_progressWindow = nullptr;
  CQevBaseDialog::OnDestroy();
}

// ---- The hang-up question ----

BEGIN_MESSAGE_MAP(CDlgRasHangUp, CQevBaseDialog)
END_MESSAGE_MAP()

CDlgRasHangUp::CDlgRasHangUp() : CQevBaseDialog(IDD_RAS_HANGUP) { UseCommTemplate(*this, IDD_RAS_HANGUP); }

CDlgRasHangUp::~CDlgRasHangUp() = default;
