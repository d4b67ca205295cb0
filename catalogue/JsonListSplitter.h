#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace tolvane {

// Splits a JSON text, fed in blocks as it is read, into the objects listed
// under one key of its top-level object and the rest of the text (the frame),
// in which each of those objects stands as `{}`. The split only follows
// strings and brackets; it checks nothing. When the frame and every object
// are each valid JSON, so is the whole text, and reading the frame with the
// objects put back in their places gives the same events as reading it whole:
// a caller can read the objects apart (and at once) and the small frame after.
class JsonListSplitter {
public:
    using Element = std::function<void(std::string&&)>;

    // `key` as it stands between the quotes in the text.
    explicit JsonListSplitter(std::string key) : m_key(std::move(key)) {}

    // The next block of the text; `element` gets each object completed in it, in order.
    void Feed(const char* data, std::size_t size, const Element& element);

    // The text read so far, without the objects; complete once the whole text was fed.
    const std::string& Frame() const { return m_frame; }
    // Objects handed out so far.
    std::size_t Elements() const { return m_elements; }

private:
    // Where the scan stands with respect to the list.
    enum class List {
        Before,  // not yet found
        Key,     // the key was just read, at the top level
        Colon,   // ... and its colon
        Inside,  // in the list
        After,   // past its end: a second one is not split
    };

    void Unmatched()
    {
        if (m_list == List::Key || m_list == List::Colon)
            m_list = List::Before;
    }

    const std::string m_key;
    std::string m_frame;
    std::string m_element;   // the object being read, when it spans blocks
    std::string m_string;    // the string being read at the top level (no longer than the key and one byte)
    long long m_depth = 0;   // open objects and lists
    bool m_bInString = false;
    bool m_bEscaped = false;
    bool m_bInElement = false;
    List m_list = List::Before;
    std::size_t m_elements = 0;
};

}  // namespace tolvane
