// Fuzz target for the converter's status file reader and writer. Besides
// crashes, leaks and hangs it checks two properties: a failed load leaves
// an empty document, and what the writer produces reads back to the same
// text (the layout is a fixed point). The one known exception: nothing is
// escaped, so an element with an empty name and no attributes is written
// as "</>" or "<>", which read back as other markup.

#include "KtXmlDocument.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {
std::string AsFileBytes(const std::u16string& text) {
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return bytes;
}

bool HasBareNamelessElement(const CKtXmlNode& root) {
    std::vector<const CKtXmlNode*> pending{&root};
    while (!pending.empty()) {
        const CKtXmlNode* node = pending.back();
        pending.pop_back();
        if (node->GetKind() == CKtXmlNode::KIND_ELEMENT && node->GetName().empty() && node->GetAttributes().empty())
            return true;
        for (const auto& child : node->GetChildren()) pending.push_back(child.get());
    }
    return false;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CKtXmlDocument doc;
    if (!doc.LoadFromBytes(data, size)) {
        if (doc.GetChildCount() != 0) __builtin_trap();
        return 0;
    }
    if (CKtXmlNode* wave = doc.FindElement(u"Wave")) {
        wave->FindAttribute(u"src");
        wave->FindAttribute(u"dst");
        wave->SetAttribute(u"done", u"1");
    }
    const std::u16string text = doc.ToText();
    if (HasBareNamelessElement(doc)) return 0;
    const std::string bytes = AsFileBytes(text);
    CKtXmlDocument again;
    if (!again.LoadFromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) __builtin_trap();
    if (again.ToText() != text) __builtin_trap();
    return 0;
}
