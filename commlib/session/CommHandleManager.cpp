/*
 * Carries out the exported connection calls through one process-wide manager. A connect reads the
 * site block, brings up the dial-up link if one is configured, then creates a session, lists it
 * and hands out its address as the handle. Later calls turn the handle back into a session by
 * searching that list. A release takes the session off the list first, then deletes it at once or,
 * while its notices are running or pending, through the notice window. The settings and login
 * windows work on the same site block in memory and write it back when they close.
 */
#include "commlib/session/CommHandleManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "commlib/windows/CommMonitor.h"
#include "commlib/session/CommNoticeWindow.h"
#include "commlib/session/CommSettings.h"
#include "commlib/windows/DlgRasDial.h"
#include "commlib/session/ExSession.h"
#include "commlib/windows/PropertyPageAddress.h"
#include "commlib/windows/PropertyPageLogin.h"
#include "commlib/windows/SrvTest.h"
#include "commlib/windows/PropertyPageSetting.h"
#include "commlib/session/RasApi.h"
#include "commlib/windows/CommResources.h"
#include "commlib/windows/TreePropSheet.h"
#include "commlib/res/CommWindowIds.h"
#include "core/base/FixedField.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "core/base/GlobalGdi.h"
#include "core/base/Paths.h"
#include "platform/win/win.h"

namespace {
// "非法的通讯句柄", "连接断开", "一般性错误", "内存不足"
constexpr char kBadHandleText[] = "\xb7\xc7\xb7\xa8\xb5\xc4\xcd\xa8\xd1\xb6\xbe\xe4\xb1\xfa";
constexpr char kDisconnectedText[] = "\xc1\xac\xbd\xd3\xb6\xcf\xbf\xaa";
constexpr char kGeneralErrorText[] = "\xd2\xbb\xb0\xe3\xd0\xd4\xb4\xed\xce\xf3";
constexpr char kNoMemoryText[] = "\xc4\xda\xb4\xe6\xb2\xbb\xd7\xe3";
constexpr char kAdvancedCaption[] = "\xb8\xdf\xbc\xb6\xc9\xe8\xd6\xc3";  // 高级设置

// Stops at the first zero or at the width, so a field filled to its last byte without a terminator
// is not read past its end.
std::string FieldString(const char* field, size_t width) {
  return std::string(field, strnlen(field, width));
}

// The settings file of the library: its application profile, else the standard one.
const char* ProfileOrNull() {
  // The returned pointer looks into the profilePath string itself, so it holds only until CommInit
  // assigns a new path.
  const std::string& profile = CommSettings().profilePath;
  return profile.empty() ? nullptr : profile.c_str();
}
}  // namespace

CCommHandleManager& CCommHandleManager::Get() {
  // Never destroyed: the library's exit releases the handles after the static objects of a
  // process that ends with the library still loaded have gone.
  static CCommHandleManager* manager = new CCommHandleManager;
  return *manager;
}

// Compares pointer values only, so a stale handle is never dereferenced. The lock covers the
// search, not the use of the result: the caller relies on the rule that a session is used and
// released only by the thread that made it.
CSession* CCommHandleManager::Find(QEVHANDLE handle) const {
  if (!handle) return nullptr;
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  auto it = std::find(m_handles.begin(), m_handles.end(), static_cast<CSession*>(handle));
  return it == m_handles.end() ? nullptr : *it;
}

void CCommHandleManager::WriteSiteBlock() {
  CIniSettings settings;
  settings.WriteSiteBlock(&m_site, ProfileOrNull());
}

CString CCommHandleManager::SettingsFile() {
  CIniSettings settings;
  return ProfileOrNull() ? CString(ProfileOrNull()) : settings.GetFileName();
}

void CCommHandleManager::ReadSiteBlock() {
  // No settings file, or none with a site block: everything off.
  SiteBlock site{};
  CIniSettings settings;
  // Replaces the whole block in memory, so changes not yet stored with WriteSiteBlock are lost by
  // a read.
  if (settings.ReadSiteBlock(&site, ProfileOrNull()) <= 0) site = SiteBlock{};
  m_site = site;
}

