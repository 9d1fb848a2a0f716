// ChildProcess.h - runs a piece of a test in a child process with a time
// limit, for the checks that something does not block: a blocked child is
// killed instead of hanging the test run.
#ifndef OXA_TESTS_CHILD_PROCESS_H
#define OXA_TESTS_CHILD_PROCESS_H

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

// How a child ran: whether it ended within the limit, and if so its exit status (-1 otherwise).
struct ChildRun {
  bool endedInTime;
  int exitStatus;
};

// Runs body in a forked child, whose exit status is body's result, and waits for it at most five seconds.
template <typename Body>
ChildRun RunInChildWithinFiveSeconds(Body body)
{
  pid_t child = fork();
  if (child == 0)
    _exit(body());
  int status = 0;
  pid_t ended = 0;
  for (int wait = 0; wait < 500 && (ended = waitpid(child, &status, WNOHANG)) == 0; wait++)
    usleep(10000);
  if (ended == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  const bool exited = ended == child && WIFEXITED(status);
  return {ended == child, exited ? WEXITSTATUS(status) : -1};
}

#endif
