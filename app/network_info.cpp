// Each line is a label from KEL.STR, a blank and the value; only a WWIV-type
// network has a node list to tell about.

#include "app/network_info.h"

#include <cstdint>
#include <string>

#include "records/bbs_path.h"
#include "resources/string_file.h"
#include "resources/text_format.h"
#include "resources/text_numbers.h"
#include "terminal/keys.h"
#include "terminal/terminal.h"

namespace app {

using records::CurrentNetwork;
using records::field_text;
using records::NET_TYPE_WWIV;
using resources::format_text;
using resources::FormatArg;
using resources::string_file;
using resources::TEXT_LABEL_AREA_CODE;
using resources::TEXT_LABEL_DIRECTORY;
using resources::TEXT_LABEL_GROUP;
using resources::TEXT_LABEL_IS_AC;
using resources::TEXT_LABEL_IS_GC;
using resources::TEXT_LABEL_IS_NC;
using resources::TEXT_LABEL_NAME;
using resources::TEXT_LABEL_NODE_COUNT;
using resources::TEXT_LABEL_OWN_NODE;
using resources::TEXT_LABEL_PHONE;
using resources::TEXT_LABEL_SYSTEM_NAME;
using term::terminal;
using term::yes_no_text;

namespace {

constexpr char TYPE_LABEL[] = "Network Type  :";
constexpr char FILES_LABEL[] = "Network Files :";

// The label is a format without arguments, so a doubled percent sign in it
// shows as one.
std::string label(int16_t number) {
  return format_text(string_file.text(number).c_str(), {});
}

void write_line(const char* format, std::initializer_list<FormatArg> args) {
  terminal.write_text(format_text(format, args).c_str());
  terminal.new_lines(1);
}

void write_text_line(int16_t number, const std::string& value) {
  write_line("%s %s", {label(number).c_str(), value.c_str()});
}

void write_role_line(int16_t number, bool role) {
  write_line("%s %s", {label(number).c_str(), yes_no_text(role).c_str()});
}

void write_node_lines(const CurrentNetwork& net) {
  // Deliberately signed: the own node is shown as a signed 16-bit number
  // (node 40000 as @-25536) and the group as a signed byte, as ever.
  write_line("%s @%d",
             {label(TEXT_LABEL_OWN_NODE).c_str(), int{static_cast<int16_t>(net.own_node)}});
  write_line("%s %u", {label(TEXT_LABEL_NODE_COUNT).c_str(), unsigned{net.node_count}});
  write_text_line(TEXT_LABEL_PHONE, field_text(net.own_record.phone));
  write_text_line(TEXT_LABEL_SYSTEM_NAME, field_text(net.own_record.system_name));
  write_line("%s %d", {label(TEXT_LABEL_GROUP).c_str(), int{static_cast<int8_t>(net.group)}});
  write_text_line(TEXT_LABEL_AREA_CODE, field_text(net.area_code));
  write_role_line(TEXT_LABEL_IS_NC, net.is_nc);
  write_role_line(TEXT_LABEL_IS_GC, net.is_gc);
  write_role_line(TEXT_LABEL_IS_AC, net.is_ac);
}

}  // namespace

void show_network_info(const CurrentNetwork& net, const std::string& files_check) {
  const bool wwiv = net.record.type == NET_TYPE_WWIV;
  terminal.new_lines(1);
  write_line(wwiv ? "%s WWIV" : "%s Fidonet", {TYPE_LABEL});
  write_text_line(TEXT_LABEL_NAME, net.name());
  write_text_line(TEXT_LABEL_DIRECTORY, net.directory());
  if (!wwiv) return;
  write_node_lines(net);
  if (!files_check.empty()) write_line("%s %s", {FILES_LABEL, files_check.c_str()});
}

}  // namespace app
