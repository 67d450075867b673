// Native test and fuzzer support: zlib's minizip reading a zip held in
// memory through the entry loop of UnzipToFolder (UnpackZip), with the
// entries kept in memory instead of files.
#ifndef VYN_NATIVE_FUZZ_MEMORY_ZIP_H_
#define VYN_NATIVE_FUZZ_MEMORY_ZIP_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace native {

struct ZipResult {
  bool ok = false;                            // what UnzipToFolder would return
  std::map<std::string, std::string> files;  // entries read in full, by name
};

// Runs UnpackZip over |size| bytes at |data|: every entry's info read, its
// name checked (bytes widened one by one), its data read through the CRC
// check and kept; stops at the first failing entry.
ZipResult ReadZipInMemory(const uint8_t* data, size_t size);

}  // namespace native

#endif  // VYN_NATIVE_FUZZ_MEMORY_ZIP_H_
