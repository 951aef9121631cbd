#pragma once

namespace quillora {

class MainWindow;

// The basic-information page and the project's description.xml.
void loadDescription(MainWindow& window);
void saveDescription(MainWindow& window);

}  // namespace quillora
