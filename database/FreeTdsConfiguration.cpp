#include "database/FreeTdsConfiguration.h"

#include "database/ServerTarget.h"
#include "platform/PrivateFiles.h"

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

namespace tolvane {
namespace {

// What FreeTDS would read without us: FREETDSCONF's file, else the user's
// ~/.freetds.conf, else the system's. FreeTDS reads only the file that
// FREETDSCONF names, so its sections go into ours: data sources that name
// one (Servername=) keep working in the same program.
std::string ConfigurationBefore()
{
    std::vector<std::string> candidates;
    if (const char* named = std::getenv("FREETDSCONF"))
        candidates.push_back(named);
#ifndef _WIN32
    if (const char* home = std::getenv("HOME"))
        candidates.push_back(std::string(home) + "/.freetds.conf");
    candidates.push_back("/etc/freetds/freetds.conf");
#endif
    for (const std::string& path : candidates) {
        std::ifstream file(path, std::ios::binary);
        if (!file)
            continue;
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }
    return {};
}

}  // namespace

std::optional<std::string> UseFreeTdsSection(const std::string& lines)
{
    static std::mutex lock;
    static std::string file;
    static std::string before;
    std::lock_guard<std::mutex> hold(lock);
    if (file.empty()) {
        before = ConfigurationBefore();
        const auto folder = platform::MakePrivateFolder("tolvane-freetds-");
        if (!folder)
            return std::string("no private folder for FreeTDS's configuration could be made");
        file = *folder + "/freetds.conf";
    }
    std::ostringstream text;
    text << before << "\n# Written by Tolvane for one run; no password is kept here.\n["
         << kFreeTdsSectionName << "]\n";
    std::istringstream body(lines);
    for (std::string line; std::getline(body, line);)
        text << "\t" << line << "\n";
    if (!platform::WritePrivateFile(file, text.str()))
        return "FreeTDS's configuration " + file + " could not be written";
    // Set once, before the first connection by server name reads it.
    static bool pointed = false;
    if (!pointed) {
        platform::SetEnvironmentValue("FREETDSCONF", file);
        pointed = true;
    }
    return std::nullopt;
}

}  // namespace tolvane
