#pragma once

// The one way a test waits for something another process does: it polls for
// the event itself (a file, an entry, a line) and gives up only after a limit
// that no healthy run comes near, also under the sanitizers with every core busy.

#include <chrono>
#include <thread>

namespace tolvane::test {

inline constexpr std::chrono::seconds kGenerousWait{60};

// True as soon as `condition()` holds; false when it still does not after `limit`.
template <class Condition>
bool WaitUntil(Condition condition, std::chrono::steady_clock::duration limit = kGenerousWait)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace tolvane::test
