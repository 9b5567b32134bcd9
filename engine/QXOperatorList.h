// Operator lists: tables of operator records, one row per operator form, found by
// token (rows of one token in the order they were added) or by operator ID; the
// loading rules, and the standard and local dialects.
//
// The functions take no lock. Whoever works on the cosmic list, which every context
// shares, holds CQXCosmicTablesGuard for the call and for as long as it uses a
// record found in it (QXCosmicTables.h).
#pragma once

#include "QXOpInfo.h"

class CQXTable;

// The columns, in this order, and the two ascending indexes of every list.
constexpr const char* kOperatorTokenColumn = "token";
constexpr const char* kOperatorIDColumn = "id";
constexpr const char* kOperatorInfoColumn = "info";
constexpr const char* kOperatorTokenIndex = "token";
constexpr const char* kOperatorIDIndex = "id";
constexpr long kMaxOperatorTokenLength = 64;
constexpr long kOperatorIDTextLength = 16;

// The token the converter inserts between two operands; no text can spell it.
constexpr const char* kImpliedMultOp = "_*";

// IDs the converter treats apart.
constexpr long kArrayIndexOperatorID = 2701;
constexpr long kMemberOperatorID = 2702;
constexpr long kFirstModeOperatorID = 4000;   // mode keywords
constexpr long kLastModeOperatorID = 4099;
constexpr long kFirstControlOperatorID = 5000;  // control flow and declarations
constexpr long kLastControlOperatorID = 5999;

// An empty list with its columns and indexes; null when it cannot be made.
CQXTable* CreateOperatorList();
// Deletes the list with every operator record in it; null is ignored.
void DestroyOperatorList(CQXTable* pList);

// Appends a row: a new record with the default masks of its fix type. With
// 'bCosmicRules' (rows of the cosmic list) a prefix row whose token is all letters
// also gets the enclose flag and, with 'bImpliedMult', may follow an operand or a
// close. 0; 3300 for a null or empty token, 3310 for one longer than 64 characters,
// 3220 without a list, 3230 when memory runs out.
long LoadOperatorRow(CQXTable* pList, const char* pszToken, unsigned long ulOperatorID, unsigned long ulFixType,
                     long lMinOperands, long lMaxOperands, unsigned long ulPrecedence, bool bUserDefined,
                     bool bRightAssociative, bool bCosmicRules, bool bImpliedMult);

// The row with that operator ID gets these masks, these masks ORed in, or the
// enclose flag; an absent ID changes nothing.
void SetOperatorContext(CQXTable* pList, unsigned long ulOperatorID, unsigned char ucPrecedingMask,
                        unsigned char ucFollowingMask);
void AddOperatorContext(CQXTable* pList, unsigned long ulOperatorID, unsigned char ucPrecedingMask,
                        unsigned char ucFollowingMask);
void SetOperatorEnclose(CQXTable* pList, unsigned long ulOperatorID, bool bEnclose);

// The 176 rows of the language, loaded once into the cosmic list by the first
// context; its implied-multiplication setting decides the letter rule for all of
// them. 0, or the first loading error.
long LoadStandardDialect(CQXTable* pList, bool bImpliedMult);
// The rows every context's own list starts with: "last", "euler", "phi", "pi", and
// the implied-multiplication operator when 'bImpliedMult' is on.
long LoadLocalDialect(CQXTable* pList, bool bImpliedMult);

// Takes the row holding 'pInfo' out of the list and hands the record to the caller;
// false, with the list unchanged, when no row holds it.
bool DeleteOperatorRow(CQXTable* pList, const CQXOpInfo* pInfo);

// The record in the list, owned by it; null when there is none.
CQXOpInfo* FindOperatorRowByID(CQXTable* pList, long lOperatorID);
// By the ID as its decimal text, 'lLength' bytes of 'pszID'.
CQXOpInfo* FindOperatorRowByID(CQXTable* pList, const char* pszID, long lLength);
// The first row of that token.
CQXOpInfo* FindOperatorRowByToken(CQXTable* pList, const char* pszToken);
// The first row of the token, in adding order, whose preceding mask shares a bit
// with 'ucPrecedingKind' and whose following mask one with 'ucFollowingKind'.
CQXOpInfo* FindFittingOperatorRow(CQXTable* pList, const char* pszToken, unsigned char ucPrecedingKind,
                                  unsigned char ucFollowingKind);
// How many rows the token has; '*ppFirst' (when given) receives the first or null.
long CountOperatorRows(CQXTable* pList, const char* pszToken, CQXOpInfo** ppFirst);
