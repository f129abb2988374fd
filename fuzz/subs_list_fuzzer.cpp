// kelsubs' reading of SUBS.INF, which other systems' answers fill, and of the
// current SUBS.LST. The input is a flag byte (bit 0: drop the subs of silent
// hosts), the answers as one part and the current list as the rest. Whatever
// they hold, every sub line made from an answer is one the BBS reads with
// its subtype, host and flags, and compiling again from the new list gives
// the same list.

#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "records/network_files.h"
#include "tools/kelsubs/subs_list.h"

namespace {

// The BBS's reading of the line, against the sub it was made from.
void check_bbs_reads(const std::string& line, const subs::Sub& sub) {
  fuzz::check(records::subs_line_fault(line).empty(), "the BBS carries every sub line");
  const records::SubsLineView view =
      records::read_subs_line(line).value_or(records::SubsLineView{});
  fuzz::check(view.subtype == sub.subtype, "the BBS reads the subtype");
  fuzz::check(view.host == std::to_string(sub.host), "the BBS reads the host");
  fuzz::check(view.flags == sub.flags, "the BBS reads the flags");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::InputParts parts(data, size);
  const bool drop_silent = (parts.byte() & 1) != 0;
  const std::string_view answer_text = parts.next();
  const std::string_view current_text = parts.rest();

  const subs::AnswerFile answers = subs::read_answers(answer_text);
  for (const subs::Answer& answer : answers.answers) {
    for (const subs::Sub& sub : answer.subs) {
      fuzz::check(sub.host == answer.host, "an answer holds the subs of one host");
      check_bbs_reads(subs::format_sub_line(sub), sub);
    }
  }
  const subs::Compiled first =
      subs::compile(answers, subs::read_current_list(current_text), drop_silent);
  const subs::Compiled again =
      subs::compile(answers, subs::read_current_list(first.text), drop_silent);
  fuzz::check(again.text == first.text, "compiling again from the new list changes nothing");
  fuzz::check(again.added.empty() && again.changed.empty() && again.dropped.empty(),
              "the new list holds every answered sub as it was answered");
  subs::format_summary(first);
  return 0;
}
