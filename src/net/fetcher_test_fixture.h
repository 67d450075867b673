// Test fixture for the URL fetcher and its jobs: the test's own thread runs a
// UI loop registered as THREAD_UI, and a real IO thread (completion-port
// loop) is registered as THREAD_IO, as in the installer.
#ifndef VYN_NET_FETCHER_TEST_FIXTURE_H_
#define VYN_NET_FETCHER_TEST_FIXTURE_H_

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "base/message_loop.h"
#include "base/thread.h"
#include "standins/api_server/api_standin_client.h"

namespace net {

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
