/*
 * Guards three collections with one critical section: waiting requests, running downloads and
 * finished ids. Requests leave from the front, a running job is held under its own address, and
 * ids wait in the done list until collected. Callers make these moves; the queue starts nothing
 * itself.
 */
#include "favorites/FetchIconQueue.h"

class FetchIconQueue::Lock {
 public:
  explicit Lock(CRITICAL_SECTION& section) : m_section(section) { EnterCriticalSection(&m_section); }
  ~Lock() { LeaveCriticalSection(&m_section); }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

 private:
  CRITICAL_SECTION& m_section;
};

FetchIconQueue::FetchIconQueue() { InitializeCriticalSection(&m_lock); }

FetchIconQueue::~FetchIconQueue() { DeleteCriticalSection(&m_lock); }

void FetchIconQueue::Append(FetchIconTask task) {
  Lock lock(m_lock);
  m_requests.push_back(std::move(task));
}

std::optional<FetchIconTask> FetchIconQueue::TakeFirst() {
  Lock lock(m_lock);
  // Test and removal share one lock hold, so two threads cannot take the same request.
  if (m_requests.empty()) return std::nullopt;
  FetchIconTask task = std::move(m_requests.front());
  m_requests.pop_front();
  return task;
}

size_t FetchIconQueue::QueuedCount() const {
  Lock lock(m_lock);
  return m_requests.size();
}

void FetchIconQueue::AddRunning(std::unique_ptr<FetchIconJob> job) {
  Lock lock(m_lock);
  // Read before the move below, which would leave job null.
  FetchIconJob* key = job.get();
  m_running.emplace(key, std::move(job));
}

std::unique_ptr<FetchIconJob> FetchIconQueue::TakeRunning(FetchIconJob* job) {
  Lock lock(m_lock);
  auto it = m_running.find(job);
  // The pointer is compared, not followed, so a job already taken gives null.
  if (it == m_running.end()) return nullptr;
  std::unique_ptr<FetchIconJob> taken = std::move(it->second);
  m_running.erase(it);
  return taken;
}

std::vector<std::unique_ptr<FetchIconJob>> FetchIconQueue::TakeAllRunning() {
  Lock lock(m_lock);
  std::vector<std::unique_ptr<FetchIconJob>> jobs;
  for (auto& [key, job] : m_running) jobs.push_back(std::move(job));
  m_running.clear();
  return jobs;
}

size_t FetchIconQueue::RunningCount() const {
  Lock lock(m_lock);
  return m_running.size();
}

void FetchIconQueue::AppendDone(int32_t id) {
  Lock lock(m_lock);
  m_done.push_back(id);
}

bool FetchIconQueue::HasDone() const {
  Lock lock(m_lock);
  return !m_done.empty();
}

std::vector<int32_t> FetchIconQueue::TakeDone() {
  Lock lock(m_lock);
  std::vector<int32_t> done;
  // Swapping empties the list under the lock, so each id is handed out once per AppendDone.
  done.swap(m_done);
  return done;
}