// The browser's settings take precedence over the site's own proxy entry. False means a connection
// without a proxy, and then the proxy argument is left untouched.
bool CCommHandleManager::ProxyFromSite(const SiteBlock& site, CommProxy& proxy) {
  if (site.bUseBrowserSettings) {
    ProxySettings browser;
    CIniSettings settings;
    // When the browser settings cannot be read there is no fallback to the site's own entry, even
    // if bUseProxy is set.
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
  proxy.user = FieldString(entry.szUser, sizeof entry.szUser);
  proxy.password = FieldString(entry.szPassword, sizeof entry.szPassword);
  proxy.address = FieldString(entry.szAddress, sizeof entry.szAddress);
  INT32 port = entry.nPort, kind = entry.nType;
  proxy.port = port;
  proxy.kind = kind;
  return true;
}

// A null or empty path keeps the profile set before; the result is 1 in either case.
int CCommHandleManager::CommInit(const char* profilePath, void*) {
  SetLastErrorText("");
  // The library writes the proxies' and servers' passwords into the profile it is handed.
  if (profilePath && *profilePath) CommSettings().profilePath = static_cast<LPCSTR>(KeepPasswordFile(profilePath));
  return 1;
}

int CCommHandleManager::DialUpAndConnect(QevConnectBlock* block) {
  if (!block || !block->address[0] || block->port == 0) return 0;
  ReadSiteBlock();
  CString entry;
  // The same precedence as for the proxy: with browser settings on, the site's own dial entry is
  // not looked at.
  if (m_site.bUseBrowserSettings) {
    BOOL noNet = FALSE;
    // An unreadable browser entry counts as none, so the connect goes on without dialling.
    if (!ReadBrowserDialUpEntry(noNet, entry)) entry.Empty();
  } else if (m_site.bUseDialUp) {
    entry = CString(FieldString(m_site.szDialEntry, sizeof m_site.szDialEntry).c_str());
  }
  // A name of blanks only becomes empty here and skips the dialling. With a name left, a failed or
  // cancelled dial-up ends the connect before a session is created.
  entry.Trim();
  if (!entry.IsEmpty() && !DialUp(entry)) return 0;
  return CreateSessionAndConnect(block);
}

// Finds the exact phone-book name, reuses a connected link of that name, and otherwise asks for
// the dial parameters and dials. Returns true only with a link that is connected already or whose
// handle the progress dialog has delivered.
bool CCommHandleManager::DialUp(CString entry) {
  if (!CRasApi::Available()) {
    WriteCommLibError(".\\CommHandleManager", __LINE__,
                      "dial-up connection " + entry + " cannot be dialled: there is no dial-up library");
    return false;
  }
  // The phone-book entry of that name, in its own spelling (blanks and case aside); a name
  // that matches none is kept as configured.
  CStringArray names;
  CRasApi::ListEntries(names);
  for (int i = 0; i < names.GetSize(); ++i) {
    CString trimmed = names[i];
    trimmed.Trim();
    // With "office" configured and "Office " in the phone book, entry becomes "Office ", trailing
    // blank included. The exact spelling matters because the search through the active connections
    // below compares case and blanks too.
    if (trimmed.CompareNoCase(entry) == 0) {
      entry = names[i];
      break;
    }
  }
  // An active connection of the entry: used when connected, hung up when stale.
  RasConn connections[10] = {};
  // RAS reads dwSize to tell which structure layout the caller uses, so it must be set before the
  // call.
  for (RasConn& c : connections) c.dwSize = sizeof c;
  DWORD bytes = sizeof connections, count = 0;
  DWORD result = CRasApi::EnumConnections()(connections, &bytes, &count);
  if (result == 0 || result == 603) {
    // Result 603 is accepted as well as 0, and count may then exceed the array; the second bound
    // keeps the loop within its 10 elements.
    for (DWORD i = 0; i < count && i < 10; ++i) {
      if (entry != FieldText(connections[i].szEntryName, 257))
        continue;
      RasConnStatus status{};
      status.dwSize = sizeof status;
      CRasApi::GetConnectStatus()(connections[i].hConnection, &status);
      // m_dialConnection is not set to this link, since the library did not dial it; OfferHangUp
      // asks only about the link recorded there.
      if (status.dwState == RASCS_Connected) return true;
      CRasApi::HangUp()(connections[i].hConnection);
      break;
    }
  }
  RasDialParams params{};
  params.dwSize = sizeof params;
  // The entry name must be in place before GetEntryDialParams, which uses it to look up the stored
  // user and password.
  CopyField(params.szEntryName, sizeof params.szEntryName, entry);
  BOOL passwordSaved = TRUE;
  CRasApi::GetEntryDialParams()(nullptr, &params, &passwordSaved);
  CDlgRasDial dial(&params);
  dial.m_nSavePassword = passwordSaved;
  // Cancelling returns before the earlier link is touched, so a link dialled before stays up and
  // recorded.
  if (dial.DoModal() != IDOK) return false;
  // Only one own link is recorded, so the earlier one is hung up before its handle is overwritten.
  // The zero also lets the test after the progress dialog tell a new link from an old one.
  if (m_dialConnection) {
    CRasApi::HangUp()(m_dialConnection);
    m_dialConnection = 0;
  }
  // The last argument asks RAS to remove the stored password, hence the inversion: a ticked save
  // box passes FALSE.
  CRasApi::SetEntryDialParams()(nullptr, &params, dial.m_nSavePassword ? FALSE : TRUE);
  // The dialog gets the address of m_dialConnection and reports through it: a value still zero
  // after DoModal means that no link was made.
  CDlgRasProgress progress(&m_dialConnection, params, CWnd::FromHandle(CCommMonitor::ThreadMainWindow()));
  progress.DoModal();
  if (!m_dialConnection) {
    WriteCommLibError(".\\CommHandleManager", __LINE__, "dial-up connection " + entry + " was not made");
    return false;
  }
  return true;
}

void CCommHandleManager::OfferHangUp() {
  if (!m_dialConnection || !CRasApi::Available()) return;
  RasConnStatus status{};
  status.dwSize = sizeof status;
  // A link that has dropped in the meantime, or whose status cannot be read, raises no question.
  if (CRasApi::GetConnectStatus()(m_dialConnection, &status) != 0 || status.dwState != RASCS_Connected) return;
  CDlgRasHangUp prompt;
  // When the user declines, m_dialConnection stays set, so the next completed disconnect asks
  // again.
  if (prompt.DoModal() != IDOK) return;
  CRasApi::HangUp()(m_dialConnection);
  m_dialConnection = 0;
}

// On success returns 1 with the session's address in the handle slot, if the caller gave one.
// Every failure after the null check returns 0 with that slot null.
int CCommHandleManager::CreateSessionAndConnect(QevConnectBlock* block) {
  if (!block) return 0;
  std::string address = FieldString(block->address, sizeof block->address);
  std::string user, password;
  DWORD flags = static_cast<DWORD>(static_cast<int32_t>(block->flags));
  // With this flag the block brings its own user and password; without it the common ones come
  // from a freshly read site block. The proxy further down is taken from m_site in both cases.
  if (flags & QEV_FLAG_OWN_USER) {
    user = FieldString(block->user, sizeof block->user);
    password = FieldString(block->password, sizeof block->password);
  } else {
    ReadSiteBlock();
    user = FieldString(m_site.szCommonUser, sizeof m_site.szCommonUser);
    password = FieldString(m_site.szCommonPassword, sizeof m_site.szCommonPassword);
  }
  SetLastErrorText("");
  // Cleared ahead of the parameter checks, so that a refused call does not leave an old handle in
  // the caller's slot.
  if (block->handleSlot) *block->handleSlot = nullptr;
  if (address.empty() || block->port == 0) return 0;

  // Windows gives the same number to everyone who registers the same name, so the owner window can
  // recognise the message by registering that name itself.
  UINT message = RegisterWindowMessage(kCommDataMessageName);
  CSession* session = new (std::nothrow) CSession(block->owner, message);
  if (!session) {
    SetLastErrorText(kNoMemoryText);
    return 0;
  }
  CommProxy proxy;
  bool proxied = ProxyFromSite(m_site, proxy);
  // Listed before the connect starts, so that notices sent during it name a valid handle.
  if (block->handleSlot) *block->handleSlot = session;
  {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_handles.push_back(session);
  }
  if (session->Connect(address, block->port, user, password, flags, proxied ? &proxy : nullptr,
                       block->connectionCode))
    return 1;
  {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // Unlisted before the delete, so that Find cannot return a session that is being destroyed.
    std::erase(m_handles, session);
  }
  if (block->handleSlot) *block->handleSlot = nullptr;
  delete session;
  // Set last, so it replaces any text left behind during the connect attempt.
  SetLastErrorText(kGeneralErrorText);
  return 0;
}

int CCommHandleManager::IsConnect(QEVHANDLE handle) {
  SetLastErrorText("");
  CSession* session = Find(handle);
  if (!session) {
    SetLastErrorText(kBadHandleText);
    return 0;
  }
  return session->IsConnect() ? 1 : 0;
}

// Returns 1 when the close is postponed: the handle stays listed and nothing is released yet. Both
// a finished release and an unknown handle return 0; the last-error text tells them apart, being
// empty after a release.
int CCommHandleManager::Disconnect(QEVHANDLE handle) {
  CSession* session = Find(handle);
  if (!session) {
    SetLastErrorText(kBadHandleText);
    return 0;
  }
  if (session->Close() == 1) return 1;  // closes once the notice in progress has returned
  SetLastErrorText("");
  ReleaseHandle(handle);
  OfferHangUp();
  return 0;
}

int CCommHandleManager::SendData(QEVHANDLE handle, const void* data, int length) {
  SetLastErrorText("");
  CSession* session = Find(handle);
  if (!session) {
    SetLastErrorText(kBadHandleText);
    return 0;
  }
  // Checked ahead of the send so that a lost connection gets its own text instead of the general
  // one.
  if (!session->IsConnect()) {
    SetLastErrorText(kDisconnectedText);
    return 0;
  }
  int result = session->SendData(static_cast<const BYTE*>(data), length, 0);
  if (result == 0) SetLastErrorText(kGeneralErrorText);
  return result;
}

// Sends nothing: it releases the handle, which is unusable afterwards, and returns 0.
int CCommHandleManager::SendFile(QEVHANDLE handle) {
  ReleaseHandle(handle);
  return 0;
}

// Returns 0 when no error text is set and 1 when there is one; a null buffer or a size of 0 merely
// asks which. A text too long is cut: with size 5 and the 8 bytes of kNoMemoryText, 4 bytes are
// copied and the fifth is the terminating zero.
int CCommHandleManager::GetLastErrorText(char* buffer, int size) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  if (m_lastError.empty()) return 0;
  if (!buffer || size <= 0) return 1;
  size_t n = std::min(static_cast<size_t>(size - 1), m_lastError.size());
  std::memcpy(buffer, m_lastError.data(), n);
  buffer[n] = 0;
  return 1;
}

