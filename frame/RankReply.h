// The rank service's reply, read without touching the network
// (fuzz/rankreply_fuzz.cpp feeds it anything).
#pragma once

#include <string>

// What a reply says: ok with the three values, or the reason it was refused.
// A reply is read only when "result" is an object whose "level", "record"
// and "left" are all integers, none negative, the level at most kMaxLevel and
// record + left within an int; anything else is a broken service, never a
// rank of 0.
struct RankReply {
  // The highest level a reply may give.
  static constexpr int kMaxLevel = 1000;

  bool ok = false;
  int level = -1;
  int record = -1;
  int left = -1;
  std::string refusal;
};

[[nodiscard]] RankReply ReadRankReply(const char* text);
