/*
 * Keeps the test hook in one atomic pointer; both lookups load it once and return the listed
 * attributes unchanged when none is set.
 */
#include "util/walk_entry.h"

#include <atomic>

#include "util/text_convert.h"

namespace util {
namespace {

std::atomic<EntryAttributesHook> g_hook{nullptr};

}  // namespace

EntryAttributesHook SetEntryAttributesHookForTesting(EntryAttributesHook hook) {
  return g_hook.exchange(hook);
}

unsigned long ListedEntryAttributes(const wchar_t* name, unsigned long attributes) {
  EntryAttributesHook hook = g_hook.load();
  return hook ? hook(name, attributes) : attributes;
}

unsigned long ListedEntryAttributes(const char* ansi_name, unsigned long attributes) {
  EntryAttributesHook hook = g_hook.load();
  // The ANSI name is converted only when a hook is set.
  return hook ? hook(AnsiToWide(ansi_name), attributes) : attributes;
}

}  // namespace util
