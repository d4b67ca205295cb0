#include "catalogue/JsonListSplitter.h"

namespace tolvane {

void JsonListSplitter::Feed(const char* data, std::size_t size, const Element& element)
{
    std::size_t from = 0;  // where the bytes not yet kept (frame or object) begin
    for (std::size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (m_bInString) {
            if (m_depth != 1) {
                // Strings inside the objects are most of the text: skip to the next quote or backslash.
                while (i < size && !m_bEscaped && data[i] != '"' && data[i] != '\\')
                    ++i;
                if (i == size)
                    break;
            }
            const char s = data[i];
            if (m_bEscaped) {
                m_bEscaped = false;
            } else if (s == '\\') {
                m_bEscaped = true;
            } else if (s == '"') {
                m_bInString = false;
                if (m_depth == 1)
                    m_list = m_list == List::Before && m_string == m_key ? List::Key : m_list;
                continue;
            }
            if (m_depth == 1 && m_string.size() <= m_key.size())
                m_string += s;
            continue;
        }
        switch (c) {
        case '"':
            m_bInString = true;
            if (m_depth == 1) {
                Unmatched();
                m_string.clear();
            }
            break;
        case ':':
            if (m_list == List::Key && m_depth == 1)
                m_list = List::Colon;
            else
                Unmatched();
            break;
        case '[':
            if (m_list == List::Colon && m_depth == 1)
                m_list = List::Inside;
            else
                Unmatched();
            ++m_depth;
            break;
        case '{':
            if (m_list == List::Inside && m_depth == 2 && !m_bInElement) {
                m_frame.append(data + from, i - from);
                m_frame += "{}";
                m_bInElement = true;
                from = i;
            } else {
                Unmatched();
            }
            ++m_depth;
            break;
        case '}':
            --m_depth;
            if (m_bInElement && m_depth == 2) {
                m_element.append(data + from, i + 1 - from);
                from = i + 1;
                m_bInElement = false;
                ++m_elements;
                element(std::move(m_element));
                m_element.clear();
            }
            break;
        case ']':
            --m_depth;
            if (m_list == List::Inside && m_depth == 1)
                m_list = List::After;
            break;
        case ' ':
        case '\t':
        case '\n':
        case '\r': break;
        default: Unmatched(); break;
        }
    }
    (m_bInElement ? m_element : m_frame).append(data + from, size - from);
}

}  // namespace tolvane
