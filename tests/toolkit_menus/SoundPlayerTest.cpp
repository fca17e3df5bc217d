// Menu sounds: the kinds, and the rule that drops a request while the previous sound is
// still being started or a synchronous one still sounds.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "toolkit/menus/commands/TkSoundPlayer.h"

namespace {

// Records what it is asked to play; the command sound blocks until the test releases it.
class CFakeSoundPlayer : public CTkSoundPlayer {
 public:
  CFakeSoundPlayer() : m_hRelease(CreateEvent(nullptr, TRUE, FALSE, nullptr)) {}
  ~CFakeSoundPlayer() override { CloseHandle(m_hRelease); }
  BOOL PlaySystemSound(LPCSTR lpszName, HMODULE, DWORD dwFlags) override {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_calls.push_back({lpszName ? lpszName : "(purge)", dwFlags});
    }
    if (lpszName && strcmp(lpszName, "MenuCommand") == 0) WaitForSingleObject(m_hRelease, 10000);
    return TRUE;
  }
  std::vector<std::pair<std::string, DWORD>> Calls() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
  }
  HANDLE m_hRelease;
  std::mutex m_mutex;
  std::vector<std::pair<std::string, DWORD>> m_calls;
};

// Waits until no sound is being started, and leaves the player free again.
void WaitUntilIdle() {
  HANDLE idle = OpenEvent(EVENT_ALL_ACCESS, FALSE, "CTkSoundPlayer__InternalSoundThredadParms_t");
  ASSERT_TRUE(idle);
  ASSERT_EQ(WaitForSingleObject(idle, 10000), WAIT_OBJECT_0);
  SetEvent(idle);
  CloseHandle(idle);
}

}  // namespace

TEST(SoundPlayer, KindsAndTheDropRule) {
  CFakeSoundPlayer player;
  player.PlayMenuSound(0);
  player.PlayMenuSound(4);
  player.PlayMenuSound(TKSOUND_MENU_COMMAND);  // returns while the sound still plays
  player.PlayMenuSound(TKSOUND_MENU_POPUP);    // dropped meanwhile
  SetEvent(player.m_hRelease);
  WaitUntilIdle();
  player.PlayMenuSound(TKSOUND_MENU_POPUP);
  WaitUntilIdle();
  player.PlayMenuSound(TKSOUND_MENU_EXPANDED);
  WaitUntilIdle();
  const std::vector<std::pair<std::string, DWORD>> expected = {
      {"MenuCommand", 0x12002}, {"(purge)", SND_PURGE}, {"MenuPopup", 0x12003},
      {"(purge)", SND_PURGE},   {"MenuPopup", 0x12003},
  };
  EXPECT_EQ(player.Calls(), expected);
}
