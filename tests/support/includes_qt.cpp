// Built against the core's settings only: it must fail, because the core
// never sees Qt.
#include <QString>
