// What the fake communication library records and answers; the test reaches it through the
// library's FakeCommGetState.
#pragma once

#include "core/connections/QevComm.h"

struct FakeCommState {
  // Answers.
  int initResult = 1;
  int connectResult = 1;
  int isConnect = 1;       // for the current handle
  int status = COMM_STATE_READY;  // for the current handle; 0 for others
  int idleResult = 1;
  int disconnectResult = 0;
  // The handle of the last connect until it is disconnected or released.
  void* current = nullptr;
  // Calls.
  int inits = 0, connects = 0, disconnects = 0, releases = 0, idleCalls = 0, sends = 0;
  static constexpr int kLog = 64;
  struct Connect {
    char server[128];
    char address[128];
    char user[64];
    WORD port;
    SHORT flags;
    WORD extraLength;
  } log[kLog] = {};
  int optionCalls = 0, optionFlags = 0, colourKind = 0;
  void* optionReserved = nullptr;
  HWND optionWindow = nullptr;
  QevConnectBlock* optionBlock = nullptr;
  char optionCaption[128] = {};

  const Connect& Last() const { return log[(connects - 1) % kLog]; }
};
