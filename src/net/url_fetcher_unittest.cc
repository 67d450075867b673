// URLFetcher against the real stand-in on loopback, on real UI and IO loops.
#include "net/url_fetcher.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/at_exit.h"
#include "base/log_assist.h"
#include "net/fetcher_test_fixture.h"
#include "net/stall_server.h"
#include "util/text_convert.h"

namespace net {
namespace {

using standin::UniqueTag;

// Records what reaches the delegate, and on which thread.
class Recorder : public URLFetcher::URLFetcherDelegate {
 public:
  void OnFetchComplete(URLFetcher* fetcher) override {
    ++completions;
    success = fetcher->success();
    text = fetcher->response_text();
    error = fetcher->error_code();
    bytes_done = fetcher->bytes_done();
    probed_length = fetcher->probed_length();
    thread = ::GetCurrentThreadId();
  }
  void OnFetchProgress(URLFetcher*, float fraction) override {
    progress.push_back(fraction);
    progress_thread = ::GetCurrentThreadId();
  }

  int completions = 0;
  bool success = false;
  std::string text;
  int32_t error = -1;
  uint32_t bytes_done = 0;
  uint32_t probed_length = 0;
  DWORD thread = 0;
  DWORD progress_thread = 0;
  std::vector<float> progress;
};

class URLFetcherTest : public FetcherTest {
 protected:
  // Runs one request to its completion on a fresh fetcher.
  base::scoped_refptr<URLFetcher> Fetch(const FetchSpec& spec, Recorder* recorder,
                                        URLFetcher::ChunkObserver chunks = {}) {
    base::scoped_refptr<URLFetcher> fetcher(new URLFetcher(spec, recorder));
    if (chunks) fetcher->SetChunkObserverForTesting(std::move(chunks));
    int before = recorder->completions;
    fetcher->Start();
    EXPECT_TRUE(RunUntil([&] { return recorder->completions > before; })) << spec.url;
    return fetcher;
  }
  // Starts |fetcher| again and waits for its next completion.
  void FetchAgain(URLFetcher* fetcher, Recorder* recorder) {
    int before = recorder->completions;
    fetcher->Start();
    EXPECT_TRUE(RunUntil([&] { return recorder->completions > before; }));
  }
  std::wstring Scratch(const char* name) { return standin_.ServedFilePath(name); }
};

TEST_F(URLFetcherTest, TextGet) {
  ASSERT_TRUE(standin_.WriteServedFile("fetch_text.txt", "hello fetcher"));
  struct Case {
    std::string url;
    bool success;
    const char* text;
  } cases[] = {
      {standin_.HttpUrl("/files/fetch_text.txt"), true, "hello fetcher"},
      {standin_.HttpUrl("/files/no_such_file.txt"), false, ""},  // 404 body not read
      {standin_.HttpUrl("/files/fetch_text.txt", "empty"), true, ""},
      {standin_.HttpUrl("/files/fetch_text.txt", "status=500"), false, ""},
      {standin_.HttpUrl("/files/fetch_text.txt", "close"), false, ""},
  };
  for (const Case& c : cases) {
    Recorder recorder;
    Fetch(FetchSpec(c.url), &recorder);
    EXPECT_EQ(recorder.completions, 1) << c.url;
    EXPECT_EQ(recorder.success, c.success) << c.url;
    EXPECT_EQ(recorder.text, c.text) << c.url;
    EXPECT_EQ(recorder.thread, ::GetCurrentThreadId());  // delivered on the UI thread
  }
}

TEST_F(URLFetcherTest, TextGetReusedForANewAddressStartsFromAnEmptyText) {
  ASSERT_TRUE(standin_.WriteServedFile("fetch_one.txt", "first"));
  ASSERT_TRUE(standin_.WriteServedFile("fetch_two.txt", "second"));
  Recorder recorder;
  auto fetcher = Fetch(FetchSpec(standin_.HttpUrl("/files/fetch_one.txt")), &recorder);
  EXPECT_EQ(recorder.text, "first");
  fetcher->set_url(standin_.HttpUrl("/files/fetch_two.txt"));
  FetchAgain(fetcher.get(), &recorder);
  EXPECT_EQ(recorder.text, "second");
}

TEST_F(URLFetcherTest, TextGetOverHttpsTrustsTheMachineRootStore) {
  ASSERT_TRUE(standin::TrustStandinCaForWinInet());
  Recorder good;
  Fetch(FetchSpec(standin_.HttpsUrl("/")), &good);
  EXPECT_TRUE(good.success);
  EXPECT_EQ(good.text, "ok");
  Recorder wrong_name;
  Fetch(FetchSpec(standin_.WrongNameUrl("/")), &wrong_name);
  EXPECT_FALSE(wrong_name.success);
}

TEST_F(URLFetcherTest, FileDownloadWritesThePresizedFileAndReportsProgress) {
  const std::string content = Pattern(1300000);
  ASSERT_TRUE(standin_.WriteServedFile("fetch_file.bin", content));
  std::wstring target = Scratch("fetch_file.out");
  Recorder recorder;
  Fetch(FetchSpec(standin_.HttpUrl("/files/fetch_file.bin"), target), &recorder);
  EXPECT_TRUE(recorder.success);
  EXPECT_EQ(recorder.error, FETCH_ERROR_NONE);
  EXPECT_EQ(recorder.bytes_done, content.size());
  EXPECT_TRUE(ReadFileBytes(target) == content);
  // One report per 512001 bytes or more, then 1.0 at the end, all before the
  // completion and on the UI thread.
  ASSERT_EQ(recorder.progress.size(), 3u);
  EXPECT_GE(recorder.progress[0], 512001.0f / 1300000);
  EXPECT_LE(recorder.progress[0], (512001.0f + 8192) / 1300000);
  EXPECT_LT(recorder.progress[0], recorder.progress[1]);
  EXPECT_EQ(recorder.progress[2], 1.0f);
  EXPECT_EQ(recorder.progress_thread, ::GetCurrentThreadId());
}

TEST_F(URLFetcherTest, FileDownloadFailures) {
  ASSERT_TRUE(standin_.WriteServedFile("fetch_fail.bin", Pattern(100000)));
  struct Case {
    const char* switches;
    int32_t error;
    bool file_left;  // a file of Content-Length bytes stays behind
  } cases[] = {
      {"no_length", FETCH_ERROR_NO_LENGTH, false},
      {"status=404", FETCH_ERROR_NONE, false},
      // The body ends early: a failure, not a zero-filled "complete" file.
      {"cut=30000", FETCH_ERROR_NONE, true},
  };
  for (const Case& c : cases) {
    std::wstring target = Scratch("fetch_fail.out");
    ::DeleteFileW(target.c_str());
    Recorder recorder;
    Fetch(FetchSpec(standin_.HttpUrl("/files/fetch_fail.bin", c.switches), target), &recorder);
    EXPECT_FALSE(recorder.success) << c.switches;
    EXPECT_EQ(recorder.error, c.error) << c.switches;
    EXPECT_EQ(FileExists(target), c.file_left) << c.switches;
  }
}

TEST_F(URLFetcherTest, ShortBodyLeavesADebugLogLine) {
  ASSERT_TRUE(standin_.WriteServedFile("fetch_short.bin", Pattern(100000)));
  base::AtExitRegistry at_exit;  // takes the log thread down with this test
  simlog::LogAssist& log = simlog::LogAssist::GetInstance();
  char temp[MAX_PATH];
  ::GetTempPathA(MAX_PATH, temp);
  std::string folder = std::string(temp) + "vyn_fetchlog_" + std::to_string(::GetCurrentProcessId());
  log.SetPrefix("FetchLog");
  simlog::LogAssist::SetDebugMode(true);
  log.Init(3, util::AnsiToWide(folder));
  Recorder recorder;
  Fetch(FetchSpec(standin_.HttpUrl("/files/fetch_short.bin", "cut=20000"),
                  Scratch("fetch_short.out")),
        &recorder);
  EXPECT_FALSE(recorder.success);
  RunFor(100);  // the line travels through the UI thread
  log.StopLogThread();
  simlog::LogAssist::SetDebugMode(false);
  std::string text = ReadFileBytes(util::AnsiToWide(folder + "\\FetchLog0.log"));
  EXPECT_NE(text.find("****数据没下载完，InternetReadFile却返回成功****\turl_fetcher("),
            std::string::npos)
      << text;
  base::AtExitRegistry::RunAll();
  ::DeleteFileA((folder + "\\FetchLog0.log").c_str());
  ::RemoveDirectoryA(folder.c_str());
}

TEST_F(URLFetcherTest, ResumeAppendsExactlyTheRange) {
  const std::string content = Pattern(400000, 7);
  ASSERT_TRUE(standin_.WriteServedFile("fetch_resume.bin", content));
  struct Case {
    const char* switches;
    uint32_t start, end;
    uint32_t content_length;  // what the server announces for "bytes=START-"
  } cases[] = {
      {"", 100000, 400000, 300000},
      {"extra=50000", 123457, 400000, 326543},  // the server sends more than the range
      {"", 5000, 250001, 395000},               // a range that ends inside the resource
  };
  for (const Case& c : cases) {
    std::string tag = UniqueTag();
    std::wstring target = Scratch("fetch_resume.out");
    // What an interrupted download left: the head, then zeros.
    std::string partial = content.substr(0, c.start) + std::string(content.size() - c.start, '\0');
    ASSERT_TRUE(standin_.WriteServedFile("fetch_resume.out", partial));
    Recorder recorder;
    std::string switches = "tag=" + tag + (*c.switches ? std::string(",") + c.switches : "");
    ChunkLog chunks;
    Fetch(FetchSpec(standin_.HttpUrl("/files/fetch_resume.bin", switches), target, c.start, c.end),
          &recorder, chunks.Observer());
    EXPECT_TRUE(recorder.success) << c.switches << c.start;
    EXPECT_EQ(recorder.bytes_done, c.end);
    std::string expected = content.substr(0, c.end) + std::string(content.size() - c.end, '\0');
    EXPECT_TRUE(ReadFileBytes(target) == expected) << c.switches << c.start;
    std::vector<Json::Value> seen = standin_.Requests(tag);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]["headers"]["range"].asString(), "bytes=" + std::to_string(c.start) + "-");
    // One report per 153601 bytes or more, each (bytes done - base) /
    // (Content-Length + range start), from the chunks really written; no
    // final 1.0 in this mode.
    const std::vector<uint32_t> ends = chunks.Ends();
    ASSERT_FALSE(ends.empty());
    EXPECT_EQ(ends.back(), c.end);
    const std::vector<float> reports = ExpectedResumeProgress(ends, c.start, c.content_length);
    EXPECT_EQ(recorder.progress, reports) << c.switches << c.start;
    EXPECT_GE(reports.size(), 1u);
    for (float f : recorder.progress) EXPECT_LT(f, 1.0f);
  }
}

