// CXmlHelper: a small wrapper over a TinyXML document for the build settings
// resource. TinyXML's lenient parser is what the shipped XML needs.
#ifndef VYN_APP_XML_HELPER_H_
#define VYN_APP_XML_HELPER_H_

#include <windows.h>

#include <string>
#include <vector>

#include <tinyxml.h>

namespace app {

class CXmlHelper {
 public:
  CXmlHelper() = default;
  CXmlHelper(const CXmlHelper&) = delete;
  CXmlHelper& operator=(const CXmlHelper&) = delete;

  // Loads resource |name| of |type| from |module| (null: this executable):
  // its bytes go to a new "GH_" temporary file, which is parsed and then
  // deleted. False when the resource is missing or cannot be locked, or
  // when the temporary file cannot be written or parsed.
  bool LoadFromResource(HMODULE module, const wchar_t* name, const wchar_t* type);
  // Parses UTF-8 XML text held in memory.
  bool LoadFromText(const std::string& text);

  TiXmlElement* Root();
  static std::vector<TiXmlElement*> Children(TiXmlElement* element);
  static std::wstring Name(const TiXmlElement* element);

  // Attribute readers. A missing attribute gives the empty text, true, 0.
  static bool HasAttribute(const TiXmlElement* element, const char* name);
  static std::wstring WideAttribute(const TiXmlElement* element, const char* name);
  static std::string Utf8Attribute(const TiXmlElement* element, const char* name);
  // "true"/"yes"/"1" and "false"/"no"/"0"; anything else (and a missing
  // attribute) is true.
  static bool BoolAttribute(const TiXmlElement* element, const char* name);
  static double DoubleAttribute(const TiXmlElement* element, const char* name);
  static int IntAttribute(const TiXmlElement* element, const char* name);

 private:
  TiXmlDocument document_;
};

// The boolean rule of the build settings, on a UTF-8 text (null: missing).
bool ParseSettingBool(const char* text);

}  // namespace app

#endif  // VYN_APP_XML_HELPER_H_
