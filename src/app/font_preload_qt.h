#pragma once
// The system's font configuration, read on a thread of its own while the
// toolkit connects to the display, so that the first text laid out finds it
// ready. Reading it is the longest single step before the first frame and
// needs nothing of the toolkit.
#include <thread>

namespace quillora {

class FontPreload {
 public:
  FontPreload();
  ~FontPreload();
  FontPreload(const FontPreload&) = delete;
  FontPreload& operator=(const FontPreload&) = delete;

  // Returns once the configuration is in place, or once reading it has failed
  // and the toolkit will read it itself as usual.
  void wait();

 private:
  std::thread thread_;
};

// What the thread runs, callable alone: true when the configuration it read
// is now the current one.
bool loadFontConfiguration();

}  // namespace quillora
