// CQXExpression::Link: turns the block keywords of a script into jumps between
// operator indices and checks that the blocks nest. Every link it sets lies within
// the expression, so a run that follows them never leaves it, and only next,
// continue, goto and a select's end (back to its default, once) jump back. A text
// without operators gets the operand its run ends at instead.

#include "QXExpression.h"

#include "QXDatum.h"
#include "QXErrorID.h"
#include "QXOperator.h"
#include "QXOperatorID.h"

#include <cstring>

namespace {

enum EKeyword {
    eNoKeyword,
    eIfKeyword,      // if, unless
    eThenKeyword,
    eElseKeyword,
    eLoopKeyword,    // while, until, always
    eDoKeyword,
    eEndKeyword,
    eNextKeyword,
    eGotoKeyword,
    eLabelKeyword,
    eSelectKeyword,  // select, when
    eCaseKeyword,    // case, is
    eDefaultKeyword, // default, otherwise
    eBreakKeyword,
    eContinueKeyword,
};

EKeyword KeywordOf(const CQXOperator* pOperator)
{
    switch (pOperator ? pOperator->GetOperatorID() : 0) {
    case kOpIf:
    case kOpUnless: return eIfKeyword;
    case kOpThen: return eThenKeyword;
    case kOpElse: return eElseKeyword;
    case kOpWhile:
    case kOpUntil:
    case kOpAlways: return eLoopKeyword;
    case kOpDo: return eDoKeyword;
    case kOpEnd: return eEndKeyword;
    case kOpNext: return eNextKeyword;
    case kOpGoto: return eGotoKeyword;
    case kOpLabel: return eLabelKeyword;
    case kOpSelect:
    case kOpWhen: return eSelectKeyword;
    case kOpCase:
    case kOpIs: return eCaseKeyword;
    case kOpDefault:
    case kOpOtherwise: return eDefaultKeyword;
    case kOpBreak: return eBreakKeyword;
    case kOpContinue: return eContinueKeyword;
    default: return eNoKeyword;
    }
}

constexpr long kNone = -1;
constexpr long kMaxEntries = CQXExpression::kMaxLinkEntries;

// A stack of operator indices, pre-incremented: entry 0 is never used, so it holds
// kMaxEntries - 1 entries. Push and Pop refuse what the array cannot take. Nothing
// past the depth is read, so the entries are not zeroed: every build links.
class CIndexStack {
public:
    bool Push(long lIndex)
    {
        if (m_lDepth + 1 >= kMaxEntries)
            return false;
        m_alEntries[++m_lDepth] = lIndex;
        return true;
    }
    bool Pop()
    {
        if (m_lDepth == 0)
            return false;
        --m_lDepth;
        return true;
    }
    bool IsEmpty() const { return m_lDepth == 0; }
    long Top() const { return m_lDepth > 0 ? m_alEntries[m_lDepth] : kNone; }
    void SetTop(long lIndex) { m_alEntries[m_lDepth] = lIndex; }

private:
    long m_alEntries[kMaxEntries];
    long m_lDepth = 0;
};

// A list of operator indices in text order, post-incremented; nothing past the
// count is read.
struct SIndexList {
    bool Append(long lIndex)
    {
        if (lCount >= kMaxEntries)
            return false;
        alEntries[lCount++] = lIndex;
        return true;
    }

    long alEntries[kMaxEntries];
    long lCount = 0;
};

// The first pass's state. The pending clauses move with the open blocks: per open
// block, its latest clause keyword, whose skip link the next clause or the end sets.
class CLinker {
public:
    CLinker(CQXOperator** ppOperators, const long* plFirstSteps, long lCount)
        : m_ppOperators(ppOperators)
        , m_plFirstSteps(plFirstSteps)
        , m_lCount(lCount)
    {
    }

    // False when the keyword at 'i' is out of place or the arrays are full.
    bool LinkKeyword(long i);
    // Breaks and structures never closed skip to the end of the expression.
    void ResolveSkipLinks();
    // 0 or kErrorLabelNotDefined.
    long LinkGotos();

private:
    CQXOperator* At(long i) const { return m_ppOperators[i]; }
    EKeyword OpenerKind() const { return m_tOpen.IsEmpty() ? eNoKeyword : KeywordOf(At(m_tOpen.Top())); }
    bool OpenBlock(long i)
    {
        At(i)->SetTopLink(i);
        return m_tOpen.Push(i) && m_tPending.Push(kNone);
    }
    bool CloseBlock() { return m_tPending.Pop() && m_tOpen.Pop(); }
    // Whether a keyword stands among the operators from 'lFirst' to before 'lEnd'.
    bool HoldsKeyword(long lFirst, long lEnd) const
    {
        for (long k = lFirst; k < lEnd; ++k)
            if (KeywordOf(At(k)) != eNoKeyword)
                return true;
        return false;
    }
    // Sets the keyword's top link and top-link operator to the opener, its skip link
    // to none.
    void LinkUnderOpener(long i)
    {
        long lOpener = m_tOpen.Top();
        At(i)->SetTopLink(lOpener);
        At(i)->SetTopLinkOperator(At(lOpener));
        At(i)->SetSkipLink(kNone);
    }
    // The pending clause, when there is one, skips to 'lTarget'.
    void SkipPendingTo(long lTarget)
    {
        if (m_tPending.Top() != kNone)
            At(m_tPending.Top())->SetSkipLink(lTarget);
    }
    bool LinkThen(long i);
    bool LinkElse(long i);
    bool LinkDo(long i);
    bool LinkEnd(long i);
    bool LinkNext(long i);
    bool LinkCase(long i);
    bool LinkDefault(long i);
    bool LinkJumpOut(long i, const CIndexStack& tTargets, bool bBreak);