TEST_F(URLFetcherTest, ResumeWithNothingLeftSucceedsWithoutARequest) {
  std::string tag = UniqueTag();
  Recorder recorder;
  Fetch(FetchSpec(standin_.HttpUrl("/files/fetch_resume.bin", "tag=" + tag),
                  Scratch("no_such_dir\\x.out"), 5000, 5000),
        &recorder);
  EXPECT_TRUE(recorder.success);
  EXPECT_EQ(recorder.bytes_done, 5000u);
  EXPECT_TRUE(standin_.Requests(tag).empty());
}

TEST_F(URLFetcherTest, ResumeFailures) {
  ASSERT_TRUE(standin_.WriteServedFile("fetch_resume2.bin", Pattern(50000)));
  ASSERT_TRUE(standin_.WriteServedFile("fetch_resume2.out", std::string(50000, '\0')));
  struct Case {
    const char* switches;
    const char* file;
    int32_t error;
  } cases[] = {
      {"", "missing_dir\\none.out", FETCH_ERROR_FILE_OPEN},
      {"no_length", "fetch_resume2.out", FETCH_ERROR_NO_LENGTH},
      {"cut=1000", "fetch_resume2.out", FETCH_ERROR_NONE},
  };
  for (const Case& c : cases) {
    Recorder recorder;
    Fetch(FetchSpec(standin_.HttpUrl("/files/fetch_resume2.bin", c.switches), Scratch(c.file),
                    100, 50000),
          &recorder);
    EXPECT_FALSE(recorder.success) << c.switches;
    EXPECT_EQ(recorder.error, c.error) << c.switches;
  }
}

