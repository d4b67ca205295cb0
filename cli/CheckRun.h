#pragma once

#include "cli/Options.h"

#include <map>
#include <set>
#include <string>

namespace tolvane {
struct ProcedureDescription;
}

namespace tolvane::cli {

// --check: each procedure's files are rendered in memory and compared with
// the output folder, which is left untouched. Differences are printed in
// the order the procedures come.
class CheckRun {
public:
    explicit CheckRun(const Options& options);

    void Start(const std::string& database, const std::string& login);
    void Check(const ProcedureDescription& description);
    // A procedure whose description failed: it is reported and the check fails.
    void Failed(const std::string& message);
    // Lists the folder's *.h and *.cpp files that no procedure of the run
    // would write; returns kExitOk when every file is up to date.
    int Finish();

private:
    void Compare(const std::string& fileName, const std::string& bytes);

    const std::string m_strFolder;
    const std::string m_strDestPath;
    const bool m_bCallByName;
    const std::string m_strPassword;
    std::string m_strDatabase;
    std::string m_strLogin;
    std::set<std::string> m_generated;
    // The files' names folded, as a run compares them, and the procedure that has them.
    std::map<std::string, std::string> m_taken;
    bool m_bDiffers = false;
};

// tolvane-gen --from FILE --check.
int CheckFromFile(const Options& options);

// tolvane-gen --from FILE --list: the names as the procedure box shows them.
int ListFromFile(const Options& options);

}  // namespace tolvane::cli
