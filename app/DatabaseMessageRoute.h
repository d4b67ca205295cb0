#pragma once

#include <string>
#include <vector>

namespace tolvane {

// Sends the database layer's message boxes to the user prompts for as
// long as it lives. While a connection is opened the boxes are held back
// and shown as soon as the attempt is over, so that the open-error box
// can carry the driver's diagnostic as its detailed text.
class DatabaseMessageRoute {
public:
    DatabaseMessageRoute();
    ~DatabaseMessageRoute();

    DatabaseMessageRoute(const DatabaseMessageRoute&) = delete;
    DatabaseMessageRoute& operator=(const DatabaseMessageRoute&) = delete;

    void Hold();
    // Shows what was held; `openErrorDetail` goes with the open-error box.
    void Release(const std::string& openErrorDetail);

    static bool IsOpenError(const std::string& text);

private:
    struct Message {
        std::string caption;
        std::string text;
        unsigned style;
    };
    void Show(const std::string& caption, const std::string& text, unsigned style);

    bool m_bHolding = false;
    std::vector<Message> m_held;
};

// Holds the boxes back for one scope; released with no detail when the
// scope is left without Release (an exception), so no box is lost.
class HeldDatabaseMessages {
public:
    explicit HeldDatabaseMessages(DatabaseMessageRoute& route) : m_route(route) { m_route.Hold(); }
    ~HeldDatabaseMessages()
    {
        if (!m_bReleased)
            m_route.Release({});
    }
    void Release(const std::string& openErrorDetail)
    {
        m_bReleased = true;
        m_route.Release(openErrorDetail);
    }

    HeldDatabaseMessages(const HeldDatabaseMessages&) = delete;
    HeldDatabaseMessages& operator=(const HeldDatabaseMessages&) = delete;

private:
    DatabaseMessageRoute& m_route;
    bool m_bReleased = false;
};

}  // namespace tolvane