TEST_F(URLFetcherTest, ServerIgnoringRangesPoisonsLaterRangedRequests) {
  ASSERT_TRUE(standin_.WriteServedFile("fetch_norange.bin", Pattern(60000)));
  ASSERT_TRUE(standin_.WriteServedFile("fetch_norange.out", std::string(60000, '\0')));
  std::string tag = UniqueTag();
  Recorder recorder;
  auto fetcher = Fetch(FetchSpec(standin_.HttpUrl("/files/fetch_norange.bin",
                                                  "ignore_range,tag=" + tag),
                                 Scratch("fetch_norange.out"), 1000, 60000),
                       &recorder);
  EXPECT_FALSE(recorder.success);
  EXPECT_EQ(recorder.error, FETCH_ERROR_NO_RANGES);
  EXPECT_EQ(standin_.Requests(tag).size(), 1u);
  // The same fetcher refuses at once, even towards a well-behaved address.
  fetcher->set_url(standin_.HttpUrl("/files/fetch_norange.bin", "tag=" + tag));
  FetchAgain(fetcher.get(), &recorder);
  EXPECT_FALSE(recorder.success);
  EXPECT_EQ(recorder.error, FETCH_ERROR_NO_RANGES);
  EXPECT_EQ(standin_.Requests(tag).size(), 1u);
  EXPECT_EQ(ReadFileBytes(Scratch("fetch_norange.out")), std::string(60000, '\0'));
}

