// Times the description of one procedure (its five catalogue commands) over an open connection.
//
//   describe_benchmark DSN LOGIN PASSWORD_ENV PROCEDURE [REPEATS]

#include "catalogue/ConnectionValues.h"
#include "catalogue/DescriptionLoader.h"
#include "database/AdoDatabase.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    using namespace tolvane;
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s DSN LOGIN PASSWORD_ENV PROCEDURE [REPEATS]\n", argv[0]);
        return 2;
    }
    const char* password = std::getenv(argv[3]);
    const int repeats = argc > 5 ? std::atoi(argv[5]) : 50;

    CADODatabase database;
    if (!database.Open(ConnectionStringFor(argv[1]), argv[2], password ? password : "", kProvider,
                       kCursorLocationServer))
        return 1;
    ProcedureDescription description;
    std::vector<double> ms;
    for (int i = 0; i < repeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        LoadProcedureDescription(database, ProcedureName{"dbo", argv[4]}, description);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (description.Failed()) {
            std::fprintf(stderr, "%s\n", description.error.c_str());
            return 1;
        }
    }
    std::sort(ms.begin(), ms.end());
    std::printf("describe %s: median %.2f ms, best %.2f ms over %d runs (%d parameter rows, %d result columns)\n",
                argv[4], ms[ms.size() / 2], ms.front(), repeats, static_cast<int>(description.parameters.size()),
                static_cast<int>(description.resultColumns.size()));
    return 0;
}
