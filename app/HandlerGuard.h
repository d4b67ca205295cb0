#pragma once

#include <functional>
#include <string>

namespace tolvane {

// Runs a window handler so that nothing it throws reaches the event loop:
// the failure is noted on stderr (without the secret) and the window
// stays usable.
void RunHandler(const char* handlerName, const std::function<void()>& handler,
                const std::string& secret = {}) noexcept;

}  // namespace tolvane
