#pragma once
// Private temporary directories for the tests, removed with their content.

#include <string>

namespace fixture {

// A private directory under $TMPDIR (or /tmp), made with mkdtemp; on Windows
// under the user's temporary directory. Empty on failure.
std::string make_temp_dir();
void remove_tree(const std::string& path);

// A private temporary directory removed with its content at the end of its scope.
class TempDir {
 public:
  TempDir() : path_(make_temp_dir()) {}
  ~TempDir() { remove_tree(path_); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace fixture
