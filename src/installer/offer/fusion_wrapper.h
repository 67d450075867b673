// FusionWrapper: the installer's only door to the partner's offer tool, a
// DLL downloaded at run time whose single stdcall entry point "InvokeW"
// takes a call number and a wide JSON text and returns an integer.
//
// The wrapper keeps a small state machine (FusionState) and an error code
// (0 none; otherwise the number of the call that failed, or kOfferAborted).
// Every call runs inside an exception guard (tool_call_guard.h): a tool that
// throws, or crashes with an exception it leaves unhandled, has that call
// recorded as failed (state kFusionFailed) and the call returns 0.
// Once an error is recorded the offer calls 3 to 7 are skipped (see each
// operation), so a broken tool can never hold up the installation.
//
// Threading: calls 1 and 2 (LoadSdk) run on the file thread, every later
// call on the UI thread; the session hands the wrapper over by a posted
// task, so nothing here locks. Not copyable.
#ifndef VYN_INSTALLER_OFFER_FUSION_WRAPPER_H_
#define VYN_INSTALLER_OFFER_FUSION_WRAPPER_H_

#include <cstdint>
#include <string>

namespace offer {

enum FusionState : int {
  kFusionNotLoaded = -1,  // constructed, nothing loaded
  kFusionLoading = 0,     // LoadSdk started
  kFusionLoaded = 1,      // tool loaded and told to block
  kFusionWindowSet = 2,   // the offer window was handed over (call 3)
  kFusionShown = 3,       // call 4 was made
  kFusionAnswered = 4,    // the user's answer was passed on (call 5 or 6)
  kFusionConfirmed = 5,   // the tool confirmed the answer (call 7)
  kFusionFinalised = 7,   // call 9 made (or skipped), DLL unloaded
  kFusionFailed = 8,      // a call failed; error_code() names it
};

// Error code of an offer the user or the session aborted: only the forced
// finalisation is made afterwards.
inline constexpr int kOfferAborted = 100;

// The tool's entry point.
using InvokeWFunction = int(__stdcall*)(int call, const wchar_t* json);

// The call 3 argument for window |hwnd| (decimal), members separated by ", ".
std::wstring DotSetupWindowArgument(uintptr_t hwnd);

class FusionWrapper {
 public:
  FusionWrapper() = default;
  // Releases a DLL still loaded, without calling it, except after a failed
  // finalisation (a tool that threw in call 9 stays loaded).
  virtual ~FusionWrapper();
  FusionWrapper(const FusionWrapper&) = delete;
  FusionWrapper& operator=(const FusionWrapper&) = delete;

  // State 0; stores |dll_path| and loads it (LoadToolDll). A DLL that does
  // not load or lacks "InvokeW" logs "init SDK failed." and records failure
  // 1. Otherwise call 1 ({"local":"en"}: the tool's language is fixed;
  // |language| is kept for the tool's future use only); a zero answer logs
  // "load SDK failed." and records failure 1, a non-zero one is followed by
  // call 2 ({"blocking":"true"}, answer ignored) and state 1. Returns the
  // state.
  virtual int LoadSdk(const std::wstring& language, const std::wstring& dll_path);
  // Call 9 ({"deleteSelf":"true"}, or with "force" after an abort) when no
  // error or only the abort is recorded; then the DLL is freed, the entry
  // point forgotten, state 7, returns 1. A tool that throws in call 9 is
  // recorded as failure 9 (state 8), stays loaded, and 0 is returned.
  virtual int FinalizeInstaller();
  // Loads dll_path() by its full path (a relative path is refused) so that
  // the DLL's own imports come only from its folder and the system folder,
  // never from the current folder or the default search path, then resolves
  // "InvokeW" (the DLL is freed again when it is missing). True when the
  // entry point is ready.
  virtual bool LoadToolDll();

  // Call 3 with |hwnd|; a non-zero answer moves to state 2. Skipped (0) once
  // an error is recorded.
  int InitDotSetupWindow(uintptr_t hwnd);
  // Call 4; state 3 whatever the answer, which is returned. Skipped (0)
  // once an error is recorded.
  int ShowOffer();
  // Calls 5 and 6: a zero answer ("taken") moves to state 4. Once an error
  // is recorded the call is skipped, returns 0 and still sets state 4.
  int AcceptOffer();
  int DeclineOffer();
  // Call 7: non-zero -> state 5; zero -> failure 7. Skipped (returns 1)
  // once an error is recorded.
  int CompleteOffer();
  // Records the abort (error code kOfferAborted): no call but the forced
  // finalisation is made afterwards.
  void Abort() { error_code_ = kOfferAborted; }

  int state() const { return state_; }
  int error_code() const { return error_code_; }
  const std::wstring& dll_path() const { return dll_path_; }
  bool loaded() const { return module_ != nullptr; }

 protected:
  // Calls the entry point inside the guard; 0 while it is not resolved.
  int Invoke(int call, const std::wstring& json);
  void RecordFailure(int call);
  void Unload();

  void* module_ = nullptr;  // HMODULE
  InvokeWFunction invoke_ = nullptr;
  std::wstring dll_path_;
  int error_code_ = 0;
  int state_ = kFusionNotLoaded;
};

}  // namespace offer

#endif  // VYN_INSTALLER_OFFER_FUSION_WRAPPER_H_
