#include "cli/UnifiedDiff.h"

#include <dtl/dtl.hpp>

#include <vector>

namespace tolvane::cli {

namespace {

// Each line with its line feed, so that a last line without one differs
// from the same text with one.
std::vector<std::string_view> Lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::size_t length = end == std::string_view::npos ? text.size() : end + 1;
        lines.push_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return lines;
}

void AppendLine(std::string& out, char mark, std::string_view line)
{
    out += mark;
    out += line;
    if (line.empty() || line.back() != '\n')
        out += "\n\\ No newline at end of file\n";
}

// One side of a hunk: its first line and how many it has. A side is empty
// in a hunk only when its file is empty (lines of context come with every
// change otherwise): then it is "0,0".
struct Side {
    long long first = 0;
    long long count = 0;
    void Take(long long line)
    {
        if (first == 0)
            first = line;
        ++count;
    }
    std::string Range() const { return std::to_string(count == 0 ? 0 : first) + "," + std::to_string(count); }
};

}  // namespace

std::string UnifiedDiff(std::string_view before, std::string_view after, const std::string& name, bool existed)
{
    if (before == after && existed)
        return {};
    const std::vector<std::string_view> a = Lines(before);
    const std::vector<std::string_view> b = Lines(after);
    dtl::Diff<std::string_view, std::vector<std::string_view>> diff(a, b);
    diff.compose();
    diff.composeUnifiedHunks();
    std::string out = "--- " + (existed ? name : std::string("/dev/null")) + "\n+++ " + name + "\n";
    for (const auto& hunk : diff.getUniHunks()) {
        // The ranges are counted from the lines themselves: the library's
        // numbers are 1 for an empty side, which git apply refuses.
        Side from, to;
        std::string body;
        auto take = [&](const auto& element) {
            const dtl::elemInfo& info = element.second;
            switch (info.type) {
            case dtl::SES_COMMON:
                from.Take(info.beforeIdx);
                to.Take(info.afterIdx);
                AppendLine(body, ' ', a[static_cast<std::size_t>(info.beforeIdx - 1)]);
                break;
            case dtl::SES_DELETE:
                from.Take(info.beforeIdx);
                AppendLine(body, '-', element.first);
                break;
            case dtl::SES_ADD:
                to.Take(info.afterIdx);
                AppendLine(body, '+', element.first);
                break;
            }
        };
        for (const auto& element : hunk.common[0])
            take(element);
        for (const auto& element : hunk.change)
            take(element);
        for (const auto& element : hunk.common[1])
            take(element);
        out += "@@ -" + from.Range() + " +" + to.Range() + " @@\n" + body;
    }
    return out;
}

}  // namespace tolvane::cli
