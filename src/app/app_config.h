// Product variant profiles: every name, folder, registry key and credential
// that differs between the editions built from this source. Other code asks
// the active profile (GetAppConfig) each time instead of holding such values.
//
// Five profiles derive directly from IAppConfig and hold no data; their values
// come from one table per profile (app_config.cc). This build always uses
// NormalAppConfig.
//
// Threading: GetAppConfig is first called on the UI thread during start-up;
// afterwards any thread may call it and the profile's operations.
#ifndef VYN_APP_APP_CONFIG_H_
#define VYN_APP_APP_CONFIG_H_

#include <memory>
#include <string>
#include <string_view>

namespace app {

class IAppConfig {
 public:
  virtual ~IAppConfig() = default;
  // Slot order matters to nobody outside this file, but is kept as documented.
  virtual int VariantCode() const = 0;
  virtual bool SecondaryFlag() const = 0;
  virtual std::wstring BackupFileExtension() const = 0;
  virtual std::wstring ShortcutSuffix() const = 0;
  virtual std::wstring EditionMark() const = 0;
  virtual std::string ApiTokenChina() const = 0;
  virtual std::string ApiTokenInternational() const = 0;
  virtual std::string ApiSecretChina() const = 0;
  virtual std::string ApiSecretInternational() const = 0;
  virtual std::wstring VmRuntimeSubfolder() const = 0;
  virtual std::wstring VmEngineSetupPath() const = 0;
  virtual std::string RegistryVendorKey() const = 0;
  virtual std::wstring MultiDeckDataFolderName() const = 0;
  virtual std::wstring PlayerProtocolTitle() const = 0;
  virtual std::wstring MultiDeckProtocolTitle() const = 0;
  virtual std::wstring PublisherName() const = 0;
  // Program Files folder + the profile's subpath, asked of the system each call.
  virtual std::wstring LegacyUninstallerPath() const = 0;
  virtual bool RegistersShellHandlers() const = 0;
  virtual std::string InstallerLogName() const = 0;
  // Built from the local application data folder and, for the standard
  // profiles, the product folder word: the build settings must be read first.
  virtual std::wstring InstallerLogFolder() const = 0;
  virtual std::wstring UserDataFolder() const = 0;
  virtual std::string InstallerFolderName() const = 0;
  virtual std::wstring VmUserHomeName() const = 0;
  virtual std::wstring VmNamePrefix() const = 0;
  virtual std::wstring VmStoreFolderName() const = 0;
  virtual std::wstring WorkFolderName() const = 0;
  virtual std::wstring ProductDisplayName() const = 0;
  virtual std::wstring ServiceFolderName() const = 0;
};

// Declares the 28 overrides; each profile class defines them over its table.
#define VYN_APP_CONFIG_OVERRIDES                                \
  int VariantCode() const override;                             \
  bool SecondaryFlag() const override;                          \
  std::wstring BackupFileExtension() const override;            \
  std::wstring ShortcutSuffix() const override;                 \
  std::wstring EditionMark() const override;                    \
  std::string ApiTokenChina() const override;                   \
  std::string ApiTokenInternational() const override;           \
  std::string ApiSecretChina() const override;                  \
  std::string ApiSecretInternational() const override;          \
  std::wstring VmRuntimeSubfolder() const override;             \
  std::wstring VmEngineSetupPath() const override;              \
  std::string RegistryVendorKey() const override;               \
  std::wstring MultiDeckDataFolderName() const override;        \
  std::wstring PlayerProtocolTitle() const override;            \
  std::wstring MultiDeckProtocolTitle() const override;         \
  std::wstring PublisherName() const override;                  \
  std::wstring LegacyUninstallerPath() const override;          \
  bool RegistersShellHandlers() const override;                 \
  std::string InstallerLogName() const override;                \
  std::wstring InstallerLogFolder() const override;             \
  std::wstring UserDataFolder() const override;                 \
  std::string InstallerFolderName() const override;             \
  std::wstring VmUserHomeName() const override;                 \
  std::wstring VmNamePrefix() const override;                   \
  std::wstring VmStoreFolderName() const override;              \
  std::wstring WorkFolderName() const override;                 \
  std::wstring ProductDisplayName() const override;             \
  std::wstring ServiceFolderName() const override;

class NormalAppConfig : public IAppConfig {
 public:
  VYN_APP_CONFIG_OVERRIDES
};
class Rom8AppConfig : public IAppConfig {
 public:
  VYN_APP_CONFIG_OVERRIDES
};
class RomX64AppConfig : public IAppConfig {
 public:
  VYN_APP_CONFIG_OVERRIDES
};
class RomX64_9AppConfig : public IAppConfig {
 public:
  VYN_APP_CONFIG_OVERRIDES
};
class ZubraAppConfig : public IAppConfig {
 public:
  VYN_APP_CONFIG_OVERRIDES
};

template <typename Product>
class AbstractFactory {
 public:
  virtual ~AbstractFactory() = default;
  virtual Product* Create() const = 0;
};

template <typename Product, typename Concrete>
class ConcreteFactory : public AbstractFactory<Product> {
 public:
  Product* Create() const override { return new Concrete(); }
};

// The active profile: created on the first call, never replaced or freed.
IAppConfig& GetAppConfig();

// A new profile by class name without the "AppConfig" suffix ("Normal",
// "Rom8", "RomX64", "RomX64_9", "Zubra"); null for any other name. For the
// diagnostic tool and tests; the installer itself uses GetAppConfig.
std::unique_ptr<IAppConfig> CreateAppConfigByName(std::string_view name);

}  // namespace app

#endif  // VYN_APP_APP_CONFIG_H_
