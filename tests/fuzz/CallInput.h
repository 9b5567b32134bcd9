// CQXCallInput: the fuzzer's bytes read front to back as choices. Once the bytes are
// used up every read gives 0, which each table puts on its plainest choice, so a
// short input still decodes to calls that end.

#ifndef KOVRA_TESTS_FUZZ_CALLINPUT_H
#define KOVRA_TESTS_FUZZ_CALLINPUT_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

class CQXCallInput {
public:
    void Start(const std::uint8_t* pbData, std::size_t cbData)
    {
        m_pbNext = pbData;
        m_pbEnd = pbData + cbData;
    }

    bool IsDone() const { return m_pbNext == m_pbEnd; }

    std::uint8_t Byte() { return IsDone() ? 0 : *m_pbNext++; }

    // A choice from 0 to 'cCount' - 1.
    std::size_t Pick(std::size_t cCount) { return Byte() % cCount; }

    template <class T, std::size_t N>
    const T& PickFrom(const T (&aChoices)[N])
    {
        return aChoices[Pick(N)];
    }

    // True about once in 'cOdds' reads; false once the bytes are used up.
    bool Chance(std::size_t cOdds) { return !IsDone() && Pick(cOdds) == cOdds - 1; }

    // Up to 'cbMax' bytes taken as they stand, their count read first.
    std::string Bytes(std::size_t cbMax)
    {
        std::size_t cbText = Pick(cbMax + 1);
        std::size_t cbLeft = static_cast<std::size_t>(m_pbEnd - m_pbNext);
        if (cbText > cbLeft)
            cbText = cbLeft;
        std::string sText(reinterpret_cast<const char*>(m_pbNext), cbText);
        m_pbNext += cbText;
        return sText;
    }

    // Eight bytes as they stand, for the doubles no table holds (NaNs with payloads,
    // subnormals).
    double RawDouble()
    {
        std::uint64_t ullBits = 0;
        for (int i = 0; i < 8; ++i)
            ullBits = ullBits << 8 | Byte();
        double dValue = 0.0;
        std::memcpy(&dValue, &ullBits, sizeof dValue);
        return dValue;
    }

private:
    const std::uint8_t* m_pbNext = nullptr;
    const std::uint8_t* m_pbEnd = nullptr;
};

#endif  // KOVRA_TESTS_FUZZ_CALLINPUT_H
