#include "catalogue/DataSources.h"

#include "database/AdoDatabase.h"
#include "catalogue/SortedNameList.h"

namespace tolvane {

void FillDatabaseCombo(SortedNameList& databaseBox)
{
    // The connection's "Data Source" names an ODBC data source, so those are what the box offers.
    for (const std::string& name : ListOdbcDataSources())
        databaseBox.AddString(name);
}

}  // namespace tolvane
