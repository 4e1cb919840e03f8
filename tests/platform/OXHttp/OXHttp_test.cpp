// The HTTP library against loopback servers: requests really leave through
// libcurl, completions come back through the UI thread's queue.
#include "OXHttp/OXHttp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "OXHttp/OXHttp_sim.h"
#include "support/LoopbackServer.h"
#include "support/PlatformFixture.h"
#include "winapi/thread.h"

namespace fs = std::filesystem;
using pandrel::test::LoopbackServer;
using pandrel::test::ScriptedReply;

namespace {

// What one request saw, filled by the callbacks.
struct Outcome {
  // A counter and not a flag, so that a completion delivered twice shows up.
  int completions = 0;
  OXHTTP_REQUEST handle = 0;
  DWORD threadId = 0;
  DWORD code = 0;
  std::string body;
  DWORD bodyLength = 0;
  bool success = false;
  std::map<std::string, std::string> headers;  // the ones asked for below, "" when null
  bool sawNullHeader = false;
  std::vector<std::pair<uint64_t, uint64_t>> progress;
  bool progressAfterCompletion = false;
};

// Reads whatever the tests look at and then frees the request, because a freed handle answers
// nothing. The context is an Outcome owned by the test, which has to outlive the request.
void OnDone(OXHTTP_REQUEST request, void* context) {
  auto* outcome = static_cast<Outcome*>(context);
  ++outcome->completions;
  outcome->handle = request;
  outcome->threadId = GetCurrentThreadId();
  outcome->code = oxhttp::GetHttpCode(request);
  LPCSTR body = oxhttp::GetHttpBody(request);
  outcome->bodyLength = oxhttp::GetHttpBodyLen(request);
  // Copied with its length while the request is alive. A null body, as after a download, becomes
  // the empty string.
  outcome->body = body ? std::string(body, outcome->bodyLength) : std::string();
  outcome->success = oxhttp::IsSuccess(request) != FALSE;
  for (const char* name : {"content-type", "X-Reply-Tag", "content-length"}) {
    LPCSTR value = oxhttp::GetHttpHeader(request, name);
    outcome->headers[name] = value ? value : "";
  }
  outcome->sawNullHeader = oxhttp::GetHttpHeader(request, "x-not-there") == nullptr;
  oxhttp::FreeHttp(request);
}

void OnProgress(OXHTTP_REQUEST, uint64_t received, uint64_t total, void* context) {
  auto* outcome = static_cast<Outcome*>(context);
  // Progress belongs before the completion, and a late call is noted here for the test to find.
  if (outcome->completions > 0) outcome->progressAfterCompletion = true;
  outcome->progress.emplace_back(received, total);
}

// Starts requests against servers on the loopback address and pumps the UI queue until the
// completion has filled an Outcome. The transfer runs on the library's worker while the callbacks
// run on the test's own thread, so an Outcome needs no lock. Nothing is delivered while a test
// does not pump, and several tests use that to cancel or free a request at a known moment.
class OXHttpTest : public pandrel::test::PlatformFixture {
 protected:
  void TearDown() override {
    // A test that stopped at an assertion can leave a request whose Outcome is gone. The reset
    // cancels it and ends the worker before the platform below is taken down.
    sim::oxhttp::Reset();
    PlatformFixture::TearDown();
  }

  // The callback runs inside this pumping. False means that the time ran out without a completion.
  bool WaitFor(const Outcome& outcome) {
    return RunUntil([&] { return outcome.completions > 0; }, 10000);
  }

