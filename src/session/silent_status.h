// What a silent installation tells its caller: "progress=" lines and the
// final "errorNo=N" or "progress=100", on standard output and in the
// install-info file ("-outputpath:" or LOCALAPPDATA\install_info.txt).
//
// The file is opened, written, flushed and closed for every line, so a
// caller that reads it while the installer runs (or after it was killed)
// sees every line written so far.
//
// Threading: UI thread, or the file thread for the final status; lines are
// written whole under a lock.
#ifndef VYN_SESSION_SILENT_STATUS_H_
#define VYN_SESSION_SILENT_STATUS_H_

#include <string>

namespace session {

class SilentStatus {
 public:
  // |install_info_file| is wide: it lies in the user's profile or wherever
  // the caller chose, neither of which need fit the code page.
  explicit SilentStatus(std::wstring install_info_file);

  // Creates the file empty ("w+").
  void CreateEmpty();
  // Standard output: ProgressLine(fraction) + line end. File: the same line
  // + "\n".
  void WriteProgress(double fraction);
  // Standard output: |text| + line end. File: |text| without a line end
  // (it runs on after the last progress line).
  void WriteStatus(const std::string& text);
  // A whole line before the final status: |text| + line end on standard
  // output, |text| + "\n" in the file.
  void WriteLine(const std::string& text);
  // A silent install that ends before its session ran: the file is made
  // anew with the line |reason| and "errorNo=<code>" (no line end after
  // it); standard output gets the same two lines.
  void WriteStartFailure(const std::string& reason, int code);

 private:
  void AppendToFile(const std::string& text);
  std::wstring file_;
};

// Writes |text| to the process's standard output handle (whatever the
// subsystem: a GUI program's C stdout is not connected), unbuffered: the
// text has left the process when it returns.
void WriteStdout(const std::string& text);

}  // namespace session

#endif  // VYN_SESSION_SILENT_STATUS_H_
