#pragma once
// Class identifiers, media type and format GUIDs, and their text form.

#include "DShowTypes.h"

#include <string>

extern const GUID MEDIATYPE_Audio;
extern const GUID MEDIATYPE_Video;
extern const GUID MEDIATYPE_Stream;
extern const GUID MEDIASUBTYPE_PCM;
extern const GUID MEDIASUBTYPE_IEEE_FLOAT;
extern const GUID MEDIASUBTYPE_WAVE;
extern const GUID MEDIASUBTYPE_DecodedAudio;  // frames straight from a decoder
extern const GUID FORMAT_WaveFormatEx;
extern const GUID FORMAT_DecodedAudio;        // DECODEDAUDIOFORMAT
extern const GUID FORMAT_DecodedVideo;        // DECODEDVIDEOFORMAT
extern const GUID KSDATAFORMAT_SUBTYPE_PCM;

extern const CLSID CLSID_FilterGraph;
extern const CLSID CLSID_FileWriter;
extern const CLSID CLSID_AMTimeline;
extern const CLSID CLSID_RenderEngine;
extern const CLSID CLSID_ACMWrapper;  // stands for the PCM format converter
extern const CLSID CLSID_WavDest;

// Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (hex digits of either
// case). CO_E_CLASSSTRING when the text is not of that form.
HRESULT CLSIDFromString(const wchar_t* text, CLSID* clsid);
// The braced, upper-case text form.
std::wstring StringFromGUID(const GUID& guid);
