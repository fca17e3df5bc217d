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
    static const pthread_key_t key = [] {
      pthread_key_t k{};
      pthread_key_create(&k, [](void* object) {
        t_object = nullptr;
        delete static_cast<T*>(object);
      });
      return k;
    }();
    t_object = new T;
    pthread_setspecific(key, t_object);
  }
  return *t_object;
}
