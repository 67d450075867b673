// Calls the partner tool's entry point so that nothing the tool does wrong
// takes the installer down: a C++ exception thrown by the tool is caught,
// and so is a Windows exception (an access violation, another compiler's
// C++ exception, anything the tool leaves unhandled). The tool's own
// handlers still see its exceptions first; only what would end the process
// is turned into a failed call. The tool's frames are abandoned then, not
// unwound: a tool that failed is never called again except for unloading.
//
// Threading: any thread; the guard is per thread. While a guarded call runs,
// the process's top-level exception filter is this guard's, which hands
// every exception of another thread (or outside a guarded call) on to the
// filter that was there before.
#ifndef VYN_INSTALLER_OFFER_TOOL_CALL_GUARD_H_
#define VYN_INSTALLER_OFFER_TOOL_CALL_GUARD_H_

#include "installer/offer/fusion_wrapper.h"

namespace offer {

// Calls |entry|(|call|, |json|). Returns true with the tool's answer in
// |*result|, or false when the tool raised an exception it did not handle.
[[nodiscard]] bool GuardedToolCall(InvokeWFunction entry, int call, const wchar_t* json,
                                   int* result);

}  // namespace offer

#endif  // VYN_INSTALLER_OFFER_TOOL_CALL_GUARD_H_
