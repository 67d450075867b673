#include "installer/stages/install_stages_test_support.h"

#include <windows.h>

#include <mutex>

#include "app/app_config.h"
#include "installer/stage_log.h"
#include "util/file_util.h"

namespace stages::testing {
namespace {

// Guards both the pointer and the shared list, which RecordLine, Logged and LogText all touch.
std::mutex g_log_mutex;
// Null outside a fixture's lifetime, so RecordLine drops lines logged then.
std::vector<std::string>* g_log_lines = nullptr;

void RecordLine(installer::LogWhen, const char*, int, const std::string& text) {
  std::lock_guard<std::mutex> lock(g_log_mutex);
  if (g_log_lines) g_log_lines->push_back(text);
}

// One list for the whole process; each constructor clears it, so a test sees only its own lines.
std::vector<std::string> g_lines;

}  // namespace

std::wstring DemoPath(const std::wstring& name) {
  std::wstring bin = util::testing::ModuleFolder();
  // Takes the module folder's parent: a module folder of C:\b\out\bin gives
  // C:\b\out\demo_payload\NAME.
  return bin.substr(0, bin.find_last_of(L'\\')) + L"\\demo_payload\\" + name;
}

InstallStageTest::InstallStageTest() {
  {
    std::lock_guard<std::mutex> lock(g_log_mutex);
    g_lines.clear();
    g_log_lines = &g_lines;
  }
  // Installed only after the list is cleared and pointed to.
  installer::SetStageLogSink(&RecordLine);
  settings_.player_executable = L"Vyn.exe";
  settings_.console_executable = L"VynConsole.exe";
  settings_.multi_instance_manager_executable = L"MultiDeckManager.exe";
  settings_.vm_handle_executable = L"VynVMHandle.exe";
  settings_.uninstaller_executable = L"Vyn_unload.exe";
  settings_.product_folder_word = L"Vyn";
  // As the build settings add them ("vyn_exe", "vyn_multideck", "vyn_uninstall").
  for (const char* own : {"Vyn.exe", "MultiDeckManager.exe", "Vyn_unload.exe"})
    settings_.own_process_names.push_back(own);
  settings_.image_version = "7";
  settings_.multi_instance_shortcut_name = L"模拟器助手.lnk";
  settings_.start_menu_folder = L"\\Vyn模拟器";
  settings_.is_64bit_system = true;
  settings_.install_folder = temp_.Join(L"Program Files\\Vyn");
  settings_.user_data_folder = temp_.Join(L"UserData");
  settings_.local_app_data_folder = temp_.Join(L"Local");
  settings_.payload_tool_path = settings_.user_data_folder + L"\\7za.exe";
  (void)util::CreateDirectoryTree((settings_.user_data_folder + L"\\").c_str());
  (void)util::CreateDirectoryTree((settings_.local_app_data_folder + L"\\").c_str());

  // The settings pointer is set after construction, so the stages read this fixture's settings_.
  services_ = ProcessStageServices(&reports_, &prompter_);
  services_.settings = &settings_;

  // Must outlive every use of hooks_.resource_module, because the module is freed when vynpack_ is
  // destroyed.
  vynpack_ = std::make_unique<ResourceModule>(util::testing::SiblingPath(L"VynPack.exe"));
  hooks_.resource_module = vynpack_->get();
  hooks_.own_executable = util::testing::SiblingPath(L"VynPack.exe");
  hooks_.progress = [this](double value) { progress_.push_back(value); };

  for (const wchar_t* program : {L"Vyn", L"VynConsole"})
    SetStandin(program, L"user_data_folder", settings_.user_data_folder);
}

InstallStageTest::~InstallStageTest() {
  installer::SetStageLogSink(nullptr);
  {
    std::lock_guard<std::mutex> lock(g_log_mutex);
    g_log_lines = nullptr;
  }
  for (const std::wstring& name : environment_) ::SetEnvironmentVariableW(name.c_str(), nullptr);
}

void InstallStageTest::InstallDemoTree() {
  ASSERT_NE(0, util::CopyFolderTree(DemoPath(L"payload").c_str(), settings_.install_folder.c_str(), true));
}

void InstallStageTest::SetStandin(const std::wstring& program, const std::wstring& key,
                                  const std::wstring& value) {
  std::wstring name = L"VYN_STANDIN_";
  for (wchar_t c : program + L"_" + key) {
    // Only ASCII letters are raised; every other character but A-Z and 0-9 becomes '_'. For
    // example, "Vyn" and "user_data_folder" give VYN_STANDIN_VYN_USER_DATA_FOLDER.
    wchar_t upper = (c >= L'a' && c <= L'z') ? c - 32 : c;
    name += ((upper >= L'A' && upper <= L'Z') || (upper >= L'0' && upper <= L'9')) ? upper : L'_';
  }
  ::SetEnvironmentVariableW(name.c_str(), value.c_str());
  // Kept so that the destructor removes the variable again.
  environment_.push_back(name);
}

bool InstallStageTest::Logged(const std::string& text) const {
  std::lock_guard<std::mutex> lock(g_log_mutex);
  for (const std::string& line : g_lines) {
    // A substring match, not a whole-line one.
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

std::string InstallStageTest::LogText() const {
  std::lock_guard<std::mutex> lock(g_log_mutex);
  std::string all;
  for (const std::string& line : g_lines) all += line + "\n";
  return all;
}

}  // namespace stages::testing
