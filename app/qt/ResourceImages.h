#pragma once

#include <QIcon>
#include <QPixmap>

namespace tolvane {

// Icon resource 128 in its drawn sizes.
QIcon MainIcon();
// A bitmap resource at its own size; null for a number not held.
QPixmap ResourceBitmap(int id);
// An icon resource; null for a number not held.
QIcon ResourceIcon(int id);

}  // namespace tolvane