  // A file in the apps folder of the root, by its Windows path.
  std::string AppFile(const char* name) {
    // A download into a folder that does not exist is refused at the start, so the folder is made
    // first. The library gets the Windows path, and the tests look at the same file through
    // HostPath.
    fs::create_directories(HostPath(u"C:\\Orvix\\Apps\\7"));
    return std::string("C:\\Orvix\\Apps\\7\\") + name;
  }
};

TEST_F(OXHttpTest, AGetSendsItsHeadersAndReadsTheReplyOnTheUiThread) {
  LoopbackServer server;
  ScriptedReply reply = ScriptedReply::Json(R"({"ec":0})");
  reply.headers.emplace_back("X-Reply-Tag", "seven");
  server.Enqueue("/data", reply);

  Outcome outcome;
  // The other tests start requests without this call, so it is allowed but not required.
  oxhttp::Startup();
  OXHTTP_REQUEST handle = oxhttp::AsyncGet(server.Url("/data?uin=5&key=ab").c_str(),
                                           "Referer: http://orvix.example/\r\nX-Client: desk\r\n", OnDone,
                                           &outcome, 0);
  ASSERT_NE(handle, 0u);
  // Nothing before the UI thread pumps: the completion is a posted task.
  EXPECT_EQ(outcome.completions, 0);
  ASSERT_TRUE(WaitFor(outcome));

  EXPECT_EQ(outcome.completions, 1);
  EXPECT_EQ(outcome.handle, handle);
  EXPECT_EQ(outcome.threadId, GetCurrentThreadId());
  EXPECT_EQ(outcome.code, 200u);
  EXPECT_TRUE(outcome.success);
  EXPECT_EQ(outcome.body, R"({"ec":0})");
  // The body {"ec":0} is 8 bytes long, the same number the content-length header gives below.
  EXPECT_EQ(outcome.bodyLength, 8u);
  EXPECT_EQ(outcome.headers["content-type"], "application/json");
  EXPECT_EQ(outcome.headers["X-Reply-Tag"], "seven");
  EXPECT_EQ(outcome.headers["content-length"], "8");
  EXPECT_TRUE(outcome.sawNullHeader);

  auto requests = server.RequestsTo("/data");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Param("uin"), "5");
  EXPECT_EQ(requests[0].Header("referer"), "http://orvix.example/");
  EXPECT_EQ(requests[0].Header("x-client"), "desk");

  // One completion only, and the freed handle answers nothing.
  RunUntilIdle();
  EXPECT_EQ(outcome.completions, 1);
  // OnDone has freed the request, and a dead handle is answered with 0 or null instead of touching
  // freed memory.
  EXPECT_EQ(oxhttp::GetHttpCode(handle), 0u);
  EXPECT_EQ(oxhttp::GetHttpBody(handle), nullptr);
  EXPECT_EQ(sim::oxhttp::LiveRequestCount(), 0u);
}

