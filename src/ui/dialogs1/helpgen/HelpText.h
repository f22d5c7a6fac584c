// The parts of the manual made from the program's own tables.
#pragma once

#include "app/Commands.h"

#include <string>
#include <vector>

namespace helpgen {

// The key of a binding as the manual writes it: "Ctrl+Shift+O", "Num +",
// "Double click".
std::string KeyText(const CKeyBinding& key);
// What a key does: the command's menu text without its mnemonic and key.
std::string CommandText(int iCommand);
// The rows of the keys table, one per binding of the accelerator table.
std::string KeysTable();
std::string MixList();
std::string Gallery(const std::vector<std::string>& vNames);
std::string HtmlEscape(const std::string& sz);

} // namespace helpgen
