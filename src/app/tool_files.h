// Writing the programs the installer carries as resources of type "APP" into
// the user data folder: the 7-Zip command-line tool (the payload tool) and
// the OpenGL probe. Each stores its path in the install settings first —
// even when the write then fails — so the stage that runs the tool finds it.
// The resources are LZMA-packed; the files get the programs themselves.
//
// Called on the thread of the stage that uses the path, before it reads it.
#ifndef VYN_APP_TOOL_FILES_H_
#define VYN_APP_TOOL_FILES_H_

namespace app {

// "UN7ZA" to user data folder + "\7za.exe" (payload_tool_path). True when
// the write succeeded.
[[nodiscard]] bool WriteArchiveTool();

// "OPENGLTOOL64" on a 64-bit system (is_64bit_system), else "OPENGLTOOL32",
// to user data folder + "\CheckGLVersion.exe" (graphics_probe_path).
[[nodiscard]] bool WriteGraphicsProbe();

}  // namespace app

#endif  // VYN_APP_TOOL_FILES_H_