// An unknown handle gives -1, while a session without a transport gives 0.
int CCommHandleManager::GetConnectStatus(QEVHANDLE handle, int what) {
  CSession* session = Find(handle);
  return session ? session->GetStatus(what) : -1;
}

// Takes the session out of use at once, but deletes it only when no notice can still need it. An
// unknown or already released handle is ignored, so a second release does no harm.
void CCommHandleManager::ReleaseHandle(QEVHANDLE handle) {
  CSession* session = Find(handle);
  if (!session) return;
  {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // Unlisted before the choices below, so that calls with this handle find nothing even while a
    // deferred deletion is waiting.
    std::erase(m_handles, session);
  }
  CExSession* transport = session->GetTransportIfAny();
  // Deleting now would destroy the object whose notice is still on the call stack.
  if (transport && !transport->CanCloseNow()) {
    // Released from inside one of its own notices: close when allowed, delete afterwards.
    session->Close();
    CCommNoticeWindow::Get().PostDeferred([session] { delete session; });
    return;
  }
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
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // Taking the whole list out under the lock leaves Find an empty list at once, and the
    // deletions then run on a private vector that no other call can change.
    handles.swap(m_handles);
  }
  for (CSession* session : handles) delete session;
}

// Element 0 is the connection handle, element 1 a pointer to an int passed on to the monitor, and
// element 2, if present, the parent window used when the thread has no main window. Fewer than two
// elements are refused.
bool CCommHandleManager::ShowCommStatusWindow(const void* array) {
  const auto* elements = static_cast<const CPtrArray*>(array);
  if (!elements || elements->GetSize() < 2) return false;
  if (CCommMonitor::Window()) return CCommMonitor::Show(nullptr, nullptr, nullptr);
  HWND parent = CCommMonitor::ThreadMainWindow();
  if (!parent && elements->GetSize() > 2) parent = static_cast<HWND>(elements->GetAt(2));
  char text[160] = "";
  // An unknown handle or a session without a transport still shows the window, just with an empty
  // text; otherwise it reads like "host : 8000".
  if (CSession* session = Find(elements->GetAt(0))) {
    if (CExSession* transport = session->GetTransportIfAny())
      std::snprintf(text, sizeof text, "%s : %d", transport->Address().c_str(), transport->Port());
  }
  return CCommMonitor::Show(parent, text, static_cast<int*>(elements->GetAt(1)));
}

