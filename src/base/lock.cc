/*
 * Wraps a Windows critical section kept in the Lock's raw storage; each method casts that storage
 * back and calls the matching API.
 */
#include "base/lock.h"

#include <windows.h>

namespace base {
namespace {

CRITICAL_SECTION* Section(unsigned char* storage) { return reinterpret_cast<CRITICAL_SECTION*>(storage); }

}  // namespace

static_assert(sizeof(CRITICAL_SECTION) <= (sizeof(void*) == 8 ? 40 : 24) && alignof(CRITICAL_SECTION) <= alignof(void*),
              "the storage must hold a CRITICAL_SECTION");

// A contended Acquire spins up to 2000 times before it waits.
Lock::Lock() { ::InitializeCriticalSectionAndSpinCount(Section(storage_), 2000); }
Lock::~Lock() { ::DeleteCriticalSection(Section(storage_)); }
void Lock::Acquire() { ::EnterCriticalSection(Section(storage_)); }
void Lock::Release() { ::LeaveCriticalSection(Section(storage_)); }

}  // namespace base
