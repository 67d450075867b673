/*
 * Builds the fixed note path and appends one file name to it per call.
 */
#include "util/error_note.h"

#include <shlobj.h>

#include <cstdio>

#include "util/special_folder.h"
#include "util/text_convert.h"

namespace util {

std::wstring ErrorNotePath() {
  return SpecialFolderPath(CSIDL_LOCAL_APPDATA, false) + L"\\Vyn\\BigVynInstallPack\\err.txt";
}

void AppendErrorNote(const std::wstring& file_name) {
  FILE* note = _wfopen(ErrorNotePath().c_str(), L"a");
  if (!note) return;
  // No separator or newline is written, so successive notes run together on one line.
  fprintf(note, "file name is:%s", WideToAnsi(file_name).c_str());
  fflush(note);
  fclose(note);
}

}  // namespace util