int CCommHandleManager::SetCommOptions(void* reserved, const char* caption, HWND window, int flags,
                                       QevConnectBlock* block) {
  // With the three other pointers null, window is not a window: for flags 5 it is the pointer
  // array of the status window, for any other value a connection handle whose option is set to
  // flags.
  if (!reserved && !caption && !block) {
    if (flags == 5) return ShowCommStatusWindow(window) ? 1 : 0;
    // Looked up like every other handle, so that a stale one is never used.
    CSession* session = Find(window);
    if (!session) return 0;
    session->SetOption(flags);
    return 1;
  }
  SetLastErrorText("");
  // The bits are tested in a fixed order, 0x2, 0x8, 0x4, 0x1, 0x10, and the first one set decides.
  // Flags 0x3 therefore opens the settings sheet, not the login window.
  if (flags & 0x2) return ShowSettingsSheet(block, "", SheetMarkets{}, 0, static_cast<DWORD>(flags)) == IDOK ? 1 : 0;
  if (flags & 0x8) {
    // In this case window carries a plain number, the connection id for the server test.
    StartServerTest(nullptr, nullptr, 0, nullptr, static_cast<int>(reinterpret_cast<intptr_t>(window)));
    return 1;
  }
  if (flags & 0x4) {
    ReadSiteBlock();
    return 0;
  }
  if (flags & 0x1) return block && ShowLoginDialog(block) == IDOK ? 1 : 0;
  if (flags & 0x10) {
    SheetMarkets none;
    // Switching every market off leaves the sheet with its advanced page alone.
    none.info = none.futures = none.forex = none.hongKong = none.overseas = none.trading = none.quotes = FALSE;
    return ShowSettingsSheet(block, kAdvancedCaption, none, 0, 0) == IDOK ? 1 : 0;
  }
  return 0;
}

