// A DLL that loads but lacks the offer tool's entry point: the "missing
// export" case of the offer flow.
#include <windows.h>

extern "C" __declspec(dllexport) int __stdcall SomethingElse(int call) { return call; }
