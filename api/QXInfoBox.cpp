// The information box of the exported interface: the text it shows and the message
// box it goes through, which maps a kind to a notice level (QXNotice.h shows it).

#include "kovra.h"

#include "QXInfoBox.h"
#include "QXInterfaceGuard.h"
#include "QXNotice.h"
#include "QXVersion.h"

#include <cstdio>

namespace {

constexpr char kMessageBoxHeader[] = "Kovra Math Parser";
constexpr char kMessageBoxButton[] = "OK";
constexpr long kMessageBoxTimeoutMilliseconds = 15000;

// The information text: the title, its trailing blank and the version, then the
// credits.
constexpr char kInfoTitle[] = "Kovra Math Parser ";
constexpr char kInfoCredits[] = "An evaluator of expressions and scripts, made to be embedded in host programs.";
constexpr std::size_t kInfoTextCapacity = 256;

EQXNoticeLevel LevelOfKind(long lKind)
{
    switch (lKind) {
    case kMessageBoxStop:
        return EQXNoticeLevel::Stop;
    case kMessageBoxCaution:
        return EQXNoticeLevel::Caution;
    default:
        return EQXNoticeLevel::Note;
    }
}

}  // namespace

std::int32_t uShowMessageBox(long lKind, const char* pszText)
{
    const SQXNotice notice{LevelOfKind(lKind), kMessageBoxHeader, pszText ? pszText : "", kMessageBoxButton,
                           kMessageBoxTimeoutMilliseconds};
    EQXNoticeResponse eResponse;  // how the notice ended does not matter here
    return DisplayNotice(notice, &eResponse);
}

void uShowInfoText()
{
    char szText[kInfoTextCapacity];
    std::snprintf(szText, sizeof szText, "%s%s\r\n%s", kInfoTitle, kKovraVersionText, kInfoCredits);
    uShowMessageBox(kMessageBoxNote, szText);
}

void qxShowInfoBox(void)
{
    GuardCall([] { uShowInfoText(); });
}