TEST_F(OXHttpTest, RepliesThatAreNotSuccessesStillCompleteOnce) {
  LoopbackServer server;
  server.Enqueue("/missing", ScriptedReply::Status(404));
  ScriptedReply dropped = ScriptedReply::Bytes(std::string(1000, 'x'));
  // The server announces 1000 bytes and hangs up after 100.
  dropped.dropAfter = 100;
  server.Enqueue("/dropped", dropped);

  struct Row {
    const char* name;
    std::string url;
    DWORD code;
  };
  // The code alone does not decide success. The dropped reply had its status line through and
  // reads 200, yet its body is incomplete and it fails. Code 0 means that no reply came at all.
  const Row rows[] = {
      {"404", server.Url("/missing"), 404},
      {"dropped mid-body", server.Url("/dropped"), 200},
      // A port nobody listens on: the request never reaches a server.
      {"refused connection", "http://127.0.0.1:1/x", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Outcome outcome;
    ASSERT_NE(oxhttp::AsyncGet(row.url.c_str(), nullptr, OnDone, &outcome, 0), 0u);
    ASSERT_TRUE(WaitFor(outcome));
    // Pumps once more, so that a second completion would be counted.
    RunUntilIdle();
    EXPECT_EQ(outcome.completions, 1);
    EXPECT_EQ(outcome.code, row.code);
    EXPECT_FALSE(outcome.success);
  }
}

TEST_F(OXHttpTest, StartsThatCannotRunAnswerZeroAndCallNothing) {
  Outcome outcome;
  // Schemes other than http and https, an empty address and a malformed one are turned down at the
  // start. The caller learns it from the 0 and gets no callback.
  const char* const refused[] = {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://x", "", "http://a b/\n"};
  for (const char* url : refused) {
    SCOPED_TRACE(url);
    EXPECT_EQ(oxhttp::AsyncGet(url, nullptr, OnDone, &outcome, 0), 0u);
  }
  EXPECT_EQ(oxhttp::AsyncGet(nullptr, nullptr, OnDone, &outcome, 0), 0u);
  // A request without a completion callback is refused too, since its result could reach nobody.
  EXPECT_EQ(oxhttp::AsyncGet("http://127.0.0.1:1/", nullptr, nullptr, &outcome, 0), 0u);
  // Downloads: a path outside the root's drives, and a folder that is not there.
  EXPECT_EQ(oxhttp::AsyncDownload("http://127.0.0.1:1/a", nullptr, "/tmp/escape.png", OnDone, &outcome, nullptr),
            0u);
  EXPECT_EQ(oxhttp::AsyncDownload("http://127.0.0.1:1/a", nullptr, "C:\\Nowhere\\a.png", OnDone, &outcome, nullptr),
            0u);
  // A refused start must not leave a completion in the queue either.
  RunUntilIdle();
  EXPECT_EQ(outcome.completions, 0);
  EXPECT_EQ(sim::oxhttp::LiveRequestCount(), 0u);
}

TEST_F(OXHttpTest, ADownloadLandsInItsFileWithProgressBeforeTheCompletion) {
  LoopbackServer server;
  // Large enough that the bytes are likely to arrive in several pieces, which gives the order of
  // the progress calls something to show.
  const std::string picture(300000, '\x7f');
  server.Enqueue("/logo_48.png", ScriptedReply::Bytes(picture, "image/png"));

  Outcome outcome;
  const std::string target = AppFile("logo_48.png");
  ASSERT_NE(oxhttp::AsyncDownload(server.Url("/logo_48.png").c_str(), nullptr, target.c_str(), OnDone, &outcome,
                                  OnProgress),
            0u);
  ASSERT_TRUE(WaitFor(outcome));
  RunUntilIdle();

  EXPECT_TRUE(outcome.success);
  EXPECT_EQ(outcome.code, 200u);
  // The bytes went to the file, so the body is empty, while the reply's headers can still be read.
  EXPECT_EQ(outcome.body, "");
  EXPECT_EQ(outcome.headers["content-length"], std::to_string(picture.size()));
  fs::path file = HostPath(u"C:\\Orvix\\Apps\\7\\logo_48.png");
  EXPECT_EQ(fs::file_size(file), picture.size());
  ASSERT_FALSE(outcome.progress.empty());
  EXPECT_FALSE(outcome.progressAfterCompletion);
  // The last call reports the whole size both as received and as total.
  EXPECT_EQ(outcome.progress.back(), std::make_pair(uint64_t(picture.size()), uint64_t(picture.size())));
  for (size_t i = 1; i < outcome.progress.size(); ++i) {
    // Equal neighbours are allowed, since two calls may report the same amount; going back is not.
    EXPECT_GE(outcome.progress[i].first, outcome.progress[i - 1].first);
  }
  // Only the target is left in the folder: no temporary file.
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
}

TEST_F(OXHttpTest, AFailedDownloadLeavesNoFileAndKeepsAnOldOne) {
  LoopbackServer server;
  ScriptedReply dropped = ScriptedReply::Bytes(std::string(5000, 'p'), "image/png");
  // 1000 of 5000 bytes arrive, so there is a partial picture that must not end up under the
  // target's name.
  dropped.dropAfter = 1000;
  server.Enqueue("/dropped.png", dropped);
  server.Enqueue("/gone.png", ScriptedReply::Status(404));

  const std::string fresh = AppFile("dropped.png");
  Outcome first;
  ASSERT_NE(oxhttp::AsyncDownload(server.Url("/dropped.png").c_str(), nullptr, fresh.c_str(), OnDone, &first,
                                  nullptr),
            0u);
  ASSERT_TRUE(WaitFor(first));
  EXPECT_FALSE(first.success);
  EXPECT_FALSE(fs::exists(HostPath(u"C:\\Orvix\\Apps\\7\\dropped.png")));

  const std::string kept = AppFile("gone.png");
  // The stream is a temporary and closes at the end of the statement, so the old file is complete
  // before the download starts.
  std::ofstream(HostPath(u"C:\\Orvix\\Apps\\7\\gone.png")) << "old picture";
  Outcome second;
  ASSERT_NE(oxhttp::AsyncDownload(server.Url("/gone.png").c_str(), nullptr, kept.c_str(), OnDone, &second, nullptr),
            0u);
  ASSERT_TRUE(WaitFor(second));
  EXPECT_FALSE(second.success);
  EXPECT_EQ(second.code, 404u);
  // Still the 11 bytes of the old picture: neither the failure nor the page sent with the 404
  // replaced it.
  EXPECT_EQ(fs::file_size(HostPath(u"C:\\Orvix\\Apps\\7\\gone.png")), std::string("old picture").size());
  // The one entry is gone.png, so the dropped download before it left no temporary file either.
  EXPECT_EQ(std::distance(fs::directory_iterator(HostPath(u"C:\\Orvix\\Apps\\7")), fs::directory_iterator()), 1);
}

TEST_F(OXHttpTest, ACancelledRequestCallsNothingEvenWhenItsReplyArrives) {
  LoopbackServer server;
  ScriptedReply held = ScriptedReply::Json("{}");
  // A held reply keeps its transfer open until ReleaseHeld, so the cancel is sure to come before
  // the answer.
  held.hold = true;
  server.SetDefault("/slow", held);
  ScriptedReply heldPicture = ScriptedReply::Bytes(std::string(4000, 'q'));
  heldPicture.hold = true;
  server.SetDefault("/slow.png", heldPicture);

  Outcome get;
  Outcome download;
  const std::string target = AppFile("slow.png");
  OXHTTP_REQUEST getHandle = oxhttp::AsyncGet(server.Url("/slow").c_str(), nullptr, OnDone, &get, 0);
  OXHTTP_REQUEST downloadHandle = oxhttp::AsyncDownload(server.Url("/slow.png").c_str(), nullptr, target.c_str(),
                                                        OnDone, &download, OnProgress);
  ASSERT_NE(getHandle, 0u);
  ASSERT_NE(downloadHandle, 0u);
  // Waits until both requests have reached the server. The cancels then meet running transfers and
  // not requests that were still to be sent.
  ASSERT_TRUE(RunUntil([&] { return server.HeldCount() == 2; }, 10000));

  oxhttp::AsyncCancel(getHandle);
  oxhttp::AsyncCancelDownload(downloadHandle);
  // The handles are dead as soon as they are cancelled, although their transfers may take longer
  // to wind down.
  EXPECT_EQ(sim::oxhttp::LiveRequestCount(), 0u);
  server.ReleaseHeld();
  // The transfers are waited for before anything is checked, because a wrong callback or file
  // could still turn up until they end.
  ASSERT_TRUE(RunUntil([&] { return sim::oxhttp::RunningTransferCount() == 0; }, 10000));
  RunUntilIdle();

  EXPECT_EQ(get.completions, 0);
  EXPECT_EQ(download.completions, 0);
  EXPECT_TRUE(download.progress.empty());
  EXPECT_FALSE(fs::exists(HostPath(u"C:\\Orvix\\Apps\\7\\slow.png")));
  // Cancelling and freeing a dead handle does nothing.
  oxhttp::AsyncCancel(getHandle);
  oxhttp::FreeHttp(downloadHandle);
}

TEST_F(OXHttpTest, ACompletionAlreadyQueuedIsDroppedWhenTheRequestIsFreedFirst) {
  LoopbackServer server;
  server.Enqueue("/fast", ScriptedReply::Json("{}"));
  Outcome outcome;
  OXHTTP_REQUEST handle = oxhttp::AsyncGet(server.Url("/fast").c_str(), nullptr, OnDone, &outcome, 0);
  ASSERT_NE(handle, 0u);
  // Wait for the transfer without pumping the UI queue, so the completion is
  // queued and not yet run.
  ASSERT_TRUE(sim::oxhttp::WaitUntilIdle(10000));
  EXPECT_EQ(outcome.completions, 0);
  // Freed from outside its callback: the queued task finds the handle dead and leaves OnDone
  // alone.
  oxhttp::FreeHttp(handle);
  RunUntilIdle();
  EXPECT_EQ(outcome.completions, 0);
}

TEST_F(OXHttpTest, ResetCancelsRunningTransfersAndJoinsTheWorker) {
  LoopbackServer server;
  ScriptedReply held = ScriptedReply::Json("{}");
  held.hold = true;
  server.SetDefault("/slow", held);
  Outcome outcome;
  ASSERT_NE(oxhttp::AsyncGet(server.Url("/slow").c_str(), nullptr, OnDone, &outcome, 0), 0u);
  ASSERT_TRUE(RunUntil([&] { return server.HeldCount() == 1; }, 10000));
  EXPECT_TRUE(sim::oxhttp::WorkerRunning());

  // The server still holds its reply here, so the reset has to break the transfer off. If it
  // waited for the answer, it would not return before the transfer gave up.
  sim::oxhttp::Reset();
  EXPECT_FALSE(sim::oxhttp::WorkerRunning());
  EXPECT_EQ(sim::oxhttp::LiveRequestCount(), 0u);
  server.ReleaseHeld();
  RunUntilIdle();
  EXPECT_EQ(outcome.completions, 0);

  // The library works again after a reset.
  server.Enqueue("/again", ScriptedReply::Json("[]"));
  Outcome again;
  ASSERT_NE(oxhttp::AsyncGet(server.Url("/again").c_str(), nullptr, OnDone, &again, 0), 0u);
  ASSERT_TRUE(WaitFor(again));
  EXPECT_EQ(again.body, "[]");
}

TEST_F(OXHttpTest, HttpsVerifiesTheServerCertificate) {
  LoopbackServer server(LoopbackServer::Scheme::Https);
  server.SetDefault("/secure", ScriptedReply::Json(R"({"level":3})"));

  // The test authority is not among the system's: the request fails.
  Outcome untrusted;
  ASSERT_NE(oxhttp::AsyncGet(server.Url("/secure").c_str(), nullptr, OnDone, &untrusted, 0), 0u);
  ASSERT_TRUE(WaitFor(untrusted));
  EXPECT_FALSE(untrusted.success);
  EXPECT_EQ(untrusted.code, 0u);
  // The handshake failed before the request was sent, which is also why the code is 0.
  EXPECT_EQ(server.RequestCount(), 0u);

  // Trusting the authority (verification still on) lets it through.
  sim::oxhttp::SetTrustedCaFile(server.CaFile());
  Outcome trusted;
  ASSERT_NE(oxhttp::AsyncGet(server.Url("/secure").c_str(), nullptr, OnDone, &trusted, 0), 0u);
  ASSERT_TRUE(WaitFor(trusted));
  EXPECT_TRUE(trusted.success);
  EXPECT_EQ(trusted.body, R"({"level":3})");

  // A certificate for another name fails even with its authority trusted.
  Outcome wrongName;
  // The name leads to the same server and port, so the host name is the one thing that differs
  // from the request that passed.
  const std::string byName = "https://localhost:" + std::to_string(server.Port()) + "/secure";
  ASSERT_NE(oxhttp::AsyncGet(byName.c_str(), nullptr, OnDone, &wrongName, 0), 0u);
  ASSERT_TRUE(WaitFor(wrongName));
  EXPECT_FALSE(wrongName.success);
}

TEST_F(OXHttpTest, HeaderLinesWithoutANameAreDropped) {
  LoopbackServer server;
  server.SetDefault("/h", ScriptedReply::Json("{}"));
  Outcome outcome;
  ASSERT_NE(oxhttp::AsyncGet(server.Url("/h").c_str(), nullptr, OnDone, &outcome, 0), 0u);
  ASSERT_TRUE(WaitFor(outcome));
  Outcome second;
  // The first line has no colon and the third has nothing before it. Both are skipped without
  // failing the request, and the good line between them is still sent. A bare line feed is enough
  // to separate the lines.
  ASSERT_NE(oxhttp::AsyncGet(server.Url("/h").c_str(), "no colon here\nX-Good: 1\n: empty name", OnDone, &second, 0),
            0u);
  ASSERT_TRUE(WaitFor(second));
  auto requests = server.RequestsTo("/h");
  ASSERT_EQ(requests.size(), 2u);
  // Index 1 is the second request; the first was sent without extra headers.
  EXPECT_EQ(requests[1].Header("x-good"), "1");
  EXPECT_FALSE(requests[1].HasHeader("no colon here"));
}

}  // namespace

TEST_F(OXHttpTest, TheLoadedAddressIsTheOneAfterTheRedirects) {
  LoopbackServer server;
  ScriptedReply moved = ScriptedReply::Status(302);
  // The target is given without scheme and host, so it is resolved against the server that sent
  // it, and its query is kept.
  moved.headers = {{"Location", "/there?x=1"}};
  server.Enqueue("/here", moved);
  server.Enqueue("/there", ScriptedReply::Json("{}"));
  Outcome outcome;
  std::string loaded;
  // OnDone wants an Outcome as its context, so the lambda gets this pair and passes the Outcome
  // on.
  struct Context {
    Outcome* outcome;
    std::string* loaded;
  } context{&outcome, &loaded};
  const OXHTTP_REQUEST handle = oxhttp::AsyncGet(
      server.Url("/here").c_str(), nullptr,
      [](OXHTTP_REQUEST request, void* raw) {
        auto* c = static_cast<Context*>(raw);
        // Read before OnDone is called, because OnDone frees the request.
        LPCSTR url = oxhttp::GetHttpUrl(request);
        *c->loaded = url ? url : "(null)";
        OnDone(request, c->outcome);
      },
      &context, 0);
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(oxhttp::GetHttpUrl(handle), nullptr) << "nothing before the completion";
  ASSERT_TRUE(WaitFor(outcome));
  EXPECT_TRUE(outcome.success);
  EXPECT_EQ(loaded, server.Url("/there?x=1"));
}

TEST_F(OXHttpTest, ASameOriginRequestNeverAsksAnotherOrigin) {
  LoopbackServer server;
  LoopbackServer other;  // another port: another origin
  other.SetDefault("/page", ScriptedReply::Json("{}"));
  struct Row {
    const char* name;
    std::string location;
    bool success;
  };
  const std::vector<Row> rows = {
      {"within the origin", server.Url("/page"), true},
      {"to another port", other.Url("/page"), false},
  };
  server.SetDefault("/page", ScriptedReply::Json("{}"));
  // The members are the size limit, the total time and the flags. A 0 in the first two does not
  // mean zero bytes or no time, since the row within the origin succeeds with it.
  const OXHttpLimits limits{0, 0, OXHTTP_SAME_ORIGIN};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScriptedReply moved = ScriptedReply::Status(302);
    moved.headers = {{"Location", row.location}};
    // The redirect is queued anew for each row, while /page keeps answering through its default.
    server.Enqueue("/start", moved);
    Outcome outcome;
    ASSERT_NE(oxhttp::AsyncGetEx(server.Url("/start").c_str(), nullptr, OnDone, &outcome, &limits), 0u);
    ASSERT_TRUE(WaitFor(outcome));
    EXPECT_EQ(outcome.success, row.success);
  }
  // A failed outcome would not be enough: the request has to stop before the other server is asked
  // at all, which its log shows.
  EXPECT_TRUE(other.RequestsTo("/page").empty());
  // Without the flag the same redirect is followed.
  ScriptedReply moved = ScriptedReply::Status(302);
  moved.headers = {{"Location", other.Url("/page")}};
  server.Enqueue("/start", moved);
  Outcome outcome;
  ASSERT_NE(oxhttp::AsyncGet(server.Url("/start").c_str(), nullptr, OnDone, &outcome, 0), 0u);
  ASSERT_TRUE(WaitFor(outcome));
  EXPECT_TRUE(outcome.success);
  EXPECT_EQ(other.RequestsTo("/page").size(), 1u);
}

