/*
 * Turns the bytes of a small XML file into a tree of nodes and writes a tree back as indented
 * UTF-16 text. Load reads the file and passes its bytes to LoadFromBytes, where Decode fills
 * m_buffer and Parse then builds nodes whose names, texts and values are views into it. The buffer
 * must stay unchanged while those nodes exist, so Clear frees the tree first. ToText and Save
 * share one walk, Serialize, and differ in the Sink that receives the pieces.
 */
#include "KtXmlDocument.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::u16string_view kDeclaration = u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n";

// Continuation bytes have the bit pattern 10xxxxxx, that is 0x80 to 0xBF.
bool IsContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// Length of the UTF-8 sequence that starts with `lead`, or 0 for a byte that
// cannot start one.
size_t SequenceLength(uint8_t lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 0;
}

// Structural check only: lead byte and continuation bytes. Overlong forms and
// encoded surrogates pass, as they always have for this file.
bool IsValidUtf8(const uint8_t* p, size_t n) {
    size_t i = 0;
    while (i < n) {
        size_t len = SequenceLength(p[i]);
        // A sequence cut off by the end of the input fails here, before the inner loop could read
        // past it: lead 0xE2 needs 3 bytes, so with 2 left the text is refused.
        if (len == 0 || len > n - i) return false;
        for (size_t k = 1; k < len; ++k)
            if (!IsContinuation(p[i + k])) return false;
        i += len;
    }
    return true;
}

// One UTF-16 code unit per one-, two- or three-byte sequence; stops at the
// first four-byte sequence and ignores the rest. Input already validated.
void DecodeUtf8(const uint8_t* p, size_t n, std::u16string& out) {
    // Each sequence yields at most one unit and takes at least one byte, so n units are enough.
    out.reserve(n);
    size_t i = 0;
    while (i < n) {
        uint8_t b = p[i];
        size_t len = SequenceLength(b);
        char16_t c;
        if (len == 1) {
            c = b;
        } else if (len == 2) {
            // Five bits from the lead and six from the next byte: C3 A9 gives 0xC0 | 0x29 = 0xE9.
            c = static_cast<char16_t>(((b & 0x1F) << 6) | (p[i + 1] & 0x3F));
        } else if (len == 3) {
            // Four, six and six bits: E2 82 AC gives 0x2000 | 0x80 | 0x2C = 0x20AC.
            c = static_cast<char16_t>(((b & 0x0F) << 12) | ((p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F));
        } else {
            return;
        }
        out.push_back(c);
        i += len;
    }
}

// unique_ptr calls its deleter only for a non-null pointer, so a failed fopen does not lead to
// fclose.
struct FileCloser {
    void operator()(FILE* f) const { fclose(f); }
};

}  // namespace

// Receives the saved text piece by piece.
class CKtXmlDocument::Sink {
public:
    virtual ~Sink() = default;
    virtual void Write(std::u16string_view text) = 0;
    // A depth greater than the constant's length goes out in several pieces, so no string has to
    // be built for it.
    void Tabs(size_t count) {
        static const std::u16string_view kTabs = u"\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
        while (count > 0) {
            size_t k = count < kTabs.size() ? count : kTabs.size();
            Write(kTabs.substr(0, k));
            count -= k;
        }
    }
};

// The base class destructor runs after m_buffer is destroyed, so the nodes that point into the
// buffer are freed here.
CKtXmlDocument::~CKtXmlDocument() { Clear(); }

void CKtXmlDocument::Clear() {
    RemoveAllChildren();
    m_buffer.clear();
    m_buffer.shrink_to_fit();
}

