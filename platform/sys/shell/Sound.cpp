#include "platform/sys/shell/Sound.h"

#include <SDL2/SDL.h>
#include <strings.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/sys/process/LastError.h"
#include "platform/sys/process/LateLibrary.h"
#include "platform/sys/files/PathMap.h"

namespace {

// SDL (its WAV reader and its audio) is loaded at the first sound, not at start: most runs
// never sound, and SDL brings dozens of libraries with it. Only its types come from its header;
// the calls go through these pointers. With the display backend running, the same loaded SDL
// is found again.
struct SdlAudioCalls {
  int (*InitSubSystem)(Uint32);
  const char* (*GetError)();
  SDL_RWops* (*RWFromFile)(const char*, const char*);
  SDL_RWops* (*RWFromConstMem)(const void*, int);
  SDL_AudioSpec* (*LoadWAV_RW)(SDL_RWops*, int, SDL_AudioSpec*, Uint8**, Uint32*);
  void (*FreeWAV)(Uint8*);
  SDL_AudioDeviceID (*OpenAudioDevice)(const char*, int, const SDL_AudioSpec*, SDL_AudioSpec*, int);
  void (*PauseAudioDevice)(SDL_AudioDeviceID, int);
  void (*CloseAudioDevice)(SDL_AudioDeviceID);
};

// SDL's calls, or null (after one line on stderr) when it cannot be loaded: sounds then cannot
// be read or played.
const SdlAudioCalls* Sdl() {
  static const SdlAudioCalls* calls = []() -> const SdlAudioCalls* {
    static SdlAudioCalls c{};
    void* lib = QLoadLateLibrary({"libSDL2-2.0.so.0", "libSDL2.so"}, "PlaySound", "the sound library (SDL2)");
    if (!lib) return nullptr;
    const bool ok = QBindLateCall(lib, "SDL_InitSubSystem", c.InitSubSystem) &&
                    QBindLateCall(lib, "SDL_GetError", c.GetError) &&
                    QBindLateCall(lib, "SDL_RWFromFile", c.RWFromFile) &&
                    QBindLateCall(lib, "SDL_RWFromConstMem", c.RWFromConstMem) &&
                    QBindLateCall(lib, "SDL_LoadWAV_RW", c.LoadWAV_RW) &&
                    QBindLateCall(lib, "SDL_FreeWAV", c.FreeWAV) &&
                    QBindLateCall(lib, "SDL_OpenAudioDevice", c.OpenAudioDevice) &&
                    QBindLateCall(lib, "SDL_PauseAudioDevice", c.PauseAudioDevice) &&
                    QBindLateCall(lib, "SDL_CloseAudioDevice", c.CloseAudioDevice);
    if (!ok) {
      std::fprintf(stderr, "PlaySound: the sound library (SDL2) lacks a call this program uses\n");
      return nullptr;
    }
    return &c;
  }();
  return calls;
}

bool SoundHeadless() {
  const char* b = getenv("QUELBO_BACKEND");
  if (b && *b) return strcmp(b, "headless") == 0;
  const char* x = getenv("DISPLAY");
  const char* w = getenv("WAYLAND_DISPLAY");
  return !((x && *x) || (w && *w));
}

struct Wav {
  SDL_AudioSpec spec{};
  std::vector<Uint8> samples;
};

// The one sound that plays. The audio callback reads it under the same lock.
struct Player {
  std::mutex lock;
  std::condition_variable ended;
  std::map<std::string, std::string> aliases;
  std::vector<QSoundEvent> record;
  std::vector<Uint8> samples;
  size_t pos = 0;
  bool loop = false;
  bool playing = false;
  uint64_t serial = 0;  // counts sounds, so that a synchronous wait knows its own sound
  SDL_AudioDeviceID device = 0;
  bool audioTried = false, audioOk = false;
};

Player& P() {
  static Player* p = new Player;  // never destroyed: the audio thread may still read it at exit
  return *p;
}

void Callback(void*, Uint8* out, int len) {
  Player& p = P();
  std::lock_guard<std::mutex> g(p.lock);
  size_t n = (size_t)len, done = 0;
  while (done < n && p.playing && !p.samples.empty()) {
    size_t take = std::min(n - done, p.samples.size() - p.pos);
    memcpy(out + done, p.samples.data() + p.pos, take);
    done += take;
    p.pos += take;
    if (p.pos >= p.samples.size()) {
      if (p.loop) {
        p.pos = 0;
      } else {
        p.playing = false;
        p.ended.notify_all();
      }
    }
  }
  if (done < n) memset(out + done, 0, n - done);
}

// With the lock held.
void StopLocked(Player& p) {
  p.playing = false;
  p.loop = false;
  p.samples.clear();
  p.pos = 0;
  p.ended.notify_all();
}

void CloseDevice() {
  Player& p = P();
  SDL_AudioDeviceID dev;
  {
    std::lock_guard<std::mutex> g(p.lock);
    dev = p.device;
    p.device = 0;
  }
  if (dev) Sdl()->CloseAudioDevice(dev);  // a device was opened, so SDL is loaded; waits for a running callback, so not under the lock
}

bool LoadWav(const SdlAudioCalls* sdl, SDL_RWops* rw, Wav& out) {
  if (!rw) return false;
  Uint8* buf = nullptr;
  Uint32 len = 0;
  if (!sdl->LoadWAV_RW(rw, 1, &out.spec, &buf, &len)) return false;
  out.samples.assign(buf, buf + len);
  sdl->FreeWAV(buf);
  return len > 0;
}

bool LoadFile(const std::string& linuxPath, Wav& out) {
  const SdlAudioCalls* sdl = Sdl();
  return sdl && LoadWav(sdl, sdl->RWFromFile(linuxPath.c_str(), "rb"), out);
}

bool LoadMemory(const void* bytes, int size, Wav& out) {
  const SdlAudioCalls* sdl = Sdl();
  return sdl && LoadWav(sdl, sdl->RWFromConstMem(bytes, size), out);
}

std::string AliasFile(const std::string& alias) {
  Player& p = P();
  std::lock_guard<std::mutex> g(p.lock);
  for (const auto& [k, v] : p.aliases)
    if (strcasecmp(k.c_str(), alias.c_str()) == 0) return v;
  return {};
}

void Record(QSoundEvent e) {
  Player& p = P();
  std::lock_guard<std::mutex> g(p.lock);
  p.record.push_back(std::move(e));
}

void Stop() {
  Player& p = P();
  {
    std::lock_guard<std::mutex> g(p.lock);
    StopLocked(p);
    p.record.push_back({QSoundEvent::Stop, {}, {}, 0, 0});
  }
  CloseDevice();
}

// Starts a loaded sound; returns after it ended for a synchronous request.
bool Start(Wav& wav, const std::string& name, const std::string& alias, DWORD flags) {
  Player& p = P();
  bool async = flags & SND_ASYNC, loop = flags & SND_LOOP;
  CloseDevice();
  uint64_t serial;
  {
    std::lock_guard<std::mutex> g(p.lock);
    StopLocked(p);
    p.record.push_back({QSoundEvent::Play, name, alias, flags, (DWORD)wav.samples.size()});
    p.samples = std::move(wav.samples);
    p.loop = loop;
    p.playing = true;
    serial = ++p.serial;
  }
  if (SoundHeadless()) {
    // Silent: a single sound is over as soon as it started; a loop plays until stopped.
    std::lock_guard<std::mutex> g(p.lock);
    if (!loop) StopLocked(p);
    return true;
  }
  {
    std::lock_guard<std::mutex> g(p.lock);
    if (!p.audioTried) {
      p.audioTried = true;
      p.audioOk = Sdl() && Sdl()->InitSubSystem(SDL_INIT_AUDIO) == 0;
    }
    if (!p.audioOk) {
      StopLocked(p);
      return false;
    }
  }
  SDL_AudioSpec want = wav.spec, have{};
  want.callback = Callback;
  want.userdata = nullptr;
  const SdlAudioCalls* sdl = Sdl();
  SDL_AudioDeviceID dev = sdl->OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!dev) {
    // A machine without a sound device stays silent from now on, with one line to say why.
    fprintf(stderr, "PlaySound: no sound device (%s)\n", sdl->GetError());
    std::lock_guard<std::mutex> g(p.lock);
    p.audioOk = false;
    StopLocked(p);
    return false;
  }
  {
    std::lock_guard<std::mutex> g(p.lock);
    p.device = dev;
  }
  sdl->PauseAudioDevice(dev, 0);
  if (!async) {
    std::unique_lock<std::mutex> g(p.lock);
    p.ended.wait(g, [&] { return !p.playing || p.serial != serial; });
  }
  return true;
}

}  // namespace

