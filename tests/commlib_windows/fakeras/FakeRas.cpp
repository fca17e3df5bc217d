/*
 * Answers the dial-up calls from a set of globals that the Fake functions fill and the Ras
 * functions read or record into. A test resets the state, sets phone book, stored parameters and
 * dial script, lets the library call the Ras functions, and then reads back what was recorded.
 * Dialing adds a connection that the enumeration and status calls can see until it is hung up. The
 * dial's reports come from a detached thread that works on copies, since the globals have no lock.
 */
#include "FakeRas.h"

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {
// The state is fixed when the connection is added; progress reported by a dial does not change it.
struct Connection {
  DWORD handle;
  std::string entry;
  DWORD state;
};
std::vector<std::string> g_entries;
std::vector<Connection> g_connections;
// A dial copies the script without using it up, so later dials repeat it until it is replaced or
// reset.
std::vector<DWORD> g_dialStates;
DWORD g_dialError = 0;
int g_hangUps = 0;
// Incremented before use, so the first handle is 101. A reset leaves it alone, which keeps handles
// from earlier tests from matching new connections.
DWORD g_nextHandle = 100;
RasDialParams g_lastDial{}, g_lastStored{}, g_stored{};
BOOL g_storedSaved = FALSE, g_removed = FALSE;

// Clearing the field and copying at most width - 1 bytes leaves it terminated even when the text
// is cut. A null text gives an empty field; width must be at least 1.
void Copy(char* field, size_t width, const char* text) {
  std::memset(field, 0, width);
  std::strncpy(field, text ? text : "", width - 1);
}
}  // namespace

