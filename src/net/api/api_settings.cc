/*
 * Keeps the API base address, pixel base address and CA bundle path in one lazily created object
 * whose defaults come from build macros; getters return references into it, so a held reference
 * sees later setter values.
 */
#include "net/api/api_settings.h"

#include <utility>

#include "app/build_config.h"

namespace net {
namespace {

struct ApiSettings {
  std::string base_url = VYN_API_BASE_URL;
  std::string pixel_base_url = VYN_PIXEL_BASE_URL;
  std::string ca_bundle = VYN_API_CA_BUNDLE;
};

ApiSettings& Settings() {
  // Never destroyed: requests on worker threads may outlive static teardown.
  static ApiSettings* settings = new ApiSettings();
  return *settings;
}

}  // namespace

const std::string& ApiBaseUrl() { return Settings().base_url; }
void SetApiBaseUrl(std::string base_url) { Settings().base_url = std::move(base_url); }

const std::string& PixelBaseUrl() { return Settings().pixel_base_url; }
void SetPixelBaseUrl(std::string base_url) { Settings().pixel_base_url = std::move(base_url); }

const std::string& ApiCaBundle() { return Settings().ca_bundle; }
void SetApiCaBundle(std::string path) { Settings().ca_bundle = std::move(path); }

}  // namespace net
