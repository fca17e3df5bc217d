/*
 * Forwards the library's exported connection calls to one manager object, which holds the live
 * sessions, the last error text and a copy of the site block. A connect goes from DialUpAndConnect
 * to CreateSessionAndConnect, which lists a new CSession and hands out its address as the handle;
 * later calls turn that value back into a session through Find. Releasing a handle takes the
 * session off the list first, then deletes it at once or through the notice window when notices
 * are still under way. The mutex guards the list alone, not the error text or the site block.
 */
#include "commlib/CommHandleManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "commlib/CommMonitor.h"
#include "commlib/CommNoticeWindow.h"
#include "commlib/CommSettings.h"
#include "commlib/ExSession.h"
#include "core/GlobalGdi.h"
#include "core/Paths.h"
#include "platform/win/win.h"

namespace {
// "非法的通讯句柄", "连接断开", "一般性错误", "内存不足"
constexpr char kBadHandleText[] = "\xb7\xc7\xb7\xa8\xb5\xc4\xcd\xa8\xd1\xb6\xbe\xe4\xb1\xfa";
constexpr char kDisconnectedText[] = "\xc1\xac\xbd\xd3\xb6\xcf\xbf\xaa";
constexpr char kGeneralErrorText[] = "\xd2\xbb\xb0\xe3\xd0\xd4\xb4\xed\xce\xf3";
constexpr char kNoMemoryText[] = "\xc4\xda\xb4\xe6\xb2\xbb\xd7\xe3";

// The fixed-width fields may be filled to their last byte with no terminator, so the length is
// bounded by the width: a 4-byte field holding "abcd" gives 4 characters, one holding "ab" and a
// zero gives 2.
std::string FieldText(const char* field, size_t width) {
  return std::string(field, strnlen(field, width));
}

// The settings file of the library: its application profile, else the standard one.
const char* ProfileOrNull() {
  const std::string& profile = CommSettings().profilePath;
  return profile.empty() ? nullptr : profile.c_str();
}
}  // namespace

// Never destroyed: a process that ends without unloading the library destroys its statics
// before the library's exit runs, and that exit still releases every handle listed here.
CCommHandleManager& CCommHandleManager::Get() {
  static auto* manager = new CCommHandleManager;
  return *manager;
}

// Compares pointer values only, so any value may be passed in, even that of a deleted session. The
// lock covers the search, not the caller's later use of the result.
CSession* CCommHandleManager::Find(QEVHANDLE handle) const {
  if (!handle) return nullptr;
  std::lock_guard<std::mutex> lock(m_handlesMutex);
  auto it = std::find(m_handles.begin(), m_handles.end(), static_cast<CSession*>(handle));
  return it == m_handles.end() ? nullptr : *it;
}

void CCommHandleManager::ReadSiteBlock() {
  // No settings file, or none with a site block: everything off.
  SiteBlock site{};
  CIniSettings settings;
  // Zeroed again on failure, so that nothing a failed read could have written is taken for a
  // setting.
  if (settings.ReadSiteBlock(&site, ProfileOrNull()) <= 0) site = SiteBlock{};
  m_site = site;
}

// Returns false for a direct connection. The browser settings win over the site's own proxy: when
// they are chosen but cannot be read, the entry in the site block is not tried.
bool CCommHandleManager::ProxyFromSite(const SiteBlock& site, CommProxy& proxy) {
  if (site.bUseBrowserSettings) {
    ProxySettings browser;
    CIniSettings settings;
    if (!settings.ReadBrowserProxy(&browser, 0xFFFF)) return false;
    proxy.user = static_cast<LPCSTR>(browser.strUser);
    proxy.password = static_cast<LPCSTR>(browser.strPassword);
    proxy.address = static_cast<LPCSTR>(browser.strAddress);
    proxy.port = browser.nPort;
    proxy.kind = browser.nType;
    return true;
  }
  if (!site.bUseProxy) return false;
  const ProxyEntry& entry = site.proxy;
  proxy.user = FieldText(entry.szUser, sizeof entry.szUser);
  proxy.password = FieldText(entry.szPassword, sizeof entry.szPassword);
  proxy.address = FieldText(entry.szAddress, sizeof entry.szAddress);
  INT32 port = entry.nPort, kind = entry.nType;
  proxy.port = port;
  proxy.kind = kind;
  return true;
}

