#include "app/full_update.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/network.h"
#include "app/program.h"
#include "app/send_check.h"
#include "app/send_report.h"
#include "app/startup.h"
#include "netupdate/node_changes.h"
#include "netupdate/notice_writer.h"
#include "netupdate/sender.h"
#include "netupdate/sent_copy.h"
#include "packet/packet.h"
#include "platform/dos_file.h"
#include "records/settings_record.h"

namespace app {

using netcheck::NetworkFile;
using netcheck::NetworkFiles;
using netupdate::changes_text;
using netupdate::compare_node_files;
using netupdate::copy_texts;
using netupdate::CopyState;
using netupdate::FileTexts;
using netupdate::FileViews;
using netupdate::full_update_files;
using netupdate::holds_exactly;
using netupdate::NodeChanges;
using netupdate::notice_text;
using netupdate::notice_with_changes;
using netupdate::outcome_file_name;
using netupdate::read_network_texts;
using netupdate::read_sent_copy;
using netupdate::refused_outcome;
using netupdate::refused_send;
using netupdate::Role;
using netupdate::send_update_files;
using netupdate::SendOutcome;
using netupdate::SendView;
using netupdate::sent_copy_dir;
using netupdate::SentCopy;
using netupdate::unchanged_send;
using netupdate::UpdateFile;
using netupdate::write_sent_copy;
using packet::MINOR_BBSLIST;
using records::CurrentNetwork;
using records::SET_SEND_SSM;

namespace {

// The screen's line stays short; the log keeps more of a long list.
constexpr std::size_t SCREEN_LISTED_NODES = 10;
constexpr std::size_t LOG_LISTED_NODES = 100;

std::vector<std::string> names_of(const std::vector<UpdateFile>& files) {
  std::vector<std::string> names;
  for (const UpdateFile& file : files) names.push_back(outcome_file_name(file.name));
  return names;
}

// The copy's folder as the host names it.
std::string shown_copy(const std::string& copy_dir) {
  return dos::shown_path(copy_dir.substr(0, copy_dir.size() - 1));
}

// A file that is new, whose bytes changed, or that is gone since the copy
// (which its send then reports). Without a copy, every file.
bool differs(const UpdateFile& file, const FileViews& now, const SentCopy& copy) {
  if (copy.state != CopyState::kept) return true;
  const std::string name = outcome_file_name(file.name);
  if (!now.count(name)) return copy.files.count(name) > 0;
  return !copy.same.count(name);
}

std::vector<UpdateFile> differing(const std::vector<UpdateFile>& files, const FileViews& now,
                                  const SentCopy& copy) {
  std::vector<UpdateFile> chosen;
  for (const UpdateFile& file : files) {
    if (differs(file, now, copy)) chosen.push_back(file);
  }
  return chosen;
}

// BBSLIST.NET's notice names the nodes the update changes.
void announce_changes(const Program& program, std::vector<UpdateFile>& files,
                      const NodeChanges& changes) {
  if ((program.settings.flags & SET_SEND_SSM) == 0) return;
  for (UpdateFile& file : files) {
    if (file.minor_type == MINOR_BBSLIST)
      file.notice = notice_with_changes(notice_text(program.current_network, file.name), changes);
  }
}

void say_damaged(const Program& program, const std::string& copy_dir) {
  tell_problem(program, "The copy of the last full update in " + shown_copy(copy_dir) +
                            " is damaged; it counts as none");
}

void keep_copy(const Program& program, const std::string& copy_dir, const FileViews& now,
               SendOutcome& outcome) {
  if (write_sent_copy(copy_dir, now)) return;
  tell_problem(program, shown_copy(copy_dir) +
                            " cannot be written; the next full update cannot tell what changed");
  outcome.changes += std::string(outcome.changes.empty() ? "" : "; ") + "the copy not kept";
}

// The text of `name` ("BBSLIST.NET") among the files the check read.
const std::string* checked_text(const NetworkFiles& files, const std::string& name) {
  for (const NetworkFile* file : files.all()) {
    if (file->text && outcome_file_name(file->name.c_str()) == name) return &*file->text;
  }
  return nullptr;
}

// What the update starts from: its files as they are now, each read once
// for the check, the comparison with the copy, the packets and the new copy,
// and the copy of the last update. Its views point into its own texts, so
// it stays where it was made.
struct Starting {
  Starting(const Program& program, const std::vector<UpdateFile>& files);
  Starting(const Starting&) = delete;
  Starting& operator=(const Starting&) = delete;

  std::string copy_dir;
  std::optional<NetworkFiles> checked;  // the check's files, on a WWIV-type network
  FileTexts others;                     // the update's files that the check does not read
  FileViews now;                        // each of the update's files that could be read
  SentCopy copy;
};

Starting::Starting(const Program& program, const std::vector<UpdateFile>& files)
    : copy_dir(sent_copy_dir(data_dir(program), program.current_network)),
      checked(read_files_to_check(program)) {
  std::vector<std::string> unread;
  for (const std::string& name : names_of(files)) {
    const std::string* text = checked ? checked_text(*checked, name) : nullptr;
    if (text) {
      now.emplace(name, *text);
    } else {
      unread.push_back(name);
    }
  }
  others = read_network_texts(program.current_network.directory(), unread);
  for (const auto& [name, text] : others) now.emplace(name, text);
  copy = read_sent_copy(copy_dir, now);
}

// The update's files with the bytes read for it.
std::vector<UpdateFile> with_texts(std::vector<UpdateFile> files, const FileViews& now) {
  for (UpdateFile& file : files) {
    const auto found = now.find(outcome_file_name(file.name));
    if (found != now.end()) file.text = found->second;
  }
  return files;
}

// The send, what it changed, and the copy kept when it went whole.
SendOutcome send_and_keep(Program& program, const Starting& start, std::vector<UpdateFile> files,
                          const SendCheck& check, SendView& view) {
  std::optional<NodeChanges> changes;
  if (start.copy.state == CopyState::kept)
    changes = compare_node_files(copy_texts(start.copy, start.now), start.now);
  if (changes) announce_changes(program, files, *changes);
  SendOutcome outcome = send_update_files(program.current_network, program.settings.flags,
                                          with_texts(std::move(files), start.now), "NC",
                                          program.node_lists, program.packet_files, view);
  outcome.check = check.note;
  if (changes && !outcome.files.empty()) {
    tell_line(changes_text(*changes, SCREEN_LISTED_NODES));
    outcome.changes = changes_text(*changes, LOG_LISTED_NODES);
  }
  if (start.copy.state == CopyState::damaged)
    outcome.changes = "the copy of the last one was damaged";
  // A copy that holds these very bytes is kept as it is: nothing to write or sync.
  if (outcome.went_whole() && !holds_exactly(start.copy, start.now))
    keep_copy(program, start.copy_dir, start.now, outcome);
  return outcome;
}

}  // namespace

SendOutcome send_checked_full_update(Program& program, SendView& view) {
  if (!require_role(program, Role::nc)) return refused_outcome(Role::nc, program.current_network);
  std::vector<UpdateFile> files =
      full_update_files(program.current_network, program.settings.flags);
  const Starting start(program, files);
  if (start.copy.state == CopyState::damaged) say_damaged(program, start.copy_dir);
  if (program.only_changed) {
    files = differing(files, start.now, start.copy);
    if (files.empty()) {
      tell_line("Nothing has changed since the last full update; nothing sent");
      return unchanged_send();
    }
  }
  const SendCheck check = check_before_send(program, "The full update", start.checked);
  if (!check.send) return refused_send(check.note);
  return send_and_keep(program, start, std::move(files), check, view);
}

}  // namespace app
