#pragma once

// A scratch folder with a catalogue file and an output folder, and tolvane-gen
// run on them as a child process.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/RunProcess.h"
#include "support/TempDir.h"

namespace tolvane::test {

// Two procedures: one without parameters and result columns, and one with
// a blank in its name, input and output parameters and result columns.
inline const char* const kTwoProcedures = R"json({
  "database": "Sales",
  "login": "app",
  "procedures": [
    {
      "name": "usp_Ping",
      "parameters": [
        {"name": "@RETURN_VALUE", "direction": "RETURN_VALUE", "type": "int", "size": "4", "odbcType": 4}
      ]
    },
    {
      "name": "Order Totals",
      "parameters": [
        {"name": "@RETURN_VALUE", "direction": "RETURN_VALUE", "type": "int", "size": "4", "odbcType": 4},
        {"name": "@CustomerId", "direction": "INPUT", "type": "int", "size": "4", "odbcType": 4},
        {"name": "@OrderCount", "direction": "OUTPUT", "type": "int", "size": "4", "odbcType": 4}
      ],
      "resultColumns": [
        {"name": "Order Date", "type": "DBTimeStamp", "size": "16"}
      ]
    }
  ]
})json";

inline std::string CreatedReport(const std::string& header, const std::string& source)
{
    return "Following files has been created:\n\n" + header + "\n" + source + "\n";
}

inline std::string NotCreatedReport(const std::string& path)
{
    return "Following file could not be created:\n\n" + path + "\n";
}

inline bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The bytes as a checkout that converts line ends has them: LF for CR LF.
inline std::string WithLfEnds(std::string bytes)
{
    for (size_t at; (at = bytes.find("\r\n")) != std::string::npos;)
        bytes.erase(at, 1);
    return bytes;
}

// The lines of a generated file, without their CR LF ends.
inline std::vector<std::string> GeneratedLines(const std::string& bytes)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos)
            end = bytes.size();
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

class CliTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directory(m_out); }

    void WriteCatalogue(const std::string& json) { WriteFile(m_catalogue, json); }

    ProcessResult Run(const std::vector<std::string>& args, const ProcessOptions& options = {})
    {
        return RunProcess(TOLVANE_GEN, args, options);
    }

    // --from the catalogue --out the output folder, then the given options.
    ProcessResult Generate(const std::vector<std::string>& extra, const ProcessOptions& options = {})
    {
        std::vector<std::string> args = {"--from", m_catalogue.string(), "--out", m_out.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return Run(args, options);
    }

    // A path as the reports name it: the --out folder, one slash, the name.
    std::string OutPath(const std::string& name) const { return m_out.string() + "/" + name; }

    std::string ReadOut(const std::string& name) const { return ReadFile(m_out / name); }

    // Every file of the output folder by its name, with its bytes.
    std::map<std::string, std::string> OutFiles() const
    {
        std::map<std::string, std::string> files;
        for (const std::string& name : ListTree(m_out))
            files[name] = ReadOut(name);
        return files;
    }

    TempDir m_root;
    std::filesystem::path m_catalogue = m_root / "catalogue.json";
    std::filesystem::path m_out = m_root / "out";
};

}  // namespace tolvane::test
