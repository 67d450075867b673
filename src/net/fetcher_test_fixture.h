// Test fixture for the URL fetcher and its jobs: the test's own thread runs a
// UI loop registered as THREAD_UI, and a real IO thread (completion-port
// loop) is registered as THREAD_IO, as in the installer.
#ifndef VYN_NET_FETCHER_TEST_FIXTURE_H_
#define VYN_NET_FETCHER_TEST_FIXTURE_H_

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/message_loop.h"
#include "base/thread.h"
#include "net/url_fetcher.h"
#include "standins/api_server/api_standin_client.h"

namespace net {

// The chunk boundaries a transfer wrote (bytes done after each chunk), as
// its pool thread reports them.
class ChunkLog {
 public:
  // An observer for URLFetcher::SetChunkObserverForTesting; |then|, when
  // set, runs after each record (on the pool thread) with the chunk count.
  URLFetcher::ChunkObserver Observer(std::function<void(URLFetcher*, size_t)> then = {});
  std::vector<uint32_t> Ends() const;
  size_t Count() const;

 private:
  mutable std::mutex lock_;
  std::vector<uint32_t> ends_;
};

// The progress a resumed download reports for the chunks it wrote: after a
// chunk that brings 153601 bytes or more since the last report, the fraction
// (bytes done - progress base) / (Content-Length + range start); no final
// report. |chunk_ends| starts after |range_start|.
std::vector<float> ExpectedResumeProgress(const std::vector<uint32_t>& chunk_ends,
                                          uint32_t range_start, uint32_t content_length,
                                          uint32_t progress_base = 0);

class FetcherTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs the UI loop until |done| holds (checked every few milliseconds) or
  // |timeout_ms| passes; returns whether |done| held.
  bool RunUntil(const std::function<bool()>& done, int timeout_ms = 30000);
  // Runs the UI loop for |ms| milliseconds.
  void RunFor(int ms);

  // Bytes of a deterministic test file of |size| bytes.
  static std::string Pattern(size_t size, unsigned seed = 1);
  static std::string ReadFileBytes(const std::wstring& path);
  static bool FileExists(const std::wstring& path);

  const standin::ApiStandin& standin_ = standin::ApiStandin::Get();
  std::unique_ptr<base::MessageLoop> ui_loop_;
  base::Thread io_thread_{"io_thread"};
};

}  // namespace net

#endif  // VYN_NET_FETCHER_TEST_FIXTURE_H_
