#include "util/process_util.h"

#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <atomic>
#include <cwchar>

#include "util/scoped_handle.h"

namespace util {
namespace {

// One end of a captured standard stream. Anonymous pipes cannot be read with
// overlapped I/O, so the read end is a uniquely named inbound pipe opened for
// overlapped reads; the child gets an inheritable synchronous write end. This
// lets one thread wait for the process and both streams at once, and abandon
// the reads cleanly at a time-out.
class PipeDrain {
 public:
  // Creates the pipe; |child_end| receives the inheritable write end.
  bool Create(ScopedFileHandle* child_end) {
    static std::atomic<unsigned> serial{0};
    wchar_t name[96];
    swprintf(name, 96, L"\\\\.\\pipe\\vyn.capture.%lu.%lu.%u", GetCurrentProcessId(),
             GetCurrentThreadId(), serial++);
    read_.reset(::CreateNamedPipeW(name,
                                   PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED |
                                       FILE_FLAG_FIRST_PIPE_INSTANCE,
                                   PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1,
                                   kChunk, kChunk, 0, nullptr));
    if (!read_) return false;
    event_.reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!event_) return false;
    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
    child_end->reset(::CreateFileW(name, GENERIC_WRITE, 0, &sa, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    return child_end->is_valid();
  }

  bool done() const { return done_; }
  HANDLE event() const { return event_.get(); }
  std::string& data() { return data_; }

  // Issues reads until one is pending or the stream has ended.
  void Pump() {
    while (!done_ && !pending_) {
      ZeroMemory(&overlapped_, sizeof(overlapped_));
      overlapped_.hEvent = event_.get();
      DWORD got = 0;
      if (::ReadFile(read_.get(), buffer_, kChunk, &got, &overlapped_)) {
        Take(got);
      } else if (::GetLastError() == ERROR_IO_PENDING) {
        pending_ = true;
      } else {
        done_ = true;  // ERROR_BROKEN_PIPE: every writer has closed its end
      }
    }
  }

  // The event fired: collects the finished read and issues the next ones.
  void Complete() {
    DWORD got = 0;
    pending_ = false;
    if (::GetOverlappedResult(read_.get(), &overlapped_, &got, FALSE))
      Take(got);
    else
      done_ = true;
    Pump();
  }

  // Abandons a pending read; the buffer must outlive it, so wait for the
  // cancellation to land.
  void Cancel() {
    if (!pending_) return;
    ::CancelIo(read_.get());
    DWORD got = 0;
    ::GetOverlappedResult(read_.get(), &overlapped_, &got, TRUE);
    pending_ = false;
    done_ = true;
  }

  ~PipeDrain() { Cancel(); }

 private:
  static constexpr DWORD kChunk = 64 * 1024;

  // A zero-byte read does not end the stream; only a broken pipe does.
  void Take(DWORD got) { data_.append(buffer_, got); }

  ScopedFileHandle read_;
  ScopedHandle event_;
  OVERLAPPED overlapped_ = {};
  bool pending_ = false;
  bool done_ = false;
  char buffer_[kChunk];
  std::string data_;
};

struct ChildProcess {
  ScopedHandle process;
  ScopedHandle thread;
};

bool StartHidden(std::wstring_view command_line, HANDLE out, HANDLE err, ChildProcess* child) {
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_HIDE;
  si.hStdOutput = out;
  si.hStdError = err;
  // CreateProcessW may write into the command line.
  std::wstring writable(command_line);
  PROCESS_INFORMATION pi = {};
  if (!::CreateProcessW(nullptr, writable.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &si, &pi))
    return false;
  child->process.reset(pi.hProcess);
  child->thread.reset(pi.hThread);
  return true;
}

}  // namespace

bool RunHiddenCaptured(std::wstring_view command_line, int timeout_ms, uint32_t* exit_code,
                       std::string* output, std::string* errors) {
  PipeDrain out_pipe, err_pipe;
  ChildProcess child;
  {
    ScopedFileHandle out_write, err_write;
    if (!out_pipe.Create(&out_write) || !err_pipe.Create(&err_write)) return false;
    if (!StartHidden(command_line, out_write.get(), err_write.get(), &child)) return false;
    // Our copies of the write ends close here, so the streams end when the
    // program (and anything it handed them to) closes them.
  }
  child.thread.reset();

  const ULONGLONG deadline = timeout_ms < 1 ? 0 : ::GetTickCount64() + ULONGLONG(timeout_ms);
  auto remaining = [&]() -> DWORD {
    if (!deadline) return INFINITE;
    ULONGLONG now = ::GetTickCount64();
    return now >= deadline ? 0 : DWORD(deadline - now);
  };

  out_pipe.Pump();
  err_pipe.Pump();
  bool ended = false;
  for (;;) {
    HANDLE handles[3];
    PipeDrain* drains[3] = {};
    DWORD n = 0;
    if (!ended) handles[n++] = child.process.get();
    for (PipeDrain* p : {&out_pipe, &err_pipe}) {
      if (p->done()) continue;
      drains[n] = p;
      handles[n++] = p->event();
    }
    if (n == 0) break;  // ended and both streams closed
    DWORD r = ::WaitForMultipleObjects(n, handles, FALSE, remaining());
    if (r >= WAIT_OBJECT_0 && r < WAIT_OBJECT_0 + n) {
      DWORD i = r - WAIT_OBJECT_0;
      if (drains[i])
        drains[i]->Complete();
      else
        ended = true;
      continue;
    }
    // Time-out (or a failed wait). A program that ended in time counts even
    // when something it started still holds a stream open.
    if (!ended) ended = ::WaitForSingleObject(child.process.get(), 0) == WAIT_OBJECT_0;
    break;
  }
  if (!ended) {
    // Given up: the program must not go on writing what the caller is about
    // to clean up or read.
    (void)EndProcessAndWait(child.process.get());
    return false;
  }
  out_pipe.Cancel();
  err_pipe.Cancel();
  DWORD code = 0;
  if (!::GetExitCodeProcess(child.process.get(), &code)) return false;
  *exit_code = code;
  output->append(out_pipe.data());
  errors->append(err_pipe.data());
  return true;
}

bool RunHiddenPolled(std::wstring_view command_line, int wait_step_ms, uint32_t* exit_code,
                     int pause_limit, int pause_ms) {
  ChildProcess child;
  if (!StartHidden(command_line, nullptr, nullptr, &child)) return false;
  const DWORD step = wait_step_ms <= 0 ? INFINITE : DWORD(wait_step_ms);
  for (int pauses = 0;;) {
    DWORD r = ::WaitForSingleObject(child.process.get(), step);
    if (r == WAIT_OBJECT_0) {
      DWORD code = 0;
      if (!::GetExitCodeProcess(child.process.get(), &code)) return false;
      *exit_code = code;
      return true;
    }
    if (r != WAIT_TIMEOUT || pauses > pause_limit) {
      (void)EndProcessAndWait(child.process.get());
      return false;
    }
    ::Sleep(DWORD(pause_ms));
    ++pauses;
  }
}

bool EndProcessAndWait(void* process) {
  if (::WaitForSingleObject(process, 0) == WAIT_OBJECT_0) return true;
  // Fails when the process ended in the meantime; the wait says which.
  ::TerminateProcess(process, 1);
  return ::WaitForSingleObject(process, kEndProcessWaitMs) == WAIT_OBJECT_0;
}

std::vector<uint32_t> FindProcessesByName(std::wstring_view exe_name) {
  std::vector<uint32_t> ids;
  ScopedFileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return ids;
  std::wstring wanted(exe_name);
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof(entry);
  for (BOOL ok = ::Process32FirstW(snapshot.get(), &entry); ok;
       ok = ::Process32NextW(snapshot.get(), &entry)) {
    const wchar_t* name = entry.szExeFile;
    if (const wchar_t* slash = wcsrchr(name, L'\\')) name = slash + 1;
    if (::lstrcmpiW(name, wanted.c_str()) == 0) ids.push_back(entry.th32ProcessID);
  }
  return ids;
}

bool GetProcessImagePath(uint32_t pid, std::wstring* path) {
  ScopedHandle process(::OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid));
  if (!process) return false;
  wchar_t device_path[MAX_PATH] = {};
  if (!::GetProcessImageFileNameW(process.get(), device_path, MAX_PATH)) return false;
  return DevicePathToDosPath(device_path, path);
}

bool DevicePathToDosPath(std::wstring_view device_path, std::wstring* dos_path) {
  wchar_t drives[1000] = {};
  DWORD length = ::GetLogicalDriveStringsW(1000, drives);
  if (length > 0 && length < 1000) {
    for (const wchar_t* root = drives; *root; root += wcslen(root) + 1) {
      if (::lstrcmpiW(root, L"A:\\") == 0 || ::lstrcmpiW(root, L"B:\\") == 0) continue;
      const wchar_t letter[3] = {root[0], L':', 0};
      wchar_t device[100] = {};
      if (!::QueryDosDeviceW(letter, device, 100)) return false;
      size_t n = wcslen(device);
      // The match must end at a separator: \Device\HarddiskVolume1 is not
      // the device of \Device\HarddiskVolume10\file.
      if (n && device_path.size() >= n &&
          ::CompareStringOrdinal(device_path.data(), int(n), device, int(n), TRUE) ==
              CSTR_EQUAL &&
          (device_path.size() == n || device_path[n] == L'\\' || device[n - 1] == L'\\')) {
        *dos_path = std::wstring(letter) + std::wstring(device_path.substr(n));
        return true;
      }
    }
  }
  *dos_path = std::wstring(device_path);
  return false;
}

}  // namespace util
