/*
 * Before each test, deletes the saved settings files, points the application's profile at an ini
 * file in the settings folder, and readies the shared display data and a rebuilt column catalogue.
 */
#include "SettingsTestUtil.h"

#include <unistd.h>

#include "ControlsTestUtil.h"
#include "chartlib/display/PublicData.h"
#include "grid/ColumnCatalogue.h"
#include "tools/common/CommonDialogs.h"

CWinApp g_testApp("settings");

void SettingsTest::SetUp() {
  TestHome();
  for (const char* name : {"ColorTempl.cfg", "FontTempl.cfg", "TableColGroup.cfg", "windowstyle.ini", "ColProperty.cfg",
                           "settings.ini"})
    unlink(SettingFile(name).c_str());
  // The name is replaced by a strdup copy, so the old one goes back through free, not delete.
  free(const_cast<char*>(g_testApp.m_pszProfileName));
  g_testApp.m_pszProfileName = strdup(SettingFile("settings.ini").c_str());
  data = GetPublicData();
  // Loaded only while the colour list is empty, so a test that changes a colour must restore it.
  if (data->GetColorList()->GetSize() == 0) data->LoadOptionCatalogue();
  data->m_PageStyle.name = "Classic";
  // A catalogue without lines saved by earlier tests.
  DestroyColumnCatalogue();
  BuildColumnCatalogue();
}

void SettingsTest::TearDown() {}

std::string SettingsTest::IniValue(const char* file, const char* section, const char* key) {
  char buf[512] = "";
  // A value over 511 characters comes back cut.
  GetPrivateProfileString(section, key, "", buf, sizeof buf, SettingFile(file).c_str());
  return buf;
}

std::string SettingsTest::ProfileValue(const char* section, const char* key) {
  return IniValue("settings.ini", section, key);
}

// The first match wins: data 5, 7, 7 searched for 7 gives 1.
int FindItemData(CListBox& list, DWORD_PTR value) {
  for (int i = 0; i < list.GetCount(); ++i)
    if (list.GetItemData(i) == value) return i;
  return -1;
}
