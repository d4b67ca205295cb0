#pragma once

#include "catalogue/ProcedureName.h"
#include "generator/lists/ListColumns.h"
#include "generator/lists/RowTable.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace tolvane {

// One procedure as the two lists describe it. A description that failed
// keeps the failure in `error`, with empty lists.
struct ProcedureDescriptionRecord {
    std::string name;
    std::string owner = "dbo";
    std::string error;
    RowTable parameters{kParameterColumns};
    RowTable resultColumns{kResultColumns};

    ProcedureName Procedure() const { return {owner, name}; }
};

// A catalogue description file that cannot be used: the message names
// the line and column or the JSON path.
class CatalogueFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The top of a catalogue description file and its procedure names, in file order.
struct CatalogueIndex {
    std::string database;
    std::string login;
    std::vector<std::string> procedureNames;
    std::vector<std::string> procedureOwners;  // beside the names

    // What the lists show for each procedure, as --procedure names it.
    std::vector<std::string> ProcedureTexts() const;
};

// Checks the whole file and lists its procedures; throws CatalogueFileError.
CatalogueIndex ReadCatalogueIndex(const std::string& path);

// Streams the file's procedures, one at a time, to `visit` (which may take
// the record's contents, and returns false to stop). The file must have passed ReadCatalogueIndex.
void ForEachProcedure(const std::string& path,
                      const std::function<bool(ProcedureDescriptionRecord&)>& visit);

// Writes a catalogue description (never a password).
class CatalogueFileWriter {
public:
    CatalogueFileWriter();
    CatalogueFileWriter(const CatalogueFileWriter&) = delete;
    CatalogueFileWriter& operator=(const CatalogueFileWriter&) = delete;
    // False when the file cannot be created.
    bool Open(const std::string& path, const std::string& database, const std::string& login);
    void Add(const ProcedureName& procedure, const RowList& parameters, const RowList& resultColumns);
    // A procedure whose description failed: the failure, no lists.
    void AddFailed(const ProcedureName& procedure, const std::string& error);
    // False when any write failed.
    bool Close();
    ~CatalogueFileWriter();

private:
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};

}  // namespace tolvane
