// The kill harness: a user file must survive its writer being killed at any
// moment with the old or the new content, never empty, cut or corrupt.
//
// A store under test describes one file and how it is written and read back,
// in generations: generation n is the whole content that one write of n
// gives (a payload made by KillSafePayload, alongside whatever the file keeps
// that no write touches). The harness writes generation 0 in the test's own
// process, then, again and again, forks a child that writes generation after
// generation, kills it with SIGKILL at a random moment (spread over the time
// a write takes) and reads the file: it must hold the last generation the
// child finished or the one it was writing.
//
// To put a file writer under the harness, write a test that fills in a
// KillSafeStore and calls ExpectKillSafe, in a program named
// <Something>KillSafe_test.cpp: scripts/fuzz.sh runs every such program with
// 300 kills per store, the test command with a few (PANDREL_KILL_COUNT).
//
//   TEST_F(SettingsFileTest, SurvivesKills) {
//     pandrel::test::KillSafeStore store;
//     store.name = "settings file";
//     store.write = [](uint32_t generation) {
//       SaveSettings(pandrel::test::KillSafePayload(generation, 4096));
//     };
//     store.read = [] {
//       auto text = LoadSettings();
//       if (!text) return pandrel::test::KillSafeRead::Damaged("does not load");
//       return pandrel::test::KillSafeRead::Payload(*text, 4096);
//     };
//     pandrel::test::ExpectKillSafe(store);
//   }
//
// The child inherits the test's process as it is at the fork: a writer that
// caches the file in memory must be made to read it again in `read`; a
// connection or handle must not be open across the fork (open it in each
// call instead).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pandrel::test {

// What the parent found in the file after a kill.
struct KillSafeRead {
  std::optional<uint32_t> generation;  // the whole content of this generation
  std::string fault;                   // else what is wrong with it

  static KillSafeRead Found(uint32_t generation) { return {generation, {}}; }
  static KillSafeRead Damaged(std::string why) { return {std::nullopt, std::move(why)}; }
  // The generation of a payload of `size` characters, or what is wrong with it.
  static KillSafeRead Payload(std::string_view text, size_t size);
};

struct KillSafeStore {
  std::string name;
  // Writes the content of a generation through the writer under test; runs in
  // the child (and in the test's process for generation 0).
  std::function<void(uint32_t generation)> write;
  // Reads the file back in the test's process after each kill.
  std::function<KillSafeRead()> read;
  // Runs once in the test's process before generation 0 (optional): content
  // that no write changes and every read must still find.
  std::function<void()> prepare;
};

struct KillSafeReport {
  unsigned kills = 0;
  unsigned midWrite = 0;        // kills that landed while a write was under way
  uint64_t writesFinished = 0;  // generations the children wrote whole
  uint32_t seed = 0;            // of the kill moments (PANDREL_KILL_SEED repeats a run)
  std::vector<std::string> faults;
};

// The harness itself; stops early after a few faults.
KillSafeReport RunKillHarness(const KillSafeStore& store, unsigned kills);

// PANDREL_KILL_COUNT when set, else the fallback.
unsigned KillCount(unsigned fallback = 15);

// Runs the harness with KillCount() kills, prints its line ("kill harness:
// <name>: ...") and fails the test for every fault.
void ExpectKillSafe(const KillSafeStore& store);

// A text of `size` characters that names its generation and can be told from
// any other generation's, from a cut one and from garbage.
std::string KillSafePayload(uint32_t generation, size_t size);

}  // namespace pandrel::test
