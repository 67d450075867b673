// The machine seam of the installation stages: every fact about the machine
// that a check compares with a threshold, asked through one interface so a
// test can put each value exactly at its edge without a real disk, processor
// or display of that size.
//
// RealMachineInfo asks the system. Threading: any thread; no state is kept.
#ifndef VYN_INSTALLER_STAGES_MACHINE_INFO_H_
#define VYN_INSTALLER_STAGES_MACHINE_INFO_H_

#include <cstdint>
#include <string>

namespace stages {

class MachineInfo {
 public:
  virtual ~MachineInfo() = default;

  // GetDiskFreeSpaceExW(|path|): the total number of free bytes of its volume
  // (the last result). False when the query fails.
  virtual bool FreeBytes(const std::wstring& path, uint64_t* bytes) = 0;
  // GetSystemInfo: logical processors and the processor type.
  virtual int LogicalProcessorCount() = 0;
  virtual int ProcessorType() = 0;
  // GlobalMemoryStatusEx: total physical memory in bytes.
  virtual uint64_t TotalMemoryBytes() = 0;
  // The Windows version code (util/windows_version.h; -999 too old).
  virtual int OsVersionCode() = 0;
  // GetDriveTypeW(|root|), e.g. DRIVE_FIXED (3).
  virtual unsigned DriveType(const std::wstring& root) = 0;
  // GetVolumeInformationW(|root|)'s file system name ("NTFS", "FAT32");
  // empty when the query fails.
  virtual std::wstring VolumeFileSystem(const std::wstring& root) = 0;
  // Whether the system is 64-bit (DetectWordSize: the process's own word size,
  // else IsWow64Process). False when it cannot be asked at all.
  virtual bool QueryWordSize(bool* is_64bit) = 0;
  // HKLM "...\DeviceGuard\Scenarios\HypervisorEnforcedCodeIntegrity"
  // "Enabled". Read: false when missing.
  virtual bool ReadMemoryIntegrity(uint32_t* value) = 0;
  virtual bool WriteMemoryIntegrity(uint32_t value) = 0;
  // The current display's colour depth (EnumDisplaySettingsW), and a change
  // of it (ChangeDisplaySettingsW, flags 0).
  virtual int DisplayBitsPerPixel() = 0;
  virtual bool SetDisplayBitsPerPixel(int bits) = 0;
  // GetACP.
  virtual unsigned SystemCodePage() = 0;
  // The Program Files folder (no trailing backslash).
  virtual std::wstring ProgramFilesFolder() = 0;
};

class RealMachineInfo : public MachineInfo {
 public:
  bool FreeBytes(const std::wstring& path, uint64_t* bytes) override;
  int LogicalProcessorCount() override;
  int ProcessorType() override;
  uint64_t TotalMemoryBytes() override;
  int OsVersionCode() override;
  unsigned DriveType(const std::wstring& root) override;
  std::wstring VolumeFileSystem(const std::wstring& root) override;
  bool QueryWordSize(bool* is_64bit) override;
  bool ReadMemoryIntegrity(uint32_t* value) override;
  bool WriteMemoryIntegrity(uint32_t value) override;
  int DisplayBitsPerPixel() override;
  bool SetDisplayBitsPerPixel(int bits) override;
  unsigned SystemCodePage() override;
  std::wstring ProgramFilesFolder() override;
};

// The machine the session runs on (a process-wide RealMachineInfo).
MachineInfo& TheRealMachine();

}  // namespace stages

#endif  // VYN_INSTALLER_STAGES_MACHINE_INFO_H_
