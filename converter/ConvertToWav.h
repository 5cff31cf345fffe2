#pragma once
// The conversion: any media file with decodable audio to a 16-bit PCM WAV
// file, through a timeline, a render engine and the PCM encoder, WAV writer
// and file writer filters.

#include "DShowTypes.h"
#include "Interfaces.h"

#include <memory>
#include <string>

// TRUE only when the whole stream was written and the file closed cleanly;
// FALSE for every failure. A partly written destination is left in place.
BOOL ConvertToWav(const std::wstring& source, const std::wstring& destination);

// Among the filter's pins of that direction, the first whose name equals
// `name` exactly; else the first pin of that direction; else none.
std::shared_ptr<IPin> FindPin(const std::shared_ptr<IBaseFilter>& filter, const wchar_t* name,
                              PIN_DIRECTION direction);
