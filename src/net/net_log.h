// Log lines of the transfer library. They are debug-only lines of the
// process log, carrying the source "net\url_fetcher" and their line number.
#ifndef VYN_NET_NET_LOG_H_
#define VYN_NET_NET_LOG_H_

namespace net {

// printf-style; |line| is the caller's __LINE__.
void NetDebugLog(int line, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// Where the lines go until the process log takes them: tests install a sink
// to see them. Null drops them.
using NetLogSink = void (*)(const char* source, int line, const char* text);
void SetNetLogSink(NetLogSink sink);

}  // namespace net

#endif  // VYN_NET_NET_LOG_H_