namespace {
// [通讯设置-市场分类开关] of the program profile: which markets the program offers.
BOOL MarketSwitch(LPCSTR key, int nDefault) {
  static constexpr char kSection[] =
      "\xcd\xa8\xd1\xb6\xc9\xe8\xd6\xc3-\xca\xd0\xb3\xa1\xb7\xd6\xc0\xe0\xbf\xaa\xb9\xd8";
  // A key missing from the profile yields nDefault; a stored value other than 0 switches the
  // market on.
  return ReadIniIntDefault(kSection, key, nDefault, CommSettings().programProfile.c_str()) != 0;
}
constexpr char kTradingKey[] = "\xbd\xbb\xd2\xd7";  // 交易
}  // namespace

// Does nothing without a block or when the window no longer exists, which can happen because its
// id comes from the stored site block.
void CCommHandleManager::NotifyTradingWindow(const QevConnectBlock* block, DWORD dwEvent) {
  HWND trading = reinterpret_cast<HWND>(static_cast<uintptr_t>(m_site.dwTradingWindow));
  if (!block || !trading || !IsWindow(trading)) return;
  static const UINT message = RegisterWindowMessage(kTradingNoticeName);
  // Lives on the stack, which is enough because SendMessage returns only after the window has
  // handled it; the receiver must not keep the pointer.
  QevTradingNotice notice;
  notice.size = sizeof notice;
  notice.handleSlot = block->handleSlot;
  notice.event = dwEvent;
  notice.connectionCode = block->connectionCode;
  ::SendMessage(trading, message, 0, reinterpret_cast<LPARAM>(&notice));
}

