#pragma once
// SIGINT and SIGTERM for the headless verbs: the handler only notes which of
// the two came, and the work asks between its steps, so a stopped run cleans
// up after itself like any other that ends early.
namespace quillora {

class StopSignals {
 public:
  // Catches both until destroyed. One the program was started with ignored (a
  // background job of a script, say) stays ignored.
  StopSignals();
  ~StopSignals();  // the handlers from before return
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The signal that came since the latest StopSignals began; 0 while none has.
  // Safe from any thread.
  static int received();
};

}  // namespace quillora
