/*
 * Opens a media file and offers an output pin for each stream that can be decoded. Load adds a pin
 * and an m_types entry together, so both lists share one index. GetMediaType finds a pin's type
 * through that index, and CheckMediaType compares an offered type with the result.
 */
#include "FileSourceFilter.h"

#include "Guids.h"

HRESULT FileSourceFilter::Load(const std::wstring& path) {
    // Load adds pins and nothing here removes them, so a filter that already has pins refuses
    // another file.
    if (!Pins().empty()) return E_UNEXPECTED;
    HRESULT hr = m_file.Open(path);
    if (FAILED(hr)) return hr;
    m_path = path;
    AVFormatContext* ctx = m_file.Context();
    int audio = 0, video = 0;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        AM_MEDIA_TYPE mt;
        if (!m_file.IsPlayable(static_cast<int>(i)) || !MediaFile::DecodedType(ctx->streams[i], &mt)) continue;
        bool isAudio = mt.majortype == MEDIATYPE_Audio;
        std::wstring name = (isAudio ? L"Audio " : L"Video ") + std::to_wstring(isAudio ? audio++ : video++);
        AddPin(name, PINDIR_OUTPUT);
        m_types.push_back(mt);
    }
    return S_OK;
}

HRESULT FileSourceFilter::GetDuration(LONGLONG* duration) {
    if (!duration) return E_POINTER;
    LONGLONG d = m_file.Duration();
    // A negative duration means unknown; the error makes FilterGraph::GetDuration pass over this
    // filter.
    if (d < 0) return E_NOTIMPL;
    *duration = d;
    return S_OK;
}

HRESULT FileSourceFilter::GetMediaType(BasePin* pin, int position, AM_MEDIA_TYPE* mt) {
    if (position != 0) return S_FALSE;
    for (size_t i = 0; i < Pins().size(); ++i) {
        if (Pins()[i].get() == pin) {
            *mt = m_types[i];
            return S_OK;
        }
    }
    return S_FALSE;
}

HRESULT FileSourceFilter::CheckMediaType(BasePin* pin, const AM_MEDIA_TYPE& mt) {
    AM_MEDIA_TYPE own;
    if (GetMediaType(pin, 0, &own) != S_OK) return S_FALSE;
    // The format block has to match too, so a type differing just in its format details is
    // refused.
    return own.majortype == mt.majortype && own.subtype == mt.subtype && own.formattype == mt.formattype &&
                   own.format == mt.format
               ? S_OK
               : S_FALSE;
}

HRESULT FileSourceFilter::OnRun() {
    for (auto& pin : Pins())
        if (pin->IsConnected()) pin->DeliverEndOfStream();
    return S_OK;
}
