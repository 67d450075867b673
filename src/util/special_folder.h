// Shell folders by CSIDL number.
#ifndef VYN_UTIL_SPECIAL_FOLDER_H_
#define VYN_UTIL_SPECIAL_FOLDER_H_

#include <string>

namespace util {

// SHGetSpecialFolderPathW; empty when the query fails. |create| asks the
// shell to create the folder when it is missing.
std::wstring SpecialFolderPath(int csidl, bool create);

}  // namespace util

#endif  // VYN_UTIL_SPECIAL_FOLDER_H_
