/*
 * Carries out one kelnode command on a network directory and gathers its text in an Output. Parser
 * turns the arguments into Options and rejects what does not fit the command, so Runner can use
 * the operands without checking them again. Runner reads the directory, and an editing command
 * then gets a Change worked out in memory, with the files as they would be afterwards. apply()
 * runs the network check on both states and writes only if no finding is added or --force is
 * given.
 */
#include "tools/kelnode/command.h"

#include <algorithm>
#include <array>
#include <map>
#include <string_view>
#include <utility>

#include "netcheck/network_check.h"
#include "records/network_files.h"
#include "tools/kelnode/network_edit.h"
#include "tools/kelnode/network_nodes.h"
#include "tools/kelnode/node_files.h"
#include "tools/kelnode/unified_diff.h"

namespace kelnode {

const char* const USAGE =
    "Usage: kelnode [-C DIR] COMMAND [ARGUMENTS]\n"
    "Adds, changes and removes a node of a network in one step, keeping BBSLIST.NET,\n"
    "CONNECT.NET and BINKP.NET of the network directory consistent.\n"
    "\n"
    "Commands:\n"
    "  list                  every node, merged from the files, and the findings of\n"
    "                        the network check\n"
    "  next [N]              the lowest node number at or above N (default 1) that no\n"
    "                        file uses\n"
    "  add N --name TEXT [--phone TEXT] [--flags TEXT] [--host HOST[:PORT]]\n"
    "        [--link M[=COST]]...\n"
    "                        a new node, connected both ways to each node M\n"
    "  set N [--name TEXT] [--phone TEXT] [--flags TEXT] [--host HOST[:PORT]]\n"
    "                        change fields of node N\n"
    "  link A B [COST]       connect A and B both ways, or give their connection a cost\n"
    "  unlink A B            take the connection of A and B away at both ends\n"
    "  remove N              remove node N and every connection to it\n"
    "\n"
    "Options:\n"
    "  -C, --dir DIR  the network directory (default: the current directory)\n"
    "  --dry-run      show the change as a unified diff and write nothing\n"
    "  --force        write a change that adds findings of the network check\n"
    "  -h, --help     show this text\n"
    "  --version      show the version\n"
    "\n"
    "Exit status: 0 done, 1 refused or failed, 2 wrong command line.\n";

namespace {

enum class Command { list, next, add, set, link, unlink, remove };

const std::map<std::string_view, Command> COMMANDS{
    {"list", Command::list},    {"next", Command::next}, {"add", Command::add},
    {"set", Command::set},      {"link", Command::link}, {"unlink", Command::unlink},
    {"remove", Command::remove}};

// Which commands take an option.
enum class Takes { every, edits, fields, add };

// `name` is the spelling with two dashes, `has_value` says whether a value must follow or must
// not, and `takes` names the group of commands that accept the option.
struct OptionSpec {
  std::string_view name;
  bool has_value;
  Takes takes;
};

// Options::given keeps pointers to these entries, which stay valid because the table lasts as long
// as the program. A new option also needs a branch in Parser::store, where a name not handled
// falls through to --link.
constexpr std::array<OptionSpec, 8> OPTIONS{{{"--dir", true, Takes::every},
                                             {"--dry-run", false, Takes::edits},
                                             {"--force", false, Takes::edits},
                                             {"--name", true, Takes::fields},
                                             {"--phone", true, Takes::fields},
                                             {"--flags", true, Takes::fields},
                                             {"--host", true, Takes::fields},
                                             {"--link", true, Takes::add}}};

// "-C" has no entry of its own and is looked up as "--dir". The match is exact, so "--name=Hub"
// finds nothing until the value is cut off. Null means an unknown option.
const OptionSpec* option_named(std::string_view name) {
  if (name == "-C") name = "--dir";
  for (const OptionSpec& spec : OPTIONS) {
    if (spec.name == name) return &spec;
  }
  return nullptr;
}

bool takes_value(std::string_view option) {
  const OptionSpec* spec = option_named(option);
  return spec != nullptr && spec->has_value;
}

// `edits` covers the commands that can change files, thus all but list and next. For example,
// --force fits remove but not list, and --link fits add alone.
bool command_takes(Command command, Takes takes) {
  switch (takes) {
    case Takes::every:
      return true;
    case Takes::edits:
      return command != Command::list && command != Command::next;
    case Takes::fields:
      return command == Command::add || command == Command::set;
    case Takes::add:
      break;
  }
  return command == Command::add;
}

// Null tells store() that the option is not a node field. The pointer leads into `fields` and is
// good only as long as that object.
std::optional<std::string>* field_of(NodeFields& fields, std::string_view option) {
  if (option == "--name") return &fields.name;
  if (option == "--phone") return &fields.phone;
  if (option == "--flags") return &fields.flags;
  if (option == "--host") return &fields.host;
  return nullptr;
}

bool is_help_or_version(std::string_view arg) {
  return arg == "--help" || arg == "-h" || arg == "--version";
}

// At most five digits are read, so the value stays at or below 99999 and cannot overflow. Leading
// zeros count towards the five: "00007" is 7, but "000007" is refused. Signs, spaces and an empty
// text are refused too.
std::optional<unsigned> node_number(std::string_view text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  unsigned value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value < 1 || value > records::MAX_NODE_NUMBER) return std::nullopt;
  return value;
}

// `command` stays empty until the first argument that is not an option. `given` lists the options
// in the order they came, because the command that must accept them may be named after them.
struct Options {
  std::string dir = ".";
  bool dry_run = false;
  bool force = false;
  std::optional<Command> command;
  std::string command_name;
  std::vector<std::string> operands;
  NodeFields fields;
  std::vector<LinkRequest> links;
  std::vector<const OptionSpec*> given;
};

// Reads the arguments in one pass and checks them against the command afterwards. It holds only a
// reference to the arguments, which must outlive it; the Options it returns has its own copies of
// the texts.
class Parser {
 public:
  explicit Parser(const std::vector<std::string>& args) : args_(args) {}

