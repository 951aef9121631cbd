#pragma once
// A pipeline's work on a thread of its own, for a window that owns every
// control on the GUI thread. The work reaches the window only through the
// calls below: each runs its function on the GUI thread, so the core behind
// the work needs no Qt and no locks of its own.
#include <QObject>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace quillora {

class PipelineThread {
 public:
  // What is posted to `receiver` runs on its thread, the GUI thread; once this
  // object is gone nothing posted runs, even if `receiver` lives on.
  explicit PipelineThread(QObject& receiver);
  // Abandons every call still waiting (they get their fallback) and waits for
  // the work to end.
  ~PipelineThread();
  PipelineThread(const PipelineThread&) = delete;
  PipelineThread& operator=(const PipelineThread&) = delete;

  // Runs `work` on the worker, then `finished` on the GUI thread once the
  // worker has ended. Once only.
  void start(std::function<void()> work, std::function<void()> finished);
  bool running() const { return worker_.joinable(); }

  // From the worker: runs `call` on the GUI thread and waits for its result;
  // the fallback when the window is going away. Several worker threads may
  // wait at once.
  template <typename Result>
  Result onGuiThread(std::function<Result()> call, Result fallback) {
    auto result = std::make_shared<std::optional<Result>>();
    runAndWait([result, call = std::move(call)] { *result = call(); });
    return *result ? **result : fallback;
  }
  void onGuiThread(std::function<void()> call) { runAndWait(std::move(call)); }

  // From the worker, without waiting: only the latest function given reaches
  // the GUI thread, and at most one is on its way at a time, so a stream of
  // progress counts costs the GUI thread no more than it can draw.
  void postLatest(std::function<void()> call);

 private:
  struct Shared {
    std::mutex mutex;
    std::condition_variable changed;
    bool abandoned = false;
    std::function<void()> latest;
    bool latestOnItsWay = false;
  };

  void runAndWait(std::function<void()> call);

  QObject& receiver_;
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  std::thread worker_;
};

}  // namespace quillora
