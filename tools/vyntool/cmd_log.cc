// logdemo: writes numbered lines through the real log (UI loop, log thread,
// rotating files) and exits once they are on disk; for black-box checks of
// the line format and the file rotation.
#include <cstdlib>
#include <string>

#include "base/at_exit.h"
#include "base/log_assist.h"
#include "base/message_loop.h"
#include "base/thread_registry.h"
#include "tools/vyntool/command.h"
#include "util/text_convert.h"

namespace vyntool {
namespace {

int RunLogDemo(const Args& args) {
  if (args.size() < 3 || args.size() > 4) return Usage("logdemo");
  if (args.size() == 4 && args[3] != L"-debug") return Usage("logdemo");
  long count = std::wcstol(args[2].c_str(), nullptr, 10);
  if (count < 0) return Usage("logdemo");

  base::AtExitRegistry at_exit;
  base::MessageLoop ui_loop(base::LOOP_UI);
  ui_loop.SetThreadName("ui_thread");
  base::SetThreadLoop(base::THREAD_UI, &ui_loop);

  simlog::LogAssist& log = simlog::LogAssist::GetInstance();
  simlog::LogAssist::SetDebugMode(args.size() == 4);
  log.SetPrefix(util::WideToAnsi(args[1]));
  log.Init(simlog::LogAssist::kDefaultLevel, args[0]);
  for (long i = 1; i <= count; ++i) SIMLOG("logdemo line %ld", i);

  // The quit runs after every forwarding task; stopping the log thread then
  // lets it write everything it was given.
  ui_loop.PostQuit();
  ui_loop.Run();
  log.StopLogThread();
  PrintLine(std::to_string(count) + " lines");
  return 0;
}

VYNTOOL_COMMAND("logdemo", "FOLDER PREFIX N [-debug]", RunLogDemo);

}  // namespace
}  // namespace vyntool
