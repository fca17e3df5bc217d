/*
 * Checks PlaySound and MessageBeep through the layer's own record of sound events, so no one has
 * to listen. The fixture writes one good and one broken WAV file for each test. A test may map an
 * alias to the good file, then plays, and reads back the record and whether a sound is still
 * running. The record and the aliases outlive a single test, so the fixture resets them around
 * each one.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tests/platform_sys/TempDir.h"
#include "platform/platform.h"

namespace {

// A small PCM WAV file: 8-bit mono, 8000 Hz, `samples` samples of silence.
std::string Wav(size_t samples) {
  // Writes the low byte first, as WAV files store their numbers.
  auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
  // The 16 bytes after the size are format 1 (PCM), one channel, 8000 samples a second, 8000 bytes
  // a second, 1 byte per sample frame and 8 bits per sample.
  std::string fmt = "fmt " + u32(16) + u16(1) + u16(1) + u32(8000) + u32(8000) + u16(1) + u16(8);
  // 8-bit WAV samples are unsigned, so silence is the midpoint 0x80, not 0.
  std::string data = "data" + u32((uint32_t)samples) + std::string(samples, '\x80');
  // The RIFF size leaves out its own 8-byte header: for 800 samples it is 4 + 24 + 808 = 836.
  return "RIFF" + u32((uint32_t)(4 + fmt.size() + data.size())) + "WAVE" + fmt + data;
}

// Reduces the record to its actions in order, for tests that care only about the sequence.
std::vector<QSoundEvent::Action> Actions() {
  std::vector<QSoundEvent::Action> out;
  for (const auto& e : QSoundRecord()) out.push_back(e.action);
  return out;
}

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Stopping comes before clearing, because stopping a running sound adds a Stop event to the
    // record.
    PlaySound(NULL, NULL, 0);
    QClearSoundRecord();
    wav = dir.Write("ding.wav", Wav(800));
    dir.Write("bad.wav", "RIFF....WAVEjunkjunkjunk");
  }
  void TearDown() override {
    PlaySound(NULL, NULL, 0);
    for (const char* a : {"MenuCommand", "SystemDefault", "SystemAsterisk"}) QSetSoundAlias(a, "");
  }
  TempDir dir;
  std::string wav;
};

}  // namespace

TEST_F(SoundTest, MenuSoundsOfUnmappedAliasesPlayNothing) {
  // The menu sounds' flags: alias, no wait, no default sound, asynchronous or not.
  EXPECT_FALSE(PlaySound("MenuPopup", NULL, 0x12003));
  EXPECT_FALSE(PlaySound("MenuCommand", NULL, 0x12002));
  EXPECT_TRUE(QSoundRecord().empty());
  EXPECT_FALSE(QSoundPlaying());

  // Mapped in small letters but played as MenuCommand: the lookup ignores case, and the record
  // keeps the spelling of the call.
  QSetSoundAlias("menucommand", wav);
  EXPECT_TRUE(PlaySound("MenuCommand", NULL, 0x12002));
  auto rec = QSoundRecord();
  ASSERT_EQ(rec.size(), 1u);
  EXPECT_EQ(rec[0].action, QSoundEvent::Play);
  EXPECT_EQ(rec[0].alias, "MenuCommand");
  EXPECT_EQ(rec[0].name, wav);
  // Counts the sample data alone, without the 44 bytes of headers.
  EXPECT_EQ(rec[0].bytes, 800u);
  EXPECT_FALSE(QSoundPlaying());  // a synchronous sound is over when the call returns
}

TEST_F(SoundTest, LoopsPlayUntilStopped) {
  std::string file = QToSystemPath(wav);
  EXPECT_TRUE(PlaySound(file.c_str(), NULL, SND_FILENAME | SND_ASYNC | SND_LOOP));
  EXPECT_TRUE(QSoundPlaying());
  // Another sound may not cut in with SND_NOSTOP.
  EXPECT_FALSE(PlaySound(file.c_str(), NULL, SND_FILENAME | SND_ASYNC | SND_NOSTOP));
  EXPECT_TRUE(PlaySound(NULL, NULL, 0));
  EXPECT_FALSE(QSoundPlaying());

  EXPECT_TRUE(PlaySound(file.c_str(), NULL, SND_FILENAME | SND_ASYNC | SND_LOOP));
  EXPECT_TRUE(PlaySound(NULL, NULL, SND_PURGE));
  EXPECT_FALSE(QSoundPlaying());
  // The call refused for SND_NOSTOP left no event and did not disturb the loop.
  EXPECT_EQ(Actions(), (std::vector<QSoundEvent::Action>{QSoundEvent::Play, QSoundEvent::Stop, QSoundEvent::Play,
                                                         QSoundEvent::Stop}));
  // A loop that would never return is refused.
  EXPECT_FALSE(PlaySound(file.c_str(), NULL, SND_FILENAME | SND_SYNC | SND_LOOP));
  EXPECT_FALSE(QSoundPlaying());
}

TEST_F(SoundTest, BadSoundsFailAndFallBackToTheDefault) {
  std::string missing = QToSystemPath(dir / "none.wav"), bad = QToSystemPath(dir / "bad.wav");
  for (const std::string& f : {missing, bad}) {
    EXPECT_FALSE(PlaySound(f.c_str(), NULL, SND_FILENAME | SND_NODEFAULT)) << f;
    EXPECT_FALSE(PlaySound(f.c_str(), NULL, SND_FILENAME | SND_ASYNC)) << f;  // no default mapped either
  }
  // The stated length of 4 covers only the word WAVE, so there is neither a format nor a data
  // chunk.
  const char garbage[] = "RIFF\x04\0\0\0WAVE";
  EXPECT_FALSE(PlaySound(garbage, NULL, SND_MEMORY | SND_NODEFAULT));
  EXPECT_TRUE(QSoundRecord().empty());

  QSetSoundAlias("SystemDefault", wav);
  // The default sound plays, yet the result is still FALSE: it tells the caller that its own sound
  // failed.
  EXPECT_FALSE(PlaySound(bad.c_str(), NULL, SND_FILENAME | SND_ASYNC));
  auto rec = QSoundRecord();
  ASSERT_EQ(rec.size(), 1u);
  EXPECT_EQ(rec[0].alias, "SystemDefault");
}

TEST_F(SoundTest, MemoryAndBeeps) {
  std::string bytes = Wav(100);
  EXPECT_TRUE(PlaySound(bytes.data(), NULL, SND_MEMORY | SND_ASYNC));
  MessageBeep(MB_ICONASTERISK);
  // The value for a plain beep is recorded as SystemDefault. Beeps are recorded here although the
  // test maps no alias.
  MessageBeep(0xFFFFFFFF);
  auto rec = QSoundRecord();
  ASSERT_EQ(rec.size(), 3u);
  EXPECT_EQ(rec[0].name, "(memory)");
  EXPECT_EQ(rec[0].bytes, 100u);
  EXPECT_EQ(rec[1].action, QSoundEvent::Beep);
  EXPECT_EQ(rec[1].alias, "SystemAsterisk");
  EXPECT_EQ(rec[2].alias, "SystemDefault");
}
