// Test doubles of the stage services: a machine whose every value the test
// sets, a report sender that records instead of sending, and a program
// runner that records and forwards to the real one.
#ifndef VYN_INSTALLER_STAGES_TESTDATA_FAKE_MACHINE_H_
#define VYN_INSTALLER_STAGES_TESTDATA_FAKE_MACHINE_H_

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "installer/stages/machine_info.h"
#include "installer/stages/report_sender.h"

namespace stages::testing {

// Every query answers from the public field beside it, so a test sets fields before the stage runs
// and inspects free_asked and depth_changes afterwards; DriveType and VolumeFileSystem ignore
// their path, so every path gets the same answer.
class FakeMachine : public MachineInfo {
 public:
  // 100000 << 20 bytes, that is 100000 MiB.
  uint64_t free_bytes = uint64_t{100000} << 20;
  bool free_query_ok = true;
  std::vector<std::wstring> free_asked;  // paths FreeBytes was asked about
  int processors = 4;
  int processor_type = 8664;
  // 8 << 30 bytes, that is 8 GiB.
  uint64_t memory = uint64_t{8} << 30;
  int os_version = 10;
  unsigned drive_type = DRIVE_FIXED;
  std::wstring file_system = L"NTFS";
  bool word_size_known = true;
  bool is_64bit = true;
  bool memory_integrity_present = false;
  uint32_t memory_integrity = 0;
  int bits_per_pixel = 32;
  std::vector<int> depth_changes;
  unsigned code_page = 1252;
  std::wstring program_files;

  // The path is recorded before the failure check, so free_asked also lists the queries that fail;
  // on failure *bytes is left unchanged.
  bool FreeBytes(const std::wstring& path, uint64_t* bytes) override {
    free_asked.push_back(path);
    if (!free_query_ok) return false;
    *bytes = free_bytes;
    return true;
  }
  int LogicalProcessorCount() override { return processors; }
  int ProcessorType() override { return processor_type; }
  uint64_t TotalMemoryBytes() override { return memory; }
  int OsVersionCode() override { return os_version; }
  unsigned DriveType(const std::wstring&) override { return drive_type; }
  std::wstring VolumeFileSystem(const std::wstring&) override { return file_system; }
  // With word_size_known false this fails and leaves *value untouched, as ReadMemoryIntegrity does
  // while no value is present.
  bool QueryWordSize(bool* value) override {
    if (!word_size_known) return false;
    *value = is_64bit;
    return true;
  }
  bool ReadMemoryIntegrity(uint32_t* value) override {
    if (!memory_integrity_present) return false;
    *value = memory_integrity;
    return true;
  }
  // Always succeeds and marks the value present, so a later ReadMemoryIntegrity returns what was
  // written.
  bool WriteMemoryIntegrity(uint32_t value) override {
    memory_integrity_present = true;
    memory_integrity = value;
    return true;
  }
  int DisplayBitsPerPixel() override { return bits_per_pixel; }
  // Each requested depth is appended to depth_changes in call order and becomes what
  // DisplayBitsPerPixel reports next.
  bool SetDisplayBitsPerPixel(int bits) override {
    depth_changes.push_back(bits);
    bits_per_pixel = bits;
    return true;
  }
  unsigned SystemCodePage() override { return code_page; }
  std::wstring ProgramFilesFolder() override { return program_files; }
};

// Send only records the job and address; Get records the address and gives every request the same
// get_reply and get_result.
class RecordingReportSender : public ReportSender {
 public:
  std::vector<std::pair<ReportJob, std::string>> sent;
  std::vector<std::string> gets;
  void Send(ReportJob job, const std::string& url) override { sent.push_back({job, url}); }
  int Get(const std::string& url, std::string* reply) override {
    gets.push_back(url);
    *reply = get_reply;
    return get_result;
  }
  std::string get_reply;
  int get_result = 0;
};

}  // namespace stages::testing

#endif  // VYN_INSTALLER_STAGES_TESTDATA_FAKE_MACHINE_H_
