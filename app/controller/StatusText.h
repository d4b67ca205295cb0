#pragma once

#include <cstddef>
#include <string>

namespace tolvane {

// The texts of the main window's status line.

// 5001 as "5,001".
std::string GroupedNumber(std::size_t number);

std::string ConnectingText(const std::string& dataSource);
std::string ReadingText(std::size_t procedures);
std::string DescribingText(const std::string& procedure);
std::string CancellingText();

std::string NotConnectedText();
std::string ConnectedText(const std::string& dataSource, const std::string& database,
                          std::size_t procedures, bool complete);
std::string ConnectFailedText(const std::string& dataSource);
std::string ConnectCancelledText(const std::string& dataSource);
std::string ConnectionLostText(const std::string& dataSource);
// Another database picked while connected to `connected`.
std::string DatabasePickedText(const std::string& connected, const std::string& picked);
// The lists are what the connection to `dataSource`, closed now, read.
std::string ClosedListsText(const std::string& dataSource);

// How the description of the picked procedure went.
struct DescriptionSummary {
    bool failed = false;
    bool cancelled = false;
    std::string reason;      // the first failure, when failed
    // Why the result columns are unknown although the description ran (the
    // server's reason); empty when they are known or there are none.
    std::string resultNote;
    int resultColumns = 0;
    // With several result sets, their count and columns ("2 result sets: 5 and 3 columns").
    std::string resultSets;
};
std::string ProcedureText(const std::string& procedure, const DescriptionSummary& summary);
// The lists show `described` while the box names another procedure.
std::string StaleListsText(const std::string& described);

// The status line: where the window is connected, then the procedure.
std::string StatusLine(const std::string& connection, const std::string& procedure);

// The first line of a diagnostic, for a line of its own.
std::string FirstLine(const std::string& text);

}  // namespace tolvane
