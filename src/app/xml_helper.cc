/*
 * Loads XML into a TinyXML document, either from a resource through a temporary file or from text
 * in memory. It reads elements and attributes through helpers that accept a null element and give
 * empty text, true or zero when something is missing.
 */
#include "app/xml_helper.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "util/scoped_handle.h"
#include "util/text_convert.h"

namespace app {

// Only the exact lower-case texts false, no and 0 give false. FALSE, off, an empty string and null
// all give true.
bool ParseSettingBool(const char* text) {
  if (!text) return true;
  return !(std::strcmp(text, "false") == 0 || std::strcmp(text, "no") == 0 ||
           std::strcmp(text, "0") == 0);
}

bool CXmlHelper::LoadFromResource(HMODULE module, const wchar_t* name, const wchar_t* type) {
  HRSRC info = ::FindResourceW(module, name, type);
  if (!info) return false;
  HGLOBAL loaded = ::LoadResource(module, info);
  // LockResource is only called on a loaded handle; a failure of either ends the load before any
  // temporary file is made.
  const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
  if (!bytes) return false;
  DWORD size = ::SizeofResource(module, info);

  wchar_t temp_dir[MAX_PATH] = {};
  wchar_t temp_file[MAX_PATH] = {};
  // With unique number 0, GetTempFileNameW creates the file itself, so the file exists and is
  // deleted below even when writing fails.
  if (!::GetTempPathW(MAX_PATH, temp_dir) ||
      !::GetTempFileNameW(temp_dir, L"GH_", 0, temp_file))
    return false;
  bool parsed = false;
  {
    // Share mode 0 keeps other openers out while the bytes are written.
    util::ScopedFileHandle file(::CreateFileW(temp_file, GENERIC_WRITE, 0, nullptr,
                                              CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr));
    DWORD written = 0;
    bool ok = file.is_valid() && ::WriteFile(file.get(), bytes, size, &written, nullptr) &&
              written == size;
    // The handle is closed before the reopen so that the exclusive share no longer blocks _wfopen.
    file.reset();
    // _wfopen so that a user name outside the code page cannot break the path.
    if (ok) {
      if (FILE* f = _wfopen(temp_file, L"rb")) {
        parsed = document_.LoadFile(f, TIXML_ENCODING_UTF8);
        fclose(f);
      }
    }
  }
  ::SetFileAttributesW(temp_file, FILE_ATTRIBUTE_NORMAL);
  ::DeleteFileW(temp_file);
  return parsed;
}

bool CXmlHelper::LoadFromText(const std::string& text) {
  document_.Clear();
  // Clearing first drops any earlier document; Error then reports only this text's parse result.
  document_.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
  return !document_.Error();
}

TiXmlElement* CXmlHelper::Root() { return document_.RootElement(); }

std::vector<TiXmlElement*> CXmlHelper::Children(TiXmlElement* element) {
  std::vector<TiXmlElement*> children;
  if (!element) return children;
  for (TiXmlElement* child = element->FirstChildElement(); child;
       child = child->NextSiblingElement())
    children.push_back(child);
  return children;
}

std::wstring CXmlHelper::Name(const TiXmlElement* element) {
  return element ? util::Utf8ToWide(element->Value()) : std::wstring();
}

bool CXmlHelper::HasAttribute(const TiXmlElement* element, const char* name) {
  return element && element->Attribute(name) != nullptr;
}

std::wstring CXmlHelper::WideAttribute(const TiXmlElement* element, const char* name) {
  return util::Utf8ToWide(element ? element->Attribute(name) : nullptr);
}

std::string CXmlHelper::Utf8Attribute(const TiXmlElement* element, const char* name) {
  const char* value = element ? element->Attribute(name) : nullptr;
  return value ? value : "";
}

bool CXmlHelper::BoolAttribute(const TiXmlElement* element, const char* name) {
  return ParseSettingBool(element ? element->Attribute(name) : nullptr);
}

double CXmlHelper::DoubleAttribute(const TiXmlElement* element, const char* name) {
  const char* value = element ? element->Attribute(name) : nullptr;
  // strtod and atoi give 0 for text that is not a number, so a malformed value reads the same as a
  // missing one.
  return value ? std::strtod(value, nullptr) : 0.0;
}

int CXmlHelper::IntAttribute(const TiXmlElement* element, const char* name) {
  const char* value = element ? element->Attribute(name) : nullptr;
  return value ? std::atoi(value) : 0;
}

}  // namespace app
