// CQXTextCache: the compiled form of the texts a context evaluated lately, so that
// the same text again runs without being converted and built. Each entry is tagged
// with the stamp of what its build depended on; a lookup under another stamp finds
// nothing. What may be kept, and when the cache must be emptied, is the context's
// business (CQXExecutor::EvaluateText).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

class CQXExpression;

// What a text's compiled form depends on besides the text: the changes counted in
// the context's and the cosmic symbol tables and operator lists, and the settings
// read while converting, building and running it.
struct SQXTextStamp {
    unsigned long ulContextSymbols = 0;
    unsigned long ulCosmicSymbols = 0;
    unsigned long ulContextOperators = 0;
    unsigned long ulCosmicOperators = 0;
    char cNumberBase = 0;
    char cAngleUnit = 0;
    char cCoordinateFormat = 0;
    char cDefaultVariableScope = 0;
    bool bAllowComplexResults = false;
    bool bForceComplexResults = false;
    int nFormattedResultPrecisionLimit = 0;

    bool operator==(const SQXTextStamp&) const = default;
};

class CQXTextCache {
public:
    // Entries, a power of two: a text has one place, by its hash.
    static constexpr std::size_t kSlotCount = 64;
    // Longer texts are not kept, which bounds what the cache holds.
    static constexpr std::size_t kMaxTextLength = 4096;

    // A compiled text taken out for one run, and where it came from.
    struct STaken {
        std::unique_ptr<CQXExpression> pExpression;  // null when none was found
        long lStopOffset = 0;                         // what its conversion left
        std::size_t nSlot = 0;
        unsigned long ulTicket = 0;  // the place's count of changes when taken
        bool bSeen = false;          // the text was evaluated here before: keep it
    };

    CQXTextCache();
    ~CQXTextCache();
    CQXTextCache(const CQXTextCache&) = delete;
    CQXTextCache& operator=(const CQXTextCache&) = delete;

    // Whether a text of this length may be kept.
    static bool Fits(std::size_t cchText) { return cchText <= kMaxTextLength; }

    // Takes the compiled form of 'svText' made under 'tStamp' out of its place, which
    // stays empty until PutBack; none when there is no such entry. A stale entry of
    // the text is deleted. A text found neither way is remembered as seen.
    STaken Take(std::string_view svText, const SQXTextStamp& tStamp);
    // Returns a taken text to its place, unless the place changed meanwhile (a
    // nested evaluation kept another text there, or the cache was cleared): then it
    // is deleted.
    void PutBack(STaken&& tTaken);
    // Keeps 'pExpression' as the compiled form of 'strText' under 'tStamp', in place
    // of whatever held its place.
    void Keep(std::string&& strText, const SQXTextStamp& tStamp, long lStopOffset,
              std::unique_ptr<CQXExpression> pExpression);
    // Deletes every entry, giving back the references their builds hold.
    void Clear();

private:
    struct SEntry;
    static std::size_t HashOf(std::string_view svText);

    std::unique_ptr<SEntry[]> m_pEntries;
};
