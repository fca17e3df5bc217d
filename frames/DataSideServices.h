// What the data side of the page frames asks of parts of the program that live elsewhere
// (public data, column catalogue, blocks, status window, tray icon, news ticker, information
// tree, prompt window, formula component). One process-wide object answers, each operation
// by calling the part that owns it, so that the page frames need not know those parts' classes.
#pragma once

#include <vector>

#include "chartlib/display/WatchListCodes.h"
#include "core/securities/StockKey.h"
#include "platform/platform.h"

struct CommNotify;
class CKPFloatWnd;


class CDataSideServices {
 public:
  // ---- Start-up steps owned by other parts ----
  // The pinyin table is read from its file when a name's initials are first looked up.
  void PreparePinyinTable();
  void CreateReservedMarkets();
  void ReadMarketFiles();
  void LoadBlocks(int nFlag);
  void LoadOldNames();
  // The local store's initialisation file of every market.
  void SaveMarketInitFiles();
  void BuildColumnCatalogue();
  void LoadFinanceAndExRights();
  void LoadNegativeIndex();
  void LoadWatchListCodeSet() { ::LoadWatchListCodeSet(0); }

  // ---- Windows of other parts ----
  // The main frame's status window, host of the news ticker; null when there is none.
  CWnd* GetStatusWindow();
  // The news ticker docked in the host (the status window), and the closing of every ticker.
  CWnd* CreateNewsTicker(CWnd* pHost);
  void CloseNewsTickers();
  void ShowStatusActivity(float fValue);
  enum TrayIcon { TRAY_NO_CONNECTION, TRAY_IDLE, TRAY_RECEIVING, TRAY_CONNECTED, TRAY_MISSING, TRAY_DISCONNECTED };
  // The program's notification-area icon in the picture of the state, added the first time
  // (on the tray object's own window) and removed by RemoveTrayIcon when the data side is
  // released.
  void ShowTrayIcon(TrayIcon nIcon);
  void RemoveTrayIcon();
  // The prompt window with a server's message.
  void ShowPromptText(LPCSTR pszText);
  // The shared tip window at a screen point, with a key text and a message.
  void ShowTip(CPoint ptScreen, LPCSTR pszKey, LPCSTR pszText);
  // The main frame's info-tree bar reads InfoTree.ini again, when it exists.
  void RebuildInfoTree();
  // After a display change: a bar of the main frame (4101: the information tree) and the
  // navigation tool bar re-apply colours and fonts, when they exist.
  void ApplyBarDisplaySettings(UINT nBarId);
  void ApplyNavToolBarDisplaySettings();
  void NavigateStatusStrip(LPCSTR pszUrl);
  // Pushed quotes for the status window's strip (the whole 0x0A02 answer): each record moves
  // its ticker, then the indices' records the market breadth.
  void UpdatePushQuotes(const BYTE* pAnswer, int nLength);
  // The "信息速递" pop-up list and the commentary window with an answer.
  void ShowAutoInfoPrompt(CommNotify* pNotify);
  void ShowCommentary(CWnd* pOwner, CommNotify* pNotify);
  // A modal box of the program opens (the main window is disabled) or ends: the commentary
  // window goes below the box, and over the program's windows again afterwards.
  void PlaceCommentaryForModal(BOOL bModal);
  // Every answer window outside the page's views: the info browser, alarm list, linked
  // analysis, broker list and past-date chart windows, when they exist. The alert list gets
  // answers while it says alerting runs, the linked analysis while it is shown.
  void RouteToFixedWindows(CWnd* pFrame, WPARAM wParam, CommNotify* pNotify);
  // Offers an answer to the local data store (ReceivedFiles.h).
  void StoreAnswerLocally(const BYTE* pAnswer, int nLength);
  // The securities of the status window's index strip (every configured slot; without a
  // configuration the default indices of kinds 18, 27, 16 and 27) and of the A/H price
  // comparison table.
  void CollectTickerKeys(std::vector<StockKey>& keys);
  void CollectPriceComparisonKeys(std::vector<StockKey>& keys);
  // A message box the user must answer (password change).
  void ShowMessage(LPCSTR pszText, LPCSTR pszCaption);

  // The heading of a report column by its id; empty when the column catalogue does not know it.
  CString GetColumnName(WORD wId);

  // ---- Public data ----
  // A program setting's text by id; FALSE when the setting does not exist.
  BOOL GetSetting(int nId, CString& strValue);
  // Eight pairs of control colours, in order.
  void GetControlColors(COLORREF colors[16]);

  // ---- Formula component ----
  // TRUE when the component's library is loaded (it is loaded on the first question).
  BOOL HasFormulaLoader();
  void SetControlColor(int nKind, const void* pBlock);
  // Opens a window of the component (0x500: the keyboard wizard's market list).
  void OpenExpress(int nWindowType, void* pRecord);
  // The window the component opened last, while it is a window; null when none is open.
  CWnd* GetFormulaOpenWindow();
  void CloseFormulaComponent();
  // The section of KeyboardOrder.ini.
  CString GetKeyboardOrderSection();
};

CDataSideServices& GetDataSideServices();
// The floating commentary window of the page frames, when one is up.
CKPFloatWnd* GetCommentWindow();
