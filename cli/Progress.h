#pragma once

#include <cstddef>
#include <string>

namespace tolvane::cli {

// A one-line counter on stderr, only when stderr is a terminal.
class Progress {
public:
    explicit Progress(std::string what);
    ~Progress();
    void Update(std::size_t done, std::size_t total = 0);

private:
    std::string m_what;
    bool m_bShown = false;
    bool m_bTerminal;
};

}  // namespace tolvane::cli
