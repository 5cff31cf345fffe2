#pragma once
// The text of a single-line edit with its caret and selection, and the
// editing operations on them. Positions are character indexes, 0 to the
// length; the selection runs between the anchor and the caret. No window,
// no drawing.

#include <cstddef>
#include <string>
#include <utility>

namespace ktwin {

class EditBuffer {
public:
    const std::wstring& text() const { return m_text; }
    int length() const { return static_cast<int>(m_text.size()); }
    int caret() const { return m_caret; }
    int anchor() const { return m_anchor; }
    int selStart() const { return m_caret < m_anchor ? m_caret : m_anchor; }
    int selEnd() const { return m_caret < m_anchor ? m_anchor : m_caret; }
    bool hasSelection() const { return m_caret != m_anchor; }
    std::wstring selectedText() const;

    // Replaces the whole text; caret and anchor go to the start.
    void Assign(std::wstring text);
    // Selects from `anchor` to `caret`, each clamped into the text.
    void Select(int anchor, int caret);
    // Moves the caret to `pos` (clamped); the anchor stays with `extend`,
    // else it follows.
    void MoveTo(int pos, bool extend);
    // Replaces the selection with `s` cut to what fits in `limit`
    // characters; the caret goes after the inserted text. `*cut` tells
    // whether `s` had to be shortened. Returns whether the text changed.
    bool Replace(const std::wstring& s, size_t limit, bool* cut = nullptr);
    // Deletes the selection if there is one, else the character (or word)
    // before / after the caret. Returns whether the text changed.
    bool DeleteBackward(bool word);
    bool DeleteForward(bool word);

    // Word boundaries: a word is a run of characters other than blanks.
    // The start of the word at or before `pos`, skipping blanks first.
    int WordLeft(int pos) const;
    // The start of the next word after `pos` (or the end of the text).
    int WordRight(int pos) const;
    // The word (or run of blanks) around `pos`, as [first, last).
    std::pair<int, int> WordAt(int pos) const;

private:
    int Clamp(int pos) const;

    std::wstring m_text;
    int m_caret = 0;
    int m_anchor = 0;
};

}  // namespace ktwin
