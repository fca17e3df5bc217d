// Values and helpers the page frame's connection, answer and request code share.
#pragma once

#include "core/connections/QevComm.h"
#include "platform/platform.h"

class CCommConnection;
class CDataDownloadTempl;
class CKPChildFrame;
class CViewCutPage;
class CWnd;
struct TransferLists;

// The quote panel view of a page frame's right-hand bar while its window lives, else null: it
// takes the frame's answers and asks with the frame's gatherings, as the page does.
CViewCutPage* GetRightPanelView(CKPChildFrame* pFrame);

// Notice kinds the library's own list does not name.
enum : DWORD {
  COMM_CLOSE_REQUEST = 0x10,
  COMM_STATUS_TEXT = 0x100,  // info: the text
  COMM_PUMP = 0x200,         // the library waits: one step of the message loop
};

// Sub-command 105's record: the first 52 bytes of a server-change notice (0x10E) and the
// handle of the connection it came on. Freed by the handler.
struct ServerChangeRecord {
  BYTE bytes[52];
  QEVHANDLE hConnection;
};

// Set by a manual connect; the first failure notice with a text shows the connect tip and
// clears it.
BOOL& ConnectTipFlag();
// The flags word of the last main login and the Hong Kong delay value.
WORD GetMainLoginFlags();
int GetHongKongDelay();
// The server's group texts of the last completed login.
const CStringArray& GetServerGroupTexts();
// The server's text list of plug-ins of the last completed login ("name:more").
const CStringArray& GetServerTextList();
// The session with the servers ends: the last login's flags, groups and texts, the connect
// tip and the noted pushes are forgotten.
void ForgetServerSession();
// The run log notes the first push of each kind in a run; forgets which were noted.
void ForgetNotedPushes();

// Creates the process-wide progress window when there is none (owned by the frame).
void OpenConnectProgress(CWnd* pOwner);
// The communication library's login window for the quotes connection; TRUE when confirmed.
BOOL ShowQuotesLoginWindow(CCommConnection* pConnection, CWnd* pParent);

// Hands every request of the lists to the data download window, which sends them on its own
// connections (a copy of each is kept there).
void QueueOnDownloadWindow(CDataDownloadTempl* pWindow, const TransferLists& lists, int nFlags);
