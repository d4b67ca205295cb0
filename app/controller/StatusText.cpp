#include "app/controller/StatusText.h"

namespace tolvane {

namespace {

// "…", in UTF-8.
constexpr const char* kEllipsis = "\xE2\x80\xA6";
constexpr const char* kSeparator = " \xE2\x80\x94 ";  // " — "

}  // namespace

std::string GroupedNumber(std::size_t number)
{
    std::string digits = std::to_string(number);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), 1, ',');
    return digits;
}

std::string ConnectingText(const std::string& dataSource)
{
    return "Connecting to " + dataSource + " " + kEllipsis;
}

std::string ReadingText(std::size_t procedures)
{
    if (procedures == 0)
        return std::string("Reading procedures ") + kEllipsis;
    return "Reading " + GroupedNumber(procedures) + (procedures == 1 ? " procedure " : " procedures ") +
           kEllipsis;
}

std::string DescribingText(const std::string& procedure)
{
    return "Describing " + procedure + " " + kEllipsis;
}

std::string CancellingText() { return std::string("Cancelling ") + kEllipsis; }

std::string NotConnectedText() { return "Not connected."; }

std::string ConnectedText(const std::string& dataSource, const std::string& database,
                          std::size_t procedures, bool complete)
{
    std::string text = "Connected to " + dataSource;
    if (!database.empty())
        text += ", database " + database;
    text += ": " + GroupedNumber(procedures) + (procedures == 1 ? " procedure" : " procedures");
    if (!complete)
        text += " (the list is incomplete)";
    return text + ".";
}

std::string ConnectFailedText(const std::string& dataSource)
{
    return "Not connected: the connection to " + dataSource + " failed.";
}

std::string ConnectCancelledText(const std::string& dataSource)
{
    return "Not connected: the connection to " + dataSource + " was cancelled.";
}

std::string ConnectionLostText(const std::string& dataSource)
{
    return "Not connected: the connection to " + dataSource + " was lost.";
}

std::string DatabasePickedText(const std::string& connected, const std::string& picked)
{
    return "Connected to " + connected + "; " + (picked.empty() ? "another database" : picked) +
           " picked: type the login and press Connect To DB.";
}

std::string ClosedListsText(const std::string& dataSource)
{
    return "the lists are from the closed connection to " + dataSource;
}

std::string ProcedureText(const std::string& procedure, const DescriptionSummary& summary)
{
    if (summary.cancelled)
        return procedure + ": description cancelled";
    if (summary.failed)
        return procedure + ": description failed: " + FirstLine(summary.reason);
    if (!summary.resultNote.empty())
        return procedure + ": result columns could not be determined: " +
               FirstLine(summary.resultNote);
    if (!summary.resultSets.empty())
        return procedure + ": " + summary.resultSets;
    if (summary.resultColumns == 0)
        return procedure + ": no result set";
    return procedure + ": " + GroupedNumber(static_cast<std::size_t>(summary.resultColumns)) +
           (summary.resultColumns == 1 ? " result column" : " result columns");
}

std::string StaleListsText(const std::string& described)
{
    return "the lists show " + described + ", not the procedure named in the box";
}

std::string StatusLine(const std::string& connection, const std::string& procedure)
{
    if (procedure.empty())
        return connection;
    return connection + kSeparator + procedure;
}

std::string FirstLine(const std::string& text)
{
    const std::size_t end = text.find_first_of("\r\n");
    return end == std::string::npos ? text : text.substr(0, end);
}

}  // namespace tolvane
