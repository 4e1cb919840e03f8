#include "winapi/thread.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "error_log.h"
#include "handles.h"
#include "thread_wait.h"
#include "winapi/error.h"
#include "winapi/thread_sim.h"

namespace winapi::detail {
namespace {

// The shared lock and condition of every waitable object. Never destroyed:
// threads may still signal while the process exits.
struct WaitState {
  std::mutex mutex;
  std::condition_variable changed;
};

WaitState& TheWaitState() {
  static WaitState* state = new WaitState;
  return *state;
}

// The exit code of a thread whose routine threw, as Windows reports a C++
// exception that nobody caught.
constexpr DWORD kUncaughtExceptionCode = 0xE06D7363u;

constexpr DWORD kFirstThreadId = 0x100;
constexpr DWORD kThreadIdStep = 4;
std::atomic<DWORD> g_nextThreadId{kFirstThreadId};

DWORD AllocateThreadId() {
  return g_nextThreadId.fetch_add(kThreadIdStep, std::memory_order_relaxed);
}

thread_local DWORD t_threadId = 0;

class EventObject final : public Waitable {
 public:
  EventObject(bool manualReset, bool signaled) : m_manualReset(manualReset), m_signaled(signaled) {}
  bool IsSignaledLocked() const override { return m_signaled; }
  void ConsumeLocked() override {
    if (!m_manualReset) m_signaled = false;
  }
  void SetLocked(bool signaled) { m_signaled = signaled; }

 private:
  const bool m_manualReset;
  bool m_signaled;
};

class ThreadObject final : public Waitable {
 public:
  explicit ThreadObject(DWORD id, bool suspended) : m_suspendCount(suspended ? 1 : 0), m_id(id) {}
  bool IsSignaledLocked() const override { return m_finished; }

  DWORD Id() const { return m_id; }
  // The members below are guarded by WaitLock().
  bool m_finished = false;
  DWORD m_exitCode = STILL_ACTIVE;
  DWORD m_suspendCount;
  int m_priority = THREAD_PRIORITY_NORMAL;

 private:
  const DWORD m_id;
};

thread_local std::weak_ptr<ThreadObject> t_self;

// Every thread CreateThread started, so that none is left unjoined: finished
// ones are joined at the next CreateThread and at exit; one still running at
// exit is detached (the process ends it, as ExitProcess would).
struct ThreadRegistry {
  std::mutex mutex;
  std::vector<std::pair<std::shared_ptr<ThreadObject>, std::thread>> threads;

  void JoinFinished(bool detachRunning) {
    std::vector<std::thread> done;
    {
      std::lock_guard lock(mutex);
      std::lock_guard waitLock(WaitLock());
      std::vector<std::pair<std::shared_ptr<ThreadObject>, std::thread>> running;
      for (auto& entry : threads) {
        if (entry.first->m_finished) {
          done.push_back(std::move(entry.second));
        } else if (detachRunning) {
          entry.second.detach();
        } else {
          running.push_back(std::move(entry));
        }
      }
      threads = std::move(running);
    }
    // A finished thread is past its routine; joining waits only for its
    // thread-local destructors.
    for (auto& t : done) {
      if (t.get_id() == std::this_thread::get_id()) {
        t.detach();
      } else {
        t.join();
      }
    }
  }
};

ThreadRegistry& TheRegistry() {
  static ThreadRegistry* registry = new ThreadRegistry;
  return *registry;
}

struct ExitJoiner {
  ~ExitJoiner() { TheRegistry().JoinFinished(/*detachRunning=*/true); }
} g_exitJoiner;

void ThreadMain(std::shared_ptr<ThreadObject> self, LPTHREAD_START_ROUTINE start, LPVOID parameter) {
  t_threadId = self->Id();
  t_self = self;
  {
    std::unique_lock lock(WaitLock());
    TheWaitState().changed.wait(lock, [&] { return self->m_suspendCount == 0; });
  }
  DWORD code = kUncaughtExceptionCode;
  try {
    code = start(parameter);
  } catch (const std::exception& e) {
    LogFault("thread %u ended by an uncaught exception: %s", self->Id(), e.what());
  } catch (...) {
    LogFault("thread %u ended by an uncaught exception", self->Id());
  }
  {
    std::lock_guard lock(WaitLock());
    self->m_exitCode = code;
    self->m_finished = true;
  }
  NotifyWaiters();
}

// Named events: the name keeps no object alive; the last handle closes it.
struct EventNames {
  std::mutex mutex;
  std::map<std::u16string, std::weak_ptr<EventObject>> events;
};

EventNames& TheEventNames() {
  static EventNames* names = new EventNames;
  return *names;
}

const HANDLE kCurrentThreadPseudo = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2));
const HANDLE kCurrentProcessPseudo = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));