TEST_F(OXHttpTest, ADownloadPastItsSizeLimitFailsAndLeavesNoFile) {
  LoopbackServer server;
  const std::string target = AppFile("big.png");
  const fs::path file = HostPath(u"C:\\Orvix\\Apps\\7\\big.png");
  // The target exists beforehand, so the failing rows also show what becomes of an older file.
  std::ofstream(file) << "old";
  struct Row {
    const char* name;
    ScriptedReply reply;
    bool success;
  };
  ScriptedReply chunked = ScriptedReply::Bytes(std::string(5000, 'c'));
  chunked.chunked = true;  // no length announced: counted as it comes
  ScriptedReply chunkedSmall = ScriptedReply::Bytes(std::string(1000, 's'));
  chunkedSmall.chunked = true;
  const std::vector<Row> rows = {
      {"announced larger", ScriptedReply::Bytes(std::string(5000, 'a')), false},
      {"sent larger", chunked, false},
      {"exactly the limit", ScriptedReply::Bytes(std::string(4096, 'e')), true},
      {"within, unannounced", chunkedSmall, true},
  };
  // The limit itself is still allowed: 4096 bytes pass and 5000 fail. Without an announced length,
  // the 5000 bytes fail once the count goes past 4096.
  const OXHttpLimits limits{4096, 0, 0};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    server.Enqueue("/big.png", row.reply);
    Outcome outcome;
    ASSERT_NE(oxhttp::AsyncDownloadEx(server.Url("/big.png").c_str(), nullptr, target.c_str(), OnDone, &outcome,
                                      nullptr, &limits),
              0u);
    ASSERT_TRUE(WaitFor(outcome));
    EXPECT_EQ(outcome.success, row.success);
    std::ifstream in(file, std::ios::binary);
    // A missing file leaves the stream unopened and the content empty, which the failing rows
    // accept as well.
    const std::string content((std::istreambuf_iterator<char>(in)), {});
    if (row.success) {
      EXPECT_EQ(content, row.reply.body);
    } else {
      EXPECT_LE(content.size(), 4096u) << "the old file or none, never the large one";
    }
    // No partial file beside the target.
    for (const auto& entry : fs::directory_iterator(file.parent_path())) {
      EXPECT_EQ(entry.path().filename().string().find(".oxpart"), std::string::npos) << entry.path();
    }
  }
  EXPECT_EQ(sim::oxhttp::LiveRequestCount(), 0u);
}

