/* Swaps two entries of a folder again and again, each time in one step, until
 * it is stopped: a stand-in for someone putting a link in place of a project
 * while it is being installed.
 *   folder_swapper A B */
#define _GNU_SOURCE
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>

static volatile sig_atomic_t stopped = 0;

static void stop(int signal) {
  (void)signal;
  stopped = 1;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: folder_swapper A B\n");
    return 2;
  }
  signal(SIGTERM, stop);
  unsigned long swaps = 0;
  while (!stopped)
    if (renameat2(AT_FDCWD, argv[1], AT_FDCWD, argv[2], RENAME_EXCHANGE) == 0) ++swaps;
  return swaps > 0 ? 0 : 1;
}
