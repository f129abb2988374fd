// The reading of WWIV 5's config.json and networks.json.
#include "records/wwiv5_json.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/dos_file.h"
#include "records/bbs_path.h"

namespace records {

namespace {

// config.json and networks.json hold a few kilobytes; anything near this is
// not one.
constexpr long MAX_CONFIG_JSON = 1024 * 1024;
constexpr char CONFIG_JSON[] = "config.json";
constexpr char NETWORKS_JSON[] = "networks.json";

// The whole of an open JSON file of a sensible size.
bool read_text(dos::File& file, std::string& text) {
  const long length = file.length();
  if (length < 0 || length > MAX_CONFIG_JSON) return false;
  text.assign(static_cast<std::size_t>(length), '\0');
  return file.read(text.data(), text.size()) == length;
}

// What dos::file_exists would say of the path found, for a file that cannot
// be opened.
bool entry_other_than_directory(const std::string& host) {
  std::error_code error;
  const auto status = std::filesystem::status(host, error);
  return std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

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

// NetworkRecord's fields: a name and a directory prefix with their NULs.
constexpr std::size_t MAX_NETWORK_NAME = sizeof(NetworkRecord::name) - 1;
constexpr std::size_t MAX_NETWORK_DIR = sizeof(NetworkRecord::directory) - 1;
// A network of neither kind, as type 2 of NETWORKS.DAT.
constexpr uint8_t NET_TYPE_OTHER = 2;

// The text at `key`, when it is one of 1 to `max` characters; else what is wrong.
std::optional<std::string> text_field(const nlohmann::json& entry, const char* key, std::size_t max,
                                      std::string& value) {
  const auto found = entry.find(key);
  if (found == entry.end()) return std::string("has no \"") + key + "\"";
  if (!found->is_string()) return std::string("has a \"") + key + "\" that is not text";
  value = found->get<std::string>();
  if (value.empty()) return std::string("has an empty \"") + key + "\"";
  // A NUL would end the field early: an empty name, a path cut short.
  if (value.find('\0') != std::string::npos)
    return std::string("has a \"") + key + "\" with a NUL in it";
  if (value.size() > max)
    return std::string("has a \"") + key + "\" longer than " + std::to_string(max) + " characters";
  return std::nullopt;
}

// A word, or the number of NETWORKS.DAT's type byte as older files hold it;
// WWIV 5 takes a missing type as "wwivnet".
std::optional<uint8_t> type_of(const nlohmann::json& entry) {
  const auto found = entry.find("type");
  if (found == entry.end()) return NET_TYPE_WWIV;
  if (found->is_number_integer()) {
    const auto number = found->get<int64_t>();
    return number == NET_TYPE_WWIV || number == NET_TYPE_FIDONET ? static_cast<uint8_t>(number)
                                                                 : NET_TYPE_OTHER;
  }
  if (!found->is_string()) return std::nullopt;
  const auto& word = found->get_ref<const std::string&>();
  if (word == "wwivnet") return NET_TYPE_WWIV;
  if (word == "ftn" || word == "fido") return NET_TYPE_FIDONET;
  return NET_TYPE_OTHER;
}

// A node number of 16 bits; 0 only for a network of neither kind, which has
// no node list.
std::optional<std::string> sysnum_fault(const nlohmann::json& entry, uint8_t type,
                                        uint16_t& sysnum) {
  const auto found = entry.find("sysnum");
  if (found == entry.end()) return std::string("has no \"sysnum\"");
  const int64_t least = type == NET_TYPE_OTHER ? 0 : 1;
  const bool usable = found->is_number_integer() && found->get<int64_t>() >= least &&
                      found->get<int64_t>() <= UINT16_MAX;
  if (!usable)
    return "has a \"sysnum\" that is not a node number (" + std::to_string(least) + " to 65535)";
  sysnum = static_cast<uint16_t>(found->get<int64_t>());
  return std::nullopt;
}

// The record of one entry; what is wrong with it, else nothing.
std::optional<std::string> network_record_of(const nlohmann::json& entry, NetworkRecord& record) {
  if (!entry.is_object()) return std::string("is not an object");
  std::string name;
  std::string dir;
  if (auto fault = text_field(entry, "name", MAX_NETWORK_NAME, name)) return fault;
  if (auto fault = text_field(entry, "dir", MAX_NETWORK_DIR, dir)) return fault;
  const std::optional<uint8_t> type = type_of(entry);
  if (!type) return std::string("has a \"type\" that is neither a word nor a number");
  uint16_t sysnum = 0;
  if (auto fault = sysnum_fault(entry, *type, sysnum)) return fault;
  record = NetworkRecord{};
  record.type = *type;
  std::memcpy(record.name, name.data(), name.size());
  std::memcpy(record.directory, dir.data(), dir.size());
  record.own_node = sysnum;
  return std::nullopt;
}

NetworksJson networks_fault(std::string fault) {
  return {{}, std::move(fault)};
}

}  // namespace

NetworksJson parse_networks_json(std::string_view text) {
  const nlohmann::json document =
      nlohmann::json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded()) return networks_fault("not valid JSON");
  if (!document.is_object()) return networks_fault("not a JSON object");
  const auto list = document.find("networks");
  if (list == document.end() || !list->is_array()) return networks_fault("no \"networks\" array");
  NetworksJson result;
  const std::size_t count = std::min<std::size_t>(list->size(), INT16_MAX);
  result.networks.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    NetworkRecord record{};
    if (auto fault = network_record_of((*list)[i], record))
      return networks_fault("network " + std::to_string(i) + " " + *fault);
    result.networks.push_back(record);
  }
  return result;
}

std::optional<NetworksJson> read_networks_json(const std::string& data_dir) {
  const auto path = bbs_path(data_dir, NETWORKS_JSON);
  if (!path) return std::nullopt;
  const auto host = dos::resolve_path(*path);
  if (!host || !entry_other_than_directory(*host)) return std::nullopt;
  dos::File file;
  std::string text;
  if (!file.open_host(*host, dos::OpenMode::read_only) || !read_text(file, text))
    return networks_fault("cannot be read");
  return parse_networks_json(text);
}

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
  std::string text;
  if (!read_text(file, text)) return std::nullopt;
  return parse_config_json(text);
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

}  // namespace records
