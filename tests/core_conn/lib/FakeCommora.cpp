// A stand-in for the communication library whose answers a test sets: it records what the
// program asks of it and opens no connection. Built twice, once without the status export.
#include <cstdint>
#include <cstring>
#include <vector>

#include "lib/FakeCommState.h"

namespace {
FakeCommState g_state;
uintptr_t g_nextHandle = 0x1000;
// The bytes of every record sent on the current handle, for the tests that read what the
// program put on the wire.
std::vector<std::vector<unsigned char>> g_sent;
}  // namespace

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

FAKE_EXPORT FakeCommState* FakeCommGetState() { return &g_state; }

FAKE_EXPORT int QevCommInit(const char*, void*) {
  ++g_state.inits;
  return g_state.initResult;
}

FAKE_EXPORT int QevConnect(QevConnectBlock* block) {
  if (!block) return 0;
  FakeCommState::Connect& c = g_state.log[g_state.connects++ % FakeCommState::kLog];
  memcpy(c.server, block->serverName, sizeof c.server);
  memcpy(c.address, block->address, sizeof c.address);
  memcpy(c.user, block->user, sizeof c.user);
  c.port = block->port;
  c.flags = block->flags;
  c.extraLength = block->extraLength;
  if (!g_state.connectResult) return 0;
  g_state.current = reinterpret_cast<void*>(g_nextHandle += 0x10);
  if (block->handleSlot) *block->handleSlot = g_state.current;
  return 1;
}

FAKE_EXPORT int QevIsConnect(void* handle) { return handle && handle == g_state.current ? g_state.isConnect : 0; }

FAKE_EXPORT int QevDisconnect(void* handle) {
  ++g_state.disconnects;
  if (handle == g_state.current) g_state.current = nullptr;
  return g_state.disconnectResult;
}

FAKE_EXPORT int QevSendData(void* handle, const void* data, int length) {
  if (!data && length == -1) {
    ++g_state.idleCalls;
    return handle == g_state.current ? g_state.idleResult : 0;
  }
  ++g_state.sends;
  if (handle != g_state.current) return 0;
  if (data && length > 0) {
    const auto* p = static_cast<const unsigned char*>(data);
    g_sent.emplace_back(p, p + length);
  }
  return 1;
}

// The records sent so far (FakeCommSentCount), each by its index with its length, and
// forgetting them.
FAKE_EXPORT int FakeCommSentCount() { return static_cast<int>(g_sent.size()); }
FAKE_EXPORT const void* FakeCommSent(int index, int* length) {
  if (index < 0 || index >= static_cast<int>(g_sent.size())) return nullptr;
  if (length) *length = static_cast<int>(g_sent[static_cast<size_t>(index)].size());
  return g_sent[static_cast<size_t>(index)].data();
}
FAKE_EXPORT void FakeCommClearSent() { g_sent.clear(); }

FAKE_EXPORT int QevSendFile(void* handle, int) {
  ++g_state.releases;
  if (handle == g_state.current) g_state.current = nullptr;
  return 0;
}

FAKE_EXPORT int QevGetLastError(char* buffer, int size) {
  if (!buffer || size <= 0) return 1;
  strncpy(buffer, "fake", size - 1);
  buffer[size - 1] = 0;
  return 1;
}

FAKE_EXPORT int QevSetCommOptions(void* reserved, const char* caption, HWND window, int flags, QevConnectBlock* block) {
  ++g_state.optionCalls;
  g_state.optionReserved = reserved;
  g_state.optionWindow = window;
  g_state.optionFlags = flags;
  g_state.optionBlock = block;
  strncpy(g_state.optionCaption, caption ? caption : "", sizeof g_state.optionCaption - 1);
  return 1;
}

FAKE_EXPORT void SetControlColor(int kind, const CGlobalGdi*) { g_state.colourKind = kind; }

#ifndef FAKE_NO_STATUS
FAKE_EXPORT int QevGetConnectStatus(void* handle, int) {
  if (!handle) return -1;
  return handle == g_state.current ? g_state.status : 0;
}
#endif
