/*
 * Tests FusionWrapper against a tool DLL that is built beside the test and loaded for real.
 * ToolRecord collects the calls the tool receives, ScopedToolSetting sets how the tool answers,
 * throws or crashes on a given call, and LogCapture collects log lines. The cases walk the
 * accepted path, throws in each call, zero answers, DLLs that cannot be loaded, an abort, a crash
 * and a throw during finalisation. After each step they check the state, the error code and the
 * calls the tool saw.
 */
#include "installer/offer/fusion_wrapper.h"

#include <gtest/gtest.h>

#include "installer/offer/offer_test_support.h"
#include "util/testdata/test_support.h"
#include "util/text_convert.h"

namespace offer {
namespace {

using testing::LogCapture;
using testing::ScopedToolSetting;
using testing::ToolRecord;

// The stand-in tool built beside the test, loaded for real.
std::wstring StandinTool() { return util::testing::SiblingPath(L"INSTALLERFUSION.dll"); }

// record_ and log_ are declared before wrapper_, so they are constructed before the wrapper and
// destroyed after it.
class FusionWrapperTest : public ::testing::Test {
 protected:
  ToolRecord record_;
  LogCapture log_;
  FusionWrapper wrapper_;
};

TEST_F(FusionWrapperTest, AcceptedOfferWalksEveryStateWithTheExactArguments) {
  EXPECT_EQ(wrapper_.LoadSdk(L"en", StandinTool()), kFusionLoaded);
  EXPECT_EQ(wrapper_.InitDotSetupWindow(1234), 1);
  EXPECT_EQ(wrapper_.state(), kFusionWindowSet);
  EXPECT_EQ(wrapper_.ShowOffer(), 1);
  EXPECT_EQ(wrapper_.state(), kFusionShown);
  EXPECT_EQ(wrapper_.AcceptOffer(), 0);
  EXPECT_EQ(wrapper_.state(), kFusionAnswered);
  EXPECT_EQ(wrapper_.CompleteOffer(), 1);
  EXPECT_EQ(wrapper_.state(), kFusionConfirmed);
  EXPECT_EQ(wrapper_.FinalizeInstaller(), 1);
  EXPECT_EQ(wrapper_.state(), kFusionFinalised);
  EXPECT_FALSE(wrapper_.loaded());
  EXPECT_EQ(wrapper_.error_code(), 0);
  // The call 3 text carries the handle in decimal and the fixed members x 6, y 0, width 628 and
  // height 328. Call 6 is absent because the offer was accepted.
  EXPECT_EQ(record_.Calls(), (std::vector<std::string>{
                                 "1 {\"local\":\"en\"}",
                                 "2 {\"blocking\":\"true\"}",
                                 "3 {\"wnd\":\"1234\", \"x\":\"6\", \"y\":\"0\", \"width\":\"628\", "
                                 "\"height\":\"328\"}",
                                 "4 ", "5 ", "7 ", "9 {\"deleteSelf\":\"true\"}"}));
}

// A tool that throws in call N: the failure is recorded, later offer calls
// are skipped, finalisation makes no call 9 but still unloads the tool.
TEST_F(FusionWrapperTest, ThrowingToolIsRecordedAndSkippedAfterwards) {
  // |call| names the THROW_ setting, and |calls| lists, separated by spaces, the call numbers the
  // tool received.
  struct Case {
    const wchar_t* call;
    int error;
    const char* calls;  // what the tool saw in the whole walk
  } cases[] = {
      {L"1", 1, "1"},
      {L"3", 3, "1 2 3"},
      {L"4", 4, "1 2 3 4"},
      {L"5", 5, "1 2 3 4 5"},
      {L"7", 7, "1 2 3 4 5 7"},
  };
  // Example for call 3: calls 1 and 2 succeed and call 3 throws, recording error 3. Calls 4, 5 and
  // 7 are skipped, and finalisation with an error other than the abort makes no call 9, which
  // leaves "1 2 3".
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "call " << c.error);
    ToolRecord record;
    ScopedToolSetting thrower(std::wstring(L"THROW_") + c.call, L"1");
    FusionWrapper wrapper;
    (void)wrapper.LoadSdk(L"en", StandinTool());
    (void)wrapper.InitDotSetupWindow(1);
    (void)wrapper.ShowOffer();
    // In every case 0 comes back: from a call skipped after an earlier failure, from the guard
    // when call 5 throws, or as the tool's own answer.
    EXPECT_EQ(wrapper.AcceptOffer(), 0);  // a failed tool's answer counts as taken
    (void)wrapper.CompleteOffer();
    EXPECT_EQ(wrapper.error_code(), c.error);
    EXPECT_EQ(wrapper.FinalizeInstaller(), 1);
    EXPECT_EQ(wrapper.state(), kFusionFinalised);
    EXPECT_FALSE(wrapper.loaded());
    EXPECT_EQ(record.Numbers(), c.calls);
  }
}

