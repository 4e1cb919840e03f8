// Test and host control of the push centre.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "notifybridge/notifybridge.h"

namespace sim::notifybridge {

// No counts, no registrations; pushes still queued are dropped.
void Reset();

void SetUnreadCount(DWORD appId, DWORD count);

// Posts the delivery of a push command to the UI thread. False when there is
// no UI thread.
bool Push(DWORD word0, DWORD word1, DWORD word2, DWORD word3);

struct Registration {
  PushCommandCallback callback;
  void* user;
  DWORD first;
  DWORD second;
  DWORD third;
};
std::vector<Registration> Registrations();

// ---- message store (cleared by Reset). Each change posts a push command to
// the UI thread: a dynamic message (1, event, app id, 0), a share (2, 0,
// account, 0), a system message (3, 0, app id, 0), marking read (4, 0, 0, 0).
// A new dynamic message raises its application's unread count by one.
// Texts are UTF-8; they are cut to their record fields, terminated.
DWORD AddDynamicMessage(DWORD appId, const std::string& title, const std::string& content, DWORD event = 1);
DWORD AddShareMessage(DWORD kind, DWORD appId, DWORD account, const std::string& text, const std::string& url);
DWORD AddSystemMessage(DWORD appId, const std::string& title, const std::string& content,
                       const std::u16string& link = {});
// Marks every message read and the applications' counts 0.
void MarkAllRead();

enum class Kind { Dynamic, Share, System };
struct Message {
  Kind kind;
  DWORD id;
  DWORD appId;
  DWORD shareKind;
  DWORD account;
  std::string title;
  std::string content;
  std::string url;
  std::u16string link;
  bool unread;
};
// Every message, oldest first.
std::vector<Message> Messages();

// The unread counts asked for, in order ("dynamic", "share", "system").
std::vector<std::string> CountQueries();
// Lists handed out and not yet freed.
int LiveLists();

}  // namespace sim::notifybridge
