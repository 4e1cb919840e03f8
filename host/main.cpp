/*
 * Reads the command line of the host and hands over to the function of the chosen command, whose
 * result becomes the exit status. Options are gathered first into HostOptions and LiveOptions, and
 * the command word is looked at only after they have been parsed.
 */
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "HostApp.h"
#include "Screenshot.h"

namespace fs = std::filesystem;

namespace {

// Falls back to the working directory when the link cannot be read.
fs::path ExecutableDir() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : self.parent_path();
}

int Usage() {
  std::fprintf(stderr,
               "usage: pandrel-host run  [--root DIR] [--res DIR]\n"
               "       pandrel-host demo [--fixtures DIR] [--res DIR] [--out DIR]\n"
               "       pandrel-host live [--fixtures DIR] [--res DIR] [--out DIR] [--size WxH] [--inspect]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Whole lines on a pipe: the debugger output on stderr never splits one.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (argc < 2) return Usage();
  std::string command = argv[1];
  host::HostOptions options;
  options.binDir = ExecutableDir();
  // Two levels above the program's folder: a program in /a/build/host looks for /a/res.
  options.resDir = options.binDir.parent_path().parent_path() / "res";
  fs::path fixtures = "demo";
  fs::path out = "demo-output";
  host::LiveOptions live;
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--inspect") {
      live.inspect = true;
      continue;
    }
    // Every option but --inspect takes a value, so one standing last on the line is an error.
    if (i + 1 >= argc) return Usage();
    std::string value = argv[++i];
    if (arg == "--root") {
      options.root = value;
    } else if (arg == "--res") {
      options.resDir = value;
    } else if (arg == "--fixtures") {
      fixtures = value;
    } else if (arg == "--out") {
      out = value;
    } else if (arg == "--size") {
      if (std::sscanf(value.c_str(), "%dx%d", &live.width, &live.height) != 2) return Usage();
    } else {
      return Usage();
    }
  }
  // Relative paths are resolved against the working directory here, before any command runs.
  options.resDir = fs::absolute(options.resDir);
  if (command == "run") {
    // Only this command fills in a missing root; the others receive it empty.
    if (options.root.empty()) options.root = fs::absolute("pandrel-root");
    return host::RunCommand(options);
  }
  if (command == "demo") return host::DemoCommand(options, fs::absolute(fixtures), fs::absolute(out));
  if (command == "live") {
    live.fixtures = fs::absolute(fixtures);
    live.out = fs::absolute(out);
    return host::LiveCommand(options, live);
  }
  if (command == "screenshot") return host::ScreenshotCommand(options, fs::absolute(out));
  return Usage();
}
