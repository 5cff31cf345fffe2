#pragma once
// Scalar types, result codes, records and constants of the media graph
// layer, with the values the converter's code uses. Plain data only.

#include <cstdint>
#include <cstring>
#include <vector>

using BOOL = int;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using LONG = int32_t;
using ULONG = uint32_t;
using LONGLONG = int64_t;
using LONG_PTR = intptr_t;
using HRESULT = int32_t;
using REFERENCE_TIME = int64_t;  // 100 ns units; byte offsets on byte streams
using REFTIME = double;          // seconds
using OAHWND = intptr_t;         // a window handle as an automation value
using OAEVENT = intptr_t;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT VFW_S_PARTIAL_RENDER = 0x00040242;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFF);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154);
constexpr HRESULT CO_E_CLASSSTRING = static_cast<HRESULT>(0x800401F3);
constexpr HRESULT STG_E_FILENOTFOUND = static_cast<HRESULT>(0x80030002);
constexpr HRESULT STG_E_PATHNOTFOUND = static_cast<HRESULT>(0x80030003);
constexpr HRESULT STG_E_ACCESSDENIED = static_cast<HRESULT>(0x80030005);
constexpr HRESULT STG_E_SHAREVIOLATION = static_cast<HRESULT>(0x80030020);
constexpr HRESULT STG_E_WRITEFAULT = static_cast<HRESULT>(0x8003001D);
constexpr HRESULT STG_E_READFAULT = static_cast<HRESULT>(0x8003001E);
constexpr HRESULT STG_E_MEDIUMFULL = static_cast<HRESULT>(0x80030070);
constexpr HRESULT VFW_E_INVALIDMEDIATYPE = static_cast<HRESULT>(0x80040200);
constexpr HRESULT VFW_E_ALREADY_CONNECTED = static_cast<HRESULT>(0x80040204);
constexpr HRESULT VFW_E_NO_ACCEPTABLE_TYPES = static_cast<HRESULT>(0x80040207);
constexpr HRESULT VFW_E_NOT_CONNECTED = static_cast<HRESULT>(0x80040209);
constexpr HRESULT VFW_E_NOT_FOUND = static_cast<HRESULT>(0x80040216);
constexpr HRESULT VFW_E_CANNOT_CONNECT = static_cast<HRESULT>(0x80040217);
constexpr HRESULT VFW_E_CANNOT_RENDER = static_cast<HRESULT>(0x80040218);
constexpr HRESULT VFW_E_NOT_STOPPED = static_cast<HRESULT>(0x80040224);
constexpr HRESULT VFW_E_WRONG_STATE = static_cast<HRESULT>(0x80040227);
constexpr HRESULT VFW_E_TYPE_NOT_ACCEPTED = static_cast<HRESULT>(0x8004022A);
constexpr HRESULT VFW_E_INVALID_FILE_FORMAT = static_cast<HRESULT>(0x8004022F);
constexpr HRESULT VFW_E_FILE_TOO_SHORT = static_cast<HRESULT>(0x8004024E);
constexpr HRESULT VFW_E_UNKNOWN_FILE_TYPE = static_cast<HRESULT>(0x80040240);
constexpr HRESULT VFW_E_UNSUPPORTED_STREAM = static_cast<HRESULT>(0x80040265);

inline constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// Event codes delivered through IMediaEventEx.
constexpr long EC_COMPLETE = 0x01;
constexpr long EC_USERABORT = 0x02;
constexpr long EC_ERRORABORT = 0x03;

constexpr DWORD INFINITE = 0xFFFFFFFF;

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_ALL = 0x17;

enum PIN_DIRECTION { PINDIR_INPUT = 0, PINDIR_OUTPUT = 1 };
enum FILTER_STATE { State_Stopped = 0, State_Paused = 1, State_Running = 2 };

// IFileSinkFilter2::SetMode flags.
constexpr DWORD AM_FILE_OVERWRITE = 0x1;

