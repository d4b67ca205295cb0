#include "cli/Progress.h"

#include "platform/Console.h"

#include <cstdio>
#include <string>

namespace tolvane::cli {

Progress::Progress(std::string what) : m_what(std::move(what)), m_bTerminal(IsTerminal(stderr)) {}

Progress::~Progress()
{
    if (m_bShown)
        WriteText(stderr, "\n");
}

void Progress::Update(std::size_t done, std::size_t total)
{
    if (!m_bTerminal || (done % 100 != 0 && done != total))
        return;
    m_bShown = true;
    std::string line(1, '\r');
    line += m_what;
    line += ' ';
    line += std::to_string(done);
    if (total) {
        line += '/';
        line += std::to_string(total);
    }
    WriteText(stderr, line);
    std::fflush(stderr);
}

}  // namespace tolvane::cli
