/*
 * Registers the message names while the program's static objects are initialised, so the numbers
 * are there before main runs. Being run-time values, they cannot serve as case labels and must be
 * compared with if. Initialisers in other source files may run earlier and still read 0.
 */
#include "core/base/RegisteredMessages.h"

UINT g_nMsgCommData = ::RegisterWindowMessage("QEV Comm Data");
UINT g_nMsgInitData = ::RegisterWindowMessage("QEV Init Data");
UINT g_nMsgWindowDataExchange = ::RegisterWindowMessage("QEV WINDOW DATA EXCHANGE");
UINT g_nMsgCompileData = ::RegisterWindowMessage("Compile Data");
UINT g_nMsgCompileUpdateData = ::RegisterWindowMessage("Compile Update Data");
UINT g_nMsgCompileDragData = ::RegisterWindowMessage("Compile Drag Data");
UINT g_nMsgDownloadKP = ::RegisterWindowMessage("DOWNLOAD_KP_MESSAGE");
UINT g_nMsgGetQevMain = ::RegisterWindowMessage("QEV_GET_QEVMAIN");
UINT g_nMsgMenuSelect = ::RegisterWindowMessage("KP_MENU_SELECT_MSG");
UINT g_nMsgDownloadData = ::RegisterWindowMessage("QEV_DOWNLOADDATA_MSG");
UINT g_nMsgDownloadDataOther = ::RegisterWindowMessage("QEV_DOWNLOADDATA_Other_MSG");
UINT g_nMsgZiXunDataRequest = ::RegisterWindowMessage("QEV_ZiXun_Data_Request");
UINT g_nMsgAllMenu = ::RegisterWindowMessage("QEV_ALL_MENU_MSG");
UINT g_nMsgTabChangeActive = ::RegisterWindowMessage("TABM_ONCHANGE_ACTIVE_TAB");
UINT g_nMsgTabRButtonUp = ::RegisterWindowMessage("TABM_ONRBUP_ACTIVE_TAB");
UINT g_nMsgHtmlClickUrl = ::RegisterWindowMessage("HTML_MSG_CLICKURL");
// Here the text is merely a name: registered numbers start at 0xC000, so this differs from the
// constant WM_USER + 6 (0x0406).
UINT g_nMsgShowSecurity = ::RegisterWindowMessage("WM_USER+6");
