// Test support: the base of the window test suites. Every suite that makes
// real windows needs the drawing resources started and a UI message loop
// registered for the test thread (windows post their work to it), once per
// suite.
#ifndef VYN_UI_TESTDATA_UI_LOOP_TEST_H_
#define VYN_UI_TESTDATA_UI_LOOP_TEST_H_

#include <gtest/gtest.h>

#include "base/message_loop.h"
#include "base/thread_registry.h"
#include "ui/drawing/gdi_resource.h"

namespace ui {

class UiLoopTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    CGDIResource::Instance().Start(L"");
    loop_ = new base::MessageLoop(base::LOOP_UI);
    base::SetThreadLoop(base::THREAD_UI, loop_);
  }
  static void TearDownTestSuite() { CGDIResource::Instance().Stop(); }

  // Kept for the whole test program: tasks and windows of one suite may
  // still name it while the next suite starts.
  static inline base::MessageLoop* loop_ = nullptr;
};

}  // namespace ui

#endif  // VYN_UI_TESTDATA_UI_LOOP_TEST_H_
