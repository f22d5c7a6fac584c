// The About box and the program's version string.
#pragma once

#include <string>

class QWidget;

namespace ui {

// "Zarfex V13 PRO  (Jan 24 2007-09:45:09)": the program's name and version,
// the edition and the date and time it was built.
std::string VersionString();

// Shows the About box modally.
void ShowAboutDialog(QWidget* pParent);

} // namespace ui