TEST_F(FusionWrapperTest, ZeroCallOneFailsTheLoadAndNoCallFollows) {
  // A zero answer to call 1 records failure 1 before call 2. Every later offer call is skipped,
  // and CompleteOffer returns its skip value 1.
  ScopedToolSetting zero(L"RESULT_1", L"0");
  EXPECT_EQ(wrapper_.LoadSdk(L"en", StandinTool()), kFusionFailed);
  EXPECT_EQ(wrapper_.error_code(), 1);
  EXPECT_TRUE(LogCapture::Has("load SDK failed."));
  EXPECT_EQ(LogCapture::FileOf("load SDK failed."), "FusionWrapper.cpp");
  EXPECT_EQ(wrapper_.InitDotSetupWindow(1), 0);
  EXPECT_EQ(wrapper_.ShowOffer(), 0);
  EXPECT_EQ(wrapper_.CompleteOffer(), 1);
  EXPECT_EQ(record_.Numbers(), "1");
}

TEST_F(FusionWrapperTest, ToolThatCannotBeLoadedIsFailureOne) {
  // Loading can fail in three ways here: a DLL without the entry point, a missing file, and a bare
  // name that the full-path check refuses. None of them reaches the tool, so the record stays
  // empty.
  const std::wstring tools[] = {
      util::testing::SiblingPath(L"offer_no_entry.dll"),  // loads, but no "InvokeW"
      util::testing::SiblingPath(L"no_such_tool.dll"),
      L"INSTALLERFUSION.dll",  // a bare name would be searched for: refused
  };
  for (const std::wstring& tool : tools) {
    SCOPED_TRACE(util::WideToUtf8(tool));
    // A fresh capture for each case lets Count see exactly one line for this tool.
    LogCapture this_case;  // only this tool's lines
    FusionWrapper wrapper;
    EXPECT_EQ(wrapper.LoadSdk(L"en", tool), kFusionFailed);
    EXPECT_EQ(wrapper.error_code(), 1);
    EXPECT_FALSE(wrapper.loaded());
    EXPECT_EQ(LogCapture::Count("init SDK failed."), 1);
    EXPECT_EQ(LogCapture::FileOf("init SDK failed."), "FusionWrapper.cpp");
  }
  EXPECT_EQ(record_.Numbers(), "");
}

