// Stand-in for the emulator's console ("VynConsole.exe").
//   add -systemtype:N  adds an emulator instance of Android generation N: the
//                      instance folder below bin\<store_folder> and its
//                      settings file (section "setting", "system_type" = N);
//                      prints "add emulator successful:NAME" and CRLF
//   plus               upgrades existing instances; nothing the installer reads
// The first instance is named after the product word and uses the user data
// folder's "conf.ini"; later ones are <name_prefix><k> (k = 1, 2, ...) with
// "clone_<name>_conf.ini". Settings (standin.h) besides the common ones:
// store_folder ("BigvynVMS"), name_prefix ("Vyn_"), product_word ("Vyn"),
// user_data_folder (local application data folder + "\" + product_word).
#include <windows.h>
#include <shlobj.h>

#include <string>

#include "standins/standin.h"

namespace {

bool Exists(const std::wstring& path) {
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

int AddInstance(const standin::Settings& settings, const std::wstring& system_type) {
  const std::wstring store = settings.folder() + L"\\" + settings.Text(L"store_folder", L"BigvynVMS");
  const std::wstring word = settings.Text(L"product_word", L"Vyn");
  const std::wstring prefix = settings.Text(L"name_prefix", L"Vyn_");
  const std::wstring user_data = standin::UserDataFolder(settings);
  std::wstring name = word;
  std::wstring settings_file = user_data + L"\\conf.ini";
  for (int k = 1; Exists(store + L"\\" + name); ++k) {
    name = prefix + std::to_wstring(k);
    settings_file = user_data + L"\\clone_" + name + L"_conf.ini";
  }
  if (::SHCreateDirectoryExW(nullptr, (store + L"\\" + name).c_str(), nullptr) != ERROR_SUCCESS) {
    standin::WriteOutput(settings, "add emulator failed:cannot create the instance folder\r\n");
    return standin::ExitCode(settings, 1);
  }
  ::SHCreateDirectoryExW(nullptr, user_data.c_str(), nullptr);
  ::WritePrivateProfileStringW(L"setting", L"system_type", system_type.c_str(),
                               settings_file.c_str());
  standin::WriteOutput(settings, "add emulator successful:" + standin::ToUtf8(name) + "\r\n");
  return standin::ExitCode(settings, 0);
}

}  // namespace

int wmain() {
  standin::Settings settings;
  standin::Begin(settings);
  const std::vector<std::wstring> args = standin::Arguments();
  const std::wstring command = args.empty() ? L"" : args[0];
  if (command == L"add") {
    const std::wstring option = L"-systemtype:";
    for (size_t i = 1; i < args.size(); ++i)
      if (args[i].compare(0, option.size(), option) == 0 && args[i].size() > option.size())
        return AddInstance(settings, args[i].substr(option.size()));
    standin::WriteOutput(settings, "add emulator failed:no system type\r\n");
    return standin::ExitCode(settings, 1);
  }
  if (command == L"plus") {
    standin::WriteOutput(settings, "");
    return standin::ExitCode(settings, 0);
  }
  standin::WriteOutput(settings, "usage: VynConsole add -systemtype:N | plus\r\n");
  return standin::ExitCode(settings, 2);
}
