/*
 * Reaches the dial-up functions through g_RasEntryPoints, a table of untyped pointers whose slots
 * the getters cast to the matching function types. Available has to return TRUE before a getter's
 * result is called, because a getter hands back its slot unchecked, null included. ListEntries
 * keeps to that order itself.
 */
#include "commlib/session/RasApi.h"

#include "core/base/FixedField.h"
#include "core/settings/IniSettings.h"

BOOL CRasApi::Available() {
  // Slot 0 answers for the whole table. While it is null, each call tries the load again with the
  // same binder, so a failure is not final.
  if (!g_RasEntryPoints[0]) {
    static CIniSettings* binder = new CIniSettings;  // keeps the library loaded for good
    binder->LoadRasLibrary();
  }
  return g_RasEntryPoints[0] != nullptr;
}

PFN_RasEnumEntries CRasApi::EnumEntries() { return reinterpret_cast<PFN_RasEnumEntries>(g_RasEntryPoints[0]); }
PFN_RasGetEntryDialParams CRasApi::GetEntryDialParams() {
  return reinterpret_cast<PFN_RasGetEntryDialParams>(g_RasEntryPoints[1]);
}
PFN_RasSetEntryDialParams CRasApi::SetEntryDialParams() {
  return reinterpret_cast<PFN_RasSetEntryDialParams>(g_RasEntryPoints[2]);
}
PFN_RasDial CRasApi::Dial() { return reinterpret_cast<PFN_RasDial>(g_RasEntryPoints[3]); }
PFN_RasHangUp CRasApi::HangUp() { return reinterpret_cast<PFN_RasHangUp>(g_RasEntryPoints[4]); }
PFN_RasGetErrorString CRasApi::GetErrorString() {
  return reinterpret_cast<PFN_RasGetErrorString>(g_RasEntryPoints[5]);
}
PFN_RasEnumConnections CRasApi::EnumConnections() {
  return reinterpret_cast<PFN_RasEnumConnections>(g_RasEntryPoints[6]);
}
PFN_RasGetConnectStatus CRasApi::GetConnectStatus() {
  return reinterpret_cast<PFN_RasGetConnectStatus>(g_RasEntryPoints[7]);
}

int CRasApi::ListEntries(CStringArray& names) {
  names.RemoveAll();
  if (!Available()) return 0;
  RasEntryName entries[10] = {};
  for (RasEntryName& e : entries) e.dwSize = sizeof e;
  DWORD bytes = sizeof entries, count = 0;
  // A phone book of more than ten entries shows its first ten (603: the buffer is too small).
  DWORD result = EnumEntries()(nullptr, nullptr, entries, &bytes, &count);
  if (result != 0 && result != 603) return 0;
  // With 603 the count can exceed what was returned: 14 entries would run the loop past the array,
  // so it stops at 10.
  if (count > 10) count = 10;
  for (DWORD i = 0; i < count; ++i)
    names.Add(FieldText(entries[i].szEntryName, 257));
  return static_cast<int>(names.GetSize());
}
