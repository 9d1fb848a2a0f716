#include "OptionsPaneTestSupport.h"

#include <PrintCore/OxaPrintTickets.h>
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

extern char **environ;

std::string PdehostResult::Describe() const
{
  return "exit " + std::to_string(status) + "\nstdout:\n" + out + "stderr:\n" + err;
}

PdehostSandbox::PdehostSandbox()
{
  const char *tmp = getenv("TMPDIR");
  path_ = std::string(tmp && *tmp ? tmp : "/tmp") + "/optionspane-XXXXXX";
  if (mkdtemp(path_.data()) == nullptr)
    ADD_FAILURE() << "cannot make a temporary directory";
  mkdir(File("home").c_str(), 0700);
  std::ofstream(File("passwd")) << "tester:x:" << geteuid() << ":" << getegid() << ":Tester:" << File("home")
                                << ":/bin/sh\n";
  std::ofstream(File("group")) << "tester:x:" << getegid() << ":\n";
}

PdehostSandbox::~PdehostSandbox()
{
  std::system(("rm -rf '" + path_ + "'").c_str());
}

PdehostResult PdehostSandbox::Run(std::vector<std::string> args, const std::string &script)
{
  if (!script.empty()) {
    std::ofstream(File("script")) << script;
    args.insert(args.begin(), {"--script", File("script")});
  }
  std::vector<std::string> env;
  for (char **e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    if (entry.rfind("LD_PRELOAD=", 0) != 0 && entry.rfind("NSS_WRAPPER_", 0) != 0 &&
        entry.rfind("PDEDebug=", 0) != 0 && entry.rfind("TMPDIR=", 0) != 0 && entry.rfind("LANG=", 0) != 0)
      env.push_back(entry);
  }
  env.push_back(std::string("LD_PRELOAD=") + PDEHOST_PRELOAD);
  env.push_back("NSS_WRAPPER_PASSWD=" + File("passwd"));
  env.push_back("NSS_WRAPPER_GROUP=" + File("group"));
  env.push_back("TMPDIR=" + path_);
  env.push_back("LANG=en_US");
  std::vector<char *> argv{const_cast<char *>(PDEHOST_PATH)};
  for (std::string &a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char *> envp;
  for (std::string &e : env)
    envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, File("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, File("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  PdehostResult result;
  pid_t pid = 0;
  if (posix_spawn(&pid, PDEHOST_PATH, &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  result.out = ReadFile(File("stdout"));
  result.err = ReadFile(File("stderr"));
  return result;
}

std::string ModelPPD(const std::string &model)
{
  return std::string(OXA_PPD_DIR "/Oxa") + model + ".ppd";
}

std::string ReadFile(const std::string &path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::map<std::string, std::string> ReadOptions(const std::string &path)
{
  std::map<std::string, std::string> options;
  cups_option_t *parsed = nullptr;
  int count = cupsParseOptions(ReadFile(path).c_str(), 0, &parsed);
  for (int i = 0; i < count; i++)
    options[parsed[i].name] = parsed[i].value;
  cupsFreeOptions(count, parsed);
  return options;
}

std::map<std::string, DumpedControl> ParseDump(const std::string &dump)
{
  std::map<std::string, DumpedControl> controls;
  static const std::regex line(R"re(^\s*\w+ "([^"]+)".* bounds=(-?\d+),(-?\d+),(-?\d+),(-?\d+))re");
  std::istringstream in(dump);
  std::string text;
  std::smatch match;
  while (std::getline(in, text)) {
    if (!std::regex_search(text, match, line))
      continue;
    DumpedControl control;
    control.left = static_cast<short>(std::stoi(match[2]));
    control.top = static_cast<short>(std::stoi(match[3]));
    control.right = static_cast<short>(std::stoi(match[4]));
    control.bottom = static_cast<short>(std::stoi(match[5]));
    control.line = text;
    controls.emplace(match[1], control);
  }
  return controls;
}

TicketFile::TicketFile(const std::string &path)
{
  EXPECT_EQ(PMTicketReadXMLFromFile(nullptr, path.c_str(), &ticket_), noErr) << path;
}

TicketFile::~TicketFile()
{
  if (ticket_ != 0)
    PMTicketRelease(ticket_);
}
