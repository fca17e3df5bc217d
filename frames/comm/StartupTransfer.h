// The start-up transfer after a login: the requests that bring the market lists, the
// information paths, the configuration files, the plug-ins, the data files, the archives of
// the user folders, the main-station information and the push subscriptions. The answers are
// handled by ReceivedFiles.h.
#pragma once

#include "platform/platform.h"

class CWnd;

// Request lists: records made with NewRequestPacket and their lengths, as the request
// dispatcher takes them.
struct TransferLists {
  CPtrArray requests;
  CWordArray lengths;
  ~TransferLists();
  void Add(BYTE* pRequest, int nLength);
  void Free();
};

// What the requests carry besides the lists: the sequence, the requester key (a frame's
// 32-bit id, FrameRequesterKey.h) and the server's text list of plug-ins.
struct TransferContext {
  BYTE cSequence = 0;
  INT32 lRequester = 0;
  const CStringArray* pServerTexts = nullptr;
};

// Fills the two pairs of lists in the transfer's order (both may be the same lists); the
// number of entries of the second pair.
int BuildStartupRequests(const TransferContext& context, WORD wLoginType, int nMode, TransferLists& first,
                         TransferLists& second);

// Whether a connection (given, or that of the login type) is the main connection of the site
// block, the one that asks for the files; TRUE when the site block cannot be read.
BOOL IsLastConnection(int nLoginType, int nConnectionId, int nFlag);
// The site name of a login type's connection, "未知" when there is none.
CString ConnectionNameOfLoginType(WORD wLoginType);

// The eight archives of the user folders, their path types and names.
struct FolderArchive {
  UINT nPathType;
  const char* pszName;
};
extern const FolderArchive kFolderArchives[8];
// A path type of the list above; null for any other.
const FolderArchive* FindFolderArchive(UINT nPathType);

// The single requests (new records with their lengths, 0 when none is built).
int BuildFolderArchiveRequest(BYTE cSequence, UINT nPathType, LPCSTR pszName, BYTE*& pRequest);
int BuildDataFileRequest(BYTE cSequence, WORD wType, LPCSTR pszName, LPCSTR pszLocalFile, int nMode,
                         BYTE*& pRequest);
int BuildPluginFileRequest(LPCSTR pszName, INT32 lRequester, BYTE*& pRequest);
int BuildFolderArchiveRequests(BYTE cSequence, TransferLists& lists, int nMode, WORD wLoginType);
int BuildPluginFileRequests(TransferLists& lists, WORD wLoginType, const CStringArray& texts, INT32 lRequester);

// The version value of the local copy of a plug-in in the ExternDll folder; 0 for a name
// that is not a ".dll", a missing, short or damaged copy.
UINT32 ReadPluginFileHeader(LPCSTR pszName);

// The "LastUpdated" date of a file or archive in the program profile, 0 when none.
INT32 ReadLastUpdated(LPCSTR pszName);
void WriteLastUpdated(LPCSTR pszName, INT32 lDate);
