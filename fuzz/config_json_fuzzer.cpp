// WWIV 5's config.json: the input is the whole file. Whatever it holds, the
// reader reports by its result, never by an exception, and takes only values
// it can use: texts for the directories, a positive 16-bit record length.

#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "records/wwiv5_json.h"

using records::parse_config_json;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto settings = parse_config_json(text);
  if (!settings) return 0;
  fuzz::check(!settings->user_record_length || *settings->user_record_length > 0,
              "a record length is taken only when positive");
  fuzz::check(settings->data_dir.value_or("").size() <= size &&
                  settings->gfiles_dir.value_or("").size() <= size,
              "a directory is text of the file");
  return 0;
}
