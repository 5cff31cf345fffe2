/*
 * Edits one line of text through a caret and an anchor. Replace makes the insertions and
 * deletions: a delete without a selection first stretches the anchor over what is to go, then
 * replaces that range with nothing. Every path clamps both positions into the text, which the
 * unchecked indexing relies on.
 */
#include "edit/EditBuffer.h"

#include <algorithm>

namespace ktwin {

namespace {
bool Blank(wchar_t c) { return c == L' ' || c == L'\t' || c == 0x3000 || c == 0xA0; }
}  // namespace

int EditBuffer::Clamp(int pos) const { return std::clamp(pos, 0, length()); }

std::wstring EditBuffer::selectedText() const {
    return m_text.substr(static_cast<size_t>(selStart()), static_cast<size_t>(selEnd() - selStart()));
}

void EditBuffer::Assign(std::wstring text) {
    m_text = std::move(text);
    m_caret = m_anchor = 0;
}

void EditBuffer::Select(int anchor, int caret) {
    m_anchor = Clamp(anchor);
    m_caret = Clamp(caret);
}

void EditBuffer::MoveTo(int pos, bool extend) {
    m_caret = Clamp(pos);
    if (!extend) m_anchor = m_caret;
}

bool EditBuffer::Replace(const std::wstring& s, size_t limit, bool* cut) {
    size_t start = static_cast<size_t>(selStart());
    size_t removed = static_cast<size_t>(selEnd()) - start;
    size_t kept = m_text.size() - removed;
    // With 8 characters, 3 of them selected and a limit of 10, 5 are kept and 5 more fit. Text
    // already over the limit gives 0 instead of wrapping around.
    size_t room = limit > kept ? limit - kept : 0;
    size_t n = std::min(s.size(), room);
    if (cut) *cut = n < s.size();
    if (removed == 0 && n == 0) return false;
    m_text.replace(start, removed, s, 0, n);
    m_caret = m_anchor = static_cast<int>(start + n);
    return true;
}

bool EditBuffer::DeleteBackward(bool word) {
    if (!hasSelection()) {
        if (m_caret == 0) return false;
        m_anchor = word ? WordLeft(m_caret) : m_caret - 1;
    }
    // Nothing is inserted, so the limit has no effect here.
    return Replace(std::wstring(), m_text.size());
}

bool EditBuffer::DeleteForward(bool word) {
    if (!hasSelection()) {
        if (m_caret == length()) return false;
        m_anchor = word ? WordRight(m_caret) : m_caret + 1;
    }
    return Replace(std::wstring(), m_text.size());
}

int EditBuffer::WordLeft(int pos) const {
    // In "ab  cd", position 4 skips the two blanks and then the word, giving 0.
    int i = Clamp(pos);
    while (i > 0 && Blank(m_text[static_cast<size_t>(i - 1)])) --i;
    while (i > 0 && !Blank(m_text[static_cast<size_t>(i - 1)])) --i;
    return i;
}

int EditBuffer::WordRight(int pos) const {
    int i = Clamp(pos);
    int n = length();
    while (i < n && !Blank(m_text[static_cast<size_t>(i)])) ++i;
    while (i < n && Blank(m_text[static_cast<size_t>(i)])) ++i;
    return i;
}

std::pair<int, int> EditBuffer::WordAt(int pos) const {
    int n = length();
    if (n == 0) return {0, 0};
    // The end of the text has no character of its own, so the last one decides: in "ab", position
    // 2 gives [0, 2).
    int i = std::min(Clamp(pos), n - 1);
    bool blank = Blank(m_text[static_cast<size_t>(i)]);
    int first = i, last = i + 1;
    while (first > 0 && Blank(m_text[static_cast<size_t>(first - 1)]) == blank) --first;
    while (last < n && Blank(m_text[static_cast<size_t>(last)]) == blank) ++last;
    return {first, last};
}

}  // namespace ktwin
