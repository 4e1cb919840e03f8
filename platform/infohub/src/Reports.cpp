#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "Modules.h"
#include "infohub/infohub.h"
#include "infohub/infohub_sim.h"

namespace infohub {

namespace {

using BufferKey = std::tuple<DWORD, DWORD, DWORD>;

struct ReportState {
  std::mutex mutex;
  std::vector<std::string> buttonReports;
  std::vector<sim::infohub::AppClickReport> appClickReports;
  // Each value owns its own block, so the pointer handed out by a get stays
  // put while other keys change; only the next add for the key frees it.
  std::map<BufferKey, std::unique_ptr<std::vector<BYTE>>> buffers;
};

ReportState& State() {
  static ReportState state;
  return state;
}

}  // namespace

void ResetReports() {
  auto& state = State();
  std::lock_guard guard(state.mutex);
  state.buttonReports.clear();
  state.appClickReports.clear();
  state.buffers.clear();
}

}  // namespace infohub

using infohub::State;

extern "C" {

BOOL DLW_ODButtonReport(LPCSTR reportId) {
  if (!reportId) return FALSE;
  std::lock_guard guard(State().mutex);
  State().buttonReports.emplace_back(reportId);
  return TRUE;
}

BOOL DLW_ODAPPClickReport(DWORD appId, DWORD value1, DWORD value2, DWORD source, DWORD value3, BYTE hasUnread) {
  std::lock_guard guard(State().mutex);
  State().appClickReports.push_back({appId, value1, value2, source, value3, hasUnread});
  return TRUE;
}

BOOL DLW_ODAddReportBuf(DWORD reportId, DWORD subId, DWORD key, const BYTE* data, DWORD length) {
  if (!data && length > 0) return FALSE;
  // One byte more than asked, so that even an empty value has a block and
  // a get can tell "stored, empty" from "nothing stored".
  auto block = std::make_unique<std::vector<BYTE>>(length + 1);
  if (length > 0) std::copy(data, data + length, block->begin());
  block->resize(length);
  std::lock_guard guard(State().mutex);
  State().buffers[{reportId, subId, key}] = std::move(block);
  return TRUE;
}

BOOL DLW_ODGetReportBuf(DWORD reportId, DWORD subId, DWORD key, const BYTE** data, DWORD* length) {
  if (data) *data = nullptr;
  if (length) *length = 0;
  if (!data || !length) return FALSE;
  std::lock_guard guard(State().mutex);
  auto it = State().buffers.find({reportId, subId, key});
  if (it == State().buffers.end()) return FALSE;
  *data = it->second->data();
  *length = static_cast<DWORD>(it->second->size());
  return TRUE;
}

}  // extern "C"

namespace sim::infohub {

std::vector<std::string> ButtonReports() {
  std::lock_guard guard(State().mutex);
  return State().buttonReports;
}

std::vector<AppClickReport> AppClickReports() {
  std::lock_guard guard(State().mutex);
  return State().appClickReports;
}

std::optional<std::vector<uint8_t>> ReportBuf(DWORD reportId, DWORD subId, DWORD key) {
  std::lock_guard guard(State().mutex);
  auto it = State().buffers.find({reportId, subId, key});
  if (it == State().buffers.end()) return std::nullopt;
  return *it->second;
}

}  // namespace sim::infohub
