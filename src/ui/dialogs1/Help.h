// The help: an HTML manual installed with the program ("help/index.html" in the
// data folder), opened in the user's browser at the section of the dialog or
// command that asked.
#pragma once

#include <string>

class QWidget;

namespace ui {

// Where the manual's first page is expected.
std::string HelpFilePath();

// The manual's section for a help topic (a dialog's caption), or "" for the top.
std::string HelpSection(const std::string& szTopic);

// Opens the manual in the browser at the topic's section (null: the top). A
// missing manual is reported with its path; without a browser the message says
// which file to open.
void OpenHelp(QWidget* pParent, const char* pszTopic = nullptr);

} // namespace ui
