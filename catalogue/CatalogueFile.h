#pragma once

#include "description/ProcedureDescription.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace tolvane::platform {
class FolderRunLock;
}

namespace tolvane {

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
    std::vector<bool> procedureShipped;        // beside the names: "shipped": true

    // Each procedure's owner, own name and mark, in file order.
    std::vector<ProcedureName> Procedures() const;
    bool hasProcedureList = false;  // the file has a "procedures" list (it may be empty)

    // What the lists show for each procedure, as --procedure names it.
    std::vector<std::string> ProcedureTexts() const;
};

// A catalogue description file opened once ("-" is standard input), so that
// a pipe, a FIFO or /dev/stdin can be read: the first pass checks it and, when
// it cannot be read again, keeps a copy in a temporary file for the second.
// Memory stays flat whatever its size. Throws CatalogueFileError.
class CatalogueInput {
public:
    explicit CatalogueInput(const std::string& path);
    ~CatalogueInput();
    CatalogueInput(const CatalogueInput&) = delete;
    CatalogueInput& operator=(const CatalogueInput&) = delete;

    // Checks the whole file and lists its procedures.
    CatalogueIndex Check();
    // Streams the procedures (from the start again after Check), one at a time, to `visit` (which
    // may take the record's contents, and returns false to stop).
    void ForEachProcedure(const std::function<bool(ProcedureDescription&)>& visit);

private:
    std::string m_strPath;
    std::FILE* m_pFile = nullptr;
    bool m_bOwned = false;
    long m_start = 0;
    bool m_bChecked = false;
    bool m_bWhole = false;  // it could not be read in pieces
    std::string m_strSpool;
    std::FILE* m_pSpool = nullptr;
    std::unique_ptr<platform::FolderRunLock> m_pSpoolFolder;  // held while the copy lives
};

// The same for a file named by path, opened for each call.
CatalogueIndex ReadCatalogueIndex(const std::string& path);
void ForEachProcedure(const std::string& path,
                      const std::function<bool(ProcedureDescription&)>& visit);

// Writes a catalogue description (never a password) under a temporary name
// and puts it in place at Close: exclusively, unless `replace` allows it to
// replace a file or symlink of its name. Destroyed before Close, it leaves
// nothing.
class CatalogueFileWriter {
public:
    CatalogueFileWriter();
    CatalogueFileWriter(const CatalogueFileWriter&) = delete;
    CatalogueFileWriter& operator=(const CatalogueFileWriter&) = delete;
    // False when the file cannot be started or something is in its place
    // (and `replace` is false or it is not a file); Failure() says which.
    bool Open(const std::string& path, const std::string& database, const std::string& login,
              bool replace = false);
    // One procedure's entry, written as it comes; a failed description is
    // written with its failure and no rows. False when a write has failed
    // (now or before): Failure() gives the system's reason.
    bool Add(const ProcedureDescription& description);
    // False when a write failed or the file could not be put in place.
    bool Close();
    // Why Open or Close failed, to follow the path in a message.
    const std::string& Failure() const { return m_strFailure; }
    ~CatalogueFileWriter();

private:
    bool WriteFailed();

    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
    std::string m_strFailure;
};

}  // namespace tolvane
