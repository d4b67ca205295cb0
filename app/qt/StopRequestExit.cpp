#include "app/qt/StopRequestExit.h"

#include "database/CommandCancel.h"
#include "platform/StopRequests.h"

#include <QCoreApplication>
#include <QSocketNotifier>

namespace tolvane {

StopRequestExit::StopRequestExit()
{
    // A command the window waits for is cancelled at once, even while no loop runs.
    const int descriptor = StopRequestDescriptor([](int) { CancelAllCommands(); });
    if (descriptor < 0)
        return;
    m_pNotifier = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
    connect(m_pNotifier.get(), &QSocketNotifier::activated, this, [this] {
        // Once is enough: the loops that are left end as soon as they start.
        m_pNotifier->setEnabled(false);
        QCoreApplication::exit(ExitCode(0));
    });
}

StopRequestExit::~StopRequestExit() = default;

int StopRequestExit::ExitCode(int code)
{
    const int signal = StopRequestSignal();
    return signal != 0 ? 128 + signal : code;
}

}  // namespace tolvane
