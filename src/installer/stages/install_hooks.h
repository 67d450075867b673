// What the installation stages of the install sequence (payload, engine,
// image update, first start, game pack) need besides the session's
// services: where the carried resources live, how progress reaches the
// window, and the waits a test shortens. The session passes the defaults;
// vyntool and tests pass their own.
//
// Threading: read on the file thread; |progress| is called there and must
// post to the UI thread itself.
#ifndef VYN_INSTALLER_STAGES_INSTALL_HOOKS_H_
#define VYN_INSTALLER_STAGES_INSTALL_HOOKS_H_

#include <windows.h>

#include <functional>
#include <string>

#include "installer/companion_commands.h"

namespace stages {

struct InstallHooks {
  // The module holding the "APP" resources (payload, game pack, UN7ZA);
  // null: the running executable.
  HMODULE resource_module = nullptr;
  // The installer's own executable (the last extraction retry, the file-name
  // parameters); empty: GetModuleFileNameW of the running executable.
  std::wstring own_executable;
  // An archive file to unpack in place of the payload resource (vyntool's
  // "chain ARCHIVE"); empty: the resource, decoded from memory.
  std::wstring payload_archive;
  // The progress bar's new fraction; null: nobody shows progress.
  std::function<void(double)> progress;
  // A silent installation's status text ("progress=100"), for standard
  // output and the install-info file; null: nobody reads it.
  std::function<void(const std::string&)> status;
  // The engine installer's wait step, and how many steps it may take before
  // it is ended (20 minutes: a slow machine installs the engine in a few).
  int engine_step_ms = 800;
  int engine_max_steps = 20 * 60 * 1000 / 800;
  // The first start's polls.
  int first_start_poll_ms = installer::kFirstStartPollMs;
  int first_start_max_polls = installer::kFirstStartMaxPolls;
  // The payload file's polls while file preparation has not finished.
  int file_init_poll_ms = 300;
};

// The running installer's hooks (no progress sink).
const InstallHooks& DefaultInstallHooks();

// The own executable of |hooks| (its field, else GetModuleFileNameW).
std::wstring OwnExecutable(const InstallHooks& hooks);

// An executable loaded only for its resources (vyntool reads the payload of
// bin\VynPack.exe this way).
class ResourceModule {
 public:
  explicit ResourceModule(const std::wstring& path);
  ~ResourceModule();
  ResourceModule(const ResourceModule&) = delete;
  ResourceModule& operator=(const ResourceModule&) = delete;
  HMODULE get() const { return module_; }

 private:
  HMODULE module_ = nullptr;
};

}  // namespace stages

#endif  // VYN_INSTALLER_STAGES_INSTALL_HOOKS_H_