// Timeline node kinds (IAMTimeline::CreateEmptyNode).
enum TIMELINE_MAJOR_TYPE {
    TIMELINE_MAJOR_TYPE_COMPOSITE = 1,
    TIMELINE_MAJOR_TYPE_TRACK = 2,
    TIMELINE_MAJOR_TYPE_SOURCE = 4,
    TIMELINE_MAJOR_TYPE_TRANSITION = 8,
    TIMELINE_MAJOR_TYPE_EFFECT = 16,
    TIMELINE_MAJOR_TYPE_GROUP = 128,
};

// IAMTimeline::ValidateSourceNames flags.
constexpr long SFN_VALIDATEF_CHECK = 0x1;
constexpr long SFN_VALIDATEF_POPUP = 0x2;
constexpr long SFN_VALIDATEF_TELLME = 0x4;
constexpr long SFN_VALIDATEF_REPLACE = 0x8;

struct GUID {
    uint32_t Data1 = 0;
    uint16_t Data2 = 0;
    uint16_t Data3 = 0;
    uint8_t Data4[8] = {};
};
using CLSID = GUID;
using IID = GUID;
inline bool operator==(const GUID& a, const GUID& b) {
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 && std::memcmp(a.Data4, b.Data4, 8) == 0;
}
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }
inline bool IsEqualGUID(const GUID& a, const GUID& b) { return a == b; }
constexpr GUID GUID_NULL{};

// A media type. The format block is owned by the record (cbFormat bytes at
// pbFormat in the system's terms), so copies are deep and nothing needs
// freeing by hand.
struct AM_MEDIA_TYPE {
    GUID majortype;
    GUID subtype;
    BOOL bFixedSizeSamples = FALSE;
    BOOL bTemporalCompression = FALSE;
    ULONG lSampleSize = 0;
    GUID formattype;
    std::vector<BYTE> format;

    ULONG cbFormat() const { return static_cast<ULONG>(format.size()); }
    const BYTE* pbFormat() const { return format.empty() ? nullptr : format.data(); }
    template <class T>
    void SetFormat(const T& value) {
        format.resize(sizeof(T));
        std::memcpy(format.data(), &value, sizeof(T));
    }
    // Copies the format block out as a T; false when it is too short.
    template <class T>
    bool GetFormat(T* value) const {
        if (format.size() < sizeof(T)) return false;
        std::memcpy(value, format.data(), sizeof(T));
        return true;
    }
};

constexpr WORD WAVE_FORMAT_PCM = 0x0001;
constexpr WORD WAVE_FORMAT_IEEE_FLOAT = 0x0003;
constexpr WORD WAVE_FORMAT_EXTENSIBLE = 0xFFFE;

// In-memory wave format records (the file layout is written field by field
// by the WAV writer, so these need no packing).
struct WAVEFORMATEX {
    WORD wFormatTag = 0;
    WORD nChannels = 0;
    DWORD nSamplesPerSec = 0;
    DWORD nAvgBytesPerSec = 0;
    WORD nBlockAlign = 0;
    WORD wBitsPerSample = 0;
    WORD cbSize = 0;
};
struct WAVEFORMATEXTENSIBLE {
    WAVEFORMATEX Format;
    WORD wValidBitsPerSample = 0;
    DWORD dwChannelMask = 0;
    GUID SubFormat;
};

// Decoded audio as the decoder delivers it (the front end's output type,
// FORMAT_DecodedAudio): the library's sample format number, the rate, the
// channel count and, when known, the speaker mask (same bit order as the
// wave speaker mask).
struct DECODEDAUDIOFORMAT {
    int32_t sampleFormat = -1;
    int32_t sampleRate = 0;
    int32_t channels = 0;
    uint64_t channelMask = 0;
};

// Decoded pictures (FORMAT_DecodedVideo): the library's pixel format number
// and the picture size in pixels.
struct DECODEDVIDEOFORMAT {
    int32_t pixelFormat = -1;
    int32_t width = 0;
    int32_t height = 0;
};
