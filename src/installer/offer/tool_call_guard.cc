#include "installer/offer/tool_call_guard.h"

#include <windows.h>

namespace offer {
namespace {

// The innermost guarded call of this thread: where to come back to.
struct GuardFrame {
  void* jump[5];  // __builtin_setjmp buffer
};
thread_local GuardFrame* t_guard = nullptr;

LPTOP_LEVEL_EXCEPTION_FILTER g_previous_filter = nullptr;

// Entered in place of the faulting instruction (see Filter): leaves the
// tool's frames for the guarded call's frame.
[[noreturn]] void ReturnToGuard() { __builtin_longjmp(t_guard->jump, 1); }

LONG WINAPI Filter(EXCEPTION_POINTERS* info) {
  if (!t_guard) return g_previous_filter ? g_previous_filter(info) : EXCEPTION_CONTINUE_SEARCH;
  // Resume in ReturnToGuard on a fresh, call-aligned spot of the same stack.
  CONTEXT* context = info->ContextRecord;
#if defined(_WIN64)
  context->Rsp = ((context->Rsp - 256) & ~static_cast<DWORD64>(15)) - 8;
  context->Rip = reinterpret_cast<DWORD64>(&ReturnToGuard);
#else
  context->Esp = ((context->Esp - 256) & ~static_cast<DWORD>(15)) - 4;
  context->Eip = reinterpret_cast<DWORD>(&ReturnToGuard);
#endif
  return EXCEPTION_CONTINUE_EXECUTION;
}

// C++ exceptions of a tool built like the installer arrive here as such.
__attribute__((noinline)) int CallCatchingThrows(InvokeWFunction entry, int call,
                                                 const wchar_t* json, bool* threw) {
  try {
    return entry(call, json);
  } catch (...) {
    *threw = true;
    return 0;
  }
}

}  // namespace

__attribute__((noinline)) bool GuardedToolCall(InvokeWFunction entry, int call,
                                               const wchar_t* json, int* result) {
  GuardFrame frame;
  GuardFrame* volatile outer = t_guard;
  LPTOP_LEVEL_EXCEPTION_FILTER volatile previous = ::SetUnhandledExceptionFilter(&Filter);
  if (previous != &Filter) g_previous_filter = previous;
  if (__builtin_setjmp(frame.jump) != 0) {
    // The tool raised an exception nobody handled.
    t_guard = outer;
    if (!outer) ::SetUnhandledExceptionFilter(previous);
    *result = 0;
    return false;
  }
  t_guard = &frame;
  bool threw = false;
  int answer = CallCatchingThrows(entry, call, json, &threw);
  t_guard = outer;
  if (!outer) ::SetUnhandledExceptionFilter(previous);
  *result = threw ? 0 : answer;
  return !threw;
}

}  // namespace offer