// A null or empty path keeps the profile path set earlier; the answer is 1 either way.
int CCommHandleManager::CommInit(const char* profilePath, void*) {
  m_lastError.clear();
  if (profilePath && *profilePath) CommSettings().profilePath = profilePath;
  return 1;
}

// The early returns leave the caller's handle slot as it was; only CreateSessionAndConnect clears
// it.
int CCommHandleManager::DialUpAndConnect(QevConnectBlock* block) {
  if (!block || !block->address[0] || block->port == 0) return 0;
  ReadSiteBlock();
  CString entry;
  // The browser's dial-up entry takes precedence over the one in the site block. An entry that
  // cannot be read, or that is blank after trimming, counts as none, and the connect goes on
  // directly.
  if (m_site.bUseBrowserSettings) {
    BOOL noNet = FALSE;
    if (!ReadBrowserDialUpEntry(noNet, entry)) entry.Empty();
  } else if (m_site.bUseDialUp) {
    entry = CString(FieldText(m_site.szDialEntry, sizeof m_site.szDialEntry).c_str());
  }
  entry.Trim();
  if (!entry.IsEmpty()) {
    // Dialling asks the user for the entry's parameters in the library's dial-up window,
    // which this build does not have: nothing can be dialled.
    WriteCommLibError(".\\CommHandleManager", __LINE__,
                      "dial-up connection " + entry + " cannot be dialled");
    return 0;
  }
  return CreateSessionAndConnect(block);
}

int CCommHandleManager::CreateSessionAndConnect(QevConnectBlock* block) {
  if (!block) return 0;
  std::string address = FieldText(block->address, sizeof block->address);
  std::string user, password;
  DWORD flags = static_cast<DWORD>(static_cast<int32_t>(block->flags));
  // With QEV_FLAG_OWN_USER the site block is not read again here; the proxy choice below then uses
  // the copy that DialUpAndConnect has just read.
  if (flags & QEV_FLAG_OWN_USER) {
    user = FieldText(block->user, sizeof block->user);
    password = FieldText(block->password, sizeof block->password);
  } else {
    ReadSiteBlock();
    user = FieldText(m_site.szCommonUser, sizeof m_site.szCommonUser);
    password = FieldText(m_site.szCommonPassword, sizeof m_site.szCommonPassword);
  }
  m_lastError.clear();
  // Cleared before the checks that follow, so that a failure from here on leaves null in the slot.
  if (block->handleSlot) *block->handleSlot = nullptr;
  if (address.empty() || block->port == 0) return 0;

  // Registering the same name gives the same message number everywhere, so the owner window gets
  // the number it must handle by registering this name itself.
  UINT message = RegisterWindowMessage(kCommDataMessageName);
  CSession* session = new (std::nothrow) CSession(block->owner, message);
  if (!session) {
    m_lastError = kNoMemoryText;
    return 0;
  }
  CommProxy proxy;
  bool proxied = ProxyFromSite(m_site, proxy);
  // Listed before the connect starts, so that notices sent during it name a valid handle.
  if (block->handleSlot) *block->handleSlot = session;
  List(session);
  if (session->Connect(address, block->port, user, password, flags, proxied ? &proxy : nullptr,
                       block->connectionCode))
    return 1;
  // Taken off the list before the deletion, so that Find cannot return a pointer to a deleted
  // session.
  Unlist(session);
  if (block->handleSlot) *block->handleSlot = nullptr;
  delete session;
  m_lastError = kGeneralErrorText;
  return 0;
}

int CCommHandleManager::IsConnect(QEVHANDLE handle) {
  m_lastError.clear();
  CSession* session = Find(handle);
  // An unknown handle and a connection that is not ready both answer 0; only the unknown handle
  // sets an error text here.
  if (!session) {
    m_lastError = kBadHandleText;
    return 0;
  }
  return session->IsConnect() ? 1 : 0;
}

// Returns 1 when the close is put off, in which case the session stays listed and its handle
// valid. It returns 0 both for a finished close and for an unknown handle; the first clears the
// error text, the second sets it.
int CCommHandleManager::Disconnect(QEVHANDLE handle) {
  CSession* session = Find(handle);
  if (!session) {
    m_lastError = kBadHandleText;
    return 0;
  }
  if (session->Close() == 1) return 1;  // closes once the notice in progress has returned
  m_lastError.clear();
  ReleaseHandle(handle);
  return 0;
}

