// The setting functions of the exported interface: each reads or changes one setting
// of the calling thread, through its record, which forwards run-time settings to the
// current context. A setting call creates the record but never attaches the thread.

#include "kovra.h"

#include "QXInterface.h"
#include "QXInterfaceGuard.h"
#include "QXThreadInfo.h"

namespace {

// The neutral results of a getter that has no record to read.
constexpr char kNoLetter = ' ';

template <typename T>
T ReadSetting(T tNeutral, T (CQXThreadInfo::*pfnGetter)() const)
{
    return GuardCall(tNeutral, [=] {
        CQXThreadInfo* pInfo = uGetThreadInfo(false);
        return pInfo ? (pInfo->*pfnGetter)() : tNeutral;
    });
}

template <typename T>
void ChangeSetting(void (CQXThreadInfo::*pfnSetter)(T), T tValue)
{
    GuardCall([=] {
        if (CQXThreadInfo* pInfo = uGetThreadInfo(false))
            (pInfo->*pfnSetter)(tValue);
    });
}

}  // namespace

void qxSetAllowImpliedMult(bool allow)
{
    ChangeSetting(&CQXThreadInfo::SetAllowImpliedMult, allow);
}

bool qxGetAllowImpliedMult(void)
{
    return ReadSetting(false, &CQXThreadInfo::GetAllowImpliedMult);
}

void qxSetRadixMark(char mark)
{
    ChangeSetting(&CQXThreadInfo::SetRadixMark, mark);
}

char qxGetRadixMark(void)
{
    return ReadSetting(kNoLetter, &CQXThreadInfo::GetRadixMark);
}

void qxSetQuoteMark(char mark)
{
    ChangeSetting(&CQXThreadInfo::SetQuoteMark, mark);
}

char qxGetQuoteMark(void)
{
    return ReadSetting(kNoLetter, &CQXThreadInfo::GetQuoteMark);
}

void qxSetBooleanTrue(char value)
{
    ChangeSetting(&CQXThreadInfo::SetBooleanTrue, value);
}

char qxGetBooleanTrue(void)
{
    return ReadSetting(kNoLetter, &CQXThreadInfo::GetBooleanTrue);
}

void qxSetInvertArrayIndices(bool invert)
{
    ChangeSetting(&CQXThreadInfo::SetInvertArrayIndices, invert);
}

bool qxGetInvertArrayIndices(void)
{
    return ReadSetting(false, &CQXThreadInfo::GetInvertArrayIndices);
}

void qxSetOutputBase(char base)
{
    ChangeSetting(&CQXThreadInfo::SetNumberBase, base);
}

char qxGetOutputBase(void)
{
    return ReadSetting(kNoLetter, &CQXThreadInfo::GetNumberBase);
}

void qxSetAngleUnit(char unit)
{
    ChangeSetting(&CQXThreadInfo::SetAngleUnit, unit);
}

char qxGetAngleUnit(void)
{
    return ReadSetting(kNoLetter, &CQXThreadInfo::GetAngleUnit);
}

void qxSetCoordinateFormat(char format)
{
    ChangeSetting(&CQXThreadInfo::SetCoordinateFormat, format);
}

char qxGetCoordinateFormat(void)
{
    return ReadSetting(kNoLetter, &CQXThreadInfo::GetCoordinateFormat);
}

void qxSetDefaultVariableScope(char scope)
{
    ChangeSetting(&CQXThreadInfo::SetDefaultVariableScope, scope);
}

char qxGetDefaultVariableScope(void)
{
    return ReadSetting(kNoLetter, &CQXThreadInfo::GetDefaultVariableScope);
}

void qxSetFormattedResultPrecisionLimit(int precision)
{
    ChangeSetting(&CQXThreadInfo::SetFormattedResultPrecisionLimit, precision);
}

int qxGetFormattedResultPrecisionLimit(void)
{
    return ReadSetting(0, &CQXThreadInfo::GetFormattedResultPrecisionLimit);
}

void qxSetAllowComplexResults(bool allow)
{
    ChangeSetting(&CQXThreadInfo::SetAllowComplexResults, allow);
}

bool qxGetAllowComplexResults(void)
{
    return ReadSetting(false, &CQXThreadInfo::GetAllowComplexResults);
}

// Forcing is switched off by qxSetAllowComplexResults, or in the mirror by
// qxClearContext.
void qxSetForceComplexResults(void)
{
    ChangeSetting(&CQXThreadInfo::SetForceComplexResults, true);
}

bool qxGetForceComplexResults(void)
{
    return ReadSetting(false, &CQXThreadInfo::GetForceComplexResults);
}
