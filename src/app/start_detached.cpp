#include "app/start_detached.h"

#include <sys/wait.h>
#include <unistd.h>

namespace quillora {

// The arguments go to the program byte for byte: a name that is no valid
// UTF-8 would not survive a QString. A grandchild runs it, so nothing is left
// to reap.
void startDetached(const FsPath& program, const std::vector<FsPath>& arguments) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const FsPath& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::setsid();
    if (::fork() == 0) {
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    ::_exit(0);
  }
  if (child > 0) ::waitpid(child, nullptr, 0);
}

}  // namespace quillora
