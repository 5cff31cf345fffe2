#pragma once
// The converter's status file: a minimal XML reader and writer. The file is
// decoded into one UTF-16 buffer that parsed names, texts and values point
// into; it is written back as UTF-16LE with a byte-order mark, in this
// class's own layout. No entities, namespaces or validation.

#include "KtXmlNode.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class CKtXmlDocument : public CKtXmlNode {
public:
    CKtXmlDocument() : CKtXmlNode(KIND_DOCUMENT, nullptr) {}
    ~CKtXmlDocument() override;

    // Replaces the content with the file's. On failure the document is empty.
    bool Load(const std::string& path);
    // Same as Load, from bytes already in memory.
    bool LoadFromBytes(const uint8_t* data, size_t size);

    // Writes the whole document (FF FE, then UTF-16LE), replacing the file.
    bool Save(const std::string& path) const;
    // The text Save writes after the byte-order mark.
    std::u16string ToText() const;

    // Why the last Load or Save failed, in words (the C library's text for
    // file errors); empty after a success.
    const std::string& ErrorText() const { return m_error; }

    // The first top-level child whose name equals `name` exactly, or null.
    CKtXmlNode* FindElement(std::u16string_view name) const;

    // Frees the tree, then the character buffer.
    void Clear();

private:
    class Sink;
    bool Decode(const uint8_t* data, size_t size);
    bool Parse();
    void Serialize(Sink& sink) const;

    std::u16string m_buffer;  // decoded characters; parsed texts point in here
    mutable std::string m_error;
};
