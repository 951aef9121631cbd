#pragma once
// A page's control found by its object name, as tools outside the program
// find it; a name that finds nothing fails the test where it is asked for.
#include <QObject>
#include <QString>
#include <cstdio>
#include <cstdlib>

#include "shell/widgets_qt.h"

namespace quillora::test {

template <class Control>
Control* control(const QObject* parent, const char* objectName) {
  Control* found = parent ? parent->findChild<Control*>(QString::fromUtf8(objectName)) : nullptr;
  if (!found) {
    std::fprintf(stderr, "no control named %s\n", objectName);
    std::abort();  // every caller goes on to use it
  }
  return found;
}

}  // namespace quillora::test

namespace quillora {
using test::control;
}  // namespace quillora
