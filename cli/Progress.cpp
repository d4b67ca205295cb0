#include "cli/Progress.h"

#include "platform/Console.h"

#include <cstdio>

namespace tolvane::cli {

Progress::Progress(std::string what) : m_what(std::move(what)), m_bTerminal(IsTerminal(stderr)) {}

Progress::~Progress()
{
    if (m_bShown)
        std::fputs("\n", stderr);
}

void Progress::Update(std::size_t done, std::size_t total)
{
    if (!m_bTerminal || (done % 100 != 0 && done != total))
        return;
    m_bShown = true;
    if (total)
        std::fprintf(stderr, "\r%s %zu/%zu", m_what.c_str(), done, total);
    else
        std::fprintf(stderr, "\r%s %zu", m_what.c_str(), done);
    std::fflush(stderr);
}

}  // namespace tolvane::cli
