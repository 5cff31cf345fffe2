/*
 * Builds, searches and frees the nodes of the tree. Nodes and attributes are held through
 * unique_ptr, so a pointer from AppendChild stays valid while the list grows. Attributes found by
 * parsing are views and those from SetAttribute are copies, yet both share one list and are
 * searched alike.
 */
#include "KtXmlNode.h"

#include <algorithm>

CKtXmlNode::~CKtXmlNode() { RemoveAllChildren(); }

// Frees the subtree without recursion, so that a deeply nested file cannot
// exhaust the stack.
void CKtXmlNode::RemoveAllChildren() {
    // The children move to a local work list, and each node hands over its own children before it
    // is destroyed. Its destructor then finds none, so destructor calls do not nest with depth.
    std::vector<std::unique_ptr<CKtXmlNode>> pending = std::move(m_children);
    m_children.clear();
    while (!pending.empty()) {
        std::unique_ptr<CKtXmlNode> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->m_children) pending.push_back(std::move(child));
        node->m_children.clear();
    }
}

// The pointer becomes invalid once SetAttribute replaces that attribute.
CKtXmlAttribute* CKtXmlNode::FindAttribute(std::u16string_view name) const {
    for (const auto& a : m_attributes)
        if (a->name.View() == name) return a.get();
    return nullptr;
}

void CKtXmlNode::SetAttribute(std::u16string_view name, std::u16string_view value) {
    auto it = std::find_if(m_attributes.begin(), m_attributes.end(),
                           [&](const std::unique_ptr<CKtXmlAttribute>& a) { return a->name.View() == name; });
    if (it != m_attributes.end()) m_attributes.erase(it);
    auto a = std::make_unique<CKtXmlAttribute>();
    a->name = CKtXmlText::Owned(name);
    a->value = CKtXmlText::Owned(value);
    m_attributes.push_back(std::move(a));
}

CKtXmlNode* CKtXmlNode::AppendChild(int kind) {
    m_children.push_back(std::make_unique<CKtXmlNode>(kind, this));
    return m_children.back().get();
}

void CKtXmlNode::AppendBorrowedAttribute(std::u16string_view name, std::u16string_view value) {
    auto a = std::make_unique<CKtXmlAttribute>();
    a->name = CKtXmlText::Borrowed(name);
    a->value = CKtXmlText::Borrowed(value);
    m_attributes.push_back(std::move(a));
}
