// The converter's status file reader and writer, on small byte fixtures.

#include "KtXmlDocument.h"
#include "PelmoraHarness.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds expected text without going through ktutf8. The lead byte selects the length and the
// mask, then each continuation byte adds six bits: E2 82 AC gives 0x2, 0x82, then 0x20AC. A
// four-byte sequence would be misread as three bytes, so keep such characters out of expected
// strings.
std::u16string U16(const std::string& utf8) {
    // Test fixtures use ASCII and BMP characters only.
    std::u16string out;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char b = static_cast<unsigned char>(utf8[i]);
        size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : 3;
        char16_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : (b & 0x0F);
        for (size_t k = 1; k < len; ++k) c = static_cast<char16_t>((c << 6) | (utf8[i + k] & 0x3F));
        out.push_back(c);
        i += len;
    }
    return out;
}

// Counterpart of convtest::Utf16File with the opposite byte order: FE FF first, then the high byte
// of each unit.
std::string Utf16Be(const std::string& utf8) {
    std::string out = "\xFE\xFF";
    for (char16_t c : U16(utf8)) {
        out.push_back(static_cast<char>(c >> 8));
        out.push_back(static_cast<char>(c & 0xFF));
    }
    return out;
}

// Passes the length explicitly, so the zero bytes found in UTF-16 input count as data.
bool Load(CKtXmlDocument& doc, const std::string& bytes) {
    return doc.LoadFromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Expected at the head of each saved text, whatever declaration the input had, and even when
// nothing else is saved.
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n";

// Pins down the lenient parts of the parser as well as the layout. With k='v' m="w" the single
// quotes do not delimit a value, so k takes the next double-quoted one and m disappears. Text
// survives in an element that has no children, but is dropped between child nodes.
TEST(ConverterXml, LoadsAndSavesInItsOwnLayout) {
    struct Case {
        const char* name;
        std::string input;
        std::string saved;  // after the declaration
    };
    // The space and slashes inside the quoted values check that neither ends a value or closes the
    // tag early.
    const std::string wave = "<Wave src=\"C:/a b.mp3\" dst=\"/tmp/x.wav\"/>";
    const std::string waveOut = "<Wave src=\"C:/a b.mp3\" dst=\"/tmp/x.wav\"/>\r\n";
    const Case cases[] = {
        {"plain ASCII", wave, waveOut},
        {"UTF-16LE with BOM", convtest::Utf16File(wave), waveOut},
        {"UTF-16BE with BOM", Utf16Be(wave), waveOut},
        {"UTF-8 with BOM", "\xEF\xBB\xBF<Wave src=\"caf\xC3\xA9 \xE2\x82\xAC\"/>",
         "<Wave src=\"caf\xC3\xA9 \xE2\x82\xAC\"/>\r\n"},
        {"UTF-8 without BOM", "<Wave src=\"na\xC3\xAFve\"/>", "<Wave src=\"na\xC3\xAFve\"/>\r\n"},
        {"decoding stops at a four-byte sequence", "<a/>\xF0\x9F\x98\x80<b/>", "<a/>\r\n"},
        {"declaration replaced", "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Wave/>",
         "<Wave/>\r\n"},
        {"text kept verbatim", "<a>  two  words\t</a>", "<a>  two  words\t</a>\r\n"},
        {"text between children dropped", "<a> x <b k=\"1\"/> y <!--c--> z </a>",
         "<a>\r\n\t<b k=\"1\"/>\r\n\t<!--c-->\r\n</a>\r\n"},
        {"entities untouched", "<a v=\"&amp;&lt;\">&gt;</a>", "<a v=\"&amp;&lt;\">&gt;</a>\r\n"},
        {"nesting indented with tabs", "<r><s><t/></s></r>", "<r>\r\n\t<s>\r\n\t\t<t/>\r\n\t</s>\r\n</r>\r\n"},
        {"end tag name not compared", "<a>x</b>", "<a>x</a>\r\n"},
        {"spaces around = and value-less attribute", "<a k = \"v\" flag/>", "<a k=\"v\" flag=\"\"/>\r\n"},
        {"single quotes not recognised", "<a k='v' m=\"w\"/>", "<a k=\"w\"/>\r\n"},
        {"comment at top level", "<!-- note --><a/>", "<!-- note -->\r\n<a/>\r\n"},
        {"markup cut off at the end", "<a/><b", "<a/>\r\n"},
        {"no markup at all", "just text", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new document for each case, so no content carries over from the one before.
        CKtXmlDocument doc;
        ASSERT_TRUE(Load(doc, c.input));
        EXPECT_EQ(doc.ToText(), U16(kDecl + c.saved));
    }
}

// These inputs sit close to ones accepted above: a three-byte sequence cut by the end fails, while
// a four-byte lead merely stops decoding, and an element left open fails, while an unfinished tag
// at the end is ignored.
TEST(ConverterXml, RejectsWhatItCannotRead) {
    struct Case {
        const char* name;
        std::string input;
    };
    const Case cases[] = {
        {"two bytes", "\xFF\xFE"},
        {"unclosed element", "<Wave src=\"a\">"},
        {"end tag with nothing open", "<a/></a>"},
        {"comment markup too short", "<a/><!-></a>"},
        {"invalid UTF-8 lead byte", "<a v=\"\xFF\"/>"},
        {"UTF-8 sequence cut by the end", "<a/>\xE2\x82"},
        {"missing continuation byte", "<a v=\"\xC3(\"/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CKtXmlDocument doc;
        // Loading something valid first makes the empty-document check below meaningful: the old
        // node has to be gone after the failure.
        ASSERT_TRUE(Load(doc, "<Old/>"));
        EXPECT_FALSE(Load(doc, c.input));
        EXPECT_EQ(doc.GetChildCount(), 0u) << "a failed load leaves an empty document";
        EXPECT_FALSE(doc.ErrorText().empty()) << "a failed load says why";
    }
    // A save that cannot write says why in the C library's words.
    CKtXmlDocument doc;
    ASSERT_TRUE(Load(doc, "<a/>"));
    EXPECT_TRUE(doc.ErrorText().empty());
    EXPECT_FALSE(doc.Save("/nonexistent-folder/job.xml"));
    EXPECT_EQ(doc.ErrorText(), "No such file or directory");
    // On Linux /dev/full can be opened but refuses writes with ENOSPC, so this covers a failure
    // after opening, where the path above fails at opening. The second message must also replace
    // the first.
    EXPECT_FALSE(doc.Save("/dev/full"));
    EXPECT_EQ(doc.ErrorText(), "No space left on device");
}

// Setting an existing attribute moves it to the end: done, src, dst becomes src, dst, done, with
// the count still 3. Code that keeps an index into the attribute list across SetAttribute would
// then see a different entry.
TEST(ConverterXml, SetAttributeAppendsAndSavesByteExact) {
    testsupport::TempDir dir;
    CKtXmlDocument doc;
    ASSERT_TRUE(Load(doc, "<Wave done=\"0\" src=\"in.mp3\" dst=\"out.wav\"></Wave>"));
    CKtXmlNode* wave = doc.FindElement(u"Wave");
    ASSERT_NE(wave, nullptr);
    ASSERT_EQ(wave->GetAttributes().size(), 3u);
    EXPECT_TRUE(wave->FindAttribute(u"done")->value.View() == u"0");
    EXPECT_FALSE(wave->FindAttribute(u"src")->name.OwnsStorage()) << "parsed texts point into the buffer";
    // Element lookup is case-sensitive.
    EXPECT_EQ(doc.FindElement(u"wave"), nullptr);

    wave->SetAttribute(u"done", u"1");
    ASSERT_EQ(wave->GetAttributes().size(), 3u);
    EXPECT_TRUE(wave->GetAttributes()[2]->name.View() == u"done");
    // The new value is not part of the parsed buffer, so it has to hold its own storage.
    EXPECT_TRUE(wave->GetAttributes()[2]->value.OwnsStorage());

    const std::string path = dir / "job.xml";
    ASSERT_TRUE(doc.Save(path));
    // Compares raw bytes, which fixes the byte-order mark, the byte order and the CRLF line ends
    // too. The empty start and end tag pair is written as one self-closing tag.
    EXPECT_EQ(convtest::ReadFile(path),
              convtest::Utf16File(kDecl + "<Wave src=\"in.mp3\" dst=\"out.wav\" done=\"1\"/>\r\n"));

    // Saving replaces the file; a file that cannot be created is a failure.
    CKtXmlDocument again;
    ASSERT_TRUE(again.Load(path));
    EXPECT_EQ(again.ToText(), doc.ToText());
    EXPECT_FALSE(doc.Save(dir / "missing/job.xml"));
    EXPECT_FALSE(again.Load(dir / "nothing.xml"));
    // A path that exists but names a directory must fail just like a missing file.
    EXPECT_FALSE(again.Load(dir.path()));
}

// A tab does not end a name. The name therefore runs on to the first space and swallows the whole
// src attribute, leaving dst as the only attribute and making a lookup of Wave fail.
TEST(ConverterXml, NameRunsToTheNextSpaceSlashOrBracket) {
    CKtXmlDocument doc;
    ASSERT_TRUE(Load(doc, "<Wave\tsrc=\"a\" dst=\"b\"/>"));
    EXPECT_EQ(doc.FindElement(u"Wave"), nullptr);
    ASSERT_EQ(doc.GetChildCount(), 1u);
    const CKtXmlNode* node = doc.GetChildren()[0].get();
    EXPECT_TRUE(node->GetName() == u"Wave\tsrc=\"a\"");
    ASSERT_EQ(node->GetAttributes().size(), 1u);
    EXPECT_TRUE(node->GetAttributes()[0]->name.View() == u"dst");
}

TEST(ConverterXml, DeepNestingNeitherOverflowsTheStackNorBlowsUp) {
    // With a common 8 MiB stack, 200000 levels leave about 40 bytes each, too little for a
    // recursive parser or destructor. Both loading and freeing must therefore work without a call
    // per level.
    const int depth = 200000;
    std::string deep;
    for (int i = 0; i < depth; ++i) deep += "<e>";
    for (int i = 0; i < depth; ++i) deep += "</e>";
    {
        CKtXmlDocument doc;
        ASSERT_TRUE(Load(doc, deep));
    }  // freed here

    testsupport::TempDir dir;
    CKtXmlDocument doc;
    std::string medium;
    // Saving is tried at a smaller depth because indentation grows with the square of the depth:
    // 3000 levels write about 9 million tabs, 200000 would write about 40 billion.
    for (int i = 0; i < 3000; ++i) medium += "<e>";
    for (int i = 0; i < 3000; ++i) medium += "</e>";
    ASSERT_TRUE(Load(doc, medium));
    ASSERT_TRUE(doc.Save(dir / "deep.xml"));
    CKtXmlDocument back;
    ASSERT_TRUE(back.Load(dir / "deep.xml"));
    // Equality also requires the indentation to be dropped on loading; if it were kept as text,
    // the second result would differ.
    EXPECT_EQ(back.ToText(), doc.ToText());
}

}  // namespace
