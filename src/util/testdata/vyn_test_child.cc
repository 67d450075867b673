// A small program the utility tests start as a real child process.
//   echo OUT ERR CODE     writes OUT to stdout and ERR to stderr, exits CODE
//   flood BYTES CODE      writes BYTES bytes to stdout and to stderr, in
//                         alternating pieces, then exits CODE
//   sleep MS              sleeps MS milliseconds, exits 0
//   lock FILE MS          opens FILE without sharing, creates FILE.ready,
//                         sleeps MS milliseconds (tests kill it sooner)
//   scribble FILE         appends a line to FILE every 10 ms, forever (a
//                         tool that outlives its time-out and keeps writing)
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool WriteAll(HANDLE h, const char* data, size_t size) {
  while (size) {
    DWORD n = 0;
    if (!::WriteFile(h, data, DWORD(size), &n, nullptr)) return false;
    data += n;
    size -= n;
  }
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 100;
  std::wstring mode = argv[1];
  HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
  auto narrow = [](const wchar_t* w) {
    std::string s;
    for (; *w; ++w) s.push_back(char(*w));
    return s;
  };
  if (mode == L"echo" && argc == 5) {
    std::string o = narrow(argv[2]), e = narrow(argv[3]);
    WriteAll(out, o.data(), o.size());
    WriteAll(err, e.data(), e.size());
    return _wtoi(argv[4]);
  }
  if (mode == L"flood" && argc == 4) {
    size_t total = size_t(_wtoi64(argv[2]));
    std::string piece(4096, 'o'), epiece(4096, 'e');
    for (size_t done = 0; done < total;) {
      size_t n = total - done < piece.size() ? total - done : piece.size();
      if (!WriteAll(out, piece.data(), n) || !WriteAll(err, epiece.data(), n)) return 101;
      done += n;
    }
    return _wtoi(argv[3]);
  }
  if (mode == L"sleep" && argc == 3) {
    ::Sleep(DWORD(_wtoi(argv[2])));
    return 0;
  }
  if (mode == L"lock" && argc == 4) {
    HANDLE f = ::CreateFileW(argv[2], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return 102;
    std::wstring ready = std::wstring(argv[2]) + L".ready";
    HANDLE r = ::CreateFileW(ready.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    ::CloseHandle(r);
    ::Sleep(DWORD(_wtoi(argv[3])));
    ::CloseHandle(f);
    return 0;
  }
  if (mode == L"scribble" && argc == 3) {
    HANDLE f = ::CreateFileW(argv[2], FILE_APPEND_DATA,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return 102;
    for (;;) {
      WriteAll(f, "still writing\n", 14);
      ::Sleep(10);
    }
  }
  return 100;
}
