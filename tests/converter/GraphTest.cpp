// Pieces of the conversion graph in process: pin lookup, connection rules
// and the WAV writer's header, RF64 switch and padding, read back by ffmpeg.

#include "ConvertToWav.h"
#include "FileWriter.h"
#include "FilterGraph.h"
#include "Guids.h"
#include "MediaSample.h"
#include "PelmoraHarness.h"
#include "WavDest.h"
#include "WaveHeader.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace {

// A filter with the pins it is given; it accepts any type.
class PinsOnly final : public BaseFilter {
public:
    // The pins are added in the order of the list. FindPin falls back on the first pin of a
    // direction, so this order decides the results below.
    PinsOnly(std::initializer_list<std::pair<const wchar_t*, PIN_DIRECTION>> pins) {
        for (auto& p : pins) AddPin(p.first, p.second);
    }
    HRESULT CheckMediaType(BasePin*, const AM_MEDIA_TYPE&) override { return S_OK; }
};

// A missing pin becomes the text "(none)", so the table below can state a failed search like any
// other result.
std::wstring NameOf(const std::shared_ptr<IPin>& pin) {
    PIN_INFO info;
    return pin && SUCCEEDED(pin->QueryPinInfo(&info)) ? info.achName : L"(none)";
}

TEST(ConverterGraph, FindPinPrefersTheExactNameElseTheFirstOfItsDirection) {
    // In is the third pin and the second input. Finding it by name therefore differs from the
    // fallback, which gives Alpha.
    auto filter = std::make_shared<PinsOnly>(std::initializer_list<std::pair<const wchar_t*, PIN_DIRECTION>>{
        {L"Alpha", PINDIR_INPUT}, {L"Output 7", PINDIR_OUTPUT}, {L"In", PINDIR_INPUT}});
    auto inputsOnly = std::make_shared<PinsOnly>(
        std::initializer_list<std::pair<const wchar_t*, PIN_DIRECTION>>{{L"in", PINDIR_INPUT}});
    struct Case {
        std::shared_ptr<IBaseFilter> filter;
        const wchar_t* name;
        PIN_DIRECTION dir;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {filter, L"In", PINDIR_INPUT, L"In"},          // exact, though not the first
        {filter, L"in", PINDIR_INPUT, L"Alpha"},       // case matters: falls back
        {filter, L"Output", PINDIR_OUTPUT, L"Output 7"},
        {filter, L"Alpha", PINDIR_OUTPUT, L"Output 7"},  // a name of the other direction does not count
        {inputsOnly, L"Out", PINDIR_OUTPUT, L"(none)"},
    };
    for (const Case& c : cases) EXPECT_EQ(NameOf(FindPin(c.filter, c.name, c.dir)), c.expected);
}

// Plays a block of PCM bytes in pieces on its own thread.
class PcmSource final : public BaseFilter {
public:
    PcmSource(const WAVEFORMATEX& format, std::vector<uint8_t> data) : m_data(std::move(data)) {
        m_mt.majortype = MEDIATYPE_Audio;
        m_mt.subtype = MEDIASUBTYPE_PCM;
        m_mt.formattype = FORMAT_WaveFormatEx;
        m_mt.SetFormat(format);
        m_out = AddPin(L"Out", PINDIR_OUTPUT);
    }
    // A std::thread destroyed while still joinable ends the program, so the thread is joined here
    // even if the graph was not stopped, as when an ASSERT leaves the test early.
    ~PcmSource() override { OnStop(); }
    HRESULT CheckMediaType(BasePin*, const AM_MEDIA_TYPE& mt) override {
        // Accepts just the type it offers, so a connection cannot settle on a format that the
        // bytes in m_data do not have.
        return mt.subtype == m_mt.subtype && mt.format == m_mt.format ? S_OK : S_FALSE;
    }
    HRESULT GetMediaType(BasePin*, int position, AM_MEDIA_TYPE* mt) override {
        // There is one type, at position 0. S_FALSE tells the caller that the list has ended.
        if (position != 0) return S_FALSE;
        *mt = m_mt;
        return S_OK;
    }

protected:
    HRESULT OnRun() override {
        // Delivery has its own thread so that OnRun returns at once and the test can wait for
        // completion while data flows. The thread uses m_data and m_out through this, so it must
        // be joined before the object goes away.
        m_thread = std::thread([this] {
            for (size_t at = 0; at < m_data.size(); at += 4096) {
                // The last piece may be shorter: 40000 bytes make nine pieces of 4096 and one of
                // 3136. The sample is built on a pointer into m_data, which stays unchanged while
                // the thread runs.
                MediaSample s(m_data.data() + at, static_cast<long>(std::min<size_t>(4096, m_data.size() - at)));
                // A refused sample ends the thread without an end of stream.
                if (FAILED(m_out->Deliver(&s))) return;
            }
            m_out->DeliverEndOfStream();
        });
        return S_OK;
    }
    void OnStop() override {
        // After a join the thread is no longer joinable, so calling this again, from the
        // destructor after a stop, does nothing.
        if (m_thread.joinable()) m_thread.join();
    }

private:
    AM_MEDIA_TYPE m_mt;
    std::vector<uint8_t> m_data;
    BasePin* m_out;
    std::thread m_thread;
};

