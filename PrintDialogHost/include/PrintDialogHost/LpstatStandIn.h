/*
 * LpstatStandIn.h - without a CUPS server the host answers the extension's
 * "lpstat -s" itself: a private directory, first on PATH, holds an lpstat
 * that prints the default destination and one device line for the queue,
 * with a device URI of the chosen scheme (lpd, socket, ipp or usb).
 */
#ifndef OXA_PRINTDIALOGHOST_LPSTATSTANDIN_H
#define OXA_PRINTDIALOGHOST_LPSTATSTANDIN_H

#include <string>

namespace PrintDialogHost {

class LpstatStandIn {
 public:
  LpstatStandIn() = default;
  LpstatStandIn(const LpstatStandIn &) = delete;
  LpstatStandIn &operator=(const LpstatStandIn &) = delete;
  /* Puts PATH back and removes the directory. */
  ~LpstatStandIn();

  /* The device URI for queue with scheme; empty for an unknown scheme. */
  static std::string DeviceURI(const std::string &scheme, const std::string &queue);
  /* Makes the directory (in TMPDIR, else /tmp) and puts it first on PATH. */
  bool Install(const std::string &scheme, const std::string &queue, std::string &error);

 private:
  std::string directory_;
  std::string savedPath_;
  bool hadPath_ = false;
  bool pathChanged_ = false;
};

} // namespace PrintDialogHost

#endif
