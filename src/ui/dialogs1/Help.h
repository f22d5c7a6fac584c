// The help: an HTML manual installed with the program ("help/index.html" in the
// data folder), opened in the user's browser. Every request for help, whatever
// it asks about, opens the manual's first page.
#pragma once

#include <string>

class QWidget;

namespace ui {

// Where the manual's first page is expected.
std::string HelpFilePath();

// Opens the manual in the browser; a missing manual is reported with its path.
void OpenHelp(QWidget* pParent);

} // namespace ui
