// The data side of the program, started once by the first page frame: security tables,
// the local data connection, the server connections, the news ticker. Also the process-wide
// values every page frame shares (local data connection, progress window),
// the keyboard wizard's market list, the connection activity indicator and the release at
// shut-down.
#pragma once

#include "core/connections/QevComm.h"
#include "core/base/ComponentRecords.h"
#include "platform/platform.h"

class CDlgCalcProgress;
class MarketInfo;
class CLocalDataInterface;

// Runs the one-time start-up; 1 when it ran, 0 when it had run before.
int InitApplicationOnce(HWND hOwner);

// Hands eight pairs of control colours to the formula component.
void RefreshSettingsGdi(int nKind);
// The keyboard wizard's ordered list of market groups (KeyboardOrder.ini), handed to the
// formula component's window 0x500 as a WizardGroupList.
void RebuildKeyboardWizardList();
// The list the start-up owes: made once the program's first frame is painted (nothing on it
// needs the list, and a key typed reaches the wizard only after it), at once when that frame
// is painted already.
void RebuildKeyboardWizardListAfterFirstFrame();
// The saved pages handed to the keyboard wizard by their shortcuts, owed the same way: each
// page's whole record is read for them, and nothing before the first key needs them.
void RegisterPagesWithKeyWizardAfterFirstFrame();
// The main window's first frame is painted: the start-up's owed work is done now.
void FinishStartupAfterFirstFrame();
// -1 disconnected or failed, 0 a request was sent, 0..1 an answer arrives, 1 connected.
void ShowConnectionActivity(float fValue);
// The link light of the status window and the tray. The quotes are what a user watches and
// trades on, so the light is lit only while the quotes link is logged in (in a program without
// a quotes link, while any link is): the other links, up or down, never light it. The out
// count, when given, receives the configured links that are not connected.
BOOL IsLinkLightLit(int* pnConfiguredUnconnected = nullptr);
// The public picture of the light: 73 not lit; lit, 72 and 71 in turn while an answer arrives
// (activity between 0 and 1), else 104 with a configured link not connected, else 71.
int LinkLightPicture(BOOL bLit, int nConfiguredUnconnected, float fActivity);
// Releases the data side's process-wide objects, in a fixed order (main frame's close), and
// puts its start-up back, so that the first page frame of a next main window starts it again.
void ReleaseDataSide();
// TRUE before the end of the Shanghai market's second session (local time).
BOOL IsBeforeMarketClose();

// The local data request interface and its connection handle (null until connected).
CLocalDataInterface* GetLocalDataInterface();
QEVHANDLE GetLocalDataHandle();

// The connection progress window (one per process), null when there is none.
CDlgCalcProgress*& ConnectProgressWindow();

// The news ticker created at start-up, null when the main frame has no status window.
CWnd* GetNewsTickerWindow();

// The connect block of the local connection, as the start-up fills it.
void BuildLocalConnectBlock(QevConnectBlock& block, HWND hMainWnd);

// Set by the first page frame's creation and by the first automatic start.
BYTE& FirstFrameCreatedFlag();
BYTE& AutoConnectDoneFlag();
// TRUE once the main window has started to close (its closing flag).
BOOL IsAppClosing();

