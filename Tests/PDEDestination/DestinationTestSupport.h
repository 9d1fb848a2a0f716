// Helpers of the destination tab's tests: files, and pdehost and deptfilter
// run as a person or CUPS runs them, inside the private /tmp and user
// database that private-home gives every test process.

#ifndef PDE_DESTINATION_TEST_SUPPORT_H
#define PDE_DESTINATION_TEST_SUPPORT_H

#include <string>
#include <utility>
#include <vector>

std::string ReadFile(const std::string &path);
void WriteFile(const std::string &path, const std::string &contents);
bool FileExists(const std::string &path);

// The fake user's home and preferences file (private-home makes the home).
extern const char *const kHome;
extern const char *const kPreferencesFile;
extern const char *const kSideFile;

struct RunResult {
  int status = -1;
  std::string out, err;
};
// Runs program with args and stdin from inputFile ("" for /dev/null); extraEnv entries ("NAME=value") replace
// the environment's, and names in unsetEnv are removed.
RunResult Run(const std::string &program, const std::vector<std::string> &args, const std::string &inputFile = "",
              const std::vector<std::string> &extraEnv = {}, const std::vector<std::string> &unsetEnv = {});

// pdehost with the built bundle and the project's PPD of model, playing script; more arguments after.
RunResult RunPdehost(const std::string &model, const std::string &script, std::vector<std::string> args = {},
                     const std::vector<std::string> &extraEnv = {}, const std::vector<std::string> &unsetEnv = {});
std::string Describe(const RunResult &r);

// Writes the preferences file with these arrays of strings (key, items), and reads one array back as stored.
typedef std::vector<std::pair<std::string, std::vector<std::string>>> PreferenceLists;
void WritePreferences(const PreferenceLists &lists);
std::vector<std::string> StoredList(const std::string &key);

// The value of a job option in the one-line options text pdehost writes (quotes kept), or "(missing)".
std::string Option(const std::string &options, const std::string &name);

// The project's PPD of a model number ("4860").
std::string ModelPPD(const std::string &model);

#endif
