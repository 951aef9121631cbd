#include "pictures/chosen_picture_queue_qt.h"

#include "preview/picture_loader_qt.h"

namespace quillora {

ChosenPictureQueue::ChosenPictureQueue(QObject* parent) : QObject(parent), loader_(new PictureLoader(this)) {}

void ChosenPictureQueue::add(Read read, Finish finish) {
  waiting_.push_back({std::move(read), std::move(finish)});
  if (!busy_) startNext();
}

void ChosenPictureQueue::clear() {
  waiting_.clear();
  ++ticket_;
}

void ChosenPictureQueue::startNext() {
  if (waiting_.empty()) return;
  busy_ = true;
  Job job = std::move(waiting_.front());
  waiting_.pop_front();
  auto chosen = std::make_shared<ChosenPicture>();
  // What is chosen comes before thumbnails that may scroll into view.
  constexpr int kChosenPriority = 100;
  loader_->runTask([chosen, read = std::move(job.read)] { *chosen = read(); },
                   [this, chosen, ticket = ticket_, finish = std::move(job.finish)] {
                     // The finish may ask questions, and so run the event loop; nothing
                     // else starts until it is done.
                     if (ticket == ticket_) finish(std::move(*chosen));
                     busy_ = false;
                     startNext();
                   },
                   kChosenPriority);
}

}  // namespace quillora
