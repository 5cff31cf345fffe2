#pragma once
// A node of the converter's status file tree: the document itself, an
// element or a comment. A node owns its attributes and children.

#include "KtXmlAttribute.h"

#include <memory>
#include <string_view>
#include <vector>

class CKtXmlNode {
public:
    enum Kind { KIND_DOCUMENT = 0, KIND_ELEMENT = 1, KIND_COMMENT = 2 };

    CKtXmlNode(int kind, CKtXmlNode* parent) : m_kind(kind), m_parent(parent) {}
    virtual ~CKtXmlNode();
    CKtXmlNode(const CKtXmlNode&) = delete;
    CKtXmlNode& operator=(const CKtXmlNode&) = delete;

    int GetKind() const { return m_kind; }
    CKtXmlNode* GetParent() const { return m_parent; }

    // An element's name or a comment's content; empty for the document.
    std::u16string_view GetName() const { return m_name.View(); }
    // An element's character content (kept only for elements without
    // children).
    std::u16string_view GetText() const { return m_text.View(); }
    const CKtXmlText& Name() const { return m_name; }
    const CKtXmlText& Text() const { return m_text; }
    void SetName(std::u16string_view name) { m_name = CKtXmlText::Owned(name); }
    void SetText(std::u16string_view text) { m_text = CKtXmlText::Owned(text); }

    const std::vector<std::unique_ptr<CKtXmlAttribute>>& GetAttributes() const { return m_attributes; }
    const std::vector<std::unique_ptr<CKtXmlNode>>& GetChildren() const { return m_children; }
    size_t GetChildCount() const { return m_children.size(); }

    // The first attribute named exactly `name` (case-sensitive), or null.
    CKtXmlAttribute* FindAttribute(std::u16string_view name) const;
    // Removes the attribute of that name if there is one, then appends a new
    // one with copies of name and value at the end of the list.
    void SetAttribute(std::u16string_view name, std::u16string_view value);

    // Appends a new child of the given kind and returns it (owned by this).
    CKtXmlNode* AppendChild(int kind);

protected:
    friend class CKtXmlDocument;
    void RemoveAllChildren();
    void SetBorrowedName(std::u16string_view name) { m_name = CKtXmlText::Borrowed(name); }
    void SetBorrowedText(std::u16string_view text) { m_text = CKtXmlText::Borrowed(text); }
    void AppendBorrowedAttribute(std::u16string_view name, std::u16string_view value);

private:
    int m_kind;
    CKtXmlNode* m_parent;
    CKtXmlText m_name;
    CKtXmlText m_text;
    std::vector<std::unique_ptr<CKtXmlAttribute>> m_attributes;
    std::vector<std::unique_ptr<CKtXmlNode>> m_children;
};
