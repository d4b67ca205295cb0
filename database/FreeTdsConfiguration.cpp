#include "database/FreeTdsConfiguration.h"

#include "database/ServerTarget.h"
#include "platform/PrivateFiles.h"

#include <mutex>
#include <sstream>

namespace tolvane {

std::optional<std::string> UseFreeTdsSection(const std::string& lines)
{
    static std::mutex lock;
    static std::string file;
    std::lock_guard<std::mutex> hold(lock);
    if (file.empty()) {
        const auto folder = platform::MakePrivateFolder("tolvane-freetds-");
        if (!folder)
            return std::string("no private folder for FreeTDS's configuration could be made");
        file = *folder + "/freetds.conf";
    }
    std::ostringstream text;
    text << "# Written by Tolvane for one run; no password is kept here.\n[global]\n\n["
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
