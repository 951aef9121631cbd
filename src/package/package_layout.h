#pragma once
// How a project's root becomes a package's root, and back: which root folders
// are style components (zipped into component archives) and which go into the
// package as folders. Packing and unpacking decide by the same rule, so that
// unpack + pack gives back the package it was given.
#include <vector>

#include "project/paths.h"

namespace quillora {

// A file that is itself a package of some kind: a name ending in ".mtz",
// ".mrc" or ".zip" in any letter case, or bytes beginning as a ZIP archive.
bool isPackageFile(const FsPath& path);

// What a folder holds makes it a style component: theme_values.xml, res/ or
// nightmode/ at its top, any file below it that is not a package, or nothing
// at all (a component not yet filled). A folder of packages only (gadgets/,
// maml/) is not one. A folder that cannot be read counts as one, so that
// packing it says why it failed.
bool holdsStyleComponent(const FsPath& folder);

// The root folder of this listed name is zipped as a component archive: its
// name allows it and it holds a style component.
bool packsAsComponent(const FsPath& projectFolder, const FsPath& listedName);

enum class PartKind {
  File,       // a regular file at the root, copied as it is
  Folder,     // a resource folder or a folder of packages, copied with its tree
  Component,  // a folder zipped into a component archive
};

struct PackagePart {
  FsPath listedName;  // reaches it in the project, whatever its letter case
  FsPath packedName;  // its name in the package: files as they are, folders lower-cased
  PartKind kind;
};

struct PackageRoot {
  bool listed = false;             // false: the project folder could not be listed
  std::vector<PackagePart> parts;  // in listing order
  // Listed names whose package names would meet, or a folder that would take
  // description.xml's name: packed, one would hide the other.
  std::vector<FsPath> clashing;
};

// The parts of a project's root; links, special files, version-control
// folders and the program's own work files (project/work_names.h) are never
// packed. Every other root file goes in as it is, hidden ones too.
PackageRoot planPackageRoot(const FsPath& projectFolder);

}  // namespace quillora
