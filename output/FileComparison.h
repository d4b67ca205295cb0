#pragma once

#include <string>
#include <string_view>

namespace tolvane {

// Compares the pieces of a file, as they are read, with the expected text.
// A comparison with other rules (one that takes CR LF for LF, say) is
// another implementation of this, used by CompareFile unchanged.
class PieceComparison {
public:
    virtual ~PieceComparison() = default;
    // The next piece of the file; false as soon as it differs (no more pieces are read).
    virtual bool Take(std::string_view piece) = 0;
    // At the file's end: whether the whole expected text was matched.
    virtual bool Complete() const = 0;
};

// Byte for byte, but that a CR LF of the expected text may be a bare LF in
// the file (a checkout that converts line ends). A byte-order mark is
// compared as any other bytes: MSVC reads a file with one differently.
class LineEndTolerantComparison : public PieceComparison {
public:
    explicit LineEndTolerantComparison(std::string_view expected) : m_expected(expected) {}
    bool Take(std::string_view piece) override;
    bool Complete() const override { return m_matched == m_expected.size(); }
    // Whether the file matched with at least one LF for a CR LF.
    bool LineEndsDiffer() const { return m_bLineEndsDiffer; }

private:
    std::string_view m_expected;
    std::size_t m_matched = 0;
    bool m_bLineEndsDiffer = false;
};

enum class FileMatch { Unreadable, Same, Different };

// Reads the file at `path` in pieces of 64 KiB and stops at the first
// difference, so that a file of any size costs one piece of memory.
// Unreadable: missing, not a file, no rights, or a read that failed.
FileMatch CompareFile(const std::string& path, PieceComparison& comparison);

// Whether the file at `path` is up to date with `rendered` as --check judges
// it: the same bytes, but that its lines may end in LF.
bool HoldsRendered(const std::string& path, std::string_view rendered);

// The whole file at `path` into `bytes`; false when it is not a file that can be read.
bool ReadWholeFile(const std::string& path, std::string& bytes);

}  // namespace tolvane
