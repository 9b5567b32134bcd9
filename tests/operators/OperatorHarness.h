// Drives one operator as an expression does: operands bound last first, the result
// value created, then verification, optimization and runs from a program counter.
#pragma once

#include "QXDatum.h"
#include "QXOperator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// An operand as a table row states it.
struct SValue {
    EQXDataType eType;
    double dReal;
    double dImaginary;
    const char* pszText;
    bool bConstant;
    bool bIntegerLiteral;
    bool bUndefined;
};

// A value of 'eType' holding zero bytes.
inline SValue OfType(EQXDataType eType)
{
    return {eType, 0.0, 0.0, "", false, false, false};
}

inline SValue Num(double dValue)
{
    return {eQXTypeNumber, dValue, 0.0, nullptr, false, false, false};
}

inline SValue Cplx(double dReal, double dImaginary)
{
    return {eQXTypeComplex, dReal, dImaginary, nullptr, false, false, false};
}

inline SValue Text(const char* pszText)
{
    return {eQXTypeString, 0.0, 0.0, pszText, false, false, false};
}

inline SValue Bool(bool bValue)
{
    return {eQXTypeBoolean, bValue ? 1.0 : 0.0, 0.0, nullptr, false, false, false};
}

// The value of a statement: type none.
inline SValue NoValue()
{
    return {eQXTypeNone, 0.0, 0.0, nullptr, false, false, false};
}

// A name that nothing defines yet.
inline SValue Undefined()
{
    return {eQXTypeUndefined, 0.0, 0.0, nullptr, false, false, true};
}

// A number literal; written without a fraction part when 'bInteger'.
inline SValue Literal(double dValue, bool bInteger)
{
    return {eQXTypeNumber, dValue, 0.0, nullptr, true, bInteger, false};
}

inline std::unique_ptr<CQXDatum> MakeValue(const SValue& value)
{
    auto pDatum = std::make_unique<CQXDatum>();
    pDatum->SetDatumType(value.eType);
    if (value.eType == eQXTypeString) {
        pDatum->SetValue(value.pszText);
    } else if (value.eType == eQXTypeBoolean) {
        unsigned char uByte = value.dReal != 0.0 ? 1 : 0;
        pDatum->SetValue(&uByte);
    } else if (value.eType == eQXTypeNumber || value.eType == eQXTypeComplex) {
        pDatum->SetValue(0, &value.dReal);
        if (value.eType == eQXTypeComplex)
            pDatum->SetValue(1, &value.dImaginary);
    }
    pDatum->SetConstant(value.bConstant);
    pDatum->SetIntegerLiteral(value.bIntegerLiteral);
    pDatum->SetUndefined(value.bUndefined);
    return pDatum;
}

template <typename TOperator>
std::unique_ptr<CQXOperator> Make()
{
    return std::make_unique<TOperator>();
}

using OperatorMaker = std::unique_ptr<CQXOperator> (*)();

// What one run left behind.
struct SOutcome {
    long lStatus;
    long lAdvance;  // how far the program counter moved
    double dReal;
    double dImaginary;
    bool bComplex;  // the result has the complex type
};

class CBoundOperator {
public:
    static constexpr long kProgramCounter = 7;

    CBoundOperator(std::unique_ptr<CQXOperator> pOperator, const std::vector<SValue>& vOperands)
        : m_pOperator(std::move(pOperator))
    {
        for (const SValue& value : vOperands)
            m_vOperands.push_back(MakeValue(value));
        m_pOperator->CreateOperandList(static_cast<long>(m_vOperands.size()));
        for (auto it = m_vOperands.rbegin(); it != m_vOperands.rend(); ++it)
            m_pOperator->AssignOperand(it->get());
        m_pOperator->SetResultOperand(nullptr);
    }

    CQXOperator& Operator() { return *m_pOperator; }
    CQXDatum& Operand(std::size_t i) { return *m_vOperands.at(i); }
    CQXDatum* Result() { return m_pOperator->GetResultOperand(); }

    SOutcome Run(bool bComplex)
    {
        long pc = kProgramCounter;
        long lStatus = bComplex ? m_pOperator->DoComplexOperation(pc) : m_pOperator->DoOperation(pc);
        CQXDatum* pResult = Result();
        double dReal = 0.0;
        CQXOperator::ReadReal(pResult, &dReal);
        return {lStatus, pc - kProgramCounter, dReal, CQXOperator::ReadImaginary(pResult),
                pResult && pResult->IsComplex()};
    }

private:
    std::unique_ptr<CQXOperator> m_pOperator;
    std::vector<std::unique_ptr<CQXDatum>> m_vOperands;
};

// Equal within a few units in the last place; a NaN matches a NaN, and a zero must
// have the expected sign.
inline void ExpectNumber(double dActual, double dExpected)
{
    if (std::isnan(dExpected)) {
        EXPECT_TRUE(std::isnan(dActual)) << dActual;
        return;
    }
    EXPECT_DOUBLE_EQ(dActual, dExpected);
    if (dExpected == 0.0) {
        EXPECT_EQ(std::signbit(dActual), std::signbit(dExpected)) << "sign of zero";
    }
}

// A status of 0 moves the counter by one; any other leaves it.
inline void ExpectStatus(const SOutcome& outcome, long lStatus)
{
    EXPECT_EQ(outcome.lStatus, lStatus);
    EXPECT_EQ(outcome.lAdvance, lStatus == 0 ? 1 : 0);
}
