/*
 * Plain values about a project, its editor and its preview.
 */
#pragma once
#include "project/text.h"

namespace quillora {

struct AppState {
  Text projectFolder, projectName, editorProgram;
  int previewWidth = 0, previewHeight = 0, previewPicture = 0;
};

}  // namespace quillora
