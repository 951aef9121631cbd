#pragma once
// What a path given from outside the window (the command line, a drop) opens:
// a package is unpacked, a description.xml or a project folder is opened.
#include "project/text.h"

namespace quillora {

enum class OpenedKind { Package, Project, Missing, Unsupported };

struct OpenedPath {
  OpenedKind kind;
  Text path;  // the package; for a project, a file in its folder, as the open dialog returns
};

// `path` is absolute. Links are followed: a link to a package is a package.
OpenedPath classifyOpenedPath(const Text& path);

// A path given relative to the working folder, made absolute and without "."
// and ".." components or a trailing "/", before anything changes that folder.
Text absolutePath(const Text& path);

}  // namespace quillora