std::shared_ptr<ThreadObject> LookupThread(HANDLE handle) {
  if (handle == kCurrentThreadPseudo) return t_self.lock();
  return LookupHandleAs<ThreadObject>(handle);
}

std::shared_ptr<Waitable> LookupWaitable(HANDLE handle) {
  if (handle == kCurrentThreadPseudo) return t_self.lock();
  return LookupHandleAs<Waitable>(handle);
}

}  // namespace

std::mutex& WaitLock() {
  return TheWaitState().mutex;
}

void NotifyWaiters() {
  TheWaitState().changed.notify_all();
}

}  // namespace winapi::detail

using namespace winapi::detail;

DWORD WINAPI GetCurrentThreadId() {
  if (t_threadId == 0) t_threadId = AllocateThreadId();
  return t_threadId;
}

HANDLE WINAPI GetCurrentThread() {
  return kCurrentThreadPseudo;
}

HANDLE WINAPI GetCurrentProcess() {
  return kCurrentProcessPseudo;
}

DWORD WINAPI GetCurrentProcessId() {
  return static_cast<DWORD>(getpid());
}

HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE start,
                           LPVOID parameter, DWORD flags, LPDWORD threadId) {
  if (start == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  TheRegistry().JoinFinished(/*detachRunning=*/false);
  auto object = std::make_shared<ThreadObject>(AllocateThreadId(), (flags & CREATE_SUSPENDED) != 0);
  HANDLE handle = InsertHandle(object);
  // The caller may read the id and close the handle before the thread runs.
  if (threadId != nullptr) *threadId = object->Id();
  try {
    std::thread thread(ThreadMain, object, start, parameter);
    std::lock_guard lock(TheRegistry().mutex);
    TheRegistry().threads.emplace_back(object, std::move(thread));
  } catch (const std::system_error& e) {
    LogFault("CreateThread: cannot start a thread: %s", e.what());
    (void)RemoveHandle(handle);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return handle;
}

DWORD WINAPI ResumeThread(HANDLE thread) {
  auto object = LookupThread(thread);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return static_cast<DWORD>(-1);
  }
  DWORD previous;
  {
    std::lock_guard lock(WaitLock());
    previous = object->m_suspendCount;
    if (object->m_suspendCount > 0) --object->m_suspendCount;
  }
  if (previous == 1) NotifyWaiters();
  return previous;
}

BOOL WINAPI GetExitCodeThread(HANDLE thread, LPDWORD exitCode) {
  auto object = LookupThread(thread);
  if (!object || exitCode == nullptr) {
    SetLastError(object ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard lock(WaitLock());
  *exitCode = object->m_exitCode;
  return TRUE;
}

DWORD WINAPI GetThreadId(HANDLE thread) {
  if (thread == kCurrentThreadPseudo) return GetCurrentThreadId();
  auto object = LookupThread(thread);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return object->Id();
}

BOOL WINAPI SetThreadPriority(HANDLE thread, int priority) {
  if (thread == kCurrentThreadPseudo && t_self.expired()) return TRUE;
  auto object = LookupThread(thread);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard lock(WaitLock());
  object->m_priority = priority;
  return TRUE;
}

int WINAPI GetThreadPriority(HANDLE thread) {
  if (thread == kCurrentThreadPseudo && t_self.expired()) return THREAD_PRIORITY_NORMAL;
  auto object = LookupThread(thread);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return THREAD_PRIORITY_ERROR_RETURN;
  }
  std::lock_guard lock(WaitLock());
  return object->m_priority;
}

HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState,
                           LPCWSTR name) {
  if (name == nullptr || *name == 0) {
    return InsertHandle(std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE));
  }
  EventNames& names = TheEventNames();
  std::lock_guard lock(names.mutex);
  std::u16string key(name);
  if (auto existing = names.events[key].lock()) {
    HANDLE handle = InsertHandle(existing);
    SetLastError(ERROR_ALREADY_EXISTS);
    return handle;
  }
  auto event = std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE);
  names.events[key] = event;
  // Forget names whose events are gone, so the map does not grow for ever.
  std::erase_if(names.events, [](const auto& entry) { return entry.second.expired(); });
  SetLastError(ERROR_SUCCESS);
  return InsertHandle(event);
}

