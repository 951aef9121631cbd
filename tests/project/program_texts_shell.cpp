// Compiled as the shell is: UTF-8 literals, converted at run time.
#include "project/encoding.h"
#include "project/program_texts.h"

namespace quillora::test {

std::vector<std::string> programTextsAsTheShellMakesThem() {
#define QUILLORA_AS_SHELL(literal) literal##_text,
  return {QUILLORA_PROGRAM_TEXTS(QUILLORA_AS_SHELL)};
#undef QUILLORA_AS_SHELL
}

}  // namespace quillora::test