  // Nothing, with `error` saying why, for a wrong command line.
  std::optional<Options> parse(std::string& error) {
    Options options;
    bool options_end = false;
    for (std::size_t i = 0; i < args_.size(); ++i) {
      // With "add 7 --name Hub", "add" becomes the command, "7" an operand, and take_option() uses
      // up both "--name" and "Hub". After "--" an argument with a leading dash can still be the
      // command or an operand, but no longer an option.
      const std::string& arg = args_[i];
      if (!options_end && arg == "--") {
        options_end = true;
      } else if (!options_end && arg.size() > 1 && arg[0] == '-') {
        // `i` goes by reference, since an option may use up the next argument as its value.
        if (!take_option(options, i, error)) return std::nullopt;
      } else if (!options.command) {
        const auto command = COMMANDS.find(arg);
        if (command == COMMANDS.end()) {
          error = "no command " + arg;
          return std::nullopt;
        }
        options.command = command->second;
        options.command_name = arg;
      } else {
        options.operands.push_back(arg);
      }
    }
    if (!options.command) {
      error = "a command is needed";
      return std::nullopt;
    }
    // This waits until all arguments are read, so that "--force remove 5" is judged like "remove 5
    // --force".
    if (!fits_command(options, error)) return std::nullopt;
    return options;
  }

 private:
  bool take_option(Options& options, std::size_t& i, std::string& error) {
    std::string name = args_[i];
    std::optional<std::string> value;
    // Only names with two dashes are split, at the first '='. "--name=A=B" gives the value "A=B",
    // while "-C=x" stays whole and is refused as an unknown option.
    if (const std::size_t equals = name.find('=');
        name.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = name.substr(equals + 1);
      name.resize(equals);
    }
    const OptionSpec* spec = option_named(name);
    if (spec == nullptr) {
      error = "no option " + name;
      return false;
    }
    // "--name=" has a value, the empty text, and so does not take the next argument.
    if (spec->has_value && !value) {
      if (i + 1 == args_.size()) {
        error = name + " needs a value";
        return false;
      }
      // The next argument is taken whatever it looks like: "--name --force" sets the name to
      // "--force".
      value = args_[++i];
    } else if (!spec->has_value && value) {
      error = name + " takes no value";
      return false;
    }
    options.given.push_back(spec);
    return store(options, *spec, value.value_or(""), error);
  }

  static bool store(Options& options, const OptionSpec& spec, const std::string& value,
                    std::string& error) {
    // A field given twice keeps the last value, as --dir does, while each --link adds one more
    // request.
    if (std::optional<std::string>* field = field_of(options.fields, spec.name)) {
      *field = value;
    } else if (spec.name == "--dir") {
      options.dir = value;
    } else if (spec.name == "--dry-run") {
      options.dry_run = true;
    } else if (spec.name == "--force") {
      options.force = true;
    } else {
      return take_link(options, value, error);
    }
    return true;
  }

