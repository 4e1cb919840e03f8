#include "core/AtUnload.h"

extern "C" {
// The runtime's handle of this shared object and its per-object exit list.
extern void* __dso_handle;
int __cxa_atexit(void (*func)(void*), void* arg, void* dso);
}

namespace {

void CallPlain(void* fn) { reinterpret_cast<void (*)()>(fn)(); }

}  // namespace

void RunAtUnload(void (*fn)()) {
  if (fn != nullptr) (void)__cxa_atexit(&CallPlain, reinterpret_cast<void*>(fn), &__dso_handle);
}
