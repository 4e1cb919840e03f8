// The lazy binding of OXHttp.dll: one module handle for every entry, loaded
// from the root's bin folder; a missing library or entry answers 0 and is
// tried again at the next call.
#include "core/OXHttpBinding.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "OXHttp/OXHttp_sim.h"
#include "support/LoopbackServer.h"
#include "support/PlatformFixture.h"

namespace fs = std::filesystem;
using pandrel::test::LoopbackServer;
using pandrel::test::ScriptedReply;

namespace {

struct Reply {
  int completions = 0;
  DWORD code = 0;
  std::string body;
  bool success = false;
  bool lengthUnknown = false;
};

void OnDone(OXHttp::HttpRequest request, void* context) {
  auto* reply = static_cast<Reply*>(context);
  ++reply->completions;
  reply->code = OXHttp::oxGetHttpCode(request);
  const char* body = OXHttp::oxGetHttpBody(request);
  reply->body = body ? std::string(body, OXHttp::oxGetHttpBodyLen(request)) : "";
  reply->success = OXHttp::oxIsSuccess(request);
  reply->lengthUnknown = OXHttp::oxGetHttpHeader(request, "x-absent") == nullptr;
  OXHttp::oxFreeHttp(request);
}

class OXHttpBindingTest : public pandrel::test::PlatformFixture {
 protected:
  // The shared handle lives as long as the process; each test starts with
  // none, as a freshly loaded library would.
  void SetUp() override {
    PlatformFixture::SetUp();
    OXHttp::Unload();
  }
  void TearDown() override {
    sim::oxhttp::Reset();
    OXHttp::Unload();
    PlatformFixture::TearDown();
  }

  void LinkAs(const char* buildFile, const char* binName) {
    fs::path link = HostPath(u"C:\\Orvix\\1.0.0\\bin") / binName;
    std::error_code ec;
    fs::remove(link, ec);
    fs::create_symlink(pandrel::test::BuildBinDir() / buildFile, link);
  }
};

TEST_F(OXHttpBindingTest, ARequestGoesThroughTheLibraryAndCompletesOnce) {
  LoopbackServer server;
  server.Enqueue("/rank", ScriptedReply::Json(R"({"result":0})"));
  OXHttp::oxHttpStartup();
  Reply reply;
  ASSERT_NE(OXHttp::oxAsyncGet(server.Url("/rank").c_str(), nullptr, OnDone, &reply, 0), 0u);
  ASSERT_TRUE(RunUntil([&] { return reply.completions > 0; }, 10000));
  RunUntilIdle();
  EXPECT_EQ(reply.completions, 1);
  EXPECT_EQ(reply.code, 200u);
  EXPECT_EQ(reply.body, R"({"result":0})");
  EXPECT_TRUE(reply.success);
  EXPECT_TRUE(reply.lengthUnknown);
}

TEST_F(OXHttpBindingTest, WithoutTheLibraryEveryCallAnswersZeroAndTheNextCallLoadsAgain) {
  RemoveBinFile("OXHttp.dll");
  LoopbackServer server;
  server.SetDefault("/x", ScriptedReply::Json("{}"));
  Reply reply;
  for (int call = 0; call < 3; ++call) {
    SCOPED_TRACE(call);
    OXHttp::oxHttpStartup();
    EXPECT_EQ(OXHttp::oxAsyncGet(server.Url("/x").c_str(), nullptr, OnDone, &reply, 0), 0u);
    EXPECT_EQ(OXHttp::oxAsyncDownload(server.Url("/x").c_str(), nullptr, "C:\\a.png", OnDone, &reply, nullptr), 0u);
    EXPECT_EQ(OXHttp::oxAsyncDownloadEx(server.Url("/x").c_str(), nullptr, "C:\\a.png", OnDone, &reply, nullptr,
                                        OXHttp::HttpLimits{1024, 1000, 0}),
              0u);
    EXPECT_EQ(OXHttp::oxGetHttpCode(1), 0u);
    EXPECT_EQ(OXHttp::oxGetHttpBody(1), nullptr);
    EXPECT_EQ(OXHttp::oxGetHttpBodyLen(1), 0u);
    EXPECT_EQ(OXHttp::oxGetHttpHeader(1, "content-length"), nullptr);
    EXPECT_FALSE(OXHttp::oxIsSuccess(1));
    OXHttp::oxFreeHttp(1);
    OXHttp::oxAsyncCancel(1);
    OXHttp::CancelAsyncDownload(1);
    EXPECT_EQ(OXHttp::Module(), nullptr);
  }
  RunUntilIdle();
  EXPECT_EQ(reply.completions, 0);
  EXPECT_EQ(server.RequestCount(), 0u);

  // The library comes back: the very next start loads it.
  LinkAs("OXHttp.dll", "OXHttp.dll");
  ASSERT_NE(OXHttp::oxAsyncGet(server.Url("/x").c_str(), nullptr, OnDone, &reply, 0), 0u);
  ASSERT_TRUE(RunUntil([&] { return reply.completions > 0; }, 10000));
}

TEST_F(OXHttpBindingTest, TwoBindingsShareOneModuleHandle) {
  RemoveBinFile("OXHttp.dll");
  // Both try the load while the library is missing.
  OXHttp::oxHttpStartup();
  EXPECT_EQ(OXHttp::oxGetHttpCode(1), 0u);
  LinkAs("OXHttp.dll", "OXHttp.dll");
  OXHttp::oxHttpStartup();
  HMODULE module = OXHttp::Module();
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(OXHttp::oxGetHttpCode(1), 0u);
  EXPECT_EQ(OXHttp::Module(), module);
}

TEST_F(OXHttpBindingTest, ALibraryWithoutTheEntriesAnswersZeroEveryTime) {
  // Another library under the name: it loads, but has none of the entries.
  RemoveBinFile("OXHttp.dll");
  LinkAs("orvixcore.dll", "OXHttp.dll");
  LoopbackServer server;
  server.SetDefault("/x", ScriptedReply::Json("{}"));
  Reply reply;
  for (int call = 0; call < 2; ++call) {
    SCOPED_TRACE(call);
    EXPECT_EQ(OXHttp::oxAsyncGet(server.Url("/x").c_str(), nullptr, OnDone, &reply, 0), 0u);
    EXPECT_FALSE(OXHttp::oxIsSuccess(1));
  }
  EXPECT_NE(OXHttp::Module(), nullptr);
  RunUntilIdle();
  EXPECT_EQ(reply.completions, 0);
  EXPECT_EQ(server.RequestCount(), 0u);
}

}  // namespace
