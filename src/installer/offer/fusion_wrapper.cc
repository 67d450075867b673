/*
 * Drives the offer tool's entry point through numbered calls. LoadSdk loads the DLL and makes
 * calls 1 and 2, the offer methods make calls 3 to 7, and FinalizeInstaller makes call 9 and
 * unloads the DLL. Every call goes through Invoke, which runs the entry point inside
 * GuardedToolCall; when the guard reports a failure, Invoke stores the call number in error_code_
 * and moves the state to kFusionFailed. Later methods test error_code_ to skip their calls, so the
 * first failure decides the rest of the walk.
 */
#include "installer/offer/fusion_wrapper.h"

#include <windows.h>

#include "installer/offer/tool_call_guard.h"
#include "installer/stage_log.h"

namespace offer {
namespace {

// The tool's log lines name the wrapper's source as the installer always has.
void FusionLog(int line, const char* text) {
  installer::StageLog(installer::LogWhen::kAlways, "FusionWrapper.cpp", line, text);
}

bool IsFullPath(const std::wstring& path) {
  // Accepts a drive path such as C:\x or C:/x, or a path starting with two backslashes. Anything
  // else, a bare DLL name included, would be found by search and is refused.
  return (path.size() > 2 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/')) ||
         path.rfind(L"\\\\", 0) == 0;
}

}  // namespace

std::wstring DotSetupWindowArgument(uintptr_t hwnd) {
  return L"{\"wnd\":\"" + std::to_wstring(hwnd) +
         L"\", \"x\":\"6\", \"y\":\"0\", \"width\":\"628\", \"height\":\"328\"}";
}

FusionWrapper::~FusionWrapper() {
  // After call 9 threw, the module is left loaded, matching the early return in FinalizeInstaller.
  if (!(state_ == kFusionFailed && error_code_ == 9)) Unload();
}

int FusionWrapper::Invoke(int call, const std::wstring& json) {
  if (!invoke_) return 0;
  int result = 0;
  if (!GuardedToolCall(invoke_, call, json.c_str(), &result)) {
    RecordFailure(call);
    return 0;
  }
  return result;
}

void FusionWrapper::RecordFailure(int call) {
  error_code_ = call;
  state_ = kFusionFailed;
}

void FusionWrapper::Unload() {
  if (module_) ::FreeLibrary(static_cast<HMODULE>(module_));
  module_ = nullptr;
  invoke_ = nullptr;
}

bool FusionWrapper::LoadToolDll() {
  if (module_ || !IsFullPath(dll_path_)) return false;
  // Only the DLL's own folder (the protected tool folder) and System32 serve
  // its imports. Systems without the search flags refuse them with
  // ERROR_INVALID_PARAMETER; there the altered search path still keeps the
  // installer's folder and the default path out of the lookup's first place.
  HMODULE module = ::LoadLibraryExW(dll_path_.c_str(), nullptr,
                                    LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  // ERROR_INVALID_PARAMETER here means the system does not know the search flags, so the older
  // flag is tried once.
  if (!module && ::GetLastError() == ERROR_INVALID_PARAMETER)
    module = ::LoadLibraryExW(dll_path_.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!module) return false;
  auto entry = reinterpret_cast<InvokeWFunction>(
      reinterpret_cast<void*>(::GetProcAddress(module, "InvokeW")));
  if (!entry) {
    ::FreeLibrary(module);
    return false;
  }
  // module_ and invoke_ are set together only after both are valid, so any failure leaves the
  // wrapper unloaded.
  module_ = module;
  invoke_ = entry;
  return true;
}

int FusionWrapper::LoadSdk(const std::wstring& /*language*/, const std::wstring& dll_path) {
  state_ = kFusionLoading;
  dll_path_ = dll_path;
  if (!LoadToolDll()) {
    FusionLog(__LINE__, "init SDK failed.");
    RecordFailure(1);
    return state_;
  }
  int result = Invoke(1, L"{\"local\":\"en\"}");
  // When call 1 throws, Invoke has already recorded failure 1. Checking error_code_ first keeps
  // the zero it returns from also logging "load SDK failed.".
  if (error_code_ != 0) return state_;  // call 1 threw
  if (result == 0) {
    FusionLog(__LINE__, "load SDK failed.");
    RecordFailure(1);
    return state_;
  }
  (void)Invoke(2, L"{\"blocking\":\"true\"}");
  // The answer to call 2 is ignored; only a throw, recorded as failure 2, stops the move to
  // kFusionLoaded.
  if (error_code_ == 0) state_ = kFusionLoaded;
  return state_;
}

int FusionWrapper::InitDotSetupWindow(uintptr_t hwnd) {
  if (error_code_ != 0) return 0;
  int result = Invoke(3, DotSetupWindowArgument(hwnd));
  if (result != 0 && error_code_ == 0) state_ = kFusionWindowSet;
  return result;
}

int FusionWrapper::ShowOffer() {
  if (error_code_ != 0) return 0;
  int result = Invoke(4, L"");
  if (error_code_ == 0) state_ = kFusionShown;
  return result;
}

int FusionWrapper::AcceptOffer() {
  if (error_code_ != 0) {
    state_ = kFusionAnswered;
    return 0;
  }
  int result = Invoke(5, L"");
  // Example: an answer of 2 to call 6 leaves the state where it was and records no error.
  if (result == 0 && error_code_ == 0) state_ = kFusionAnswered;
  return result;
}

int FusionWrapper::DeclineOffer() {
  if (error_code_ != 0) {
    state_ = kFusionAnswered;
    return 0;
  }
  int result = Invoke(6, L"");
  if (result == 0 && error_code_ == 0) state_ = kFusionAnswered;
  return result;
}

int FusionWrapper::CompleteOffer() {
  // A skipped call returns 1, the same value as a confirmed answer.
  if (error_code_ != 0) return 1;
  int result = Invoke(7, L"");
  if (error_code_ != 0) return result;
  if (result != 0) {
    state_ = kFusionConfirmed;
  } else {
    RecordFailure(7);
  }
  return result;
}

int FusionWrapper::FinalizeInstaller() {
  // Example: after Abort, error_code_ is 100 and call 9 carries "force". After failure 7 no call
  // is made, and only the unload follows.
  if (error_code_ == 0 || error_code_ == kOfferAborted) {
    const bool forced = error_code_ == kOfferAborted;
    (void)Invoke(9, forced ? L"{\"force\":\"true\",\"deleteSelf\":\"true\"}"
                           : L"{\"deleteSelf\":\"true\"}");
    // Returns before Unload so the module stays loaded; the destructor skips unloading in the same
    // case.
    if (error_code_ == 9) return 0;  // the tool threw: it stays loaded
  }
  Unload();
  state_ = kFusionFinalised;
  return 1;
}

}  // namespace offer