  static bool take_link(Options& options, const std::string& value, std::string& error) {
    const std::size_t equals = value.find('=');
    // Without '=' the substr() covers the whole value. "--link=5=10" arrives here as "5=10" and
    // gives node 5 with cost "10"; "5" leaves the cost unset, and "5=" sets it to an empty text.
    // The cost is kept as text and not checked here.
    const auto node = node_number(std::string_view(value).substr(0, equals));
    if (!node) {
      error = "--link " + value + ": not M or M=COST with a node number M from 1 to 32767";
      return false;
    }
    LinkRequest link{*node, std::nullopt};
    if (equals != std::string::npos) link.cost = value.substr(equals + 1);
    options.links.push_back(link);
    return true;
  }

  // The options and operands that the command takes.
  static bool fits_command(const Options& options, std::string& error) {
    // The caller must have made sure that a command is set.
    const Command command = *options.command;
    for (const OptionSpec* option : options.given) {
      if (!command_takes(command, option->takes)) {
        error = options.command_name + " takes no " + std::string(option->name);
        return false;
      }
    }
    const auto [least, most] = operand_counts(command);
    const std::size_t count = options.operands.size();
    if (count < least || count > most) {
      error = options.command_name + " takes " + operand_text(command);
      return false;
    }
    // Only the first two operands are node numbers; the third one of link is a cost and is passed
    // on as text. Runner::operand() relies on this check, as it dereferences the parsed number
    // without a test.
    for (std::size_t i = 0; i < count && i < 2; ++i) {
      if (!node_number(options.operands[i])) {
        error = options.operands[i] + " is no node number (1 to 32767)";
        return false;
      }
    }
    // An empty value such as "--phone=" counts as given, because the test is for presence and not
    // for content.
    if (command == Command::set && !options.fields.name && !options.fields.phone &&
        !options.fields.flags && !options.fields.host) {
      error = "set takes --name, --phone, --flags or --host";
      return false;
    }
    return true;
  }

  // The least and the most operands a command takes, both inclusive. operand_text() words the same
  // limits for the error message, so the two must change together.
  static std::pair<std::size_t, std::size_t> operand_counts(Command command) {
    switch (command) {
      case Command::list:
        return {0, 0};
      case Command::next:
        return {0, 1};
      case Command::link:
        return {2, 3};
      case Command::unlink:
        return {2, 2};
      case Command::add:
      case Command::set:
      case Command::remove:
        break;
    }
    return {1, 1};
  }

  static const char* operand_text(Command command) {
    switch (command) {
      case Command::list:
        return "no operand";
      case Command::next:
        return "at most one node number";
      case Command::link:
        return "two node numbers and a cost";
      case Command::unlink:
        return "two node numbers";
      case Command::add:
      case Command::set:
      case Command::remove:
        break;
    }
    return "one node number";
  }

