#pragma once
// The source a playback graph starts from (IGraphBuilder::RenderFile): a
// media file with one output pin per playable stream, offering the stream's
// decoded type. It reports the file's duration. Nothing is played back on
// this system, so running it ends every stream at once.

#include "BaseFilter.h"
#include "MediaFile.h"

#include <string>
#include <vector>

class FileSourceFilter final : public BaseFilter {
public:
    HRESULT Load(const std::wstring& path);
    const std::wstring& FileName() const { return m_path; }

    HRESULT GetDuration(LONGLONG* duration) override;
    HRESULT CheckMediaType(BasePin* pin, const AM_MEDIA_TYPE& mt) override;
    HRESULT GetMediaType(BasePin* pin, int position, AM_MEDIA_TYPE* mt) override;

protected:
    HRESULT OnRun() override;

private:
    MediaFile m_file;
    std::wstring m_path;
    std::vector<AM_MEDIA_TYPE> m_types;  // per pin, same order
};
