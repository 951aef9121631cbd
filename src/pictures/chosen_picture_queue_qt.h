#pragma once
// Pictures the user chose on the 图片 page, read and made ready on a worker
// one after another in the order chosen, each then finished on the GUI thread
// (where its questions are asked) before the next is read: a drop of many
// large files holds one of them in memory at a time.
#include <QObject>
#include <deque>
#include <functional>
#include <memory>

#include "pictures/picture_replacement_qt.h"

namespace quillora {

class PictureLoader;

// What a chosen file became, and the size of the picture it is to replace
// when that was asked for (invalid otherwise, or when unknown).
struct ChosenPicture {
  PreparedPicture prepared;
  QSize replacedSize;
};

class ChosenPictureQueue : public QObject {
  Q_OBJECT
 public:
  explicit ChosenPictureQueue(QObject* parent = nullptr);

  using Read = std::function<ChosenPicture()>;    // on a worker
  using Finish = std::function<void(ChosenPicture)>;  // on the GUI thread
  void add(Read read, Finish finish);
  // What was chosen and is not finished yet is dropped: the pictures it was
  // chosen for are no longer shown.
  void clear();
  bool idle() const { return !busy_ && waiting_.empty(); }

 private:
  void startNext();

  struct Job {
    Read read;
    Finish finish;
  };
  std::deque<Job> waiting_;
  bool busy_ = false;
  int ticket_ = 0;  // moves on with each clear
  PictureLoader* loader_ = nullptr;
};

}  // namespace quillora
