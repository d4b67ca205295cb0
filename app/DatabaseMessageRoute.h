#pragma once

namespace tolvane {

struct DatabaseMessage;

// Sends the database layer's message boxes to the user prompts for as
// long as it lives. The open-error box carries the driver's diagnostic as
// its detailed text.
class DatabaseMessageRoute {
public:
    DatabaseMessageRoute();
    ~DatabaseMessageRoute();

    DatabaseMessageRoute(const DatabaseMessageRoute&) = delete;
    DatabaseMessageRoute& operator=(const DatabaseMessageRoute&) = delete;

private:
    static void Show(const DatabaseMessage& message);
};

}  // namespace tolvane