bool CKtXmlDocument::Load(const std::string& path) {
    Clear();
    // O_NONBLOCK keeps the open from waiting when the path is a FIFO without a writer; the S_ISREG
    // test below then turns it away.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        m_error = std::strerror(errno);
        return false;
    }
    struct stat st {};
    std::vector<uint8_t> bytes;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!ok) m_error = "not a regular file";
    if (ok) {
        // The size only saves reallocations. The loop reads to the end of the file, even if its
        // length has changed since fstat.
        bytes.reserve(static_cast<size_t>(st.st_size));
        uint8_t chunk[65536];
        for (;;) {
            ssize_t n = read(fd, chunk, sizeof chunk);
            // A read interrupted by a signal before it delivered data is repeated, not counted as
            // a failure.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                ok = false;
                // Taken before close, which may change errno.
                m_error = std::strerror(errno);
            }
            if (n <= 0) break;
            bytes.insert(bytes.end(), chunk, chunk + n);
        }
    }
    close(fd);
    if (!ok) return false;
    return LoadFromBytes(bytes.data(), bytes.size());
}

bool CKtXmlDocument::LoadFromBytes(const uint8_t* data, size_t size) {
    Clear();
    m_error.clear();
    // Decode looks at the first three bytes for a byte-order mark without checking the size, so
    // shorter input must stop here.
    if (size < 3) {
        m_error = "too short for an XML document";
    } else if (!Decode(data, size)) {
        m_error = "neither UTF-16 nor valid UTF-8";
    } else if (Parse()) {
        return true;
    }
    // Parse may fail with part of the tree built. Clear removes it but leaves m_error alone, so
    // the reason survives.
    Clear();
    return false;
}

bool CKtXmlDocument::Decode(const uint8_t* data, size_t size) {
    if (data[0] == 0xFF && data[1] == 0xFE) {
        // The two mark bytes are not counted, and an odd last byte is dropped: size 7 gives (7 -
        // 2) / 2 = 2 units.
        size_t count = (size - 2) / 2;
        m_buffer.resize(count);
        for (size_t i = 0; i < count; ++i)
            m_buffer[i] = static_cast<char16_t>(data[2 + 2 * i] | (data[3 + 2 * i] << 8));
    } else if (data[0] == 0xFE && data[1] == 0xFF) {
        size_t count = (size - 2) / 2;
        m_buffer.resize(count);
        for (size_t i = 0; i < count; ++i)
            m_buffer[i] = static_cast<char16_t>((data[2 + 2 * i] << 8) | data[3 + 2 * i]);
    } else {
        if (data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
            data += 3;
            size -= 3;
        }
        // The whole input is checked first because DecodeUtf8 reads the bytes after a lead without
        // bounds tests.
        if (!IsValidUtf8(data, size)) return false;
        DecodeUtf8(data, size, m_buffer);
    }
    // Parsed texts are zero-terminated in place, so the characters end at the
    // first NUL.
    size_t nul = m_buffer.find(char16_t(0));
    if (nul != std::u16string::npos) m_buffer.resize(nul);
    return true;
}

