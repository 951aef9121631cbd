#include "app/font_preload_qt.h"

#include <fontconfig/fontconfig.h>
#include <pthread.h>

#include <system_error>

namespace quillora {

namespace {

bool namesCacheFolders(FcConfig* config) {
  FcStrList* folders = FcConfigGetCacheDirs(config);
  if (!folders) return false;
  const bool any = FcStrListNext(folders) != nullptr;
  FcStrListDone(folders);
  return any;
}

}  // namespace

// The same files fontconfig's own start reads, less its folder of templates,
// which it parses only to list them for tools (they never take effect): half
// of the XML on a stock system. Whatever is unusual (no configuration, no
// cache folder) is left to fontconfig's own start and its fallbacks.
bool loadFontConfiguration() {
  FcConfig* config = FcConfigCreate();
  if (!config) return false;
  const bool loaded = FcConfigParseAndLoad(config, nullptr, FcTrue) && namesCacheFolders(config) &&
                      FcConfigBuildFonts(config) && FcConfigSetCurrent(config);
  FcConfigDestroy(config);  // the current configuration holds a reference of its own
  return loaded;
}

// Nothing reads fonts until wait() has returned: the toolkit first does when
// the main window is built, after its own constructor, the only work running
// meanwhile. So the configuration set here replaces none in use.
FontPreload::FontPreload() {
  try {
    thread_ = std::thread([] {
      ::pthread_setname_np(::pthread_self(), "font preload");
      loadFontConfiguration();
    });
  } catch (const std::system_error&) {
    // No thread to spare: the toolkit reads the configuration itself.
  }
}

FontPreload::~FontPreload() { wait(); }

void FontPreload::wait() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace quillora
