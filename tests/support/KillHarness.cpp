#include "support/KillHarness.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace pandrel::test {

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kHeader = 13;  // "gen=XXXXXXXX;"
constexpr unsigned kMaxFaults = 5;
// How long a child may take to begin its first write (a fork of a sanitized
// process is slow on a busy machine).
constexpr auto kStartLimit = std::chrono::seconds(20);
constexpr uint32_t kMaxChildWrites = 1'000'000;
constexpr std::chrono::nanoseconds kLongestWindow = std::chrono::seconds(2);

char PayloadChar(uint32_t generation, size_t index) {
  return static_cast<char>('a' + (generation * 31u + index * 7u + index / 26u) % 26u);
}

// The child's reports: the generation it begins (even) or has finished (odd).
uint32_t Begin(uint32_t generation) { return generation << 1; }
uint32_t End(uint32_t generation) { return (generation << 1) | 1u; }

void Send(int fd, uint32_t message) {
  while (::write(fd, &message, sizeof message) < 0 && errno == EINTR) {
  }
}

[[noreturn]] void RunChild(const KillSafeStore& store, uint32_t first, int readFd, int writeFd) {
  ::close(readFd);
  // Every report must reach the test; the parent reads as it waits.
  ::fcntl(writeFd, F_SETFL, 0);
  // Never outlive the test, whatever happens to it.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  for (uint32_t generation = first; generation < first + kMaxChildWrites; ++generation) {
    Send(writeFd, Begin(generation));
    store.write(generation);
    Send(writeFd, End(generation));
  }
  ::_exit(0);
}

struct ChildProgress {
  std::optional<uint32_t> lastBegun;
  std::optional<uint32_t> lastFinished;
  uint64_t finished = 0;
  // How long the child's first write took, when it finished in sight.
  std::chrono::nanoseconds writeTime{0};
  uint64_t timedWrites = 0;
  Clock::time_point begunAt{};
};

// Reads what the pipe holds now.
void Drain(int fd, ChildProgress& progress) {
  uint32_t messages[256];
  for (;;) {
    const ssize_t got = ::read(fd, messages, sizeof messages);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    const Clock::time_point now = Clock::now();
    for (size_t i = 0; i < static_cast<size_t>(got) / sizeof(uint32_t); ++i) {
      const uint32_t generation = messages[i] >> 1;
      if (messages[i] & 1u) {
        // Only a child's first write is timed: it is the one the kills aim at,
        // and it can take longer than the next (it may have to recover what
        // the last kill left).
        if (progress.finished == 0 && progress.begunAt != Clock::time_point{}) {
          progress.writeTime += now - progress.begunAt;
          ++progress.timedWrites;
        }
        progress.lastFinished = generation;
        ++progress.finished;
      } else {
        if (!progress.lastBegun) progress.begunAt = now;
        progress.lastBegun = generation;
      }
    }
  }
}

// Collects the child's reports until the deadline (or, with `untilBegun`,
// until its first write begins).
bool Watch(int fd, ChildProgress& progress, Clock::time_point deadline, bool untilBegun) {
  for (;;) {
    Drain(fd, progress);
    if (untilBegun && progress.lastBegun) return true;
    const Clock::time_point now = Clock::now();
    if (now >= deadline) return !untilBegun;
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - now);
    timespec timeout{static_cast<time_t>(left.count() / 1'000'000'000), static_cast<long>(left.count() % 1'000'000'000)};
    pollfd entry{fd, POLLIN, 0};
    ::ppoll(&entry, 1, &timeout, nullptr);
    if ((entry.revents & (POLLHUP | POLLERR)) && !(entry.revents & POLLIN)) return !untilBegun;
  }
}

std::string Describe(const KillSafeRead& read) {
  return read.generation ? "generation " + std::to_string(*read.generation) : read.fault;
}

}  // namespace

KillSafeRead KillSafeRead::Payload(std::string_view text, size_t size) {
  if (text.empty()) return Damaged("the payload is empty");
  if (text.size() != size) {
    return Damaged("the payload has " + std::to_string(text.size()) + " characters, not " + std::to_string(size));
  }
  if (size < kHeader || text.substr(0, 4) != "gen=" || text[kHeader - 1] != ';') {
    return Damaged("the payload has no generation header");
  }
  uint32_t generation = 0;
  for (size_t i = 4; i < kHeader - 1; ++i) {
    const char c = text[i];
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return Damaged("the payload's generation is not a number");
    generation = generation * 16 + static_cast<uint32_t>(digit);
  }
  for (size_t i = kHeader; i < size; ++i) {
    if (text[i] != PayloadChar(generation, i)) {
      return Damaged("the payload of generation " + std::to_string(generation) + " differs at character " +
                     std::to_string(i));
    }
  }
  return Found(generation);
}

