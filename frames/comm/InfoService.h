// The info service's traffic outside the page frame's connections: answers relayed to the
// trading container, and requests sent over the info web site through the download component.
#pragma once

#include <vector>

#include "platform/platform.h"

class CDownloadDllLoader;

// A 0x0C0A or 0x0D04 answer for the trading container: {35, n + 8, the n body bytes}, n the
// count at 16 (refused when it reaches beyond the answer). FALSE when nothing was sent.
BOOL ForwardTradingAnswer(const BYTE* pAnswer, int nLength);

// The download component, configured for the info site on first use; null when it cannot
// be loaded.
CDownloadDllLoader* GetDownloadDll();

// One item of a request over the info site: its title and the request as marked text.
struct InfoSiteItem {
  CString title;
  CString body;
};
// The items of a request by its type word.
std::vector<InfoSiteItem> BuildInfoSiteItems(const BYTE* pRequest, int nLength);

// The job handed to the download component.
struct DownloadJobRecord {
  CString url;
  CString target;
  INT32 one = 1;
  HWND hMainWnd = nullptr;
  void* pValue = nullptr;
  INT32 one2 = 1;
  CString programFolder;
  CString target2;
  INT32 kind = 0;
  std::vector<InfoSiteItem> items;
};
// Sends a request over the info site through the download component (GetDownloadDll's in the
// first form); FALSE when there is nothing to send or no component.
BOOL SendRequestOverInfoSite(const void* pRequest, int nLength);
BOOL SendRequestOverInfoSite(CDownloadDllLoader* pLoader, const void* pRequest, int nLength);
