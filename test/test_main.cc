// Test entry for every unit-test executable.
#include <gtest/gtest.h>

#include <windows.h>

int main(int argc, char** argv) {
  // A crash must end the test with an error, not a dialog that waits forever.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