void QSetSoundAlias(const std::string& alias, const std::string& file) {
  Player& p = P();
  std::lock_guard<std::mutex> g(p.lock);
  for (auto it = p.aliases.begin(); it != p.aliases.end(); ++it)
    if (strcasecmp(it->first.c_str(), alias.c_str()) == 0) {
      p.aliases.erase(it);
      break;
    }
  if (!file.empty()) p.aliases[alias] = file;
}

BOOL PlaySound(LPCSTR name, HMODULE, DWORD flags) {
  if (!name || (flags & SND_PURGE)) {
    Stop();
    return TRUE;
  }
  // A loop that nobody can stop (the call would never return) is refused.
  if ((flags & SND_LOOP) && !(flags & SND_ASYNC)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (flags & SND_NOSTOP) {
    Player& p = P();
    std::lock_guard<std::mutex> g(p.lock);
    if (p.playing) return FALSE;
  }
  Wav wav;
  std::string file, alias;
  bool loaded = false;
  if ((flags & SND_RESOURCE) == SND_RESOURCE || (flags & SND_ALIAS_ID) == SND_ALIAS_ID) {
    // Sounds in resources and numbered system sounds are not kept by this layer.
  } else if (flags & SND_MEMORY) {
    // The length is the RIFF chunk's own, as the caller hands no size.
    const Uint8* p = reinterpret_cast<const Uint8*>(name);
    if (memcmp(p, "RIFF", 4) == 0) {
      Uint32 size = (Uint32)p[4] | (Uint32)p[5] << 8 | (Uint32)p[6] << 16 | (Uint32)p[7] << 24;
      if (size < 0x7FFFFFF0u) loaded = LoadMemory(p, (int)size + 8, wav);
    }
    file = "(memory)";
  } else {
    if (!(flags & SND_FILENAME)) {
      alias = name;
      file = AliasFile(alias);
      if (!file.empty()) loaded = LoadFile(QMapPath(file.c_str()), wav);
    }
    if (!loaded && !(flags & SND_ALIAS) && *name) {
      alias.clear();
      file = QMapPath(name);
      loaded = LoadFile(file, wav);
    }
  }
  if (loaded) return Start(wav, file, alias, flags) ? TRUE : FALSE;
  if (!(flags & SND_NODEFAULT)) {
    std::string def = AliasFile("SystemDefault");
    if (!def.empty() && LoadFile(QMapPath(def.c_str()), wav))
      Start(wav, QMapPath(def.c_str()), "SystemDefault", (flags & ~(SND_LOOP | SND_SYNC)) | SND_ASYNC);
  }
  SetLastError(ERROR_FILE_NOT_FOUND);
  return FALSE;
}

BOOL MessageBeep(UINT type) {
  const char* alias = "SystemDefault";
  switch (type) {
    case 0x10: alias = "SystemHand"; break;
    case 0x20: alias = "SystemQuestion"; break;
    case 0x30: alias = "SystemExclamation"; break;
    case 0x40: alias = "SystemAsterisk"; break;
    default: break;
  }
  Record({QSoundEvent::Beep, {}, alias, type, 0});
  PlaySound(alias, NULL, SND_ALIAS | SND_ASYNC | SND_NODEFAULT);
  return TRUE;
}

std::vector<QSoundEvent> QSoundRecord() {
  Player& p = P();
  std::lock_guard<std::mutex> g(p.lock);
  return p.record;
}

void QClearSoundRecord() {
  Player& p = P();
  std::lock_guard<std::mutex> g(p.lock);
  p.record.clear();
}

bool QSoundPlaying() {
  Player& p = P();
  std::lock_guard<std::mutex> g(p.lock);
  return p.playing;
}
