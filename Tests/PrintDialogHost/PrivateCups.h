/*
 * PrivateCups.h - a CUPS scheduler of the test's own, started and stopped
 * by scripts/cups-server: a private directory, a free port of 127.0.0.1.
 * Its deptfilter is a stand-in that records the options each job gets and
 * passes the job on.
 */
#ifndef OXA_TESTS_PRIVATECUPS_H
#define OXA_TESTS_PRIVATECUPS_H

#include <string>

class PrivateCups {
 public:
  PrivateCups() = default;
  PrivateCups(const PrivateCups &) = delete;
  PrivateCups &operator=(const PrivateCups &) = delete;
  /* Stops the scheduler and removes its directory. */
  ~PrivateCups();

  /* Starts the scheduler; false, with the reason, when this machine cannot
     run one (not root, no cupsd). A scheduler that should come up and does
     not is a failure of the running test, recorded here. */
  bool Start(std::string &why);
  /* lpadmin: a queue for ppd whose device is an LPD printer that is not there. */
  bool AddQueue(const std::string &queue, const std::string &ppd, std::string &why);
  /* The options the stand-in deptfilter got for the last job; waits for it up to seconds. */
  std::string WaitForFilterOptions(int seconds) const;

  /* "127.0.0.1:PORT", for CUPS_SERVER. */
  const std::string &server() const { return server_; }

 private:
  std::string parent_; /* a fresh directory holding the scheduler's */
  std::string dir_;
  std::string server_;
};

#endif
