#pragma once

#include <functional>

namespace tolvane {

// Runs a window handler so that nothing it throws reaches the event loop:
// the failure is noted on stderr and the window stays usable. What is
// noted is the failure's own text (a status text, never a value the
// user typed).
void RunHandler(const char* handlerName, const std::function<void()>& handler) noexcept;

}  // namespace tolvane