TEST_F(OXHttpTest, AGetPastItsSizeLimitFails) {
  LoopbackServer server;
  // 300 blanks and two brackets make 302 bytes, well past the limit of 100 and still valid JSON,
  // so the size is the one reason to fail.
  server.Enqueue("/reply", ScriptedReply::Json(std::string(300, ' ') + "{}"));
  const OXHttpLimits limits{100, 0, 0};
  Outcome outcome;
  ASSERT_NE(oxhttp::AsyncGetEx(server.Url("/reply").c_str(), nullptr, OnDone, &outcome, &limits), 0u);
  ASSERT_TRUE(WaitFor(outcome));
  EXPECT_FALSE(outcome.success);
  EXPECT_EQ(outcome.body, "") << "no part of the body is handed on";
}

// The total time runs on curl's real clock, which the virtual clock does not
// drive: a small limit and a server that holds its reply, released at the
// end, keep the test short and bounded.
TEST_F(OXHttpTest, ARequestPastItsTotalTimeFailsAndADownloadLeavesNoFile) {
  LoopbackServer server;
  ScriptedReply held = ScriptedReply::Bytes("late");
  held.hold = true;
  server.SetDefault("/slow.png", held);
  const std::string target = AppFile("slow.png");
  // The size limit is left at 0, so that the time alone can end these requests.
  const OXHttpLimits limits{0, 300, 0};
  Outcome download;
  Outcome get;
  ASSERT_NE(oxhttp::AsyncDownloadEx(server.Url("/slow.png").c_str(), nullptr, target.c_str(), OnDone, &download,
                                    nullptr, &limits),
            0u);
  // Both requests are under way together, so one wait covers the two of them.
  ASSERT_NE(oxhttp::AsyncGetEx(server.Url("/slow.png").c_str(), nullptr, OnDone, &get, &limits), 0u);
  // EXPECT lets the test go on after a timeout, so the held replies are released in that case too.
  EXPECT_TRUE(RunUntil([&] { return download.completions > 0 && get.completions > 0; }, 10000));
  // Released after the wait, so neither request can have finished by receiving its reply.
  server.ReleaseHeld();
  EXPECT_FALSE(download.success);
  EXPECT_FALSE(get.success);
  EXPECT_FALSE(fs::exists(HostPath(u"C:\\Orvix\\Apps\\7\\slow.png")));
}