HANDLE WINAPI OpenEventW(DWORD, BOOL, LPCWSTR name) {
  if (name == nullptr || *name == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  EventNames& names = TheEventNames();
  std::lock_guard lock(names.mutex);
  auto it = names.events.find(name);
  auto existing = it == names.events.end() ? nullptr : it->second.lock();
  if (!existing) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  return InsertHandle(existing);
}

namespace {

BOOL SetEventState(HANDLE event, bool signaled) {
  auto object = LookupHandleAs<EventObject>(event);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  {
    std::lock_guard lock(WaitLock());
    object->SetLocked(signaled);
  }
  if (signaled) NotifyWaiters();
  return TRUE;
}

}  // namespace

BOOL WINAPI SetEvent(HANDLE event) {
  return SetEventState(event, true);
}

BOOL WINAPI ResetEvent(HANDLE event) {
  return SetEventState(event, false);
}

DWORD WINAPI WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll,
                                    DWORD timeoutMs) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || handles == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<std::shared_ptr<Waitable>> objects;
  objects.reserve(count);
  for (DWORD i = 0; i < count; ++i) {
    auto object = LookupWaitable(handles[i]);
    if (!object) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    if (waitAll && std::find(objects.begin(), objects.end(), object) != objects.end()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return WAIT_FAILED;
    }
    objects.push_back(std::move(object));
  }

  // Evaluated with the lock held: the objects that satisfy the wait are
  // consumed at the same instant they are seen signalled.
  auto trySatisfy = [&](DWORD& result) {
    if (waitAll) {
      for (auto& object : objects) {
        if (!object->IsSignaledLocked()) return false;
      }
      for (auto& object : objects) object->ConsumeLocked();
      result = WAIT_OBJECT_0;
      return true;
    }
    for (DWORD i = 0; i < count; ++i) {
      if (objects[i]->IsSignaledLocked()) {
        objects[i]->ConsumeLocked();
        result = WAIT_OBJECT_0 + i;
        return true;
      }
    }
    return false;
  };

  WaitState& state = TheWaitState();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::unique_lock lock(state.mutex);
  DWORD result = WAIT_TIMEOUT;
  for (;;) {
    if (trySatisfy(result)) break;
    if (timeoutMs == 0) return WAIT_TIMEOUT;
    if (timeoutMs == INFINITE) {
      state.changed.wait(lock);
    } else if (state.changed.wait_until(lock, deadline) == std::cv_status::timeout) {
      if (!trySatisfy(result)) return WAIT_TIMEOUT;
      break;
    }
  }
  return result;
}

DWORD WINAPI WaitForSingleObject(HANDLE handle, DWORD timeoutMs) {
  return WaitForMultipleObjects(1, &handle, FALSE, timeoutMs);
}