TEST_F(URLFetcherTest, Probes) {
  ASSERT_TRUE(standin_.WriteServedFile("fetch_probe.bin", Pattern(77777)));
  struct Case {
    int32_t mode;
    const char* switches;
    bool success;
    int32_t error;
    uint32_t probed;
  } cases[] = {
      {FETCH_PROBE, "", true, 0, 0},
      {FETCH_PROBE, "status=500", true, 0, 0},  // any status will do
      {FETCH_RANGE_PROBE, "", true, 0, 77777},
      {FETCH_RANGE_PROBE, "ignore_range", false, 0, 0},
      {FETCH_RANGE_PROBE, "no_length", false, FETCH_ERROR_NO_LENGTH, 0},
  };
  for (const Case& c : cases) {
    Recorder recorder;
    Fetch(FetchSpec(standin_.HttpUrl("/files/fetch_probe.bin", c.switches), c.mode), &recorder);
    EXPECT_EQ(recorder.success, c.success) << c.mode << c.switches;
    EXPECT_EQ(recorder.error, c.error) << c.mode << c.switches;
    EXPECT_EQ(recorder.probed_length, c.probed) << c.mode << c.switches;
  }
  // Nothing listens there: the address cannot be opened.
  Recorder refused;
  Fetch(FetchSpec("http://127.0.0.1:1/", FETCH_PROBE), &refused);
  EXPECT_FALSE(refused.success);
}

