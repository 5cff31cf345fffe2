// The video effect preview, the audio effect dialog and the
// picture-in-picture dialog, each run modally with the engine. Reached only
// once the engine is ready.

#include "OrvaloDlg.h"

// Not built yet: the buttons do nothing.
void COrvaloDlg::OnVideoEffect() {}

void COrvaloDlg::OnAudioEffect() {}

void COrvaloDlg::OnPictureInPicture() {}
