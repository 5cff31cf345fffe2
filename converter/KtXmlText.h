#pragma once
// A UTF-16 text of the status file: either a view into the document's
// decoded character buffer (found by parsing; the buffer outlives every node
// of its document) or an owned copy (set through the interface).

#include <string>
#include <string_view>

class CKtXmlText {
public:
    CKtXmlText() = default;

    // Points into storage owned by the document; no copy is made.
    static CKtXmlText Borrowed(std::u16string_view text) {
        CKtXmlText t;
        t.m_view = text;
        return t;
    }
    static CKtXmlText Owned(std::u16string_view text) {
        CKtXmlText t;
        t.m_owned.assign(text.data(), text.size());
        t.m_ownsStorage = true;
        return t;
    }

    std::u16string_view View() const {
        return m_ownsStorage ? std::u16string_view(m_owned) : m_view;
    }
    bool OwnsStorage() const { return m_ownsStorage; }
    bool Empty() const { return View().empty(); }

private:
    std::u16string_view m_view;
    std::u16string m_owned;
    bool m_ownsStorage = false;
};
