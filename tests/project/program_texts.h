#pragma once
// Texts the program holds as literals, in both halves: the core compiles its
// literals straight to the system code page, the shell writes UTF-8 literals
// and converts them with "..."_text. Characters the older code page lacks are
// here too, since the two conversions are different code.
#include <string>
#include <vector>

#define QUILLORA_PROGRAM_TEXTS(X)          \
  X("没有可封包的工程！")                   \
  X("不能将主题包保存到工程的temp目录中！") \
  X("工程已经存在，是否替换原有工程？")     \
  X("Mtz封包")                              \
  X("* 基本信息文件：")                     \
  X("分 辨 率：")                           \
  X("Miui主题包(*.mtz)")                    \
  X("€·—“”…")                               \
  X("𠀀鿿㐀")                               \
  X("😀")

namespace quillora::test {

// The list above as the shell's build compiles it (see program_texts_shell.cpp).
std::vector<std::string> programTextsAsTheShellMakesThem();

}  // namespace quillora::test
