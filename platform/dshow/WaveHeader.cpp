/*
 * Builds the bytes that precede the PCM data as a flat vector, using a small little-endian writer.
 * Build and Size both classify the format through IsExtensible, and Build takes its RIFF size from
 * Size, so the two must count the same chunks. The plain and 64-bit layouts have equal length,
 * which lets one overwrite the other at offset 0.
 */
#include "WaveHeader.h"

namespace {

class Writer {
public:
    explicit Writer(std::vector<uint8_t>& out) : m_out(out) {}
    void Tag(const char* four) { m_out.insert(m_out.end(), four, four + 4); }
    void U16(uint32_t v) {
        m_out.push_back(static_cast<uint8_t>(v));
        m_out.push_back(static_cast<uint8_t>(v >> 8));
    }
    void U32(uint64_t v) {
        for (int i = 0; i < 4; ++i) m_out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void U64(uint64_t v) {
        for (int i = 0; i < 8; ++i) m_out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    // Data1 to Data3 go out as little-endian integers, while Data4 is a byte array and keeps its
    // order.
    void Guid(const GUID& g) {
        U32(g.Data1);
        U16(g.Data2);
        U16(g.Data3);
        m_out.insert(m_out.end(), g.Data4, g.Data4 + 8);
    }

private:
    std::vector<uint8_t>& m_out;
};

bool IsExtensible(const AM_MEDIA_TYPE& format, WAVEFORMATEXTENSIBLE* w) {
    *w = WAVEFORMATEXTENSIBLE();
    // The short structure is read first, because the longer one may only be asked for once the tag
    // announces it.
    format.GetFormat(&w->Format);
    return w->Format.wFormatTag == WAVE_FORMAT_EXTENSIBLE && format.GetFormat(w);
}

constexpr size_t kDs64Size = 28;

}  // namespace

size_t WaveHeader::Size(const AM_MEDIA_TYPE& format) {
    WAVEFORMATEXTENSIBLE w;
    // Comes to 12 + 36 + 24 + 8 = 80 bytes for a plain format and 104 for an extensible one.
    return 12 + (8 + kDs64Size) + (8 + (IsExtensible(format, &w) ? 40 : 16)) + 8;
}

std::vector<uint8_t> WaveHeader::Build(const AM_MEDIA_TYPE& format, uint64_t dataBytes, uint64_t riffLimit) {
    WAVEFORMATEXTENSIBLE w;
    const bool extensible = IsExtensible(format, &w);
    const size_t headerSize = Size(format);
    const uint64_t pad = dataBytes & 1;  // chunks are padded to an even size
    // The RIFF size leaves out its own tag and size field, hence the 8. With an 80-byte header and
    // 1001 data bytes it is 72 + 1001 + 1 = 1074. The pad byte is only counted here; whoever
    // writes the data has to add it.
    const uint64_t riffSize = headerSize - 8 + dataBytes + pad;
    // The second test still catches a data size so large that the sum above wraps.
    const bool rf64 = riffSize > riffLimit || dataBytes > riffLimit;
    // Keeps the frame count below from dividing by zero.
    const uint32_t blockAlign = w.Format.nBlockAlign ? w.Format.nBlockAlign : 1;

    std::vector<uint8_t> out;
    out.reserve(headerSize);
    Writer wr(out);
    wr.Tag(rf64 ? "RF64" : "RIFF");
    wr.U32(rf64 ? 0xFFFFFFFFu : riffSize);
    wr.Tag("WAVE");
    if (rf64) {
        wr.Tag("ds64");
        wr.U32(kDs64Size);
        wr.U64(riffSize);
        wr.U64(dataBytes);
        wr.U64(dataBytes / blockAlign);  // sample frames
        wr.U32(0);                       // no table entries
    } else {
        wr.Tag("JUNK");
        wr.U32(kDs64Size);
        out.resize(out.size() + kDs64Size, 0);
    }
    wr.Tag("fmt ");
    wr.U32(extensible ? 40 : 16);
    wr.U16(w.Format.wFormatTag);
    wr.U16(w.Format.nChannels);
    wr.U32(w.Format.nSamplesPerSec);
    wr.U32(w.Format.nAvgBytesPerSec);
    wr.U16(w.Format.nBlockAlign);
    wr.U16(w.Format.wBitsPerSample);
    if (extensible) {
        wr.U16(22);
        wr.U16(w.wValidBitsPerSample);
        wr.U32(w.dwChannelMask);
        wr.Guid(w.SubFormat);
    }
    wr.Tag("data");
    // Unlike the RIFF size, the chunk's own size excludes the pad byte.
    wr.U32(rf64 ? 0xFFFFFFFFu : dataBytes);
    return out;
}
