#include "catalogue/CatalogueFile.h"
#include "platform/FileNames.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace tolvane {

namespace {
std::string Quoted(const std::string& text)
{
    // Bytes that are not UTF-8 are replaced rather than failing the whole snapshot.
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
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
    std::FILE* file = OpenFile(path, "wb");
    if (!file)
        return false;
    m_pImpl = std::make_unique<Impl>();
    m_pImpl->file = file;
    m_pImpl->Put("{\n  \"database\": " + Quoted(database) + ",\n  \"login\": " + Quoted(login) +
                 ",\n  \"procedures\": [");
    return true;
}

void CatalogueFileWriter::Add(const std::string& name, const RowList& parameters, const RowList& resultColumns)
{
    if (!m_pImpl)
        return;
    std::string text = m_pImpl->first ? "\n" : ",\n";
    m_pImpl->first = false;
    text += "    {\n      \"name\": " + Quoted(name) + ",\n      \"parameters\": [";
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
    m_pImpl->Put(text);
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