BOOL WINAPI CloseHandle(HANDLE handle) {
  if (handle == kCurrentThreadPseudo || handle == kCurrentProcessPseudo) return TRUE;
  if (!RemoveHandle(handle)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

// Critical sections. The owner and depth members are written by the owner
// with the mutex held and read by other threads only to refuse a Leave that
// is not theirs, hence the atomic accesses.
namespace {

std::recursive_mutex* SectionMutex(LPCRITICAL_SECTION section) {
  void* impl = __atomic_load_n(&section->LockImpl, __ATOMIC_ACQUIRE);
  if (impl != nullptr) return static_cast<std::recursive_mutex*>(impl);
  // A zero-filled section that nobody initialised: make its mutex once.
  auto* created = new std::recursive_mutex;
  void* expected = nullptr;
  if (__atomic_compare_exchange_n(&section->LockImpl, &expected, created, false, __ATOMIC_ACQ_REL,
                                  __ATOMIC_ACQUIRE)) {
    return created;
  }
  delete created;
  return static_cast<std::recursive_mutex*>(expected);
}

void NoteEntered(LPCRITICAL_SECTION section) {
  __atomic_store_n(&section->OwningThread, GetCurrentThreadId(), __ATOMIC_RELAXED);
  __atomic_store_n(&section->RecursionCount, section->RecursionCount + 1, __ATOMIC_RELAXED);
}

}  // namespace

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION section) {
  (void)InitializeCriticalSectionAndSpinCount(section, 0);
}

BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spinCount) {
  if (section == nullptr) return FALSE;
  section->LockImpl = new std::recursive_mutex;
  section->RecursionCount = 0;
  section->OwningThread = 0;
  section->SpinCount = spinCount;
  return TRUE;
}

void WINAPI EnterCriticalSection(LPCRITICAL_SECTION section) {
  if (section == nullptr) {
    LogFault("EnterCriticalSection: null section");
    return;
  }
  SectionMutex(section)->lock();
  NoteEntered(section);
}

BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION section) {
  if (section == nullptr) return FALSE;
  if (!SectionMutex(section)->try_lock()) return FALSE;
  NoteEntered(section);
  return TRUE;
}

void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION section) {
  if (section == nullptr || section->LockImpl == nullptr) {
    LogFault("LeaveCriticalSection: section not initialised");
    return;
  }
  DWORD me = GetCurrentThreadId();
  if (__atomic_load_n(&section->OwningThread, __ATOMIC_RELAXED) != me ||
      section->RecursionCount <= 0) {
    LogFault("LeaveCriticalSection: thread %u does not own the section (owner %u)", me,
             __atomic_load_n(&section->OwningThread, __ATOMIC_RELAXED));
    return;
  }
  LONG depth = section->RecursionCount - 1;
  __atomic_store_n(&section->RecursionCount, depth, __ATOMIC_RELAXED);
  if (depth == 0) __atomic_store_n(&section->OwningThread, DWORD{0}, __ATOMIC_RELAXED);
  static_cast<std::recursive_mutex*>(section->LockImpl)->unlock();
}

void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION section) {
  if (section == nullptr || section->LockImpl == nullptr) return;
  DWORD owner = __atomic_load_n(&section->OwningThread, __ATOMIC_RELAXED);
  if (owner != 0) {
    // Destroying a held mutex is undefined; leak it instead.
    LogFault("DeleteCriticalSection: section still held by thread %u", owner);
  } else {
    delete static_cast<std::recursive_mutex*>(section->LockImpl);
  }
  section->LockImpl = nullptr;
  section->RecursionCount = 0;
  section->OwningThread = 0;
}

namespace sim::winapi {

size_t RunningThreadCount() {
  ThreadRegistry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  std::lock_guard waitLock(WaitLock());
  size_t running = 0;
  for (const auto& entry : registry.threads) {
    if (!entry.first->m_finished) ++running;
  }
  return running;
}

}  // namespace sim::winapi