INT_PTR CCommHandleManager::ShowLoginDialog(QevConnectBlock* block) {
  ReadSiteBlock();
  // Set after ReadSiteBlock, which would overwrite it, and stored in the file by the write below.
  m_site.bLoginWindow = 1;
  CPropertyPageLogin dlg(IDD_LOGIN);
  dlg.m_pBlock = block;
  INT_PTR result = dlg.DoModal();
  WriteSiteBlock();  // whatever the result: the window's switches are kept
  return result;
}

// Builds the sheet from the switched-on markets plus the advanced page, runs it modally on the
// shared site block and writes the block back. The trading window, if one is registered, is told
// before the sheet opens and after the block is stored.
INT_PTR CCommHandleManager::ShowSettingsSheet(QevConnectBlock* block, LPCSTR caption, const SheetMarkets& markets,
                                              int nFirstPage, DWORD dwFlags) {
  ReadSiteBlock();
  m_site.bLoginWindow = 0;
  // Trading needs both the caller's wish and the profile switch, which is off by default.
  // Otherwise the window id is zeroed below, which also suppresses the closing notice and is
  // written back with the block.
  const BOOL trading = markets.trading && MarketSwitch(kTradingKey, 0);
  if (trading && m_site.dwTradingWindow) NotifyTradingWindow(block, QEV_TRADING_SHEET_OPEN);
  else m_site.dwTradingWindow = 0;

  CString title = "\xcd\xa8\xd1\xb6\xc9\xe8\xd6\xc3";  // 通讯设置
  if (caption && *caption) title += CString(" [") + caption + "]";
  CTreePropSheet sheet(title);
  sheet.SetTreeMode(TRUE, TRUE, TRUE);
  sheet.SetTreeWidth(120);
  sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
  CImageList images;
  images.Create(32, 32, ILC_COLOR32 | ILC_MASK, 0, 1);

  // Table order is page order, while the market number is the key into pageMap and pageIndexOf;
  // the two differ, as info (3) stands before futures (2). A number above 7 would need a larger
  // pageIndexOf.
  static const struct {
    int market;
    UINT templateId;
    const char* key;
    const char* bitmap;
    BOOL SheetMarkets::*wanted;
  } kPages[] = {
      {1, IDD_PAGE_QUOTES, "\xd0\xd0\xc7\xe9", "USERINFO_1_0", &SheetMarkets::quotes},
      {3, IDD_PAGE_INFO, "\xd7\xca\xd1\xb6", "USERINFO_1_1", &SheetMarkets::info},
      {2, IDD_PAGE_FUTURES, "\xc6\xda\xbb\xf5", "USERINFO_1_2", &SheetMarkets::futures},
      {4, IDD_PAGE_FOREX, "\xcd\xe2\xbb\xe3", "USERINFO_1_3", &SheetMarkets::forex},
      {5, IDD_PAGE_HONGKONG, "\xb8\xdb\xb9\xc9", "USERINFO_1_4", &SheetMarkets::hongKong},
      {6, IDD_PAGE_OVERSEAS, "\xcd\xe2\xc5\xcc", "USERINFO_1_5", &SheetMarkets::overseas},
      {7, IDD_PAGE_TRADING, kTradingKey, "USERINFO_1_7", &SheetMarkets::trading},
  };
  // Pixels of pure magenta become the transparent part of the tab image.
  auto addImage = [&images](const char* name) {
    CBitmap bitmap;
    bitmap.Attach(LoadCommBitmap(name));
    if (bitmap.GetSafeHandle()) images.Add(&bitmap, RGB(255, 0, 255));
  };
  // The vector owns the pages, while the sheet and pageMap hold bare pointers to them; they must
  // therefore live until DoModal has returned.
  std::vector<std::unique_ptr<CPropertyPageAddress>> pages;
  auto& pageMap = CPropertyPageAddress::AddressPageMap();
  pageMap.clear();
  int pageIndexOf[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  for (const auto& p : kPages) {
    // A page left out keeps -1 in pageIndexOf. Markets other than trading (7) count as on when the
    // profile does not mention them.
    if (!(markets.*p.wanted) || !MarketSwitch(p.key, p.market == 7 ? 0 : 1)) continue;
    pages.push_back(std::make_unique<CPropertyPageAddress>(p.templateId, dwFlags));
    // The count before AddPage is the index the new page gets. With quotes, info and forex on but
    // futures off, pageIndexOf[4] becomes 2 and pageIndexOf[2] stays -1.
    pageIndexOf[p.market] = sheet.GetPageCount();
    sheet.AddPage(pages.back().get());
    addImage(p.bitmap);
    pageMap[p.market] = pages.back().get();
  }
  CPropertyPageSetting advanced;
  const int advancedIndex = sheet.GetPageCount();
  sheet.AddPage(&advanced);
  addImage("USERINFO_2");
  sheet.SetTabImages(&images);
  // First page: 1 quotes, 2 info, 3 futures, 4 forex, 5 Hong Kong, 6 trading, 7 advanced.
  static const int kMarketOfFirstPage[] = {0, 1, 3, 2, 4, 5, 7};
  // Translates the caller's numbering first: nFirstPage 3 gives market 2, futures, and 6 gives
  // market 7, trading. If that page was left out, the sheet's own start page stands.
  if (nFirstPage >= 1 && nFirstPage <= 6 && pageIndexOf[kMarketOfFirstPage[nFirstPage]] >= 0)
    sheet.m_psh.nStartPage = static_cast<UINT>(pageIndexOf[kMarketOfFirstPage[nFirstPage]]);
  else if (nFirstPage == 7)
    sheet.m_psh.nStartPage = static_cast<UINT>(advancedIndex);

  const SiteBlock kept = m_site;
  INT_PTR result = sheet.DoModal();
  // After a cancel only the server names are put back; the other changes made in memory remain and
  // are written with the block.
  if (result != IDOK) std::memcpy(m_site.szServerName, kept.szServerName, sizeof m_site.szServerName);
  WriteSiteBlock();
  // Emptied before the pages are destroyed at the end of the method, so that no dangling pointers
  // stay in the shared map.
  pageMap.clear();
  // Both conditions are looked at again because the block and the profile may have changed while
  // the sheet was open.
  if (trading && m_site.dwTradingWindow && MarketSwitch(kTradingKey, 0))
    NotifyTradingWindow(block, QEV_TRADING_SHEET_CLOSED);
  return result;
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
QEV_EXPORT int QevSrvTest(const char* listFile, int flags, void* comboSlot, int connectionId) {
  return StartServerTest(nullptr, listFile, flags, static_cast<HWND*>(comboSlot), connectionId);
}

// Kind 1 only stores the record's address, so the record must stay alive while it is in use. Any
// other kind copies the colours by value and ignores a null record.
QEV_EXPORT void SetControlColor(int kind, const CGlobalGdi* record) {
  CGlobalGdi& gdi = GetGlobalGdi();
  if (kind == 1) {
    gdi.m_pReserved = record;
    return;
  }
  if (!record) return;
  gdi.m_faceSlot.colour = record->m_faceSlot.colour;
  gdi.m_faceSlot.textColour = record->m_faceSlot.textColour;
  // The brush is set from the copied colour; the record's own brush handle is not taken over.
  SetSlotBrush(&gdi.m_faceSlot.brush, gdi.m_faceSlot.colour);
  for (int i = 0; i < 8; ++i) {
    gdi.m_slots[i].colour = record->m_slots[i].colour;
    gdi.m_slots[i].textColour = record->m_slots[i].textColour;
    gdi.m_slots[i].spare = record->m_slots[i].spare;
    SetSlotBrush(&gdi.m_slots[i].brush, gdi.m_slots[i].colour);
  }
}

// This and the entry points below ignore their arguments and touch no state: they return 0, except
// QevDelphiConnect, which returns -1.
QEV_EXPORT int PtwInterFace(void*, void*, void*, void*) { return 0; }
QEV_EXPORT int PtwReadRecvData(void*, void*, void*) { return 0; }
QEV_EXPORT int Qev_Ptw(void*, void*, void*) { return 0; }
QEV_EXPORT int PtwConnect(void*, void*, void*, void*, void*, void*, void*, void*, void*, void*, void*,
                          void*) {
  return 0;
}
QEV_EXPORT int PtwSetCommOptions(void*, void*, void*, void*, void*, void*) { return 0; }
QEV_EXPORT int QevDelphiConnect(void*) { return -1; }

