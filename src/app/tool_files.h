// Writing the programs the installer carries as resources of type "APP" (the
// 7-Zip command-line tool and the OpenGL probe) into the session's protected
// work folder (util/protected_work_folder.h), from where they are run: a
// copy in the user's folders or the install folder could be another program
// by the time the elevated installer starts it. The resources are
// LZMA-packed; the files get the programs themselves. Each stores the file's
// path in the install settings, or empty when it could not be written (a run
// of an empty path fails to start).
//
// Called on the thread of the stage that uses the path, before it reads it.
#ifndef VYN_APP_TOOL_FILES_H_
#define VYN_APP_TOOL_FILES_H_

#include <windows.h>

#include "util/protected_work_folder.h"

namespace app {

struct InstallSettings;

// "UN7ZA" of |module| (null: the running executable) as "7za.exe" in
// |folder| (payload_tool_path). True when it is there.
[[nodiscard]] bool WriteArchiveTool(util::ProtectedWorkFolder& folder, InstallSettings& settings,
                                    HMODULE module = nullptr);

// "OPENGLTOOL64" on a 64-bit system (is_64bit_system), else "OPENGLTOOL32",
// as "CheckGLVersion.exe" in |folder| (graphics_probe_path).
[[nodiscard]] bool WriteGraphicsProbe(util::ProtectedWorkFolder& folder, InstallSettings& settings,
                                      HMODULE module = nullptr);

}  // namespace app

#endif  // VYN_APP_TOOL_FILES_H_