extern "C" {
void FakeRasReset() {
  g_entries.clear();
  g_connections.clear();
  g_dialStates.clear();
  g_dialError = 0;
  g_hangUps = 0;
  g_lastDial = g_lastStored = g_stored = RasDialParams{};
  g_storedSaved = g_removed = FALSE;
}

void FakeRasSetEntries(const char* const* names, int count) {
  g_entries.assign(names, names + count);
}

DWORD FakeRasAddConnection(const char* entry, DWORD state) {
  g_connections.push_back({++g_nextHandle, entry, state});
  return g_nextHandle;
}

void FakeRasScriptDial(const DWORD* states, int count, DWORD error) {
  g_dialStates.assign(states, states + count);
  g_dialError = error;
}

int FakeRasHangUps() { return g_hangUps; }
const RasDialParams* FakeRasLastDial() { return &g_lastDial; }
// The result points at the live record, so a later store or a reset changes what the caller sees.
const RasDialParams* FakeRasLastStored(BOOL* removedPassword) {
  if (removedPassword) *removedPassword = g_removed;
  return &g_lastStored;
}

// There is room for one entry's parameters; a second call replaces the first.
void FakeRasSetStoredParams(const char* entry, const char* phone, const char* user, const char* password, BOOL saved) {
  g_stored = RasDialParams{};
  Copy(g_stored.szEntryName, sizeof g_stored.szEntryName, entry);
  Copy(g_stored.szPhoneNumber, sizeof g_stored.szPhoneNumber, phone);
  Copy(g_stored.szUserName, sizeof g_stored.szUserName, user);
  Copy(g_stored.szPassword, sizeof g_stored.szPassword, password);
  g_storedSaved = saved;
}

// ---- The dial-up entry points ----
DWORD WINAPI RasEnumEntriesA(LPCSTR, LPCSTR, RasEntryName* entries, DWORD* bytes, DWORD* count) {
  // Fills what the buffer holds; a phone book larger than that also reports the size it needs.
  DWORD room = *bytes / sizeof(RasEntryName);
  *count = static_cast<DWORD>(g_entries.size());
  // With three entries and room for one, one name is copied, the count still says 3, and the size
  // needed for all three is reported along with 603.
  for (size_t i = 0; i < g_entries.size() && i < room; ++i) Copy(entries[i].szEntryName, 257, g_entries[i].c_str());
  if (g_entries.size() > room) {
    *bytes = static_cast<DWORD>(g_entries.size() * sizeof(RasEntryName));
    return 603;
  }
  return 0;
}

DWORD WINAPI RasGetEntryDialParamsA(LPCSTR, RasDialParams* params, BOOL* passwordSaved) {
  // For another entry the call succeeds but leaves the caller's parameters and the saved flag as
  // they were.
  if (std::strcmp(params->szEntryName, g_stored.szEntryName) != 0) return 0;
  *params = g_stored;
  // The stored set was built from zeros and has no size of its own, so it is filled in after the
  // copy.
  params->dwSize = sizeof *params;
  if (passwordSaved) *passwordSaved = g_storedSaved;
  return 0;
}

DWORD WINAPI RasSetEntryDialParamsA(LPCSTR, RasDialParams* params, BOOL removePassword) {
  // Only recorded: a later read still returns what FakeRasSetStoredParams set.
  g_lastStored = *params;
  g_removed = removePassword;
  return 0;
}

DWORD WINAPI RasDialA(void*, LPCSTR, RasDialParams* params, DWORD, void* notifier, DWORD* connection) {
  g_lastDial = *params;
  *connection = ++g_nextHandle;
  std::vector<DWORD> states = g_dialStates;
  // Guarantees at least one report and makes the back() below valid.
  if (states.empty()) states.push_back(RASCS_OpenPort);
  DWORD error = g_dialError;
  std::string entry = params->szEntryName;
  DWORD handle = *connection;
  // Must come before the hold value is turned into 0, or a held dial would be taken for a
  // successful one. An empty script with error 0 reports RASCS_OpenPort and then RASCS_Connected.
  if (error == 0) states.push_back(RASCS_Connected);
  if (error == kFakeRasHold) error = 0;  // reports its states and then waits for ever
  // The connection is listed with its final state before the thread has reported anything, and a
  // failed dial stays listed too until it is hung up.
  g_connections.push_back({handle, entry, states.back() == RASCS_Connected ? DWORD{RASCS_Connected} : DWORD{RASCS_OpenPort}});
  auto callback = reinterpret_cast<RasDialFunc>(notifier);
  // The service reports from a thread of its own.
  std::thread([callback, states, error] {
    for (DWORD s : states) callback(WM_RASDIALEVENT, s, 0);
    // The error arrives as one extra report after the scripted states, which themselves carry
    // error 0.
    if (error) callback(WM_RASDIALEVENT, RASCS_OpenPort, error);
  }).detach();
  return 0;
}

DWORD WINAPI RasHangUpA(DWORD connection) {
  // Counts calls, including those for a handle that is not in the list.
  ++g_hangUps;
  for (auto it = g_connections.begin(); it != g_connections.end(); ++it)
    if (it->handle == connection) {
      // Erasing invalidates the iterator, so the loop has to end here.
      g_connections.erase(it);
      break;
    }
  return 0;
}

DWORD WINAPI RasGetErrorStringA(UINT error, LPSTR buffer, DWORD size) {
  std::string text = "dial error " + std::to_string(error);
  std::strncpy(buffer, text.c_str(), size);
  // strncpy leaves a text that fills the buffer unterminated. With size 0 there is no last byte to
  // set.
  if (size) buffer[size - 1] = 0;
  return 0;
}

DWORD WINAPI RasEnumConnectionsA(RasConn* connections, DWORD* bytes, DWORD* count) {
  DWORD room = *bytes / sizeof(RasConn);
  *count = 0;
  for (const Connection& c : g_connections) {
    // When the buffer is full, the count holds the number of connections copied so far.
    if (*count >= room) return 603;
    connections[*count].hConnection = c.handle;
    Copy(connections[*count].szEntryName, 257, c.entry.c_str());
    ++*count;
  }
  return 0;
}

DWORD WINAPI RasGetConnectStatusA(DWORD connection, RasConnStatus* status) {
  for (const Connection& c : g_connections)
    if (c.handle == connection) {
      status->dwState = c.state;
      return 0;
    }
  return 6;  // no such connection
}
}
