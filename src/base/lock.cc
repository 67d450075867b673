#include "base/lock.h"

#include <windows.h>

static_assert(sizeof(SRWLOCK) == sizeof(void*), "SRWLOCK must fit the storage");

namespace base {

void Lock::Acquire() { ::AcquireSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&srw_)); }
void Lock::Release() { ::ReleaseSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&srw_)); }

}  // namespace base
