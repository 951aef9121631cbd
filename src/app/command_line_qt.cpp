#include "app/command_line_qt.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/headless_verbs.h"
#include "app/opened_path.h"
#include "app/qt_text_qt.h"
#include "app/startup.h"
#include "project/paths.h"

namespace quillora {

namespace {

const char* const kVersion = "Quillora 0.2.1";

// Bytes that are not UTF-8 become U+DC80..U+DCFF, which no UTF-8 text holds:
// two arguments that differ only in such bytes stay apart, and each gives its
// own bytes back.
QString decodedLosslessly(const std::string& raw) {
  QString decoded;
  std::size_t i = 0;
  while (i < raw.size()) {
    const auto lead = static_cast<unsigned char>(raw[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3
                                                                         : lead >= 0xF0 && lead < 0xF5   ? 4
                                                                                                         : 0;
    char32_t code = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    bool valid = length > 0 && i + length <= raw.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(raw[i + k]);
      valid = (next & 0xC0) == 0x80;
      code = code << 6 | (next & 0x3F);
    }
    valid = valid && !(length == 3 && code < 0x800) && !(length == 4 && (code < 0x10000 || code > 0x10FFFF)) &&
            !(code >= 0xD800 && code <= 0xDFFF);
    if (valid) {
      decoded += QString::fromUcs4(&code, 1);
      i += length;
    } else {
      decoded += QChar(static_cast<char16_t>(0xDC00 + lead));
      i += 1;
    }
  }
  return decoded;
}

std::string rawBytes(const QString& decoded) {
  std::string raw;
  for (qsizetype i = 0; i < decoded.size(); ++i) {
    const char16_t unit = decoded[i].unicode();
    const bool pairFollows = QChar::isHighSurrogate(unit) && i + 1 < decoded.size() && decoded[i + 1].isLowSurrogate();
    if (unit >= 0xDC80 && unit <= 0xDCFF) {
      raw += static_cast<char>(unit - 0xDC00);
      continue;
    }
    const QString one = pairFollows ? decoded.mid(i++, 2) : QString(decoded[i]);
    raw += one.toUtf8().toStdString();
  }
  return raw;
}

// The arguments as QString, decoded without loss. Values are taken back as
// their bytes, so a file name that is not UTF-8 still reaches its file.
struct Arguments {
  QStringList decoded;

  Arguments(int argc, char** argv, int from) {
    for (int i = from; i < argc; ++i) decoded << decodedLosslessly(argv[i]);
  }

  Text rawValue(const QString& value) const { return fromFsName(rawBytes(value)); }
};

void printUtf8(std::FILE* stream, const QString& text) {
  const QByteArray bytes = text.toUtf8();
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
  if (!text.endsWith(u'\n')) std::fputc('\n', stream);
}

// Qt's own window options (-platform, -style, ...) are taken by QApplication
// later; here they only must not count as unknown.
void acceptQtWindowOptions(QCommandLineParser& parser) {
  for (const char* name : {"platform", "platformpluginpath", "platformtheme", "plugin", "display", "geometry",
                           "qwindowgeometry", "qwindowicon", "qwindowtitle", "style", "stylesheet", "session"}) {
    QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }
  for (const char* name : {"reverse", "widgetcount", "nograb", "dograb", "sync"}) {
    QCommandLineOption option(QString::fromLatin1(name));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }
}

// Parses; on --help or --version prints and gives the exit code, on bad usage
// says why on standard error and gives 2; otherwise gives -1.
int parseOrExit(QCommandLineParser& parser, const Arguments& arguments, const QString& program, int minimum,
                int maximum) {
  // -platform and the like are whole words, as Qt's own options are.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("显示这段说明。"));
  const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("显示版本。"));
  parser.addOptions({help, version});
  const bool parsed = parser.parse(QStringList{program} + arguments.decoded);
  if (parsed && parser.isSet(help)) {
    // Without an application object Qt cannot name the program itself.
    printUtf8(stdout, parser.helpText().replace(QStringLiteral("<executable_name>"), program));
    return exitSuccess;
  }
  if (parsed && parser.isSet(version)) {
    printUtf8(stdout, QString::fromLatin1(kVersion));
    return exitSuccess;
  }
  QString problem = parser.errorText();
  const qsizetype count = parsed ? parser.positionalArguments().size() : 0;
  if (parsed && count < minimum) problem = QStringLiteral("参数不足。");
  if (parsed && count > maximum) problem = QStringLiteral("参数过多：") + parser.positionalArguments().join(u' ');
  if (!problem.isEmpty()) {
    printUtf8(stderr, program + QStringLiteral(": ") + problem);
    printUtf8(stderr, QStringLiteral("用法见 ") + program + QStringLiteral(" --help"));
    return exitBadUsage;
  }
  return -1;
}

int packCommandLine(const Arguments& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("把工程目录封包为主题包，不打开窗口。"));
  parser.addPositionalArgument(QStringLiteral("PROJECT_FOLDER"), QStringLiteral("要封包的工程目录"));
  parser.addPositionalArgument(QStringLiteral("PACKAGE.mtz"), QStringLiteral("要写入的主题包"));
  const int early = parseOrExit(parser, arguments, QStringLiteral("quillora pack"), 2, 2);
  if (early >= 0) return early;
  const QStringList values = parser.positionalArguments();
  return packVerb(absolutePath(arguments.rawValue(values[0])), absolutePath(arguments.rawValue(values[1])),
                  std::cout, std::cerr);
}

int unpackCommandLine(const Arguments& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("把主题包解包为themes目录中的工程，不打开窗口。"));
  const QCommandLineOption themes(QStringLiteral("themes"), QStringLiteral("解包到此目录（默认：程序的themes目录）"),
                                  QStringLiteral("DIR"));
  const QCommandLineOption replace(QStringLiteral("replace"), QStringLiteral("工程已经存在时替换它"));
  const QCommandLineOption keep(QStringLiteral("keep"), QStringLiteral("工程已经存在时保留它并取消解包（默认）"));
  parser.addOptions({themes, replace, keep});
  parser.addPositionalArgument(QStringLiteral("PACKAGE.mtz"), QStringLiteral("要解包的主题包"));
  const int early = parseOrExit(parser, arguments, QStringLiteral("quillora unpack"), 1, 1);
  if (early >= 0) return early;
  if (parser.isSet(replace) && parser.isSet(keep)) {
    printUtf8(stderr, QStringLiteral("quillora unpack: --replace 与 --keep 不能同时使用。"));
    return exitBadUsage;
  }
  const Text programFolder = programDataFolder(currentProgramFolder());
  deployExtractor(programFolder, "/usr/bin/unzip");
  const Text themesFolder = parser.isSet(themes) ? absolutePath(arguments.rawValue(parser.value(themes))) : Text();
  return unpackVerb(absolutePath(arguments.rawValue(parser.positionalArguments()[0])), programFolder, themesFolder,
                    parser.isSet(replace), std::cout, std::cerr);
}