int CCommHandleManager::SendData(QEVHANDLE handle, const void* data, int length) {
  m_lastError.clear();
  CSession* session = Find(handle);
  if (!session) {
    m_lastError = kBadHandleText;
    return 0;
  }
  // Checked before sending, so that a caller can tell a connection that is not ready from a send
  // that failed: each leaves its own text.
  if (!session->IsConnect()) {
    m_lastError = kDisconnectedText;
    return 0;
  }
  int result = session->SendData(static_cast<const BYTE*>(data), length, 0);
  if (result == 0) m_lastError = kGeneralErrorText;
  return result;
}

// Sends nothing: the handle is released and 0 returned, so the caller must not go on using the
// connection.
int CCommHandleManager::SendFile(QEVHANDLE handle) {
  ReleaseHandle(handle);
  return 0;
}

// Returns 1 whenever there is an error text, even with no buffer to copy it to, and does not clear
// it. A short buffer gets a cut text that still ends in zero: size 5 takes 4 of the 8 bytes of
// kDisconnectedText and the terminator.
int CCommHandleManager::GetLastErrorText(char* buffer, int size) {
  if (m_lastError.empty()) return 0;
  if (!buffer || size <= 0) return 1;
  size_t n = std::min(static_cast<size_t>(size - 1), m_lastError.size());
  std::memcpy(buffer, m_lastError.data(), n);
  buffer[n] = 0;
  return 1;
}

// An unknown handle answers -1 and leaves the error text alone.
int CCommHandleManager::GetConnectStatus(QEVHANDLE handle, int what) {
  CSession* session = Find(handle);
  return session ? session->GetStatus(what) : -1;
}

// Ownership goes to the one caller for whom Unlist succeeds, so two threads releasing the same
// handle delete it once. From then on Find no longer knows the handle, even while the deletion is
// deferred.
void CCommHandleManager::ReleaseHandle(QEVHANDLE handle) {
  CSession* session = Find(handle);
  if (!session || !Unlist(session)) return;  // another thread released it first
  CExSession* transport = session->GetTransportIfAny();
  if (transport && !transport->CanCloseNow()) {
    // Released from inside one of its own notices: close when allowed, delete afterwards.
    session->Close();
    CCommNoticeWindow::Get().PostDeferred([session] { delete session; });
    return;
  }
  // The handle is the object's address, which a new session could be given as soon as this one is
  // freed; the old notice would then seem to concern the new connection.
  if (CCommNoticeWindow::Get().HasPendingNotices(handle)) {
    // Its disconnected notice is still on the way: keep the object (and so the handle
    // value) until that notice has been relayed, which happens before this deletion.
    CCommNoticeWindow::Get().PostDeferred([session] { delete session; });
    return;
  }
  delete session;
}

void CCommHandleManager::ReleaseAllHandles() {
  std::vector<CSession*> handles;
  {
    // The list is emptied under the lock but the sessions are deleted outside it, because
    // std::mutex cannot be locked twice by one thread and a destructor may lead back to Find.
    std::lock_guard<std::mutex> lock(m_handlesMutex);
    handles.swap(m_handles);
  }
  for (CSession* session : handles) delete session;
}

void CCommHandleManager::List(CSession* session) {
  std::lock_guard<std::mutex> lock(m_handlesMutex);
  m_handles.push_back(session);
}

// The search and the removal are one step under the lock, so of several callers with the same
// session only one gets true.
bool CCommHandleManager::Unlist(CSession* session) {
  std::lock_guard<std::mutex> lock(m_handlesMutex);
  return std::erase(m_handles, session) != 0;
}

// The array holds the handle, a pointer to an int and, optionally, a parent window that is used
// only when the thread has no main window.
bool CCommHandleManager::ShowCommStatusWindow(const void* array) {
  const auto* elements = static_cast<const CPtrArray*>(array);
  if (!elements || elements->GetSize() < 2) return false;
  // A monitor window that already exists is shown again without a new text, parent or int pointer.
  if (CCommMonitor::Window()) return CCommMonitor::Show(nullptr, nullptr, nullptr);
  HWND parent = CCommMonitor::ThreadMainWindow();
  if (!parent && elements->GetSize() > 2) parent = static_cast<HWND>(elements->GetAt(2));
  char text[160] = "";
  // The text stays empty when the handle is unknown or has no transport yet.
  if (CSession* session = Find(elements->GetAt(0))) {
    if (CExSession* transport = session->GetTransportIfAny())
      std::snprintf(text, sizeof text, "%s : %d", transport->Address().c_str(), transport->Port());
  }
  return CCommMonitor::Show(parent, text, static_cast<int*>(elements->GetAt(1)));
}

