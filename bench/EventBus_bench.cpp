// One event fired to 10 handlers on the process bus, against a Boost.Signals2
// signal with 10 slots doing the same work in the same run. Every handler
// reads two ints and adds them to its owner's sum: the bus's handlers unpack
// them from the argument packet, the slots get them as call arguments. The
// bus also has 15 other event ids subscribed, so its lookup is not that of a
// lone entry. What scripts/bench.sh compares with Signals2 is the sender's
// whole cost, BM_BusFireEventTwoInts: the packet built, fired and freed, as
// a slot's call arguments are the signal's whole cost; the fire of a ready
// packet and the build alone are shown apart.
//
//   PANDREL_JOBS=5 scripts/build.sh build/bench -DCMAKE_BUILD_TYPE=Release -DPANDREL_TESTS=OFF
//   build/bench/bench/EventBus_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// Medians in ns per call, Release, on a shared 15-core machine; "before" is
// the bus that copied its list on every fire and put packets on the heap:
//
//                                        before   now
//   BM_BusFire                              125     36
//   BM_BusFireEventTwoInts                  173     46
//   BM_PacketBuild                           36      8
//   BM_Signals2Fire<Signals2>               198    190
//   BM_Signals2Fire<Signals2Unlocked>       135    136
#include <benchmark/benchmark.h>

#include <boost/signals2.hpp>
#include <cstdint>
#include <vector>

#include "core/EventBus.h"
#include "core/EventPacket.h"
#include "core/EventSenders.h"

namespace {

constexpr uint32_t kEvent = 0x10001;
constexpr int kHandlers = 10;
constexpr int kOtherEvents = 15;

class Sink {
 public:
  bool OnTwoInts(int a, int b) {
    m_sum += static_cast<int64_t>(a) + b;
    return true;
  }
  int64_t Sum() const { return m_sum; }

 private:
  int64_t m_sum = 0;
};

int64_t SumOf(const std::vector<Sink>& sinks) {
  int64_t total = 0;
  for (const Sink& sink : sinks) total += sink.Sum();
  return total;
}

// The bus side: 10 handlers of one event on their own owners, plus one
// handler on each of the other events.
class BusSubscribers {
 public:
  BusSubscribers() : m_sinks(kHandlers + kOtherEvents) {
    for (int i = 0; i < kHandlers; ++i) m_ids.push_back(AddEventHandler(kEvent, &m_sinks[i], &Sink::OnTwoInts));
    for (int i = 0; i < kOtherEvents; ++i) {
      m_ids.push_back(AddEventHandler(0x20000 + i, &m_sinks[kHandlers + i], &Sink::OnTwoInts));
    }
  }
  ~BusSubscribers() {
    for (EventBus::HandlerId id : m_ids) EventBus::RemoveHandlerById(id);
  }
  BusSubscribers(const BusSubscribers&) = delete;
  BusSubscribers& operator=(const BusSubscribers&) = delete;

  int64_t Total() const { return SumOf(m_sinks); }

 private:
  std::vector<Sink> m_sinks;
  std::vector<EventBus::HandlerId> m_ids;
};

template <typename Signal>
class SignalSlots {
 public:
  SignalSlots() : m_sinks(kHandlers) {
    for (Sink& sink : m_sinks) m_signal.connect([&sink](int a, int b) { return sink.OnTwoInts(a, b); });
  }
  auto Emit(int a, int b) { return m_signal(a, b); }
  int64_t Total() const { return SumOf(m_sinks); }

 private:
  std::vector<Sink> m_sinks;
  Signal m_signal;
};

using Signals2 = boost::signals2::signal<bool(int, int)>;
// The bus is single-threaded; this signal drops its locks likewise.
using Signals2Unlocked =
    boost::signals2::signal_type<bool(int, int), boost::signals2::keywords::mutex_type<boost::signals2::dummy_mutex>>::type;

// The sender's packet is built once; only the fire is measured.
void BM_BusFire(benchmark::State& state) {
  BusSubscribers subscribers;
  int a = 1280;
  int b = 720;
  benchmark::DoNotOptimize(a);
  benchmark::DoNotOptimize(b);
  EventPacket packet;
  if (!packet.PackTwoInts(a, b)) {
    state.SkipWithError("packet not built");
    return;
  }
  EventBus* bus = EventBus::Instance();
  for (auto _ : state) bus->Fire(kEvent, packet.Data(), packet.Size());
  benchmark::DoNotOptimize(subscribers.Total());
}
BENCHMARK(BM_BusFire);

// What a sender pays: build the packet, fire it, free it.
void BM_BusFireEventTwoInts(benchmark::State& state) {
  BusSubscribers subscribers;
  int a = 1280;
  int b = 720;
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    FireEventTwoInts(kEvent, a, b);
  }
  benchmark::DoNotOptimize(subscribers.Total());
}
BENCHMARK(BM_BusFireEventTwoInts);

void BM_PacketBuild(benchmark::State& state) {
  int a = 1280;
  int b = 720;
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    EventPacket packet;
    if (packet.PackTwoInts(a, b)) benchmark::DoNotOptimize(packet.Data());
  }
}
BENCHMARK(BM_PacketBuild);

template <typename Signal>
void BM_Signals2Fire(benchmark::State& state) {
  SignalSlots<Signal> slots;
  int a = 1280;
  int b = 720;
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    benchmark::DoNotOptimize(slots.Emit(a, b));
  }
  benchmark::DoNotOptimize(slots.Total());
}
BENCHMARK_TEMPLATE(BM_Signals2Fire, Signals2);
BENCHMARK_TEMPLATE(BM_Signals2Fire, Signals2Unlocked);

}  // namespace

BENCHMARK_MAIN();
