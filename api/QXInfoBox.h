// The information box: the library's title, version and credits shown as a notice,
// and the message box through which the library shows a notice of any kind.
#pragma once

#include <cstdint>

// Kinds of message box, by the level of notice each shows; any other kind is a note.
inline constexpr long kMessageBoxStop = 3;
inline constexpr long kMessageBoxCaution = 2;
inline constexpr long kMessageBoxNote = 1;

// Shows 'pszText' (null: an empty message) under the header "Kovra Math Parser" with
// one "OK" button, at the level of 'lKind', for at most 15 seconds; returns the
// notice's result (0 when it was shown).
std::int32_t uShowMessageBox(long lKind, const char* pszText);
// Shows the title line, "Kovra Math Parser" and the version, and the credits as a
// note.
void uShowInfoText();
