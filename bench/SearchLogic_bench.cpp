// The search box's application matching over 10,000 applications with mixed
// Chinese and Latin names (texts of 1 to 4 characters, the default log
// configuration), and the spell codes of 10,000 names with the table's
// loading measured apart.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchRoot.h"
#include "core/TextConv.h"
#include "infohub/infohub_sim.h"
#include "prefsync/prefsync_sim.h"
#include "search/SearchLogic.h"
#include "sharedkit/ZRConvert.h"
#include "sharedkit/ZRSpellCode.h"
#include "sharedkit/sharedkit_sim.h"

namespace {

constexpr size_t kApplications = 10000;

// Names made of common words, some Chinese, some Latin, some both, the same
// for every run.
std::vector<std::u16string> MakeNames() {
  const std::u16string chinese[] = {u"银行", u"音乐", u"地图", u"游戏", u"视频", u"浏览器", u"输入法", u"天气",
                                    u"新闻", u"股票", u"邮箱", u"相册", u"日历", u"记事本", u"计算器", u"翻译",
                                    u"词典", u"导航", u"商店", u"阅读", u"购物", u"外卖", u"打车", u"会计",
                                    u"重庆", u"长沙", u"厦门", u"便宜", u"行情", u"还款", u"俄罗斯方块", u"斗地主"};
  const std::u16string latin[] = {u"QQ",    u"Music", u"Player", u"Office", u"Photo", u"Mail",  u"Cloud",
                                  u"Video", u"Star",  u"Pro",    u"360",    u"Tools", u"Chess", u"Note"};
  std::vector<std::u16string> names;
  names.reserve(kApplications);
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (size_t i = 0; i < kApplications; ++i) {
    std::u16string name;
    switch (next(4)) {
      case 0:
        name = chinese[next(std::size(chinese))] + chinese[next(std::size(chinese))];
        break;
      case 1:
        name = latin[next(std::size(latin))] + u" " + latin[next(std::size(latin))];
        break;
      case 2:
        name = latin[next(std::size(latin))] + chinese[next(std::size(chinese))];
        break;
      default:
        name = chinese[next(std::size(chinese))] + latin[next(std::size(latin))] + chinese[next(std::size(chinese))];
        break;
    }
    names.push_back(name);
  }
  return names;
}

class SearchFixture {
 public:
  SearchFixture() : m_root(sim::ClockKind::Virtual, 1920, 1080) {
    sim::infohub::SetLoginStatus(LOGIN_STATUS_LOGGEDIN, 10001);
    m_names = MakeNames();
    std::vector<DWORD> ids;
    for (size_t i = 0; i < m_names.size(); ++i) {
      ids.push_back(static_cast<DWORD>(1000 + i));
      sim::infohub::SetQuickAppInfo(ids.back(), "name", WideToUtf8(m_names[i]));
    }
    sim::prefsync::SetRoamedApps(ids);
    (void)Util::Py::LoadSpellTable();
  }
  const std::vector<std::u16string>& Names() const { return m_names; }

 private:
  bench::BenchRoot m_root;
  std::vector<std::u16string> m_names;
};

void BM_SearchApp(benchmark::State& state) {
  SearchFixture fixture;
  CSearchLogic logic;
  if (logic.AppList().size() != kApplications) state.SkipWithError("the application list is incomplete");
  const std::u16string texts[] = {u"y", u"yh", u"yin", u"yinh", u"银", u"银行", u"q", u"qq", u"mus", u"play",
                                  u"3",  u"36", u"c",   u"cs",   u"长沙", u"elsf", u"地", u"dt", u"not", u"zz"};
  std::vector<AppSearchItem> results;
  size_t i = 0;
  size_t found = 0;
  for (auto _ : state) {
    logic.SearchApp(texts[i++ % std::size(texts)].c_str(), results);
    found += results.size();
    benchmark::DoNotOptimize(results.data());
  }
  state.counters["results"] = benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SearchApp)->Unit(benchmark::kMicrosecond);

// What CreateAppNameList does for each name: both spell codes, converted
// back and upper-cased.
void BM_SpellCodes10000(benchmark::State& state) {
  SearchFixture fixture;
  for (auto _ : state) {
    for (const std::u16string& name : fixture.Names()) {
      const std::string gbk = Util::Convert::UnicodeToGBK(name.c_str());
      CZRStringW spell = Util::Convert::GBKToUnicode(Util::Py::MakeSpellCode(gbk.c_str(), Util::Py::kSpellFull).c_str());
      spell.MakeUpper();
      CZRStringW initials =
          Util::Convert::GBKToUnicode(Util::Py::MakeSpellCode(gbk.c_str(), Util::Py::kSpellInitials).c_str());
      initials.MakeUpper();
      benchmark::DoNotOptimize(spell.GetString());
      benchmark::DoNotOptimize(initials.GetString());
    }
  }
}
BENCHMARK(BM_SpellCodes10000)->Unit(benchmark::kMillisecond);

void BM_SpellTableLoad(benchmark::State& state) {
  SearchFixture fixture;
  for (auto _ : state) {
    sim::sharedkit::ForgetSpellTable();
    if (!Util::Py::LoadSpellTable()) state.SkipWithError("no spell table");
  }
}
BENCHMARK(BM_SpellTableLoad)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
