#include "catalogue/CatalogueFile.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace tolvane {

namespace {
std::string Quoted(const std::string& text)
{
    // Bytes that are not UTF-8 are replaced rather than failing the whole snapshot.
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// One procedure's entry, after a comma unless it is the first.
std::string Entry(bool& first, const ProcedureName& procedure, const std::string& error, const RowList& parameters,
                  const RowList& resultColumns)
{
    std::string text = first ? "\n" : ",\n";
    first = false;
    text += "    {\n      \"name\": " + Quoted(procedure.name) + ",\n";
    text += "      \"owner\": " + Quoted(procedure.owner) + ",\n";
    if (!error.empty())
        text += "      \"error\": " + Quoted(error) + ",\n";
    text += "      \"parameters\": [";
    for (int row = 0; row < parameters.GetItemCount(); ++row) {
        text += row ? ",\n" : "\n";
        text += "        {\"name\": " + Quoted(parameters.GetItemText(row, 1)) +
                ", \"direction\": " + Quoted(parameters.GetItemText(row, 2)) +
                ", \"type\": " + Quoted(parameters.GetItemText(row, 3)) +
                ", \"size\": " + Quoted(parameters.GetItemText(row, 4)) +
                ", \"odbcType\": " + std::to_string(parameters.GetItemData(row)) + "}";
    }
    text += parameters.GetItemCount() ? "\n      ],\n" : "],\n";
    text += "      \"resultColumns\": [";
    for (int row = 0; row < resultColumns.GetItemCount(); ++row) {
        text += row ? ",\n" : "\n";
        text += "        {\"name\": " + Quoted(resultColumns.GetItemText(row, 1)) +
                ", \"type\": " + Quoted(resultColumns.GetItemText(row, 2)) +
                ", \"size\": " + Quoted(resultColumns.GetItemText(row, 3)) + "}";
    }
    text += resultColumns.GetItemCount() ? "\n      ]\n    }" : "]\n    }";
    return text;
}

}  // namespace

struct CatalogueFileWriter::Impl {
    std::FILE* file = nullptr;
    bool failed = false;
    bool first = true;

    void Put(const std::string& text)
    {
        if (!failed && std::fwrite(text.data(), 1, text.size(), file) != text.size())
            failed = true;
    }
};

bool CatalogueFileWriter::Open(const std::string& path, const std::string& database, const std::string& login)
{
    Close();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    m_pImpl = std::make_unique<Impl>();
    m_pImpl->file = file;
    m_pImpl->Put("{\n  \"database\": " + Quoted(database) + ",\n  \"login\": " + Quoted(login) +
                 ",\n  \"procedures\": [");
    return true;
}

void CatalogueFileWriter::Add(const ProcedureName& procedure, const RowList& parameters,
                              const RowList& resultColumns)
{
    if (m_pImpl)
        m_pImpl->Put(Entry(m_pImpl->first, procedure, {}, parameters, resultColumns));
}

void CatalogueFileWriter::AddFailed(const ProcedureName& procedure, const std::string& error)
{
    if (m_pImpl)
        m_pImpl->Put(Entry(m_pImpl->first, procedure, error, RowTable(kParameterColumns), RowTable(kResultColumns)));
}

bool CatalogueFileWriter::Close()
{
    if (!m_pImpl)
        return true;
    m_pImpl->Put(m_pImpl->first ? "]\n}\n" : "\n  ]\n}\n");
    bool ok = !m_pImpl->failed;
    if (std::fclose(m_pImpl->file) != 0)
        ok = false;
    m_pImpl.reset();
    return ok;
}

CatalogueFileWriter::CatalogueFileWriter() = default;

CatalogueFileWriter::~CatalogueFileWriter() { Close(); }

}  // namespace tolvane
