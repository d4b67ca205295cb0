#include "app/controller/HandlerGuard.h"

#include "database/ComError.h"

#include <cstdio>
#include <exception>

namespace tolvane {

namespace {

// What the exception in flight says; never throws itself.
std::string CurrentFailure() noexcept
{
    try {
        try {
            throw;
        } catch (const ComError& error) {
            return error.ErrorMessage();
        } catch (const std::exception& error) {
            return error.what();
        }
    } catch (...) {
    }
    return "unknown failure";
}

}  // namespace

void RunHandler(const char* handlerName, const std::function<void()>& handler) noexcept
{
    try {
        handler();
    } catch (...) {
        try {
            const std::string text = CurrentFailure();
            std::fprintf(stderr, "tolvane: %s: %s\n", handlerName, text.c_str());
        } catch (...) {
            std::fprintf(stderr, "tolvane: %s failed\n", handlerName);
        }
    }
}

}  // namespace tolvane