    CQXOperator** m_ppOperators;
    const long* m_plFirstSteps;
    long m_lCount;
    CIndexStack m_tOpen;
    CIndexStack m_tPending;
    CIndexStack m_tBreakTargets;
    CIndexStack m_tContinueTargets;
    SIndexList m_tLabels;
    SIndexList m_tGotos;
};

bool CLinker::LinkKeyword(long i)
{
    switch (KeywordOf(At(i))) {
    case eIfKeyword: return OpenBlock(i);
    case eThenKeyword: return LinkThen(i);
    case eElseKeyword: return LinkElse(i);
    case eLoopKeyword: return OpenBlock(i) && m_tBreakTargets.Push(i) && m_tContinueTargets.Push(i);
    case eDoKeyword: return LinkDo(i);
    case eEndKeyword: return LinkEnd(i);
    case eNextKeyword: return LinkNext(i);
    case eGotoKeyword: return m_tGotos.Append(i);
    case eLabelKeyword: return m_tLabels.Append(i);
    case eSelectKeyword: return OpenBlock(i) && m_tBreakTargets.Push(i);
    case eCaseKeyword: return LinkCase(i);
    case eDefaultKeyword: return LinkDefault(i);
    case eBreakKeyword: return LinkJumpOut(i, m_tBreakTargets, true);
    case eContinueKeyword: return LinkJumpOut(i, m_tContinueTargets, false);
    case eNoKeyword: return true;
    }
    return true;
}

// then: in an if or unless, no clause before it
bool CLinker::LinkThen(long i)
{
    if (OpenerKind() != eIfKeyword || m_tPending.Top() != kNone)
        return false;
    At(m_tOpen.Top())->SetTrueLink(i + 1);
    m_tPending.SetTop(i);
    LinkUnderOpener(i);
    return true;
}

// else: in an if or unless, after its then (or an earlier else)
bool CLinker::LinkElse(long i)
{
    if (OpenerKind() != eIfKeyword || m_tPending.Top() == kNone)
        return false;
    At(m_tOpen.Top())->SetFalseLink(i + 1);
    SkipPendingTo(i);
    m_tPending.SetTop(i);
    LinkUnderOpener(i);
    return true;
}

// do: in a loop; under until the condition counts when it fails
bool CLinker::LinkDo(long i)
{
    if (OpenerKind() != eLoopKeyword)
        return false;
    if (At(m_tOpen.Top())->GetOperatorID() == kOpUntil)
        At(i)->SetConditionSense(false);
    m_tPending.SetTop(i);
    LinkUnderOpener(i);
    return true;
}

// end: closes an if, unless, select or when. An if without then has no place to go
// when its condition holds, so it is refused.
bool CLinker::LinkEnd(long i)
{
    EKeyword eOpener = OpenerKind();
    if (eOpener != eIfKeyword && eOpener != eSelectKeyword)
        return false;
    long lOpener = m_tOpen.Top();
    if (eOpener == eIfKeyword && At(lOpener)->GetTrueLink() == kNone)
        return false;
    At(i)->SetTopLink(lOpener);
    At(i)->SetTopLinkOperator(At(lOpener));
    At(lOpener)->SetSkipLink(i);
    SkipPendingTo(i);
    if (eOpener == eSelectKeyword && !m_tBreakTargets.Pop())
        return false;
    return CloseBlock();
}

// next: closes a loop; it jumps back to the operator after the opener
bool CLinker::LinkNext(long i)
{
    if (OpenerKind() != eLoopKeyword)
        return false;
    long lOpener = m_tOpen.Top();
    At(i)->SetTopLink(lOpener);
    At(i)->SetTopLinkOperator(At(lOpener));
    At(lOpener)->SetSkipLink(i + 1);
    At(i)->SetSkipLink(lOpener + 1);
    SkipPendingTo(i + 1);
    return m_tBreakTargets.Pop() && m_tContinueTargets.Pop() && CloseBlock();
}

// case, is: in a select or when; the clause before skips to the steps that compute
// its value, or to it when its value is a plain item. A keyword among those steps
// (the select itself, an earlier clause, another structure) would take that jump
// back or into another structure, so such a case is refused.
bool CLinker::LinkCase(long i)
{
    if (OpenerKind() != eSelectKeyword || HoldsKeyword(m_plFirstSteps[i], i))
        return false;
    CQXOperator* pSelect = At(m_tOpen.Top());
    LinkUnderOpener(i);
    SkipPendingTo(m_plFirstSteps[i]);
    pSelect->SetBranchCount(pSelect->GetBranchCount() + 1);
    m_tPending.SetTop(i);
    return true;
}

// default, otherwise: once per select
bool CLinker::LinkDefault(long i)
{
    if (OpenerKind() != eSelectKeyword || At(m_tOpen.Top())->GetFalseLink() != kNone)
        return false;
    CQXOperator* pSelect = At(m_tOpen.Top());
    LinkUnderOpener(i);
    SkipPendingTo(i);
    pSelect->SetFalseLink(i);
    m_tPending.SetTop(i);
    return true;
}

// break leaves its loop or select; continue goes to its loop's opener
bool CLinker::LinkJumpOut(long i, const CIndexStack& tTargets, bool bBreak)
{
    if (m_tOpen.IsEmpty() || tTargets.IsEmpty())
        return false;
    long lTarget = tTargets.Top();
    At(i)->SetTopLink(lTarget);
    At(i)->SetTopLinkOperator(At(lTarget));
    At(i)->SetSkipLink(bBreak ? CQXExpression::kBreakMark : lTarget);
    return true;
}

void CLinker::ResolveSkipLinks()
{
    for (long i = 0; i < m_lCount; ++i) {
        CQXOperator* pOperator = At(i);
        long lSkip = pOperator->GetSkipLink();
        if (lSkip == CQXExpression::kBreakMark) {
            lSkip = At(pOperator->GetTopLink())->GetSkipLink();
            pOperator->SetSkipLink(lSkip == kNone ? m_lCount : lSkip);
        } else if (lSkip == kNone) {
            pOperator->SetSkipLink(m_lCount);
        }
    }
}

// The name of a goto's or label's label symbol, its first operand; null without one.
const char* LabelName(const CQXOperator* pOperator)
{
    const CQXDatum* pLabel = pOperator->GetOperandByIndex(0);
    return pLabel ? pLabel->GetDatumName() : nullptr;
}

// Each goto takes the last label of its name.
long CLinker::LinkGotos()
{
    for (long g = 0; g < m_tGotos.lCount; ++g) {
        CQXOperator* pGoto = At(m_tGotos.alEntries[g]);
        const char* pszName = LabelName(pGoto);
        long lTarget = kNone;
        for (long l = 0; pszName && l < m_tLabels.lCount; ++l) {
            const char* pszLabel = LabelName(At(m_tLabels.alEntries[l]));
            if (pszLabel && std::strcmp(pszLabel, pszName) == 0)
                lTarget = m_tLabels.alEntries[l];
        }
        if (lTarget == kNone)
            return kErrorLabelNotDefined;
        pGoto->SetSkipLink(lTarget);
    }
    return 0;
}

// Whether the keyword's run moves the counter to one of its links, which may be
// the end: the loop openers, end, next, label, select and continue move on or back.
bool MayJumpToTheEnd(const CQXOperator* pOperator)
{
    switch (KeywordOf(pOperator)) {
    case eIfKeyword:
    case eThenKeyword:
    case eElseKeyword:
    case eDoKeyword:
    case eGotoKeyword:
    case eCaseKeyword:
    case eDefaultKeyword:
    case eBreakKeyword: return true;
    default: return false;
    }
}

}  // namespace

// Before the link pass any such keyword ahead of the last operator may; after it,
// one whose link is the end does.
bool CQXExpression::MayJumpPastLastStep() const
{
    for (long i = 0; i + 1 < m_lOperatorCount; ++i) {
        const CQXOperator* pOperator = m_ppOperators[i];
        if (!MayJumpToTheEnd(pOperator))
            continue;
        if (!m_bLinked || pOperator->GetSkipLink() == m_lOperatorCount ||
            pOperator->GetTrueLink() == m_lOperatorCount || pOperator->GetFalseLink() == m_lOperatorCount)
            return true;
    }
    return false;
}

long CQXExpression::Link()
{
    CLinker tLinker(m_ppOperators, m_plFirstSteps, m_lOperatorCount);
    for (long i = 0; i < m_lOperatorCount; ++i)
        if (!tLinker.LinkKeyword(i))
            return m_lErrorState = kErrorInvocationFailed;
    tLinker.ResolveSkipLinks();
    m_lErrorState = tLinker.LinkGotos();
    // A text without operators (x alone) runs no step: its run ends at its operand.
    if (m_lErrorState == 0 && m_lOperatorCount == 0)
        m_tProgram.pLoneOperand = GetResultValue();
    return m_lErrorState;
}