int windowCommandLine(int argc, char** argv, const Arguments& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("主题包编辑工具。\n\n"
                     "  quillora pack PROJECT_FOLDER PACKAGE.mtz      不打开窗口，封包\n"
                     "  quillora unpack PACKAGE.mtz [--themes DIR]    不打开窗口，解包\n"
                     "（各自的选项见 quillora pack --help、quillora unpack --help）"));
  acceptQtWindowOptions(parser);
  parser.addPositionalArgument(QStringLiteral("FILE"),
                               QStringLiteral("打开的文件：.mtz主题包（解包），description.xml或工程目录（打开）"),
                               QStringLiteral("[FILE]"));
  const int early = parseOrExit(parser, arguments, QStringLiteral("quillora"), 0, 1);
  if (early >= 0) return early;
  const QStringList values = parser.positionalArguments();
  // Made absolute now: start-up changes the working folder.
  const Text opened = values.isEmpty() ? Text() : absolutePath(arguments.rawValue(values[0]));
  return startApplication(argc, argv, opened);
}

}  // namespace

int runCommandLine(int argc, char** argv) {
  const std::string verb = argc > 1 ? argv[1] : "";
  // No display is needed past this point unless the window opens.
  if (verb == "pack") return packCommandLine(Arguments(argc, argv, 2));
  if (verb == "unpack") return unpackCommandLine(Arguments(argc, argv, 2));
  return windowCommandLine(argc, argv, Arguments(argc, argv, 1));
}

}  // namespace quillora
