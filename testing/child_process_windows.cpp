// The fixture builder's temporary directories and program runs on Windows:
// a directory under the user's temporary directory, and the program started
// with CreateProcess, its standard handles three pipes.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "testing/bbs_fixture.h"

namespace fixture {
namespace {

bool same_name_ignoring_case(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

bool removed_from_child(const std::string& name, const std::map<std::string, std::string>& env) {
  if (same_name_ignoring_case(name, "WWIV_NET")) return true;
  if (name.size() > 10 && same_name_ignoring_case(name.substr(0, 10), "KEL_DRIVE_")) return true;
  for (const auto& [given, value] : env) {
    if (same_name_ignoring_case(name, given)) return true;
  }
  return false;
}

// This process's environment without WWIV_NET and the KEL_DRIVE_* variables,
// plus `env`, as the block CreateProcess takes.
std::string environment_block(const std::map<std::string, std::string>& env) {
  std::string block;
  char* strings = ::GetEnvironmentStringsA();
  for (const char* entry = strings; entry != nullptr && *entry != '\0';
       entry += std::strlen(entry) + 1) {
    const std::string text = entry;
    // Entries of the drives' working directories ("=C:=C:\...") start with '='.
    const std::string name = text.substr(0, text.find('=', 1));
    if (removed_from_child(name, env)) continue;
    block += text;
    block += '\0';
  }
  if (strings != nullptr) ::FreeEnvironmentStringsA(strings);
  for (const auto& [name, value] : env) {
    block += name + "=" + value;
    block += '\0';
  }
  block += '\0';
  return block;
}

// An argument quoted the way the C runtime splits a command line: backslashes
// are literal except in front of a quote.
std::string quoted(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
  std::string out = "\"";
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, '\\');
  out += '"';
  return out;
}

std::string command_line(const std::string& program, const std::vector<std::string>& args) {
  std::string line = quoted(program);
  for (const auto& argument : args) line += " " + quoted(argument);
  return line;
}

struct Pipe {
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  // The child's end is inherited, ours is not.
  bool open(bool child_reads) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (!::CreatePipe(&read, &write, &inherit, 0)) return false;
    return ::SetHandleInformation(child_reads ? write : read, HANDLE_FLAG_INHERIT, 0) != 0;
  }
};

void close(HANDLE& handle) {
  if (handle != nullptr) ::CloseHandle(handle);
  handle = nullptr;
}

void collect(HANDLE from, std::string& into) {
  char buffer[4096];
  DWORD got = 0;
  while (::ReadFile(from, buffer, sizeof buffer, &got, nullptr) && got > 0)
    into.append(buffer, got);
}

// Writes the input, then closes the pipe; a child that stops reading ends it.
void feed(HANDLE to, const std::string& input) {
  std::size_t done = 0;
  while (done < input.size()) {
    DWORD written = 0;
    if (!::WriteFile(to, input.data() + done, static_cast<DWORD>(input.size() - done), &written,
                     nullptr))
      break;
    done += written;
  }
  ::CloseHandle(to);
}

}  // namespace

std::string make_temp_dir() {
  char base[MAX_PATH + 1];
  const DWORD length = ::GetTempPathA(sizeof base, base);
  if (length == 0 || length > MAX_PATH) return {};
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const unsigned tag =
        (::GetCurrentProcessId() * 7919u + ::GetTickCount() + ++counter * 104729u) & 0xFFFFFFu;
    char name[32];
    std::snprintf(name, sizeof name, "kel-test-%06x", tag);
    std::string path = std::string(base) + name;
    // One kind of separator, as the platform's file services make them.
    std::replace(path.begin(), path.end(), '\\', '/');
    if (::CreateDirectoryA(path.c_str(), nullptr)) return path;
    if (::GetLastError() != ERROR_ALREADY_EXISTS) return {};
  }
  return {};
}

// One pass over the tree. A file that another handle still holds open stays
// listed until that handle closes (its delete is pending), where
// std::filesystem::remove_all would go round for ever; such a tree is left
// behind.
void remove_tree(const std::string& path) {
  if (path.empty()) return;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
    if (entry.is_directory(error) && !entry.is_symlink(error)) {
      remove_tree(entry.path().string());
    } else {
      std::filesystem::remove(entry.path(), error);
    }
  }
  std::filesystem::remove(path, error);
}

RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const std::string& cwd, const std::string& stdin_bytes,
                      const std::map<std::string, std::string>& env, int timeout_seconds) {
  RunResult result;
  Pipe in, out, err;
  if (!in.open(true) || !out.open(false) || !err.open(false)) {
    result.err =
        "run_program: cannot make the pipes: error " + std::to_string(::GetLastError()) + "\n";
    return result;
  }
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in.read;
  startup.hStdOutput = out.write;
  startup.hStdError = err.write;
  std::string line = command_line(program, args);
  std::string block = environment_block(env);
  PROCESS_INFORMATION process{};
  const bool started =
      ::CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, block.data(),
                       cwd.c_str(), &startup, &process) != 0;
  const DWORD error = started ? 0 : ::GetLastError();
  close(in.read);
  close(out.write);
  close(err.write);
  if (!started) {
    close(in.write);
    close(out.read);
    close(err.read);
    result.err = "run_program: cannot start " + program + ": error " + std::to_string(error) + "\n";
    return result;
  }
  std::thread writer(feed, in.write, stdin_bytes);
  std::thread out_reader(collect, out.read, std::ref(result.out));
  std::thread err_reader(collect, err.read, std::ref(result.err));
  const DWORD waited =
      ::WaitForSingleObject(process.hProcess, static_cast<DWORD>(timeout_seconds) * 1000u);
  if (waited != WAIT_OBJECT_0) {
    result.timed_out = true;
    ::TerminateProcess(process.hProcess, 1);
    ::WaitForSingleObject(process.hProcess, INFINITE);
  }
  writer.join();
  out_reader.join();
  err_reader.join();
  close(out.read);
  close(err.read);
  DWORD code = 0;
  if (::GetExitCodeProcess(process.hProcess, &code)) result.exit_code = static_cast<int>(code);
  close(process.hProcess);
  close(process.hThread);
  return result;
}

}  // namespace fixture
