// The toolbar's and the windows' icons, drawn here as vector shapes so they are
// crisp at every screen scale.
#pragma once

#include <QIcon>

namespace frame {

// The icon of a toolbar command id (a plain square for an unknown id).
QIcon CommandIcon(int iId);
// The program's own icon.
QIcon ProgramIcon();

} // namespace frame
