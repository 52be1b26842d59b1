// The opening jingle, synthesized note by note.
#pragma once

#include <QByteArray>

namespace assetgen {

// A complete WAV file: 16-bit PCM, 44100 Hz, mono.
QByteArray jingleWav();

} // namespace assetgen
