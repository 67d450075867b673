// Loads the process-wide prompt texts from the prompt file that start-up
// extracted from the language's prompt resource (or from the built-in set of
// the language group when there is none), then deletes the file.
#ifndef VYN_APP_PROMPT_LOADER_H_
#define VYN_APP_PROMPT_LOADER_H_

#include <string>

#include "app/prompt_texts.h"

namespace app {

// The process-wide texts, empty until LoadPromptTexts runs. Filled once on
// the thread that starts the session, then only read.
PromptTexts& GetPromptTexts();
// One text of GetPromptTexts().
const std::wstring& PromptText(PromptKey key);

// Reads |prompt_file| (when not empty and present) into |texts|, every key
// converted from UTF-8 and cut to 1023 bytes at a character boundary;
// otherwise applies the built-in set of |language_group|. Deletes the file in
// both cases. Returns true when the texts came from the file.
bool LoadPromptTexts(const std::wstring& prompt_file, int language_group, PromptTexts& texts);

// The same for the process-wide texts, from the install settings' prompt
// file and language group; the settings' prompt file is cleared afterwards.
bool LoadPromptTexts();

}  // namespace app

#endif  // VYN_APP_PROMPT_LOADER_H_
