#pragma once

namespace tolvane {

class SortedNameList;

// Fills the database box with the configured ODBC data sources.
void FillDatabaseCombo(SortedNameList& databaseBox);

}  // namespace tolvane
