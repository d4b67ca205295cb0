#pragma once

#include "app/controller/MainWindowFace.h"

#include <functional>
#include <string>
#include <vector>

namespace tolvane {

// Sends the database layer's message boxes to a sink (the window's face)
// for as long as it lives. A call that runs off the window's thread
// captures the boxes of its own thread instead (CapturedMessages); the
// window shows them when the call is over, and drops them when the user
// cancelled it.
class DatabaseMessageRoute {
public:
    using Sink = std::function<void(const UserMessage&)>;
    explicit DatabaseMessageRoute(Sink sink);
    ~DatabaseMessageRoute();

    DatabaseMessageRoute(const DatabaseMessageRoute&) = delete;
    DatabaseMessageRoute& operator=(const DatabaseMessageRoute&) = delete;

    // Shows captured boxes.
    void Show(const std::vector<UserMessage>& messages) const;

private:
    Sink m_sink;
};

// Collects the database layer's boxes shown on the calling thread for as
// long as it lives.
class CapturedMessages {
public:
    CapturedMessages();
    ~CapturedMessages();
    CapturedMessages(const CapturedMessages&) = delete;
    CapturedMessages& operator=(const CapturedMessages&) = delete;

    std::vector<UserMessage> Take();

private:
    friend class DatabaseMessageRoute;
    std::vector<UserMessage> m_messages;
    CapturedMessages* m_pOuter;
};

}  // namespace tolvane
