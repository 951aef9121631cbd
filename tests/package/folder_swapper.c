/* Swaps two entries of a folder again and again, each time in one step, until
 * it is killed: a stand-in for someone putting a link in place of a project
 * while it is being installed.
 *   folder_swapper A B */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: folder_swapper A B\n");
    return 2;
  }
  for (;;) renameat2(AT_FDCWD, argv[1], AT_FDCWD, argv[2], RENAME_EXCHANGE);
}