int CCommHandleManager::SetCommOptions(void* reserved, const char* caption, HWND window, int flags,
                                       QevConnectBlock* block) {
  // With all three pointers null, the window argument is no window: for flags 5 it is the array
  // for the monitor, for other flags it is a connection handle whose session gets flags as its
  // option. Value 5 therefore never reaches SetOption from here.
  if (!reserved && !caption && !block) {
    if (flags == 5) return ShowCommStatusWindow(window) ? 1 : 0;
    // Looked up like every other handle, so that a stale one is never used.
    CSession* session = Find(window);
    if (!session) return 0;
    session->SetOption(flags);
    return 1;
  }
  m_lastError.clear();
  // The login window, the settings sheet (with its advanced page) and the speed test are
  // not part of this build: they answer as if the user had cancelled them.
  if (flags & 0x2) return 0;
  if (flags & 0x8) return 0;
  if (flags & 0x4) {
    ReadSiteBlock();
    return 0;
  }
  return 0;
}

QEV_EXPORT int QevCommInit(const char* profilePath, void* reserved) {
  return CCommHandleManager::Get().CommInit(profilePath, reserved);
}
QEV_EXPORT int QevConnect(QevConnectBlock* block) {
  return CCommHandleManager::Get().DialUpAndConnect(block);
}
QEV_EXPORT int QevIsConnect(QEVHANDLE handle) { return CCommHandleManager::Get().IsConnect(handle); }
QEV_EXPORT int QevDisconnect(QEVHANDLE handle) {
  return CCommHandleManager::Get().Disconnect(handle);
}
QEV_EXPORT int QevSendData(QEVHANDLE handle, const void* data, int length) {
  return CCommHandleManager::Get().SendData(handle, data, length);
}
QEV_EXPORT int QevSendFile(QEVHANDLE handle, int) { return CCommHandleManager::Get().SendFile(handle); }
QEV_EXPORT int QevGetLastError(char* buffer, int size) {
  return CCommHandleManager::Get().GetLastErrorText(buffer, size);
}
QEV_EXPORT int QevGetConnectStatus(QEVHANDLE handle, int what) {
  return CCommHandleManager::Get().GetConnectStatus(handle, what);
}
QEV_EXPORT int QevSetCommOptions(void* reserved, const char* caption, HWND window, int flags,
                                 QevConnectBlock* block) {
  return CCommHandleManager::Get().SetCommOptions(reserved, caption, window, flags, block);
}
// The speed-test window is not part of this build: the call is refused.
QEV_EXPORT int QevSrvTest(const char*, int, void*, int) { return 0; }

// Kind 1 only stores the pointer, null included, so the record must live as long as it is used.
// Any other kind copies the colours of the face slot and of the eight numbered slots into the
// global record.
QEV_EXPORT void SetControlColor(int kind, const CGlobalGdi* record) {
  CGlobalGdi& gdi = GetGlobalGdi();
  if (kind == 1) {
    gdi.m_pReserved = record;
    return;
  }
  if (!record) return;
  gdi.m_faceSlot.colour = record->m_faceSlot.colour;
  gdi.m_faceSlot.textColour = record->m_faceSlot.textColour;
  // The brush is not copied from the caller's record but set from the colour, which must therefore
  // be assigned before this call.
  SetSlotBrush(&gdi.m_faceSlot.brush, gdi.m_faceSlot.colour);
  for (int i = 0; i < 8; ++i) {
    gdi.m_slots[i].colour = record->m_slots[i].colour;
    gdi.m_slots[i].textColour = record->m_slots[i].textColour;
    gdi.m_slots[i].spare = record->m_slots[i].spare;
    SetSlotBrush(&gdi.m_slots[i].brush, gdi.m_slots[i].colour);
  }
}

QEV_EXPORT int PtwInterFace(void*, void*, void*, void*) { return 0; }
QEV_EXPORT int PtwReadRecvData(void*, void*, void*) { return 0; }
QEV_EXPORT int Qev_Ptw(void*, void*, void*) { return 0; }
QEV_EXPORT int PtwConnect(void*, void*, void*, void*, void*, void*, void*, void*, void*, void*, void*,
                          void*) {
  return 0;
}
QEV_EXPORT int PtwSetCommOptions(void*, void*, void*, void*, void*, void*) { return 0; }
// Answers -1 whatever it is given, where QevConnect answers 0 when it fails.
QEV_EXPORT int QevDelphiConnect(void*) { return -1; }