WAVEFORMATEX Pcm(int channels, int rate, int bits) {
    WAVEFORMATEX w;
    w.wFormatTag = WAVE_FORMAT_PCM;
    w.nChannels = static_cast<WORD>(channels);
    w.nSamplesPerSec = static_cast<DWORD>(rate);
    w.wBitsPerSample = static_cast<WORD>(bits);
    // For stereo at 16 bits this is 2 * 16 / 8 = 4 bytes per frame, and at 8000 frames a second
    // the next line gives 32000. That line reads nBlockAlign, so the order matters.
    w.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    w.nAvgBytesPerSec = w.nSamplesPerSec * w.nBlockAlign;
    return w;
}

TEST(ConverterGraph, WavWriterHeaderRf64SwitchAndPadding) {
    testsupport::Watchdog dog(60, "graph");
    testsupport::TempDir dir;
    struct Case {
        const char* name;
        WAVEFORMATEX format;
        size_t bytes;
        uint64_t riffLimit;
        bool rf64;
    };
    // The second case has the same data as the first, with the limit lowered to 20000, so the
    // change to RF64 is tested without writing gigabytes. In the third, 1001 bytes is an odd size.
    const Case cases[] = {
        {"stereo 16-bit, plain RIFF", Pcm(2, 8000, 16), 40000, WaveHeader::kRiffLimit, false},
        {"past the RIFF limit: RF64", Pcm(2, 8000, 16), 40000, 20000, true},
        {"odd data size is padded", Pcm(1, 8000, 8), 1001, WaveHeader::kRiffLimit, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> data(c.bytes);
        // i * 7 alone would repeat every 256 bytes, and each 4096-byte piece would look the same.
        // Adding i >> 8 raises the pattern by 16 from one piece to the next, so a swapped, lost or
        // repeated piece shows.
        for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
        const std::string path = dir / "out.wav";

        auto graph = std::make_shared<FilterGraph>();
        auto source = std::make_shared<PcmSource>(c.format, data);
        auto wav = std::make_shared<WavDest>();
        auto writer = std::make_shared<FileWriter>();
        wav->SetRiffLimit(c.riffLimit);
        ASSERT_EQ(writer->SetFileName(std::wstring(path.begin(), path.end()).c_str(), nullptr), S_OK);
        // All cases write to the same out.wav. The third file is much shorter than the second, so
        // old content must not remain behind it.
        ASSERT_EQ(writer->SetMode(AM_FILE_OVERWRITE), S_OK);
        graph->AddFilter(source, L"Source");
        graph->AddFilter(wav, L"WAV Dest");
        graph->AddFilter(writer, L"File Writer Filter");
        // The writer's output takes no connection before its input has one.
        EXPECT_TRUE(FAILED(graph->Connect(wav->Pins()[1].get(), writer->Pins()[0].get())));
        // The graph is joined from the source towards the file, because the writer could not be
        // connected while wav had no input.
        ASSERT_EQ(graph->Connect(source->Pins()[0].get(), wav->Pins()[0].get()), S_OK);
        ASSERT_EQ(graph->Connect(wav->Pins()[1].get(), writer->Pins()[0].get()), S_OK);
        ASSERT_EQ(graph->Run(), S_OK);
        long code = 0;
        // Waits up to 30000 ms for the end of stream that the source sends after its last piece.
        // The return value says that the wait ended, and code says why.
        ASSERT_EQ(graph->WaitForCompletion(30000, &code), S_OK);
        EXPECT_EQ(code, EC_COMPLETE);
        graph->Stop();

        const std::string bytes = convtest::ReadFile(path);
        const convtest::WavInfo info = convtest::ParseWav(bytes);
        ASSERT_TRUE(info.valid);
        EXPECT_EQ(info.rf64, c.rf64);
        EXPECT_EQ(bytes.compare(0, 4, c.rf64 ? "RF64" : "RIFF"), 0);
        // The data size stays 1001 in the odd case. The padding byte counts in the RIFF size and
        // the file length, but not here.
        EXPECT_EQ(info.dataSize, c.bytes);
        EXPECT_EQ(info.riffSize, bytes.size() - 8);
        EXPECT_EQ(bytes.size() % 2, 0u);
        EXPECT_EQ(bytes.compare(info.dataOffset, c.bytes, std::string(data.begin(), data.end())), 0);
        // The 8-bit case is left out because the decoder returns 16-bit samples, which cannot
        // equal the source bytes.
        if (c.format.wBitsPerSample == 16) {
            // A standard reader agrees.
            std::vector<int16_t> decoded = convtest::DecodeS16(path);
            ASSERT_EQ(decoded.size() * 2, c.bytes);
            EXPECT_EQ(std::memcmp(decoded.data(), data.data(), c.bytes), 0);
        }
    }
}

}  // namespace