  const std::vector<std::string>& args_;
};

std::string at_node(unsigned node) {
  return "@" + std::to_string(node);
}

// {2, 5} gives "@2, @5", and an empty list gives an empty text.
std::string node_names(const std::vector<unsigned>& nodes) {
  std::string text;
  for (const unsigned node : nodes) text += (text.empty() ? "" : ", ") + at_node(node);
  return text;
}

std::string plural(std::size_t count, const char* word) {
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

// The findings of `after` that `before` lacks, by severity and text, each
// as often as it is there more often.
std::vector<netcheck::Finding> new_findings(const netcheck::Report& before,
                                            const netcheck::Report& after) {
  // Each finding in `before` pays for one equal finding in `after`. If a text stands twice before
  // and three times after, the count goes from 2 to 0 and the third one is added.
  std::map<std::pair<netcheck::Severity, std::string>, std::size_t> seen;
  for (const netcheck::Finding& finding : before.findings) ++seen[{finding.severity, finding.text}];
  std::vector<netcheck::Finding> added;
  for (const netcheck::Finding& finding : after.findings) {
    // A finding that is not in the map gets a count of 0 here and so is new. Testing the count
    // before lowering it keeps the unsigned value from wrapping.
    std::size_t& count = seen[{finding.severity, finding.text}];
    if (count > 0) {
      --count;
    } else {
      added.push_back(finding);
    }
  }
  return added;
}

// Nodes that had no route before the change are left out, so a message blames the change only for
// those it cuts off itself.
std::vector<unsigned> newly_cut_off(const netcheck::Report& before, const netcheck::Report& after) {
  std::vector<unsigned> cut;
  for (const unsigned node : after.cut_off) {
    if (std::find(before.cut_off.begin(), before.cut_off.end(), node) == before.cut_off.end())
      cut.push_back(node);
  }
  return cut;
}

std::string finding_lines(const std::vector<netcheck::Finding>& findings) {
  std::string text;
  for (const netcheck::Finding& finding : findings)
    text += netcheck::format_finding(finding) + "\n";
  return text;
}

// The reference leads into `files`, which must outlive its use. An empty optional is passed on as
// it is, so a caller must know that the text is there before it dereferences it.
const std::optional<std::string>& text_of(const netcheck::NetworkFiles& files, FileId file) {
  switch (file) {
    case FileId::bbslist:
      return files.bbslist.text;
    case FileId::connect:
      return files.connect.text;
    case FileId::binkp:
      break;
  }
  return files.binkp.text;
}

// What a change is, for the messages: "adding @7", "@7 added".
struct Deed {
  std::string doing;
  std::string done;
};

// Runs one command that Parser has accepted. It keeps references to the options and the output, so
// both must outlive it, and owns the directory it has read.
class Runner {
 public:
  Runner(const Options& options, Output& output) : options_(options), output_(output) {}

  int run() {
    std::string error;
    // This has to come first, since every command works on `directory_`. A failed read ends the
    // run before any edit is worked out.
    if (!read_directory(options_.dir, directory_, error)) return fail(error);
    switch (*options_.command) {
      case Command::list:
        return list();
      case Command::next:
        return next();
      case Command::add:
        // add_node() and the other edit functions return a Change; apply() decides whether it
        // reaches the disk.
        return apply(add_node(files(), operand(0), options_.fields, options_.links),
                     {"adding " + at_node(operand(0)), at_node(operand(0)) + " added"});
      case Command::set:
        return apply(set_node(files(), operand(0), options_.fields),
                     {"changing " + at_node(operand(0)), at_node(operand(0)) + " changed"});
      case Command::link:
        return apply(link_nodes(files(), operand(0), operand(1), cost()), pair_deed("link"));
      case Command::unlink:
        return apply(unlink_nodes(files(), operand(0), operand(1)), pair_deed("unlink"));
      case Command::remove:
        break;
    }
    return apply(remove_node(files(), operand(0)),
                 {"removing " + at_node(operand(0)), at_node(operand(0)) + " removed"});
  }

 private:
  const netcheck::NetworkFiles& files() const { return directory_.files; }
  unsigned operand(std::size_t i) const { return *node_number(options_.operands[i]); }
  // Nothing when link has only two operands, which link_nodes() can tell apart from a cost that
  // was given.
  std::optional<std::string> cost() const {
    if (options_.operands.size() < 3) return std::nullopt;
    return options_.operands[2];
  }
  // The endings are simply appended, which suits "link" and "unlink": "linking @1 and @2", "@1 and
  // @2 linked". A verb that changes its spelling would need its own wording.
  Deed pair_deed(const std::string& verb) const {
    const std::string pair = at_node(operand(0)) + " and " + at_node(operand(1));
    return {verb + "ing " + pair, pair + " " + verb + "ed"};
  }

  // Returns the exit status so that a caller can report and leave in one statement.
  int fail(const std::string& why) {
    output_.err += "kelnode: " + why + "\n";
    return EXIT_REFUSED;
  }

  // Findings are printed but do not change the exit status: a list that could be made is a success
  // even if the check found errors.
  int list() {
    const std::vector<NodeSummary> nodes = merged_nodes(files());
    const netcheck::Report report = netcheck::check_network(files());
    output_.out += format_node_list(nodes);
    output_.out += finding_lines(report.findings);
    output_.out += plural(nodes.size(), "node") + ", " + netcheck::count_text(report) + "\n";
    return EXIT_DONE;
  }

  int next() {
    // Without an operand the search starts at node 1. The start itself may be the answer if it is
    // free.
    const unsigned from = options_.operands.empty() ? 1 : operand(0);
    const auto free = next_free_node(files(), from);
    if (!free) return fail("no node number from " + std::to_string(from) + " to 32767 is free");
    output_.out += std::to_string(*free) + "\n";
    return EXIT_DONE;
  }

  void show_diff(const Change& change) {
    for (const FileChange& file : change.files) {
      // A file that the change creates has no old side, which a unified diff shows as /dev/null.
      const std::string old_label = file.created ? "/dev/null" : "a/" + file.name;
      output_.out += unified_diff(old_label, "b/" + file.name, file.script);
    }
  }

  int refuse_findings(const Deed& deed, const std::vector<netcheck::Finding>& added,
                      const std::vector<unsigned>& cut) {
    // With @3 cut off and one new finding, the text reads "refused: removing @2 leaves @3 with no
    // route from the NC, and adds 1 finding of the network check:". If no node is cut off, the
    // middle part drops out and the sentence still holds.
    std::string why = "kelnode: refused: " + deed.doing;
    if (!cut.empty()) why += " leaves " + node_names(cut) + " with no route from the NC, and";
    why += " adds " + plural(added.size(), "finding") + " of the network check:\n";
    output_.err += why + finding_lines(added);
    output_.err += options_.dry_run ? "kelnode: --force would write it anyway\n"
                                    : "kelnode: --force writes it anyway\n";
    return EXIT_REFUSED;
  }

  bool write(const Change& change, std::string& error) const {
    std::vector<Replacement> replacements;
    for (const FileChange& file : change.files) {
      // Each entry holds the path, the text as it was read, or nothing for a created file, and the
      // new text. Every file listed in a Change must therefore have its text in `change.after`, or
      // the last dereference is invalid.
      replacements.push_back({path_in(directory_, file.name),
                              file.created ? std::nullopt : text_of(files(), file.file),
                              *text_of(change.after, file.file)});
    }
    // All files go in one call, as a node's data is spread over several files that must agree.
    return replace_all(replacements, error);
  }

  std::string written_names(const Change& change) const {
    std::string names;
    for (std::size_t i = 0; i < change.files.size(); ++i) {
      // The last name is joined with " and ", those before it with commas: "A", "A and B", "A, B
      // and C".
      if (i > 0) names += i + 1 == change.files.size() ? " and " : ", ";
      names += change.files[i].name;
    }
    return names;
  }

  // The shared end of every editing command. The order matters: a refusal by the edit itself comes
  // first, then the case of no change, then the comparison of findings, and the write comes last.
  int apply(const Change& change, const Deed& deed) {
    if (!change.refusal.empty()) return fail("refused: " + change.refusal);
    if (change.files.empty()) {
      output_.out += "Nothing to change: the files already say so\n";
      return EXIT_DONE;
    }
    // Both states are checked so that findings the network already had do not block an unrelated
    // edit.
    const netcheck::Report before = netcheck::check_network(files());
    const netcheck::Report after = netcheck::check_network(change.after);
    const std::vector<netcheck::Finding> added = new_findings(before, after);
    const std::vector<unsigned> cut = newly_cut_off(before, after);
    // The diff comes before the decision, so a dry run shows the change even when it is then
    // refused.
    if (options_.dry_run) show_diff(change);
    // New findings alone decide here; `cut` only adds to the wording. A dry run is refused in the
    // same way and returns the same status.
    if (!added.empty() && !options_.force) return refuse_findings(deed, added, cut);
    if (options_.dry_run) return EXIT_DONE;
    std::string error;
    if (!write(change, error)) return fail(error + "; no file changed");
    output_.out += deed.done + ": " + written_names(change) + " written\n";
    // Only reached with findings when --force was given, as they would have ended the call above
    // otherwise.
    if (!added.empty()) {
      output_.out += "Written with --force";
      if (!cut.empty())
        output_.out += ", leaving " + node_names(cut) + " with no route from the NC";
      output_.out +=
          "; the change adds " + plural(added.size(), "finding") + ":\n" + finding_lines(added);
    }
    // Comes only after a successful write, since before that the compiled list has nothing to
    // catch up with.
    if (directory_.has_compiled_list)
      output_.out +=
          "BBSDATA.NET, the compiled node list, is not changed: run the node-list compiler "
          "before the next send\n";
    return EXIT_DONE;
  }

  const Options& options_;
  Output& output_;
  Directory directory_;
};

}  // namespace

// Must be asked before run_command(), because Parser has no entry for these options and would
// refuse them. The rest of the command line need not be right: an unknown option before --help
// does not hide it.
std::optional<std::string> help_or_version_asked(const std::vector<std::string>& args) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--") break;
    if (is_help_or_version(args[i])) return args[i];
    // Skips the value of an option, so in "--name --help" the second word is a name and not a
    // request. "--name=Hub" is one argument and skips nothing.
    if (takes_value(args[i])) ++i;
  }
  return std::nullopt;
}

int run_command(const std::vector<std::string>& args, Output& output) {
  std::string error;
  // `options` is a local that lives until Runner has finished, as Runner only refers to it. A
  // wrong command line ends here, before the directory is read.
  const auto options = Parser(args).parse(error);
  if (!options) {
    output.err += "kelnode: " + error + " (kelnode --help tells more)\n";
    return EXIT_USAGE;
  }
  return Runner(*options, output).run();
}

}  // namespace kelnode