// Goes from one '<' to the next, with current as the innermost open element and contentStart
// holding one entry for each open element. Markup that lacks its end stops the scan; what was read
// so far is accepted if no element is open. Text without any '<' gives an empty document.
bool CKtXmlDocument::Parse() {
    const std::u16string_view s(m_buffer);
    const size_t n = s.size();
    CKtXmlNode* current = this;
    // Where the start tag of each open element ended (its content begins).
    std::vector<size_t> contentStart;
    size_t pos = 0;

    for (;;) {
        size_t lt = s.find(u'<', pos);
        if (lt == std::u16string_view::npos) break;
        size_t markupStart = lt + 1;
        size_t markupEnd;
        // A comment may contain '>', so its end is searched as two dashes followed by '>', not as
        // the first '>'.
        if (n - markupStart > 6 && s.compare(markupStart, 3, u"!--") == 0) {
            size_t close = s.find(u"-->", markupStart + 3);
            if (close == std::u16string_view::npos) break;
            markupEnd = close + 2;  // the markup keeps the closing "--"
            pos = close + 3;
        } else {
            size_t gt = s.find(u'>', markupStart);
            if (gt == std::u16string_view::npos || gt == markupStart) break;
            markupEnd = gt;
            pos = gt + 1;
        }
        const std::u16string_view markup = s.substr(markupStart, markupEnd - markupStart);

        if (markup[0] == u'!') {
            // With fewer than five characters, the size - 5 below would wrap around.
            if (markup.size() < 5) {
                m_error = "malformed comment at character " + std::to_string(lt);
                return false;
            }
            CKtXmlNode* comment = current->AppendChild(KIND_COMMENT);
            // Cuts three characters in front and two behind: the markup !--ab-- has size 7, so
            // substr(3, 2) leaves ab.
            comment->SetBorrowedName(markup.substr(3, markup.size() - 5));
        } else if (markup[0] == u'/') {
            if (current == this) {
                m_error = "end tag without a start tag at character " + std::to_string(lt);
                return false;
            }
            // Text is the stretch between the start tag and this end tag: content starting at 3
            // with the end tag at 5 gives substr(3, 2). A comment counts as a child too, so an
            // element that holds one keeps no text.
            if (current->GetChildCount() == 0)
                current->SetBorrowedText(s.substr(contentStart.back(), lt - contentStart.back()));
            current = current->GetParent();
            contentStart.pop_back();
        } else if (markup[0] == u'?') {
            // Declarations and processing instructions are dropped.
        } else {
            const size_t m = markup.size();
            size_t i = 0;
            while (i < m && markup[i] != u' ' && markup[i] != u'/' && markup[i] != u'>') ++i;
            CKtXmlNode* element = current->AppendChild(KIND_ELEMENT);
            element->SetBorrowedName(markup.substr(0, i));
            bool empty = i < m && markup[i] == u'/';
            // Each pass either breaks or moves i past a closing quote, so the loop ends.
            while (!empty && i < m) {
                while (i < m && markup[i] == u' ') ++i;
                if (i >= m) break;
                size_t nameStart = i;
                while (i < m && markup[i] != u' ' && markup[i] != u'/' && markup[i] != u'=' && markup[i] != u'>')
                    ++i;
                std::u16string_view name = markup.substr(nameStart, i - nameStart);
                // Reached at a slash or at the end of the markup. A name read up to here is an
                // attribute without a value; the name is empty when the slash directly follows a
                // closing quote or a space, and then only the empty flag is set.
                if (i >= m || markup[i] == u'/') {
                    empty = i < m;
                    if (!name.empty()) element->AppendBorrowedAttribute(name, {});
                    break;
                }
                size_t open = markup.find(u'"', i);
                if (open == std::u16string_view::npos) {
                    element->AppendBorrowedAttribute(name, {});
                    break;
                }
                size_t closing = markup.find(u'"', open + 1);
                if (closing == std::u16string_view::npos) {
                    // Without a closing quote, the rest of the markup becomes the value.
                    element->AppendBorrowedAttribute(name, markup.substr(open + 1));
                    break;
                }
                element->AppendBorrowedAttribute(name, markup.substr(open + 1, closing - open - 1));
                i = closing + 1;
            }
            if (!empty) {
                // Later markup now belongs to this element. pos already lies just behind its '>',
                // where its content begins.
                current = element;
                contentStart.push_back(pos);
            }
        }
    }
    if (current != this) m_error = "an element is not closed";
    return current == this;
}

CKtXmlNode* CKtXmlDocument::FindElement(std::u16string_view name) const {
    for (const auto& child : GetChildren())
        if (child->GetKind() == KIND_ELEMENT && child->GetName() == name) return child.get();
    return nullptr;
}