TEST_F(FusionWrapperTest, ZeroShowAndUntakenDeclineKeepTheOfferGoing) {
  ASSERT_EQ(wrapper_.LoadSdk(L"en", StandinTool()), kFusionLoaded);
  {
    ScopedToolSetting zero(L"RESULT_4", L"0");
    EXPECT_EQ(wrapper_.ShowOffer(), 0);
    // A zero answer to call 4 still moves to state 3.
    EXPECT_EQ(wrapper_.state(), kFusionShown);  // state 3 whatever the answer
  }
  {
    // An answer of 2 to call 6 is not "taken", so the state stays at 3.
    ScopedToolSetting refuse(L"RESULT_6", L"2");
    EXPECT_EQ(wrapper_.DeclineOffer(), 2);
    EXPECT_EQ(wrapper_.state(), kFusionShown);
    EXPECT_EQ(wrapper_.error_code(), 0);
  }
  EXPECT_EQ(wrapper_.AcceptOffer(), 0);
  EXPECT_EQ(wrapper_.state(), kFusionAnswered);
  ScopedToolSetting unconfirmed(L"RESULT_7", L"0");
  // A zero answer to call 7 records failure 7, so the finalisation below skips call 9 and the
  // record ends at 7.
  EXPECT_EQ(wrapper_.CompleteOffer(), 0);
  EXPECT_EQ(wrapper_.error_code(), 7);
  EXPECT_EQ(wrapper_.FinalizeInstaller(), 1);  // no call 9 after a failure
  EXPECT_EQ(record_.Numbers(), "1 2 4 6 5 7");
}

TEST_F(FusionWrapperTest, AbortLeavesOnlyTheForcedFinalisation) {
  ASSERT_EQ(wrapper_.LoadSdk(L"en", StandinTool()), kFusionLoaded);
  (void)wrapper_.InitDotSetupWindow(7);
  (void)wrapper_.ShowOffer();
  // Aborted after call 4: accept and complete are skipped, and only the forced call 9 reaches the
  // tool.
  wrapper_.Abort();
  EXPECT_EQ(wrapper_.error_code(), kOfferAborted);
  EXPECT_EQ(wrapper_.AcceptOffer(), 0);
  EXPECT_EQ(wrapper_.state(), kFusionAnswered);
  EXPECT_EQ(wrapper_.CompleteOffer(), 1);
  EXPECT_EQ(wrapper_.FinalizeInstaller(), 1);
  EXPECT_FALSE(wrapper_.loaded());
  const std::vector<std::string> calls = record_.Calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), "9 {\"force\":\"true\",\"deleteSelf\":\"true\"}");
  EXPECT_EQ(record_.Numbers(), "1 2 3 4 9");
}

TEST_F(FusionWrapperTest, CrashingToolIsRecordedAsAFailure) {
  ASSERT_EQ(wrapper_.LoadSdk(L"en", StandinTool()), kFusionLoaded);
  // FAULT_4 makes the tool crash instead of throwing; the guard still turns the crash into failure
  // 4.
  ScopedToolSetting fault(L"FAULT_4", L"1");
  EXPECT_EQ(wrapper_.ShowOffer(), 0);
  EXPECT_EQ(wrapper_.state(), kFusionFailed);
  EXPECT_EQ(wrapper_.error_code(), 4);
  EXPECT_EQ(wrapper_.FinalizeInstaller(), 1);
  // The guard is ready again for the next tool on the same thread.
  ScopedToolSetting first(L"FAULT_1", L"1");
  FusionWrapper second;
  EXPECT_EQ(second.LoadSdk(L"en", StandinTool()), kFusionFailed);
  EXPECT_EQ(second.error_code(), 1);
  // The second wrapper's call 1 follows the first wrapper's "1 2 4", which shows that it reached
  // the tool through the guard again.
  EXPECT_EQ(record_.Numbers(), "1 2 4 1");
}

TEST_F(FusionWrapperTest, ToolThrowingInFinalisationStaysLoaded) {
  ASSERT_EQ(wrapper_.LoadSdk(L"en", StandinTool()), kFusionLoaded);
  ScopedToolSetting thrower(L"THROW_9", L"1");
  // Call 9 throws, so FinalizeInstaller returns 0 before Unload, and the fixture's destructor then
  // leaves the DLL loaded.
  EXPECT_EQ(wrapper_.FinalizeInstaller(), 0);
  EXPECT_EQ(wrapper_.state(), kFusionFailed);
  EXPECT_EQ(wrapper_.error_code(), 9);
  EXPECT_TRUE(wrapper_.loaded());
}

}  // namespace
}  // namespace offer
