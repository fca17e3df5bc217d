// The program's registered window messages: numbers registered once by name, so that a name
// registered in two places has one number. The main frame relays them to the active page
// frame; page frames, workers, the communication library and other programs send them.
#pragma once

#include "platform/platform.h"

extern UINT g_nMsgCommData;             // "QEV Comm Data"
extern UINT g_nMsgInitData;             // "QEV Init Data"
extern UINT g_nMsgWindowDataExchange;   // "QEV WINDOW DATA EXCHANGE"
extern UINT g_nMsgCompileData;          // "Compile Data"
extern UINT g_nMsgCompileUpdateData;    // "Compile Update Data"
extern UINT g_nMsgCompileDragData;      // "Compile Drag Data"
extern UINT g_nMsgDownloadKP;           // "DOWNLOAD_KP_MESSAGE"
extern UINT g_nMsgGetQevMain;           // "QEV_GET_QEVMAIN"
extern UINT g_nMsgMenuSelect;           // "KP_MENU_SELECT_MSG"
extern UINT g_nMsgDownloadData;         // "QEV_DOWNLOADDATA_MSG"
extern UINT g_nMsgDownloadDataOther;    // "QEV_DOWNLOADDATA_Other_MSG"
extern UINT g_nMsgZiXunDataRequest;     // "QEV_ZiXun_Data_Request"
extern UINT g_nMsgAllMenu;              // "QEV_ALL_MENU_MSG"
extern UINT g_nMsgTabChangeActive;      // "TABM_ONCHANGE_ACTIVE_TAB"
extern UINT g_nMsgTabRButtonUp;         // "TABM_ONRBUP_ACTIVE_TAB"
extern UINT g_nMsgHtmlClickUrl;          // "HTML_MSG_CLICKURL": a link button of a title bar was clicked
extern UINT g_nMsgShowSecurity;         // "WM_USER+6", the same as WM_USER + 6 posted by other programs

// The code of "Compile Drag Data" that says a security was chosen by the keyboard wizard.
#define DRAG_CODE_KEYBOARD_WIZARD 0x1000
