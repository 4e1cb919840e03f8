// The search box's application matching over 10,000 applications with
// distinct names, Chinese, Latin and mixed (the default log configuration):
// queries typed one character at a time, each keystroke a search, the time
// per keystroke; and the spell codes of the 10,000 names, with the table's
// loading measured apart.
#include <benchmark/benchmark.h>

#include <set>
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

// 10,000 distinct names, the same for every run: Chinese ones of two to
// four characters, Latin ones of two made-up words, and both mixed.
std::vector<std::u16string> MakeNames() {
  const std::u16string chinese =
      u"银行音乐地图游戏视频浏览器输入法天气新闻股票邮箱相册日历记事本计算器翻译词典导航商店阅读购物外卖打车会计"
      u"重庆长沙厦门便宜行情还款俄罗斯方块斗地主安全卫士管家助手壁纸字体电影直播美食旅行健康运动学习考试办公"
      u"云盘快递地铁公交火车机票酒店医院银联钱包理财保险基金彩票";
  const std::u16string syllables[] = {u"ka", u"lo", u"mi", u"ra", u"te", u"su", u"no", u"vi",
                                      u"de", u"pa", u"zo", u"ge", u"ba", u"ri", u"xu", u"fe"};
  uint32_t seed = 12345;
  auto next = [&seed](size_t n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<size_t>((seed >> 16) % n);
  };
  auto hanzi = [&](size_t count) {
    std::u16string text;
    for (size_t i = 0; i < count; ++i) text += chinese[next(chinese.size())];
    return text;
  };
  auto word = [&] {
    std::u16string text;
    const size_t count = 2 + next(2);
    for (size_t i = 0; i < count; ++i) text += syllables[next(std::size(syllables))];
    text[0] = static_cast<char16_t>(text[0] - u'a' + u'A');
    return text;
  };
  std::set<std::u16string> seen;
  std::vector<std::u16string> names;
  names.reserve(kApplications);
  while (names.size() < kApplications) {
    std::u16string name;
    switch (next(4)) {
      case 0:
        name = hanzi(2 + next(3));
        break;
      case 1:
        name = word() + u" " + word();
        break;
      case 2:
        name = word() + hanzi(2);
        break;
      default:
        name = hanzi(2) + word();
        break;
    }
    if (seen.insert(name).second) names.push_back(name);
  }
  return names;
}

// The keystrokes of typing each query: every prefix of it, in order.
std::vector<std::u16string> Keystrokes(const std::vector<std::u16string>& queries) {
  std::vector<std::u16string> typed;
  for (const std::u16string& query : queries) {
    for (size_t n = 1; n <= query.size(); ++n) typed.push_back(query.substr(0, n));
  }
  return typed;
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

// Queries a user types: names of the list as they stand, the full spell
// code of a Chinese name and its initials, a Latin word, and text that
// matches nothing.
void BM_TypeQuery(benchmark::State& state) {
  SearchFixture fixture;
  CSearchLogic logic;
  if (logic.AppList().size() != kApplications) state.SkipWithError("the application list is incomplete");
  const std::vector<std::u16string>& names = fixture.Names();
  std::vector<std::u16string> queries = {names[7], names[4242], names[9001], u"Kamite", u"zzqx"};
  for (const std::u16string& name : names) {
    if (name[0] < 0x80 || name.back() < 0x80) continue;  // the first all-Chinese name
    const std::string gbk = Util::Convert::UnicodeToGBK(name.c_str());
    for (const int mode : {Util::Py::kSpellFull, Util::Py::kSpellInitials}) {
      const CZRStringW spell = Util::Convert::GBKToUnicode(Util::Py::MakeSpellCode(gbk.c_str(), mode).c_str());
      queries.emplace_back(spell.GetString());
    }
    break;
  }
  const std::vector<std::u16string> typed = Keystrokes(queries);
  std::vector<AppSearchItem> results;
  size_t i = 0;
  size_t found = 0;
  for (auto _ : state) {
    logic.SearchApp(typed[i++ % typed.size()].c_str(), results);
    found += results.size();
    benchmark::DoNotOptimize(results.data());
  }
  state.counters["keystrokes"] = static_cast<double>(typed.size());
  state.counters["results"] = benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TypeQuery)->Unit(benchmark::kMicrosecond);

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
