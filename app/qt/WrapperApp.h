#pragma once

namespace tolvane {

// The application object: runs the main window once, modally; that run
// is the program's only event loop.
class WrapperApp {
public:
    // Runs the whole program; false, so nothing runs after it.
    bool InitInstance();
};

}  // namespace tolvane
