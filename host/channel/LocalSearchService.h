// The platform's local file search service as the host serves it behind its
// RPC channel: a separate application (200000110, module "findsvc.dll") that
// indexes the fixed NTFS drives and answers four requests.
//
//   "InitEngine"        posted, no field: indexes each fixed NTFS drive,
//                       sending "InitStausEvent" (0, letter) before and
//                       (1, letter) after it
//   "StartSearchFrom"   text, flag u32; posted with a reply mark: later, the
//                       reply (text, total count u32) to the request id
//   "GetSearchStrFrom"  text, category u32: record list of the category, a
//                       one-byte flag
//   "GetAllResult"      text, offset u32, count u32: record list of that slice
//
// A record list is a 32-bit byte count and that many bytes of 1060-byte
// records (name and folder as 260 UTF-16 units each, then 20 bytes); a
// program record carries its full path in the folder field. Names match when
// they hold the text without regard to ASCII case; categories come from the
// extension: 0 audio and video, 1 documents, 2 pictures, 3 programs, 4 others.
//
// While the service is not running it answers nothing. The controls make it
// misbehave as a test needs: an index held at status 0 or run again, replies
// delayed, withheld and released in either order, record lists with a count
// beyond their field, a size that is not a multiple of 1060, or names without
// their terminator.
//
// UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HostRpcChannel.h"

namespace host {

inline constexpr DWORD kLocalSearchAppId = 200000110;
inline constexpr size_t kLocalSearchRecordSize = 1060;

class LocalSearchService {
 public:
  enum class Malformed { None, CountBeyondField, NotWholeRecords, NameWithoutTerminator };

  struct Entry {
    std::u16string name;
    std::u16string folder;  // with its trailing backslash only at a drive's root
    std::u16string path;
    uint32_t category = 4;
  };

  explicit LocalSearchService(HostRpcChannel& channel);
  ~LocalSearchService();
  LocalSearchService(const LocalSearchService&) = delete;
  LocalSearchService& operator=(const LocalSearchService&) = delete;

  // The platform started the service; it runs from now on.
  void Start();
  bool Running() const { return m_running; }
  size_t Starts() const { return m_starts; }

  // Indexes every drive again, with its two status events each.
  void IndexAgain();
  // Status 1 is kept back while held.
  void HoldIndexAtZero(bool hold) { m_holdAtZero = hold; }
  const std::vector<Entry>& Index() const { return m_index; }

  // Replies to "StartSearchFrom": delayed, or kept back until released (in
  // the order of the searches, or the reverse).
  void SetReplyDelay(uint32_t ms) { m_replyDelayMs = ms; }
  void SetWithholdReplies(bool withhold) { m_withholdReplies = withhold; }
  void ReleaseReplies(bool reversed);
  size_t HeldReplies() const { return m_heldReplies.size(); }
  // Answers to the waited requests: after a delay (beyond the caller's wait
  // it is no answer), or none at all.
  void SetAnswerDelay(uint32_t ms) { m_answerDelayMs = ms; }
  void SetWithholdAnswers(bool withhold) { m_withholdAnswers = withhold; }
  void SetMalformed(Malformed malformed) { m_malformed = malformed; }

  // The texts of the searches started, in order.
  const std::vector<std::u16string>& Searches() const { return m_searches; }

  // What a record list field of these entries holds (with the malformation
  // in force).
  std::vector<BYTE> RecordList(const std::vector<const Entry*>& entries) const;

 private:
  std::optional<ServiceAnswer> OnInitEngine(const ServiceRequest& request);
  std::optional<ServiceAnswer> OnStartSearch(const ServiceRequest& request);
  std::optional<ServiceAnswer> OnGetSearchStr(const ServiceRequest& request);
  std::optional<ServiceAnswer> OnGetAllResult(const ServiceRequest& request);
  std::optional<ServiceAnswer> Answer(std::vector<BYTE> packet) const;
  void IndexDrives();
  void IndexFolder(const std::u16string& folder, int depth);
  std::vector<const Entry*> Matches(const std::u16string& text) const;

  HostRpcChannel& m_channel;
  bool m_running = false;
  size_t m_starts = 0;
  bool m_holdAtZero = false;
  std::vector<Entry> m_index;
  uint32_t m_replyDelayMs = 0;
  bool m_withholdReplies = false;
  std::vector<std::pair<DWORD, std::vector<BYTE>>> m_heldReplies;
  uint32_t m_answerDelayMs = 0;
  bool m_withholdAnswers = false;
  Malformed m_malformed = Malformed::None;
  std::vector<std::u16string> m_searches;
};

// What the platform does around its starts: when the core is asked for the
// local search service (200000110) with the bin folder's "findsvc.dll", the
// service starts; after every start, of an application or a service, the
// platform sends "AppRun" (id u32, started 1 byte). The browser server, when
// given, starts likewise for 200000109 with its "pagehost.dll". Installs the
// platform core's start hook for its lifetime.
class BrowserServer;
class PlatformStarts {
 public:
  PlatformStarts(HostRpcChannel& channel, LocalSearchService& localSearch, BrowserServer* browser = nullptr);
  ~PlatformStarts();
  PlatformStarts(const PlatformStarts&) = delete;
  PlatformStarts& operator=(const PlatformStarts&) = delete;
};

}  // namespace host
