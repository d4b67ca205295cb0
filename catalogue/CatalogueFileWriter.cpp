#include "catalogue/CatalogueFile.h"

#include "platform/FilePlacement.h"
#include "platform/FileNames.h"
#include "platform/FolderRunLock.h"
#include "platform/PlatformFiles.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace tolvane {

namespace {
std::string Quoted(const std::string& text)
{
    // Bytes that are not UTF-8 are replaced rather than failing the whole snapshot.
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A result set's columns, one a line.
std::string ColumnRows(const std::vector<ResultColumnRow>& columns, const char* indent)
{
    std::string text;
    for (std::size_t row = 0; row < columns.size(); ++row) {
        const ResultColumnRow& c = columns[row];
        text += std::string(row ? ",\n" : "\n") + indent + "{\"name\": " + Quoted(c.name) + ", \"type\": " +
                Quoted(c.type) + ", \"size\": " + Quoted(c.size.text) + "}";
    }
    return text;
}

// One procedure's entry, after a comma unless it is the first.
std::string Entry(bool& first, const ProcedureDescription& description)
{
    std::string text = first ? "\n" : ",\n";
    first = false;
    text += "    {\n      \"name\": " + Quoted(description.procedure.name) + ",\n";
    text += "      \"owner\": " + Quoted(description.procedure.owner) + ",\n";
    // Only where it is so: other snapshots keep their bytes.
    if (description.procedure.shipped)
        text += "      \"shipped\": true,\n";
    if (!description.error.empty())
        text += "      \"error\": " + Quoted(description.error) + ",\n";
    if (!description.Failed() && description.resultSetNote.columnsUnknown)
        text += "      \"resultColumnsUnknown\": " + Quoted(description.resultSetNote.reason) + ",\n";
    // A failed description has no rows worth keeping.
    static const std::vector<ParameterRow> kNoParameters;
    static const std::vector<ResultColumnRow> kNoColumns;
    const auto& parameters = description.Failed() ? kNoParameters : description.parameters;
    const auto& columns = description.Failed() ? kNoColumns : description.resultColumns;
    text += "      \"parameters\": [";
    for (std::size_t row = 0; row < parameters.size(); ++row) {
        const ParameterRow& p = parameters[row];
        text += row ? ",\n" : "\n";
        text += "        {\"name\": " + Quoted(p.name) + ", \"direction\": " + Quoted(DirectionText(p.direction)) +
                ", \"type\": " + Quoted(p.type) + ", \"size\": " + Quoted(p.size.text) +
                ", \"odbcType\": " + std::to_string(p.odbcType) + "}";
    }
    text += parameters.empty() ? "],\n" : "\n      ],\n";
    text += "      \"resultColumns\": [" + ColumnRows(columns, "        ");
    text += columns.empty() ? "]" : "\n      ]";
    // Only a procedure with several result sets has the key, so that others keep their bytes.
    if (!description.Failed() && !description.furtherResultSets.empty()) {
        text += ",\n      \"furtherResultSets\": [";
        for (std::size_t set = 0; set < description.furtherResultSets.size(); ++set)
            text += std::string(set ? ",\n" : "\n") + "        [" +
                    ColumnRows(description.furtherResultSets[set], "          ") + "\n        ]";
        text += "\n      ]";
    }
    return text + "\n    }";
}

}  // namespace

namespace {
std::string PlacementFailure(PlaceOutcome outcome)
{
    switch (outcome) {
    case PlaceOutcome::Exists: return "already exists (--force replaces it)";
    case PlaceOutcome::NotAFile: return "is not a file; it was left alone";
    default: return "could not be written";
    }
}
}  // namespace

struct CatalogueFileWriter::Impl {
    explicit Impl(const std::string& path) : living(FolderPart(path)) {}
    // First, so that it goes last: no run takes the temporary file for a dead run's.
    platform::FolderRunLock living;
    PendingFile file;
    Placement placement = Placement::Exclusive;
    bool first = true;

    void Put(const std::string& text) { file.Write(text); }
};

bool CatalogueFileWriter::Open(const std::string& path, const std::string& database, const std::string& login,
                               bool replace)
{
    m_pImpl.reset();
    m_strFailure.clear();
    // Refused before any work when the name is taken; Close checks again.
    const EntryKind there = EntryKindAt(path);
    if (there != EntryKind::None && (!replace || there == EntryKind::Directory || there == EntryKind::Other)) {
        m_strFailure = PlacementFailure(replace ? PlaceOutcome::NotAFile : PlaceOutcome::Exists);
        return false;
    }
    auto impl = std::make_unique<Impl>(path);
    if (!impl->file.Open(path)) {
        m_strFailure = "cannot be created: " + platform::ReasonText(impl->file.Error());
        return false;
    }
    impl->placement = replace ? Placement::Replace : Placement::Exclusive;
    m_pImpl = std::move(impl);
    m_pImpl->Put("{\n  \"database\": " + Quoted(database) + ",\n  \"login\": " + Quoted(login) +
                 ",\n  \"procedures\": [");
    return true;
}

bool CatalogueFileWriter::Add(const ProcedureDescription& description)
{
    if (!m_pImpl || WriteFailed())
        return false;
    m_pImpl->Put(Entry(m_pImpl->first, description));
    return !WriteFailed();
}

bool CatalogueFileWriter::WriteFailed()
{
    if (!m_pImpl || !m_pImpl->file.WriteFailed())
        return false;
    if (m_strFailure.empty())
        m_strFailure = "could not be written: " + platform::ReasonText(m_pImpl->file.Error());
    return true;
}

bool CatalogueFileWriter::Close()
{
    if (!m_pImpl)
        return true;
    m_pImpl->Put(m_pImpl->first ? "]\n}\n" : "\n  ]\n}\n");
    if (WriteFailed()) {
        m_pImpl.reset();
        return false;
    }
    const PlaceOutcome outcome = m_pImpl->file.Commit(m_pImpl->placement);
    const std::error_code error = m_pImpl->file.Error();
    m_pImpl.reset();
    if (outcome == PlaceOutcome::Failed && error)
        m_strFailure = "could not be written: " + platform::ReasonText(error);
    else if (outcome != PlaceOutcome::Placed)
        m_strFailure = PlacementFailure(outcome);
    return outcome == PlaceOutcome::Placed;
}

CatalogueFileWriter::CatalogueFileWriter() = default;

// Not closed: the snapshot was not completed, and its temporary file goes.
CatalogueFileWriter::~CatalogueFileWriter() = default;

}  // namespace tolvane
