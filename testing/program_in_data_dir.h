#pragma once
// A fresh Program whose data directory is a new temporary directory, as
// start-up leaves it before CONFIG.KEL is read: for the tests of the
// settings file and of the end of the run.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/program.h"
#include "platform/display.h"
#include "terminal/terminal.h"
#include "testing/temp_dir.h"

namespace fixture {

class ProgramInDataDir : public ::testing::Test {
 protected:
  void SetUp() override {
    display::start_memory();
    term::terminal.line_count = 0;
    ASSERT_FALSE(dir_.path().empty());
    // A test may call SetUp again for each of its cases.
    program_ = app::Program{};
    const std::string prefix = dir_.path() + "/";
    ASSERT_LT(prefix.size(), sizeof program_.bbs_config.data_dir);
    std::memcpy(program_.bbs_config.data_dir, prefix.data(), prefix.size());
  }
  void TearDown() override { program_.settings_file.close(); }

  // The data directory with its separator, as CONFIG.DAT gives it.
  std::string prefix() const { return dir_.path() + "/"; }
  std::string path() const { return dir_.path() + "/config.kel"; }

  TempDir dir_;
  app::Program program_;
};

}  // namespace fixture