std::string KillSafePayload(uint32_t generation, size_t size) {
  char header[kHeader + 1];
  std::snprintf(header, sizeof header, "gen=%08" PRIx32 ";", generation);
  std::string text(header, std::min(size, kHeader));
  for (size_t i = text.size(); i < size; ++i) text += PayloadChar(generation, i);
  return text;
}

unsigned KillCount(unsigned fallback) {
  const char* value = std::getenv("PANDREL_KILL_COUNT");
  if (!value || !*value) return fallback;
  char* end = nullptr;
  const unsigned long count = std::strtoul(value, &end, 10);
  return (*end == 0 && count > 0 && count < 1'000'000) ? static_cast<unsigned>(count) : fallback;
}

KillSafeReport RunKillHarness(const KillSafeStore& store, unsigned kills) {
  KillSafeReport report;
  const char* seedText = std::getenv("PANDREL_KILL_SEED");
  report.seed = seedText && *seedText ? static_cast<uint32_t>(std::strtoul(seedText, nullptr, 10))
                                      : std::random_device{}();
  std::mt19937 random(report.seed);

  if (store.prepare) store.prepare();
  store.write(0);
  KillSafeRead first = store.read();
  if (first.generation != 0u) {
    report.faults.push_back("generation 0, written without a kill, reads back as " + Describe(first));
    return report;
  }
  uint32_t current = 0;
  // Until writes have been timed, kills fall within the first 2 ms.
  std::chrono::nanoseconds window = std::chrono::milliseconds(2);
  std::chrono::nanoseconds writeTime{0};
  uint64_t timedWrites = 0;

  for (unsigned kill = 1; kill <= kills && report.faults.size() < kMaxFaults; ++kill) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
      report.faults.push_back("no pipe for the child");
      break;
    }
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
      ::close(fds[0]);
      ::close(fds[1]);
      report.faults.push_back("cannot fork");
      break;
    }
    if (child == 0) RunChild(store, current + 1, fds[0], fds[1]);
    ::close(fds[1]);

    ChildProgress progress;
    const bool begun = Watch(fds[0], progress, Clock::now() + kStartLimit, true);
    if (begun) {
      std::uniform_int_distribution<int64_t> delay(0, window.count());
      Watch(fds[0], progress, Clock::now() + std::chrono::nanoseconds(delay(random)), false);
    }
    ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    Drain(fds[0], progress);
    ::close(fds[0]);
    ++report.kills;
    report.writesFinished += progress.finished;
    writeTime += progress.writeTime;
    timedWrites += progress.timedWrites;
    if (timedWrites > 0) {
      // Kills spread over about two and a half first writes, so that they
      // land inside the first, inside the next and between them.
      window = std::max<std::chrono::nanoseconds>(std::chrono::microseconds(50),
                                                  writeTime / static_cast<int64_t>(timedWrites) * 5 / 2);
    } else if (window < kLongestWindow) {
      // No write has finished yet: wait longer next time to learn how long one takes.
      window *= 2;
    }
    if (!begun) {
      report.faults.push_back("kill " + std::to_string(kill) + ": the child never began to write");
      break;
    }
    const bool midWrite = !progress.lastFinished || *progress.lastBegun > *progress.lastFinished;
    if (midWrite) ++report.midWrite;

    // The file holds the last generation finished, or the one under way.
    const uint32_t finished = progress.lastFinished.value_or(current);
    const uint32_t underWay = *progress.lastBegun;
    const KillSafeRead found = store.read();
    if (found.generation && (*found.generation == finished || *found.generation == underWay)) {
      current = *found.generation;
      continue;
    }
    report.faults.push_back("kill " + std::to_string(kill) + (midWrite ? " during" : " after") + " the write of " +
                            std::to_string(underWay) + " (last finished " + std::to_string(finished) +
                            "): " + Describe(found));
    // Go on from a whole file, so that one fault does not hide the next.
    current = underWay + 1;
    store.write(current);
  }
  return report;
}

void ExpectKillSafe(const KillSafeStore& store) {
  const unsigned kills = KillCount();
  const KillSafeReport report = RunKillHarness(store, kills);
  std::printf("kill harness: %s: %u kills, %u during a write, %" PRIu64 " writes finished, %zu damaged (seed %" PRIu32
              ")\n",
              store.name.c_str(), report.kills, report.midWrite, report.writesFinished, report.faults.size(),
              report.seed);
  std::fflush(stdout);
  EXPECT_EQ(report.kills, kills) << store.name;
  for (const std::string& fault : report.faults) ADD_FAILURE() << store.name << ": " << fault;
}

}  // namespace pandrel::test
