/*
 * Reads a network directory into memory and puts changed files back as a group. replace_all hands
 * its list to a Replacer, which writes the new and old texts to temporary files first, then
 * renames the new ones over their targets in list order. When a rename fails, the files before it
 * are put back from the old texts. The two lists of temporary paths are the state these steps
 * share: an empty entry means there is nothing to remove for that file.
 */
#include "tools/kelnode/node_files.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "platform/dos_file.h"

namespace kelnode {

namespace {

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// The temporary files of the i-th file: its new text and its old one.
std::string stem_of(std::string_view kind, std::size_t i) {
  // The position in the list keeps files of one directory apart: the first file gets
  // "kelnode-new-1" and "kelnode-old-1".
  return "kelnode-" + std::string(kind) + "-" + std::to_string(i + 1);
}

// A write may take fewer bytes than asked, so the loop goes on from where the last one stopped;
// zero or less counts as failure, or the loop could run forever. The result of sync decides as
// well, because the caller renames this file over the real one. An empty text makes an empty file.
bool write_whole(const std::string& path, std::string_view text) {
  // The name holds this process's id: what stands there is a left-over of ours.
  dos::remove_host_file(path);
  dos::File file;
  if (!file.open_host(path, dos::OpenMode::create_exclusive)) return false;
  std::size_t done = 0;
  while (done < text.size()) {
    const long written = file.write(text.data() + done, text.size() - done);
    if (written <= 0) return false;
    done += static_cast<std::size_t>(written);
  }
  return file.sync();
}

class Replacer {
 public:
  explicit Replacer(const std::vector<Replacement>& files)
      : files_(files), new_temps_(files.size()), old_temps_(files.size()) {}

  bool run(std::string& error) {
    remove_left_overs();
    if (!write_temporaries(error)) {
      remove_temporaries();
      return false;
    }
    for (std::size_t i = 0; i < files_.size(); ++i) {
      if (dos::replace_file(new_temps_[i], files_[i].path)) {
        // The temporary file has now become the target, so its path must not stay in the list for
        // clean-up.
        new_temps_[i].clear();
        continue;
      }
      error = "cannot replace " + files_[i].path;
      put_back(i, error);
      remove_temporaries();
      return false;
    }
    remove_temporaries();
    return true;
  }

 private:
  void remove_left_overs() const {
    for (std::size_t i = 0; i < files_.size(); ++i) {
      const std::string dir = dos::host_directory(files_[i].path);
      dos::remove_left_temp_files(dir, stem_of("new", i));
      dos::remove_left_temp_files(dir, stem_of("old", i));
    }
  }

  bool write_temporaries(std::string& error) {
    for (std::size_t i = 0; i < files_.size(); ++i) {
      const Replacement& file = files_[i];
      // The path is stored before the write, so that a half-written file is also found by
      // remove_temporaries.
      new_temps_[i] = dos::temp_path_beside(file.path, stem_of("new", i));
      if (!write_whole(new_temps_[i], file.text)) {
        error = "cannot write " + new_temps_[i];
        return false;
      }
      if (!file.old_text) continue;
      old_temps_[i] = dos::temp_path_beside(file.path, stem_of("old", i));
      if (!write_whole(old_temps_[i], *file.old_text)) {
        error = "cannot write " + old_temps_[i];
        return false;
      }
    }
    return true;
  }

  // The files before `failed` as they were.
  void put_back(std::size_t failed, std::string& error) {
    // The file whose rename failed is left alone. If the third of three fails, `failed` is 2 and
    // files 0 and 1 go back.
    for (std::size_t i = 0; i < failed; ++i) {
      const Replacement& file = files_[i];
      const bool back = file.old_text ? dos::replace_file(old_temps_[i], file.path)
                                      : dos::remove_host_file(file.path);
      if (back) {
        old_temps_[i].clear();
      } else if (file.old_text) {
        error += "; " + file.path + " could not be put back: its old text is in " + old_temps_[i];
        old_temps_[i].clear();  // kept for the operator
      } else {
        error += "; " + file.path + " was made and could not be removed again";
      }
    }
  }

  void remove_temporaries() {
    for (std::vector<std::string>* temps : {&new_temps_, &old_temps_}) {
      for (std::string& path : *temps) {
        if (!path.empty()) dos::remove_host_file(path);
        path.clear();
      }
    }
  }

  // Held by reference: the caller's list must outlive the Replacer, as it does in replace_all,
  // where the object lasts for one statement.
  const std::vector<Replacement>& files_;
  std::vector<std::string> new_temps_;
  std::vector<std::string> old_temps_;
};

}  // namespace

bool read_directory(const std::string& path, Directory& directory, std::string& error) {
  directory.path = path;
  if (!netcheck::read_network_files(path, directory.files, error)) return false;
  const auto names = dos::list_directory(path);
  // A directory that cannot be listed leaves the flag false and is not reported as an error.
  directory.has_compiled_list =
      names && std::any_of(names->begin(), names->end(),
                           [](const std::string& name) { return same_name(name, "BBSDATA.NET"); });
  return true;
}

std::string path_in(const Directory& directory, const std::string& name) {
  return directory.path + "/" + name;
}

bool replace_all(const std::vector<Replacement>& files, std::string& error) {
  return Replacer(files).run(error);
}

}  // namespace kelnode
