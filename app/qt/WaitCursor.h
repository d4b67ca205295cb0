#pragma once

#include <QApplication>
#include <QCursor>

namespace tolvane {

// The wait cursor for as long as the object lives, so it is restored on
// every way out of a handler, a thrown exception included.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }

    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace tolvane
