// What a thread still reaches after its own per-thread objects are destroyed: an object that
// is destroyed late (a library unloaded at exit, a holder made before the window system) may
// still close sockets and windows. Each ended thread gets a stand-in of its own, so that two
// threads ending at once share nothing; it is freed after the last of the thread's destructors
// (thread keys are cleaned up after them), and made again should anything come later still.
#pragma once

#include <pthread.h>

template <class T>
T& QEndedThreadObject() {
  static thread_local T* t_object = nullptr;  // a plain pointer: nothing to destroy at exit
  if (!t_object) {
    // Without a key of its own (the process ran out of them) the stand-in is never freed,
    // rather than handed to another key's destructor.
    static const struct FreeKey {
      pthread_key_t key{};
      bool made = pthread_key_create(&key, [](void* object) {
                    t_object = nullptr;
                    delete static_cast<T*>(object);
                  }) == 0;
    } freeKey;
    t_object = new T;
    if (freeKey.made) pthread_setspecific(freeKey.key, t_object);
  }
  return *t_object;
}
