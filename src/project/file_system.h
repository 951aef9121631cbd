#pragma once
// Folder listing and tree operations on file-system paths. Walks never follow
// symbolic links: a link is listed as a link and removed or skipped as one.
#include <functional>
#include <vector>

#include "project/paths.h"

namespace quillora {

enum class EntryKind { File, Folder, Link, Other };

struct ListedEntry {
  FsPath name;  // as listed, never "." or ".."
  EntryKind kind;
};

// Entries in the order the file system lists them; empty when unreadable.
std::vector<ListedEntry> listFolder(const FsPath& folder);
// Whether the folder (a real one, not a link to one) can be listed: tells an
// empty listing from an unreadable one.
bool canListFolder(const FsPath& folder);

EntryKind entryKind(const FsPath& path);  // of the entry itself, links not followed
bool entryExists(const FsPath& path);     // anything at all, a dangling link included
bool isFolder(const FsPath& path);        // a real folder, not a link to one
bool isFile(const FsPath& path);          // a regular file, not a link to one

bool makeFolder(const FsPath& path);      // one level
bool makeFolders(const FsPath& path);     // with every missing folder above it
bool removeTree(const FsPath& path);      // a file, a link or a whole folder; true when nothing is left
bool removeFile(const FsPath& path);
bool renameEntry(const FsPath& from, const FsPath& to);
bool copyFile(const FsPath& from, const FsPath& to);  // replaces the target
bool copyTree(const FsPath& from, const FsPath& to);  // links are not copied
// Removes every symbolic link below the folder; the folder itself is kept.
void removeLinksBelow(const FsPath& folder);

// The process's umask, read without setting it: setting it, even for a moment,
// would give the files and folders that other threads create meanwhile no mask.
unsigned currentUmask();
// What another tool extracted made ordinary: links and anything that is not a
// file or folder removed, every file owner-readable and -writable, every folder
// owner-readable, -writable and -searchable.
void settleExtractedTree(const FsPath& folder);

// Walks the folder and everything below it, however deep, holding one folder
// open at a time. `visit` gets each entry that is not a folder, with the open
// folder it is in; `leave` gets each sub-folder after its contents, with its
// parent. With `makeAccessible`, folders lacking owner permissions get them so
// they can be entered. False when some folder could not be listed.
using EntryVisit = std::function<void(int folder, const char* name, EntryKind kind)>;
using FolderLeave = std::function<void(int parent, const char* name)>;
bool walkFolders(const FsPath& root, bool makeAccessible, const EntryVisit& visit, const FolderLeave& leave = {});

}  // namespace quillora
