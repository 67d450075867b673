// The chain's own decisions, on the stage test set-up (private folders, the
// stand-ins, recorded reports).
#include "installer/stages/install_chain.h"

#include <gtest/gtest.h>

#include <string>

#include "installer/stages/install_stages_test_support.h"

namespace stages {
namespace {

class InstallChainTest : public testing::InstallStageTest {};

// A silent installation keeps the Android data unless "-cleanall" was
// given, with or without an earlier installation; an interactive one
// leaves keep data to the user's answer (made before this step), an
// automatic one to the earlier folder the session found.
TEST_F(InstallChainTest, SilentInstallKeepsDataUnlessCleanAll) {
  const ChainStep& before = InstallChainSteps().front();
  ASSERT_EQ(std::string(before.name), "before-extraction");
  struct Case {
    const char* name;
    bool silent, clean_all, auto_install, previous;
    bool keep;
  } cases[] = {
      {"silent, first installation", true, false, false, false, true},
      {"silent, over an earlier one", true, false, false, true, true},
      {"silent -cleanall, first installation", true, true, false, false, false},
      {"silent -cleanall, over an earlier one", true, true, false, true, false},
      {"interactive, nothing chosen", false, false, false, false, false},
      {"automatic, first installation", false, false, true, false, false},
  };
  for (const Case& c : cases) {
    settings_.silent = c.silent;
    settings_.clean_all = c.clean_all;
    settings_.auto_install = c.auto_install;
    state_ = SessionState();
    state_.previous_installation = c.previous;
    ChainOutcome outcome;
    ASSERT_TRUE(before.run(state_, services_, hooks_, outcome)) << c.name;
    EXPECT_EQ(state_.keep_data, c.keep) << c.name;
  }
}

}  // namespace
}  // namespace stages