TEST_F(URLFetcherTest, PostSendsTheBodyAsHttp10) {
  std::string tag = UniqueTag();
  int port = 0;
  std::string base = standin_.HttpBase();
  port = std::stoi(base.substr(base.rfind(':') + 1));
  Recorder recorder;
  Fetch(FetchSpec::Post(L"127.0.0.1", util::Utf8ToWide("/_sw/tag=" + tag + "/post/target"),
                        "a=1&b=two words", static_cast<uint16_t>(port)),
        &recorder);
  EXPECT_TRUE(recorder.success);
  std::vector<Json::Value> seen = standin_.Requests(tag);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0]["method"].asString(), "POST");
  EXPECT_EQ(seen[0]["version"].asString(), "HTTP/1.0");
  EXPECT_EQ(seen[0]["path"].asString(), "/post/target");
  EXPECT_EQ(seen[0]["body"].asString(), "a=1&b=two words");
}

// The transfer is held after writing chunk 70 (8192 bytes each; the first
// progress report, due after 512001 bytes, has reached the delegate); the UI
// thread cancels, then lets it go on. Chunk 70 is the last one written: no
// further chunk is read, no further progress or completion is delivered, and
// the file holds exactly those bytes before its pre-sized zero tail.
TEST_F(URLFetcherTest, CancelStopsAfterTheCurrentChunkAndSilencesTheDelegate) {
  const size_t size = 6000000;
  const std::string content = Pattern(size, 3);
  ASSERT_TRUE(standin_.WriteServedFile("fetch_cancel.bin", content));
  std::wstring target = Scratch("fetch_cancel.out");
  Recorder recorder;
  base::scoped_refptr<URLFetcher> fetcher(new URLFetcher(
      FetchSpec(standin_.HttpUrl("/files/fetch_cancel.bin"), target), &recorder));
  constexpr size_t kHeldChunk = 70;
  util::ScopedHandle held(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  util::ScopedHandle go_on(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  ChunkLog chunks;
  fetcher->SetChunkObserverForTesting(chunks.Observer([&](URLFetcher*, size_t count) {
    if (count != kHeldChunk) return;
    ::SetEvent(held.get());
    ::WaitForSingleObject(go_on.get(), 30000);
  }));
  fetcher->Start();
  ASSERT_TRUE(RunUntil([&] {
    return ::WaitForSingleObject(held.get(), 0) == WAIT_OBJECT_0 && !recorder.progress.empty();
  }));
  fetcher->Cancel();
  ::SetEvent(go_on.get());
  ASSERT_TRUE(fetcher->WaitForTransferEndForTesting(30000));
  RunFor(300);  // anything the transfer posted has run by now

  const std::vector<uint32_t> ends = chunks.Ends();
  ASSERT_EQ(ends.size(), kHeldChunk);
  EXPECT_EQ(fetcher->bytes_done(), ends.back());
  EXPECT_FALSE(fetcher->success());
  EXPECT_EQ(recorder.completions, 0);
  // Exactly the one report due before the cancel: received / Content-Length
  // after the first chunk that brought 512001 bytes or more.
  uint32_t first_report = 0;
  for (uint32_t end : ends)
    if (end >= 512001) {
      first_report = end;
      break;
    }
  ASSERT_NE(first_report, 0u);
  EXPECT_EQ(recorder.progress,
            std::vector<float>{static_cast<float>(static_cast<double>(first_report) / size)});
  const std::string file = ReadFileBytes(target);
  ASSERT_EQ(file.size(), size);
  EXPECT_TRUE(file.compare(0, ends.back(), content, 0, ends.back()) == 0);
  EXPECT_EQ(file.find_first_not_of('\0', ends.back()), std::string::npos);
}

TEST_F(URLFetcherTest, IoLoopDestroyedInFlightWaitsForTheChunkAndReports) {
  const size_t size = 4000000;
  ASSERT_TRUE(standin_.WriteServedFile("fetch_ioquit.bin", Pattern(size, 5)));
  Recorder recorder;
  base::scoped_refptr<URLFetcher> fetcher(new URLFetcher(
      FetchSpec(standin_.HttpUrl("/files/fetch_ioquit.bin", "rate=1500000"),
                Scratch("fetch_ioquit.out")),
      &recorder));
  fetcher->Start();
  ASSERT_TRUE(RunUntil([&] { return !recorder.progress.empty(); }));
  io_thread_.Stop();  // destroys the IO loop while the transfer runs
  EXPECT_TRUE(fetcher->WaitForTransferEndForTesting(0));
  ASSERT_TRUE(RunUntil([&] { return recorder.completions == 1; }));
  EXPECT_FALSE(recorder.success);
  EXPECT_LT(recorder.bytes_done, size);
}

// A server that accepts and never answers, and one that answers one byte a
// second: the request ends at the fetcher's own deadline (shortened here),
// failed, and the delegate hears of it.
TEST_F(URLFetcherTest, AStallingServerEndsTheRequestAtItsDeadline) {
  for (StallServer::Mode mode : {StallServer::Mode::kSilent, StallServer::Mode::kDrip}) {
    StallServer server(mode);
    ASSERT_TRUE(server.ok());
    for (int32_t fetch_mode : {FETCH_PROBE, FETCH_TEXT}) {
      SCOPED_TRACE(testing::Message() << (mode == StallServer::Mode::kSilent ? "silent" : "drip")
                                      << " mode " << fetch_mode);
      FetchSpec spec(server.Url("/stall"));
      spec.mode = fetch_mode;
      Recorder recorder;
      base::scoped_refptr<URLFetcher> fetcher(new URLFetcher(spec, &recorder));
      fetcher->SetDeadlinesForTesting(1500, 1500);
      fetcher->Start();
      ASSERT_TRUE(RunUntil([&] { return recorder.completions == 1; }, 20000));
      EXPECT_FALSE(recorder.success);
      EXPECT_EQ(recorder.text, "");
    }
  }
}

// The process ends while a request waits on a server that never answers:
// stopping the IO thread ends the transfer instead of waiting for it, and
// the delegate still hears of the failure.
TEST_F(URLFetcherTest, IoLoopDestroyedWhileAServerStallsDoesNotWaitForIt) {
  StallServer server(StallServer::Mode::kSilent);
  ASSERT_TRUE(server.ok());
  FetchSpec spec(server.Url("/stall"));
  spec.mode = FETCH_PROBE;
  Recorder recorder;
  base::scoped_refptr<URLFetcher> fetcher(new URLFetcher(spec, &recorder));
  fetcher->Start();
  ASSERT_TRUE(RunUntil([&] { return server.accepted() > 0; }));
  io_thread_.Stop();
  ASSERT_TRUE(RunUntil([&] { return recorder.completions == 1; }, 10000));
  EXPECT_FALSE(recorder.success);
}

// A text reply is kept up to 1 MiB; one byte more fails the request with
// an empty text.
TEST_F(URLFetcherTest, TextRepliesAreCappedAtOneMebibyte) {
  constexpr size_t kCap = 1 << 20;
  const std::string content(kCap + 1, 'r');
  ASSERT_TRUE(standin_.WriteServedFile("fetch_cap.bin", content.substr(0, kCap)));
  ASSERT_TRUE(standin_.WriteServedFile("fetch_big.bin", content));
  Recorder at_cap;
  Fetch(FetchSpec(standin_.HttpUrl("/files/fetch_cap.bin")), &at_cap);
  EXPECT_TRUE(at_cap.success);
  EXPECT_EQ(at_cap.text.size(), kCap);
  Recorder over;
  Fetch(FetchSpec(standin_.HttpUrl("/files/fetch_big.bin")), &over);
  EXPECT_FALSE(over.success);
  EXPECT_EQ(over.text, "");
}

}  // namespace
}  // namespace net