// Depth-first without recursion: a deeply nested document must not exhaust
// the stack.
void CKtXmlDocument::Serialize(Sink& out) const {
    out.Write(kDeclaration);
    // An element whose start tag is written but whose end tag is still due; nextChild is the index
    // of the child to write next. The number of frames is the indentation depth.
    struct Frame {
        const CKtXmlNode* node;
        size_t nextChild;
    };
    std::vector<Frame> stack;
    // Writes a node at the current depth and pushes a frame only if it has children; other nodes
    // are finished on return. Names, values and texts go out as stored: parsing decodes no
    // entities, so a parsed &amp; comes back unchanged.
    auto open = [&](const CKtXmlNode* node) {
        const size_t depth = stack.size();
        out.Tabs(depth);
        if (node->GetKind() == KIND_COMMENT) {
            out.Write(u"<!--");
            out.Write(node->GetName());
            out.Write(u"-->\r\n");
            return;
        }
        out.Write(u"<");
        out.Write(node->GetName());
        for (const auto& a : node->GetAttributes()) {
            out.Write(u" ");
            out.Write(a->name.View());
            out.Write(u"=\"");
            out.Write(a->value.View());
            out.Write(u"\"");
        }
        if (node->GetChildCount() == 0) {
            if (node->GetText().empty()) {
                out.Write(u"/>\r\n");
            } else {
                out.Write(u">");
                out.Write(node->GetText());
                out.Write(u"</");
                out.Write(node->GetName());
                out.Write(u">\r\n");
            }
            return;
        }
        out.Write(u">\r\n");
        stack.push_back({node, 0});
    };

    for (const auto& top : GetChildren()) {
        open(top.get());
        while (!stack.empty()) {
            Frame& f = stack.back();
            if (f.nextChild < f.node->GetChildCount()) {
                // The index is advanced and the child fetched before open is called, because open
                // may push a frame, move the vector's storage and leave f dangling.
                const CKtXmlNode* child = f.node->GetChildren()[f.nextChild++].get();
                open(child);
            } else {
                // Copied out because pop_back destroys the frame. After the pop, the stack size is
                // again the depth at which the start tag was written, so both tags line up.
                const CKtXmlNode* done = f.node;
                stack.pop_back();
                out.Tabs(stack.size());
                out.Write(u"</");
                out.Write(done->GetName());
                out.Write(u">\r\n");
            }
        }
    }
}

std::u16string CKtXmlDocument::ToText() const {
    class ToString final : public Sink {
    public:
        void Write(std::u16string_view text) override { text_.append(text.data(), text.size()); }
        std::u16string text_;
    } sink;
    Serialize(sink);
    // A member of a local object is not moved on return by itself; without std::move the text
    // would be copied.
    return std::move(sink.text_);
}

bool CKtXmlDocument::Save(const std::string& path) const {
    // The text goes out in chunks rather than built whole first: the
    // indentation grows with the square of the nesting depth, and a hostile
    // file must not be able to exhaust memory through it.
    class ToFile final : public Sink {
    public:
        explicit ToFile(FILE* f) : file_(f) {}
        void Write(std::u16string_view text) override {
            for (char16_t c : text) {
                // Flushes while there is no room for a full unit, so the two bytes of a character
                // stay together.
                if (used_ + 2 > sizeof bytes_) Flush();
                // Low byte first, whatever the byte order of the machine.
                bytes_[used_++] = static_cast<uint8_t>(c & 0xFF);
                bytes_[used_++] = static_cast<uint8_t>(c >> 8);
            }
        }
        void Flush() {
            if (used_ > 0 && fwrite(bytes_, 1, used_, file_) != used_) failed_ = true;
            // Reset even after a failed write, so that Write always has room and the walk can
            // finish; failed_ keeps the failure.
            used_ = 0;
        }
        bool failed_ = false;

    private:
        FILE* file_;
        uint8_t bytes_[65536];
        size_t used_ = 0;
    };

    m_error.clear();
    std::unique_ptr<FILE, FileCloser> file(fopen(path.c_str(), "wbe"));
    if (!file) {
        m_error = std::strerror(errno);
        return false;
    }
    // On the heap because the object contains its 65536-byte buffer.
    auto sink = std::make_unique<ToFile>(file.get());
    const uint8_t bom[2] = {0xFF, 0xFE};
    if (fwrite(bom, 1, 2, file.get()) != 2) sink->failed_ = true;
    Serialize(*sink);
    // The destructor does not flush, so the last partial chunk must go out here, before failed_ is
    // read.
    sink->Flush();
    bool ok = !sink->failed_;
    if (!ok) m_error = std::strerror(errno);
    // fclose writes what stdio still holds and can fail itself, for example on a full disk, so its
    // result counts. release keeps the deleter from closing the file twice, and the test of ok
    // keeps an earlier error text.
    if (fclose(file.release()) != 0 && ok) {
        ok = false;
        m_error = std::strerror(errno);
    }
    return ok;
}
