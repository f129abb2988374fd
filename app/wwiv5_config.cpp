#include "app/wwiv5_config.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/dos_file.h"
#include "platform/error_line.h"

bool wwiv5_bbs = false;

namespace {

// config.json holds a few kilobytes; anything near this is not one.
constexpr long MAX_CONFIG_JSON = 1024 * 1024;
constexpr char CONFIG_JSON[] = "config.json";

std::optional<std::string> string_at(const nlohmann::json& config, const char* key) {
  const auto found = config.find(key);
  if (found == config.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

std::optional<int16_t> record_length_at(const nlohmann::json& config, const char* key) {
  const auto found = config.find(key);
  if (found == config.end() || !found->is_number_integer()) return std::nullopt;
  const auto value = found->get<int64_t>();
  if (value <= 0 || value > INT16_MAX) return std::nullopt;
  return static_cast<int16_t>(value);
}

}  // namespace

std::optional<Wwiv5Settings> parse_config_json(std::string_view text) {
  // Parsed without exceptions: a damaged file is a value that is discarded.
  const nlohmann::json document =
      nlohmann::json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (!document.is_object()) return std::nullopt;
  const auto config = document.find("config");
  if (config == document.end() || !config->is_object()) return std::nullopt;
  Wwiv5Settings settings;
  settings.data_dir = string_at(*config, "datadir");
  settings.gfiles_dir = string_at(*config, "gfilesdir");
  settings.user_record_length = record_length_at(*config, "userreclen");
  settings.log_dir = string_at(*config, "logdir");
  return settings;
}

namespace {

std::optional<Wwiv5Settings> read_settings(dos::File& file) {
  const long length = file.length();
  if (length < 0 || length > MAX_CONFIG_JSON) return std::nullopt;
  std::string text(static_cast<std::size_t>(length), '\0');
  const long got = file.read_fully(text.data(), text.size());
  if (got != length) return std::nullopt;
  return parse_config_json(text);
}

// What dos::file_exists would say of the path found, for a file that cannot
// be opened.
bool entry_other_than_directory(const std::string& host) {
  std::error_code error;
  const auto status = std::filesystem::status(host, error);
  return std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

}  // namespace

ConfigJson read_config_json() {
  // On a case-sensitive file system a name in another case costs a scan of
  // the directory, so the name is matched only once.
  const auto host = dos::resolve_path(CONFIG_JSON);
  if (!host) return {};
  dos::File file;
  if (!file.open_host(*host, dos::OpenMode::read_only))
    return {entry_other_than_directory(*host), std::nullopt};
  return {true, read_settings(file)};
}

bool is_wwiv5_net_version(uint16_t net_version) {
  return net_version >= WWIV5_FIRST_NET_VERSION && net_version <= LAST_NET_VERSION;
}

bool has_wwiv5_signature(const BbsConfig& config) {
  return std::memcmp(config.reserved_0, "WWIV\0", 5) == 0;
}

NetFormatChoice net_format_choice(const char* value) {
  if (value == nullptr || *value == '\0') return NetFormatChoice::from_bbs;
  if (std::strcmp(value, "net3x") == 0) return NetFormatChoice::net3x;
  if (std::strcmp(value, "wwiv5") == 0) return NetFormatChoice::wwiv5;
  return NetFormatChoice::invalid;
}

bool net_format_variable_valid() {
  if (net_format_choice(std::getenv("KEL_NET_FORMAT")) != NetFormatChoice::invalid) return true;
  dos::write_error_line("kel: KEL_NET_FORMAT must be net3x or wwiv5\n");
  return false;
}

PacketForm chosen_packet_form(bool wwiv5) {
  switch (net_format_choice(std::getenv("KEL_NET_FORMAT"))) {
    case NetFormatChoice::net3x:
      return PacketForm::net3x;
    case NetFormatChoice::wwiv5:
      return PacketForm::wwiv5;
    case NetFormatChoice::from_bbs:
    case NetFormatChoice::invalid:
      break;
  }
  return wwiv5 ? PacketForm::wwiv5 : PacketForm::net3x;
}
