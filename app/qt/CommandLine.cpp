#include "app/qt/CommandLine.h"

#include <string_view>

#ifndef TOLVANE_VERSION
#define TOLVANE_VERSION "unknown"
#endif

namespace tolvane {

namespace {

constexpr const char* kHelp =
    "Usage: tolvane [--help | --version]\n"
    "\n"
    "Opens Tolvane's window: pick a database (an ODBC data source), log in, pick\n"
    "a stored procedure and write its C++ wrapper class, a header and a source\n"
    "file. tolvane-gen does the same from the command line (tolvane-gen --help).\n"
    "\n"
    "The last database, login, destination folder and call style are kept in the\n"
    "profile tolvane.ini in your configuration folder (on Linux\n"
    "~/.config/tolvane.ini, section [tolvane]); the password never is.\n"
    "\n"
    "Options:\n"
    "  -h, --help     Print this text and exit.\n"
    "  --version      Print the version and exit.\n"
    "Qt's own options (such as -platform NAME) are taken as well.\n";

}  // namespace

std::optional<std::string> InformationRequested(int argc, const char* const argv[])
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i] ? argv[i] : "";
        if (argument == "--help" || argument == "-h")
            return std::string(kHelp);
        if (argument == "--version")
            return std::string("tolvane ") + TOLVANE_VERSION + "\n";
    }
    return std::nullopt;
}

}  // namespace tolvane
