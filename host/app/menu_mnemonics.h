// Access keys for the menus whose entries are named by the plug-ins: each
// entry gets a letter that no other entry of its menu has, so that every
// entry can be chosen from the keyboard.
#pragma once

#include <QString>

class QMenu;

namespace qorv::studio {

// The name as a menu shows it literally: an ampersand of the name is no
// access key.
QString MenuText(const QString& name);

// Gives each entry of the menu that has no access key the first free letter
// that begins one of its words, else its first free letter; entries with a
// key keep it, and their letters are taken first.
void GiveMnemonics(QMenu& menu);

}  // namespace qorv::studio
