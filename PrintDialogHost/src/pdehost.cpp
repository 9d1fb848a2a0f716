/*
 * pdehost.cpp - the print dialog host program: reads its arguments and
 * script, sets up the printer, plays the dialog, and exits 0, 1 or 2.
 */
#include <PrintDialogHost/CommandLine.h>
#include <PrintDialogHost/DialogHost.h>
#include <PrintDialogHost/LpstatStandIn.h>
#include <PrintDialogHost/Printer.h>
#include <PrintDialogHost/Script.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>

using namespace PrintDialogHost;

namespace {

// Exit 0 means the script played with no failures, 1 means a line failed, and 2 means the host
// could not run.
constexpr int kExitFailed = 1, kExitUnusable = 2;

int Unusable(const std::string &message) {
  std::cerr << "pdehost: " << message << "\nTry pdehost --help\n";
  return kExitUnusable;
}

/* Removes a PPD fetched from the CUPS server on every way out. */
struct FetchedPPD {
  // path stays empty when --ppd supplied the file, so a file the user gave is never removed.
  std::string path;
  ~FetchedPPD() {
    if (!path.empty()) remove(path.c_str());
  }
};

} // namespace

int main(int argc, char **argv) {
  CommandLine line;
  std::string error;
  if (!ParseCommandLine(argc, argv, line, error)) return Unusable(error);
  if (line.help) {
    std::cout << kUsage;
    return 0;
  }

  std::vector<Command> commands;
  // With no script the command list is empty; the dialog is still started, and the outputs and
  // Finish still run.
  if (!line.script.empty()) {
    bool parsed;
    if (line.script == "-") {
      parsed = ParseScript(std::cin, commands, error);
    } else {
      std::ifstream in(line.script);
      // A file that will not open gives parsed false; the message below covers that case, because
      // ParseScript then set no error.
      parsed = in && ParseScript(in, commands, error);
      if (!in && error.empty()) error = "cannot read the script " + line.script;
    }
    if (!parsed) return Unusable(line.script + ": " + error);
  }

  HostConfig &config = line.config;
  // Declared before the returns that follow it, so the fetched file is removed on every exit,
  // including the failure of Start.
  FetchedPPD fetched;
  if (config.ppd.empty()) {
    if (!FetchQueuePPD(config.queue, fetched.path, error)) return Unusable(error);
    config.ppd = fetched.path;
  }
  std::string modelName, defaultPaper;
  if (!ReadPrinterDescription(config.ppd, modelName, defaultPaper, error)) return Unusable(error);
  if (config.model.empty()) config.model = modelName;
  if (config.model.empty()) return Unusable(config.ppd + " has no *ModelName: give --model NAME");
  if (config.paper.empty()) config.paper = defaultPaper;
  if (config.paper.empty()) return Unusable(config.ppd + " has no default page size: give --paper NAME|WxH");
  // With no --queue, the queue name is the model name with spaces replaced: Laser Jet 4 becomes
  // Laser_Jet_4. IsQueueName still checks the result.
  if (config.queue.empty()) {
    config.queue = config.model;
    for (char &c : config.queue)
      if (c == ' ') c = '_';
  }
  if (!IsQueueName(config.queue))
    return Unusable("\"" + config.queue + "\" cannot be a queue name (no spaces, '/', '#' or quotes): give --queue NAME");

  LpstatStandIn lpstat;
  // The lpstat replacement is installed only when not using cups. It is destroyed when main
  // returns.
  if (!config.cups && !lpstat.Install(line.connection, config.queue, error)) return Unusable(error);

  auto host = std::make_unique<DialogHost>(config, std::cout, std::cerr);
  if (!host->Start()) return kExitUnusable;
  host->Run(commands);
  if (line.summary) host->WriteSummary();
  if (line.dump) host->WriteDump();
  if (!line.render.empty()) host->WriteRender(line.render);
  host->Finish();
  std::cout.flush();
  // Output is flushed before the exit code is chosen from the failure count.
  return host->failures() > 0 ? kExitFailed : 0;
}
