#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace tolvane {

// SIGTERM, SIGHUP and SIGINT end the program as its Exit button does: every
// event loop returns and the main window goes the normal way, so the
// profile is saved. Commands waiting for the server are cancelled first.
class StopRequestExit : public QObject {
public:
    StopRequestExit();
    ~StopRequestExit() override;

    // The exit code for the end: 128+N after a signal N, otherwise `code`.
    static int ExitCode(int code);

private:
    std::unique_ptr<QSocketNotifier> m_pNotifier;
};

}  // namespace tolvane
