/*
 * Fills a format from the string file with the network's name and then the file name, passing
 * NOTICE_TEXT_MAX as the limit.
 */
#include "netupdate/notice_writer.h"

#include "resources/string_file.h"
#include "resources/text_format.h"
#include "resources/text_numbers.h"

namespace {

constexpr std::size_t NOTICE_TEXT_MAX = 99;

}  // namespace

std::string notice_text(const CurrentNetwork& net, const char* file_name) {
  const std::string net_name = net.name();
  const std::string format = string_file.text(TEXT_NOTICE);
  return format_text(format.c_str(), {net_name.c_str(), file_name}, NOTICE_TEXT_MAX);
}
