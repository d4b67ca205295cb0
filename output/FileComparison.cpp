#include "output/FileComparison.h"

#include "platform/FileNames.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace tolvane {

bool LineEndTolerantComparison::Take(std::string_view piece)
{
    for (const char c : piece) {
        if (m_matched == m_expected.size())
            return false;
        const char want = m_expected[m_matched];
        if (c == want) {
            ++m_matched;
        } else if (c == '\n' && want == '\r' && m_matched + 1 < m_expected.size() &&
                   m_expected[m_matched + 1] == '\n') {
            m_matched += 2;
            m_bLineEndsDiffer = true;
        } else {
            return false;
        }
    }
    return true;
}

FileMatch CompareFile(const std::string& path, PieceComparison& comparison)
{
    constexpr std::size_t kPiece = 64 * 1024;
    std::error_code error;
    if (!std::filesystem::is_regular_file(PathFromUtf8(path), error))
        return FileMatch::Unreadable;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(OpenFile(path, "rb"), &std::fclose);
    if (!file)
        return FileMatch::Unreadable;
    std::vector<char> piece(kPiece);
    for (;;) {
        const std::size_t read = std::fread(piece.data(), 1, piece.size(), file.get());
        if (read > 0 && !comparison.Take(std::string_view(piece.data(), read)))
            return FileMatch::Different;
        if (read < piece.size()) {
            if (std::ferror(file.get()))
                return FileMatch::Unreadable;
            return comparison.Complete() ? FileMatch::Same : FileMatch::Different;
        }
    }
}

bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    class Collect : public PieceComparison {
    public:
        explicit Collect(std::string& bytes) : m_bytes(bytes) {}
        bool Take(std::string_view piece) override
        {
            m_bytes.append(piece);
            return true;
        }
        bool Complete() const override { return true; }

    private:
        std::string& m_bytes;
    } collect(bytes);
    bytes.clear();
    return CompareFile(path, collect) == FileMatch::Same;
}

bool HoldsRendered(const std::string& path, std::string_view rendered)
{
    LineEndTolerantComparison comparison(rendered);
    return CompareFile(path, comparison) == FileMatch::Same;
}

}  // namespace tolvane
